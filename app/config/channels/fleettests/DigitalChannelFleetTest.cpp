// The digital channel page and its dialogs over the facade and the real
// library with the simulated NVR: its channels show the fleet's cameras,
// both searches list the fleet on loopback, a found camera bound to a
// channel reads back, and an address change through the NVR moves the
// simulated device (or is refused).
#include "../tests/DigitalChannelRecord.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CDigitalChannelConfig.h"
#include "CRemoteChannelDlg.h"
#include "CRemoteNetSetDlg.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace digitalrecord;

namespace {

constexpr int Function = 40;
// Used both to add the NVR to the grid and to find the same device in the fleet.
constexpr char Nvr[] = "127.0.0.11";

// Looks at the current addresses, so a device that was moved is no longer found under its old one.
// 0 means that none has the address.
int fleetId(const QString &address)
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == address)
            return d.id;
    return 0;
}

QToolButton *button(QWidget *w, const char *text)
{
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == QLatin1String(text))
            return b;
    // Returned in place of null, so that a chained click() or isEnabled() does not crash; the test
    // is marked failed and runs on.
    static QToolButton none;
    ADD_FAILURE() << "no button " << text;
    return &none;
}

// Runs the real configuration window against the simulated NVR, with a new window for each test.
// The fleet is one shared instance that outlives the test, so whatever a test changes in it has to
// be undone in TearDown.
class DigitalChannelFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice(Nvr, 34567, "Demo NVR", 10000));
        fleetfacade::start();
        window = std::make_unique<CDeviceConfigWidget>();
        window->resize(1200, 800);
        window->show();
        // Stands for the user's click on the NVR's first channel in the tree, which comes before
        // the page is opened.
        emit window->deviceTree()->channelClicked(live->deviceId(), 0);
        // Sets page; the assertion ends the set-up on failure, so page is not used below while it
        // may be null.
        ASSERT_TRUE(reopen());
        dlg = page->remoteDialog();
    }
    void TearDown() override
    {
        // Goes by id because the address is the very thing that changed. Without this a later test
        // would not find the camera at its usual address.
        for (const auto &[id, address] : moved)
            devsim::Fleet::instance().update(id, [&](devsim::Device &d) { d.address = address; });
        // Drops the records put into the NVR, such as the capability record the search test
        // inserts, which would otherwise decide the search used in later tests.
        if (const int nvr = fleetId(QString::fromLatin1(Nvr)))
            devsim::Fleet::instance().update(nvr, [](devsim::Device &d) { d.configs.clear(); });
        // Takes things down in the reverse order of SetUp. page and dlg came from the window and
        // must not be used after this.
        window.reset();
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }
    // A new read of the NVR's record, as going back to the panel and in.
    bool reopen()
    {
        // page is still null on the first call, from SetUp, when there is nothing to leave.
        if (page && page->isVisible())
            emit page->returnToMainPanel();
        window->onFunctionSelected(Function);
        // Null when the window has no such page or one of another class; the return below then
        // gives false without waiting.
        page = qobject_cast<CDigitalChannelConfig *>(window->page(Function));
        return page && SimulatedGrid::waitFor([this] { return page->readSucceeded() && page->isEnabled(); }, 8000);
    }
    // A copy of the bytes, so a record taken earlier does not change when the page reads or edits
    // again.
    QByteArray nvrRecord() { return QByteArray(page->configBuffer(), Length); }
    void openDialog()
    {
        // A null entry with the row count as index prepares the next new entry: with one row that
        // is number 2. exec() is not called, so the tests drive the dialog without a modal loop.
        dlg->initRemoteDevice(nullptr, page->model()->rowCount(), 0, live->deviceId(), 0);
        // OK becoming enabled is the sign that the capabilities have arrived. The outcome is kept
        // in a member for the test to assert.
        capabilities = SimulatedGrid::waitFor([this] { return button(dlg, "OK")->isEnabled(); }, 8000);
    }
    // The addresses listed after a search with the filter at that index
    // (the older search has none).
    QStringList search(int filter)
    {
        dlg->findChild<QComboBox *>("comboBoxProtocol1")->setCurrentIndex(filter);
        dlg->onbtnSearch();
        // The table is disabled while a search runs. A timeout is not reported here; the rows
        // present are then returned and the caller's comparison has to show it.
        SimulatedGrid::waitFor([this] { return dlg->findChild<QWidget *>("tableViewDevice")->isEnabled(); }, 8000);
        QStringList out;
        for (int r = 0; r < dlg->model()->rowCount(); ++r)
            out << dlg->model()->item(r, 3)->text();
        return out;
    }
    // Row numbers hold only until the next search, so look the row up right before using it.
    int rowOf(const QString &address)
    {
        for (int r = 0; r < dlg->model()->rowCount(); ++r)
            if (dlg->model()->item(r, 3)->text() == address)
                return r;
        return -1;
    }
    // The address change of a listed device through the NVR; the toast.
    QString moveThroughNvr(const QString &from, const QString &to)
    {
        const int r = rowOf(from);
        if (r < 0)
            return QStringLiteral("no row for ") + from;
        // The click selects the device whose settings the NetConfig button then opens.
        dlg->onClickedRow(dlg->model()->index(r, 0));
        CRemoteNetSetDlg *net = dlg->netSetDialog();
        // Has to be queued before the click below: the click does not return until the modal
        // dialog closes, and this runs inside that dialog's event loop.
        QTimer::singleShot(0, net, [net, to] {
            net->findChild<QLineEdit *>("lineEditIPAddress")->setText(to);
            net->onbtnOK();
        });
        // A marker that shows when a new message has come. Two refusals in a row have the same
        // text, so comparing with the previous message would miss the second.
        FancyMessageBox::showMessage(QStringLiteral("-"));
        button(dlg, "NetConfig")->click();
        // On a timeout the marker itself is returned and fails the caller's comparison.
        SimulatedGrid::waitFor([] { return FancyMessageBox::Instance()->text() != QLatin1String("-"); }, 8000);
        return FancyMessageBox::Instance()->text();
    }
    void apply()
    {
        button(page, "Apply")->click();
        // Waits for the writes to be answered, so that a following reopen() reads what was stored.
        SimulatedGrid::waitFor([this] { return window->outstandingWrites() == 0; }, 8000);
    }

    std::unique_ptr<SimulatedGrid> live;
    std::unique_ptr<CDeviceConfigWidget> window;
    CDigitalChannelConfig *page = nullptr;
    CRemoteChannelDlg *dlg = nullptr;
    bool capabilities = false;
    // Device id and the address TearDown gives back to it.
    std::vector<std::pair<int, QString>> moved;
};

} // namespace

