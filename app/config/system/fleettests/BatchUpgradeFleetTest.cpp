// The batch upgrade page on the real library and the simulated fleet: four
// devices ticked by "Select All" (one not connected, one whose transfer
// breaks) are upgraded one after the other; every state of each shows in its
// row, and only the end marker makes "Upgrade" usable again.
#include "CBatchUpgradeWidget.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "FleetPage.h"
#include "HalvoClient.h"

#include <QCheckBox>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Asks the simulator itself and not the client library, so the checks at the end see what really
// reached the device.
QString firmwareOf(const QString &address)
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetpage::fleetId(address.toLatin1().constData()), &d);
    return d.firmware;
}

// Puts the library's device into the client's device models, as the device
// manager's add does.
bool showInModels(int id)
{
    Halvo_DeviceInfo record{};
    // An id of 0 or less means the add failed, so the library is not asked about it. Every caller
    // asserts on the result, because a device without a row could not be ticked.
    if (id <= 0 || Halvo_Client_GetDeviceInfo(id, &record) != 1)
        return false;
    CModelManager::Instance()->onDeviceAdded(record);
    return CModelManager::Instance()->findItem(CBatchUpgradeWidget::ModelIndex, id) != nullptr;
}

// What the page showed after one event of the run.
struct Shown
{
    // The state as the signal carried it; 4 is the sending of the file.
    int state;
    QString text;
    // The number behind the progress cell: 0 at the start, 1000 when complete, -1000 after a
    // failure.
    int value;
    QString result;
    QString toast;
    bool upgradeEnabled;
};