TEST_F(DigitalChannelFleet, TheChannelsShowTheFleetsCamerasAndBothSearchesFindTheFleet)
{
    QStringList bound;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        bound << page->model()->item(r, 3)->text();
    EXPECT_EQ(bound, QStringList{"127.0.0.13"}) << "channel 1 shows the fleet's first camera";
    auto *channels = page->findChild<QComboBox *>("comboBoxChannel");
    EXPECT_EQ(channels->count(), 9) << "eight channels and All";

    openDialog();
    ASSERT_TRUE(capabilities);
    // The list comparison includes the order of the rows.
    EXPECT_EQ(search(0), (QStringList{"127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.31"})) << "NETIP";
    EXPECT_EQ(search(1), QStringList{"127.0.0.21"}) << "ONVIF";
    const QStringList all = search(3);
    EXPECT_TRUE(all.contains("127.0.0.21") && all.contains("127.0.0.13") && all.contains("127.0.0.22")) << "All";
    for (const QString &a : all)
        EXPECT_TRUE(a.startsWith("127.")) << a.toStdString();

    // An NVR without the extended list answers the older search.
    devsim::Fleet::instance().update(fleetId(QString::fromLatin1(Nvr)), [](devsim::Device &d) {
        // Has the length of CRemoteChannelDlg::RemoteInfoSize; bytes not set below stay 0.
        QByteArray info(216, '\0');
        for (int b : {64, 65, 66, 68})
            info[b] = 1;
        d.configs.insert({2064, -1}, info);
    });
    // The capabilities are read once per opening, so the dialog must be prepared again to take
    // note of the new record.
    openDialog();
    ASSERT_TRUE(capabilities);
    EXPECT_EQ(search(0), (QStringList{"0.0.0.0", "127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.31"}))
        << "the free entries first, then by the last octet";
    EXPECT_EQ(dlg->model()->item(2, 1)->text(), "Demo IPC H.265");
}