TEST(BatchUpgradeFleet, EveryDeviceShowsEachStateAndTheEndMarkerEndsTheRun)
{
    // No simulated device answers at the last address: it stays unconnected.
    const QString nvr = "127.0.0.11", dvr = "127.0.0.12", ipc = "127.0.0.13", offline = "127.0.0.19";
    const int ipcFleetId = fleetpage::fleetId("127.0.0.13");
    // Makes writing the upgrade data fail on this one device. The fault has to be in place before
    // the run starts and is cleared at the end, since the fleet instance outlives the test.
    ASSERT_TRUE(devsim::Fleet::instance().update(
        ipcFleetId, [](devsim::Device &d) { d.faults.forcedErrors.insert(QStringLiteral("upgradewrite"), -11200); }));
    // Taken before the run, to prove later that the broken transfer left the old firmware in
    // place.
    const QString before = firmwareOf(ipc);
    auto live = std::make_unique<SimulatedGrid>();
    CGlobalLogic *facade = fleetfacade::start();
    std::map<long, QString> address;
    for (const QString &a : {nvr, dvr, ipc}) {
        ASSERT_TRUE(live->addDevice(a.toLatin1().constData(), 34567, a.toLatin1().constData(), 10000))
            << a.toStdString();
        ASSERT_TRUE(showInModels(live->deviceId()));
        // Keyed by the library's id because the progress signal names devices by id, not by
        // address.
        address[live->deviceId()] = a;
    }
    // Holds the record of the device added last in the loop; its group is reused so that the
    // unconnected device joins the same one.
    Halvo_DeviceInfo first{};
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(live->deviceId(), &first), 1);
    const int offlineId = Halvo_Client_AddDeviceByIP("127.0.0.19", 34567, "admin", "", HalvoVendor_Korvel, "offline",
                                                     first.GroupID, 0, 0, 0);
    ASSERT_TRUE(showInModels(offlineId));
    address[offlineId] = offline;

    QTemporaryDir work;
    // The content is only filler, so the version expected at the end, V6.00.R01, can come from
    // nothing but the file's name.
    const QString firmware = work.filePath("V6.00.R01.bin");
    {
        // The inner scope closes the file, so that all 256 KiB are written out before the page
        // opens it.
        QFile f(firmware);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(256 * 1024, 'F'));
    }
    CBatchUpgradeWidget::Seams seams;
    // Answers the file choice without a modal dialog, which would block the test.
    seams.chooseUpgradeFile = [&](QWidget *) { return firmware; };
    CBatchUpgradeWidget::setSeams(seams);
    auto owned = std::make_unique<CBatchUpgradeWidget>();
    CBatchUpgradeWidget &page = *owned;
    page.resize(1200, 700);
    page.show();
    QStandardItemModel *model = CModelManager::Instance()->getModel(CBatchUpgradeWidget::ModelIndex);
    // Exactly four rows also shows that no device from elsewhere is in the model, as "Select All"
    // would tick it too.
    ASSERT_EQ(model->rowCount(), 4);

    QToolButton *upgrade = nullptr;
    // Found by its visible text, so the test relies on the untranslated English caption.
    for (QToolButton *b : page.findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Upgrade"))
            upgrade = b;
    ASSERT_NE(upgrade, nullptr);
    std::map<long, QList<Shown>> shown;
    QList<long> order;
    bool ended = false;
    // Connected after the page's own slot: sees what the page made of the event.
    QObject::connect(
        facade, &CGlobalLogic::updateDeviceBatchUpgradeProgress, &page,
        [&](long device, long, int, int, int state, int) {
            // A device of -1 marks the end of the whole run. It returns early so that it never
            // counts as a fifth device in order or shown.
            if (device == -1) {
                ended = true;
                return;
            }
            // Only a device's first event is noted, which gives the order in which the upgrades
            // began.
            if (!order.contains(device))
                order << device;
            // The row is looked up by id for each event; column 5 holds the progress and column 6
            // the result.
            const QStandardItem *c0 = CModelManager::Instance()->findItem(CBatchUpgradeWidget::ModelIndex, device);
            const QStandardItem *cell = c0 ? model->item(c0->row(), 5) : nullptr;
            const QStandardItem *result = c0 ? model->item(c0->row(), 6) : nullptr;
            shown[device].append({state, cell ? cell->text() : QString(), cell ? cell->data(Qt::UserRole).toInt() : 0,
                                  result ? result->text() : QString(), FancyMessageBox::Instance()->text(),
                                  upgrade->isEnabled()});
        });

    for (QToolButton *b : page.findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Browse"))
            b->click();
    page.findChild<QCheckBox *>("checkBoxSelectAll")->setChecked(true);
    // The button must already be disabled when click() returns, before any progress event is
    // waited for.
    upgrade->click();
    EXPECT_FALSE(upgrade->isEnabled());
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return ended; }, 60000)) << "the end marker";
    EXPECT_TRUE(upgrade->isEnabled());

    QList<long> rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << long(model->item(r, 0)->data(DeviceRole::Id).toInt());
    EXPECT_EQ(order, rows) << "one device after the other in row order";

    for (const auto &[device, steps] : shown) {
        const std::string name = address[device].toStdString();
        SCOPED_TRACE(name);
        ASSERT_FALSE(steps.isEmpty());
        // Holds for the last event of each device too: finishing or failing one device must not
        // release the button while others may still wait.
        for (const Shown &s : steps)
            EXPECT_FALSE(s.upgradeEnabled);
        const Shown &last = steps.last();
        if (address[device] == offline) {
            // Without a connection nothing is started, so the failure is the only event.
            ASSERT_EQ(steps.size(), 1);
            EXPECT_EQ(last.text, "Upgrade Failed");
            EXPECT_EQ(last.value, -1000);
            EXPECT_EQ(last.result, "Device is not connected");
            EXPECT_EQ(last.toast, "Device:" + offline + " Upgrade Failed");
            continue;
        }
        EXPECT_EQ(steps.first().text, "Start Upgrade");
        EXPECT_EQ(steps.first().value, 0);
        // Percentages of the file sent, growing.
        QList<int> sent;
        for (const Shown &s : steps)
            if (s.state == 4) {
                EXPECT_EQ(s.text, "SendData");
                sent << s.value;
            }
        ASSERT_FALSE(sent.isEmpty());
        // Equal neighbours are allowed; only a step backwards fails.
        EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
        if (address[device] == ipc) {
            EXPECT_LT(sent.last(), 1000) << "broken before the end of the file";
            EXPECT_EQ(last.text, "Upgrade Failed");
            EXPECT_EQ(last.value, -1000);
            EXPECT_FALSE(last.result.isEmpty());
            EXPECT_EQ(last.toast, "Device:" + ipc + " Upgrade Failed");
            continue;
        }
        EXPECT_EQ(sent.last(), 1000);
        QStringList texts;
        // Folds repeated texts into one, so any number of "SendData" events counts as a single
        // stage and the list shows just the sequence of stages.
        for (const Shown &s : steps)
            if (texts.isEmpty() || texts.last() != s.text)
                texts << s.text;
        EXPECT_EQ(texts, (QStringList{"Start Upgrade", "SendData", "Downloading", "Upgrading", "Upgrade Success"}));
        EXPECT_EQ(last.value, 1000);
        EXPECT_EQ(last.result, "");
        EXPECT_EQ(last.toast, "Device:" + address[device] + " Upgrade Success");
    }
    // The loop above checks only devices that reported something; this makes sure that all four
    // did.
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(firmwareOf(nvr), "V6.00.R01");
    EXPECT_EQ(firmwareOf(dvr), "V6.00.R01");
    EXPECT_EQ(firmwareOf(ipc), before);
    // The page goes first: it is the context of the connection above, so its end also disconnects
    // the lambda that refers to local variables.
    owned.reset();
    // The file chooser refers to the local firmware path and must not stay installed after the
    // test returns.
    CBatchUpgradeWidget::setSeams({});
    devsim::Fleet::instance().update(ipcFleetId, [](devsim::Device &d) { d.faults.forcedErrors.clear(); });
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}

} // namespace