TEST_F(DigitalChannelFleet, AFoundCameraBoundToAChannelReadsBackAndDeletingKeepsTheLink)
{
    ASSERT_EQ(page->model()->rowCount(), 1);
    bool ran = false;
    // Queued first because the click on Add below returns only after the dialog has closed. That
    // also keeps the locals captured by reference alive while this runs.
    QTimer::singleShot(0, dlg, [&] {
        ran = SimulatedGrid::waitFor([this] { return button(dlg, "OK")->isEnabled(); }, 8000) &&
              search(0).contains("127.0.0.14");
        // The dialog has to be closed on failure too, or the click on Add would never return; the
        // assertion on ran then reports it.
        if (!ran) {
            dlg->reject();
            return;
        }
        dlg->onClickedRow(dlg->model()->index(rowOf("127.0.0.14"), 0));
        // The NVR offers NAT, which a click proposes with the serial number.
        auto *protocol = dlg->findChild<QComboBox *>("comboBoxProtocol");
        EXPECT_EQ(protocol->currentText(), "NAT");
        EXPECT_EQ(dlg->findChild<QLineEdit *>("lineEditOtherAddress")->text(), "0000009f3a00000e");
        // Chosen by its value, since the position in the list depends on which protocols the NVR
        // offers.
        protocol->setCurrentIndex(protocol->findData(0));
        dlg->findChild<QLineEdit *>("lineEditRemoteChannel")->setText("1");
        dlg->findChild<QLineEdit *>("lineEditUserName")->setText("admin");
        dlg->findChild<QLineEdit *>("lineEditPassword")->setText("");
        dlg->onbtnOK();
    });
    button(page, "Add")->click();
    ASSERT_TRUE(ran);
    ASSERT_EQ(page->model()->rowCount(), 2);
    // Multiple link over both cameras.
    page->findChild<QComboBox *>("comboBoxMode")->setCurrentIndex(1);
    page->model()->item(0, 0)->setCheckState(Qt::Checked);
    page->model()->item(1, 0)->setCheckState(Qt::Checked);
    page->findChild<QLineEdit *>("lineEditTourTime")->setText("25");
    apply();
    // Reads the record anew from the NVR, so the checks below see what was saved and not the
    // page's own state.
    ASSERT_TRUE(reopen());
    QByteArray back = nvrRecord();
    EXPECT_EQ(getText(back, slot(0, 1) + 129, 64), "127.0.0.14");
    // No name was typed: the dialog made it from the entry number, index 1 plus 1.
    EXPECT_EQ(getText(back, slot(0, 1) + 276, 64), "chConfig2");
    EXPECT_EQ(getText(back, slot(0, 1) + 1, 64), "admin");
    EXPECT_EQ(get32(back, slot(0, 1) + 264), 34567);
    // The link mode chosen above, index 1, followed by the tour time of 25.
    EXPECT_EQ(get32(back, item(0) + 4), 1);
    EXPECT_EQ(get32(back, item(0) + 8), 25);
    // The first byte of each slot reflects the tick set on its row.
    EXPECT_EQ(back[int(slot(0, 0))], 1);
    EXPECT_EQ(back[int(slot(0, 1))], 1);
    EXPECT_EQ(page->model()->rowCount(), 2);

    // Edited: the second camera renamed.
    QTimer::singleShot(0, dlg, [this] {
        if (!SimulatedGrid::waitFor([this] { return button(dlg, "OK")->isEnabled(); }, 8000)) {
            dlg->reject();
            return;
        }
        dlg->findChild<QLineEdit *>("lineEditCfgName")->setText("fisheye");
        dlg->onbtnOK();
    });
    page->onDoubleClickedRow(page->model()->index(1, 1));
    // Only the page's table so far; the saved name is checked after Apply below.
    EXPECT_EQ(page->model()->item(1, 1)->text(), "fisheye");

    // Single link on the first camera, which is then deleted: no link.
    page->findChild<QComboBox *>("comboBoxMode")->setCurrentIndex(0);
    // Makes the first camera the linked one and also selects it for Delete.
    page->onClickedRow(page->model()->index(0, 1));
    page->findChild<QComboBox *>("comboBoxMode")->setCurrentIndex(0);
    button(page, "Delete")->click();
    apply();
    ASSERT_TRUE(reopen());
    back = nvrRecord();
    // The second camera has moved up into the first slot with its new name, and the slot it left
    // is blank, not a duplicate.
    EXPECT_EQ(getText(back, slot(0, 0) + 129, 64), "127.0.0.14");
    EXPECT_EQ(getText(back, slot(0, 0) + 276, 64), "fisheye");
    EXPECT_TRUE(getText(back, slot(0, 1) + 129, 64).isEmpty());
    // 0 although the first slot is in use again: the link does not pass to the camera that moved
    // up.
    EXPECT_EQ(get32(back, item(0) + 12), 0) << "the linked device was the one deleted";
    EXPECT_EQ(get32(back, item(0) + 4), 0);
}

TEST_F(DigitalChannelFleet, AnAddressChangeThroughTheNvrMovesTheFoundDevice)
{
    openDialog();
    ASSERT_TRUE(capabilities);
    ASSERT_FALSE(search(0).isEmpty());
    // Taken before the move, after which the old address no longer finds the camera.
    const int camera = fleetId("127.0.0.13");
    ASSERT_GT(camera, 0);
    // Noted before the change is tried, so that TearDown restores the address even if an assertion
    // below ends the test.
    moved.push_back({camera, QStringLiteral("127.0.0.13")});
    EXPECT_EQ(moveThroughNvr("127.0.0.13", "127.0.0.113"), "Modify Device IP Success!");
    devsim::Device d;
    ASSERT_TRUE(devsim::Fleet::instance().device(camera, &d));
    EXPECT_EQ(d.address, "127.0.0.113");
    // No search has run since the change, so the dialog itself must have updated the row.
    ASSERT_GE(rowOf("127.0.0.113"), 0) << "the row shows the new address";
    EXPECT_TRUE(search(0).contains("127.0.0.113")) << "the NVR finds it at its new address";

    // Off loopback, or onto another device's address: the NVR refuses.
    EXPECT_EQ(moveThroughNvr("127.0.0.113", "10.0.0.5"), "Modify Device IP failed!");
    EXPECT_EQ(moveThroughNvr("127.0.0.113", "127.0.0.14"), "Modify Device IP failed!");
    // d is a copy from before the refusals and has to be fetched again.
    ASSERT_TRUE(devsim::Fleet::instance().device(camera, &d));
    EXPECT_EQ(d.address, "127.0.0.113");
}
