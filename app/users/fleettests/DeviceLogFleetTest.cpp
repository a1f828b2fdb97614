// The device tab of the log page over the facade and the real library with
// a simulated device: the search and its pages against the device's own log,
// the export, the log-storage setting written to the device, the clear, and
// the device's refusals.
#include "CGlobalLogic.h"
#include "CLogInfoDevice.h"
#include "CLogInfoWidget.h"
#include "CLogStorage.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "SignalLog.h"
#include "SimulatedGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr char Address[] = "127.0.0.12";
// More than the 128 rows a page shows, so the search must spill onto a second page.
constexpr int Logins = 150;

int fleetId()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.id;
    return 0;
}

// A copy of the device's state at the time of the call, so a wait must call it anew on each poll.
devsim::Device fleetDevice()
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    return d;
}

// Makes the simulated device answer the named operation with the code until this is called again
// with 0.
void setFault(const char *operation, int code)
{
    devsim::Fleet::instance().update(fleetId(), [&](devsim::Device &d) {
        if (code)
            d.faults.forcedErrors.insert(QString::fromLatin1(operation), code);
        else
            d.faults.forcedErrors.remove(QString::fromLatin1(operation));
    });
}

// Matches the visible English text, so it works only while the page runs untranslated; the first
// match wins, and null means none.
QToolButton *button(QWidget *page, const char *text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// An absent cell reads as empty text, so a missing row fails an expectation and does not crash the
// test.
QString cell(QStandardItemModel *m, int row, int column)
{
    const QStandardItem *item = m->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// One device passes through all the steps, and their order matters: the entries set up here feed
// the search, the second page feeds the export, the saved storage setting is what the later
// refusals start from, and the log is emptied only at the end.
TEST(DeviceLogFleet, SearchesPagesExportsSetsAndClearsTheDeviceLog)
{
    // Set before this test formats any time, so the local times shown and those expected are both
    // UTC.
    qputenv("TZ", "UTC");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The entries run from first to first + 1505 seconds, well before now, so anything the client
    // logs during the test sorts after them.
    const qint64 first = now - 20000;
    ASSERT_TRUE(devsim::Fleet::instance().update(fleetId(), [&](devsim::Device &d) {
        d.log.clear();
        for (int i = 0; i < Logins; ++i)
            d.log.append({first + 10 * i, QStringLiteral("LogIn"), QStringLiteral("op%1").arg(i),
                          QStringLiteral("op%1,x").arg(i)});
        d.log.append({first + 10 * Logins, QStringLiteral("SaveConfig"), QStringLiteral("admin"),
                      QStringLiteral("BlindDetect")});
        d.log.append(
            {first + 10 * Logins + 5, QStringLiteral("EventStop"), QString(), QStringLiteral("MotionDetect,1")});
        d.logStorageAbility = true;
        // The two bytes are the memory and flash choices, both on.
        d.configs.insert({CLogStorage::RecordType, -1}, QByteArray("\1\1", 2));
    }));
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
    const int device = live->deviceId();
    CGlobalLogic *facade = fleetfacade::start();
    CMessageBox::setExecHook([](CMessageBox &) { return 0; });
    {
        // The scope destroys the page before the facade is detached and stopped below.
        CLogInfoWidget page;
        page.resize(1200, 800);
        page.show();
        page.tabs()->setCurrentIndex(1);
        CLogInfoDevice *tab = page.deviceTab();
        ASSERT_EQ(tab->deviceList()->count(), 1);
        EXPECT_EQ(tab->deviceList()->itemData(0, Qt::UserRole).toInt(), device);
        QToolButton *set = button(tab, "Set");
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return set->isVisible(); }, 8000)) << "the ability byte 196 is set";

        tab->findChild<QDateTimeEdit *>("dateTimeEditBegin")->setDateTime(QDateTime::fromSecsSinceEpoch(first - 60));
        // An hour past now, so that logins made by the client itself fall into the range too.
        tab->findChild<QDateTimeEdit *>("dateTimeEditEnd")->setDateTime(QDateTime::fromSecsSinceEpoch(now + 3600));
        auto *rows = qobject_cast<QStandardItemModel *>(tab->findChild<QTableView *>("tableViewLog")->model());
        QToolButton *previous = button(tab, "Previous Page"), *next = button(tab, "Next Page");
        button(tab, "Search")->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return rows->rowCount() == 128 && next->isEnabled(); }, 8000))
            << rows->rowCount();
        EXPECT_FALSE(previous->isEnabled());
        // First, second and last row of the page: row 127 must carry number 128, user op127 and
        // the time first + 1270.
        for (int i : {0, 1, 127}) {
            EXPECT_EQ(cell(rows, i, 0), QString::number(i + 1));
            EXPECT_EQ(cell(rows, i, 1), QDateTime::fromSecsSinceEpoch(first + 10 * i).toString("yyyy-MM-dd hh:mm:ss"));
            EXPECT_EQ(cell(rows, i, 2), QStringLiteral("op%1").arg(i));
            EXPECT_EQ(cell(rows, i, 3), "UserManager");
            EXPECT_TRUE(cell(rows, i, 4).startsWith("[Login]")) << cell(rows, i, 4).toStdString();
        }

        // The client's own logins are on the device's log too, after ours.
        const int onDevice = fleetDevice().log.size();
        ASSERT_GE(onDevice, Logins + 2);
        next->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return rows->rowCount() == onDevice - 128; }, 8000))
            << rows->rowCount();
        // A condition that never holds makes a plain 300 ms pause, which gives late or repeated
        // rows time to show up.
        SimulatedGrid::waitFor([] { return false; }, 300);
        EXPECT_EQ(rows->rowCount(), onDevice - 128);
        EXPECT_EQ(cell(rows, 0, 2), QStringLiteral("op128"));
        EXPECT_EQ(cell(rows, 0, 0), "1");
        // 150 - 128 = 22: rows 0 to 21 of this page are op128 to op149, so the saved configuration
        // is row 22 and the event row 23.
        const int saved = Logins - 128;
        EXPECT_EQ(cell(rows, saved, 3), "ConfigOperation");
        EXPECT_EQ(cell(rows, saved, 4), "[Save Config]Camera Masking");
        EXPECT_EQ(cell(rows, saved + 1, 3), "AlarmEvent");
        EXPECT_TRUE(cell(rows, saved + 1, 4).startsWith("[Event Stop]Motion Detect"))
            << cell(rows, saved + 1, 4).toStdString();
        EXPECT_TRUE(cell(rows, saved + 1, 4).endsWith(" Channel")) << cell(rows, saved + 1, 4).toStdString();
        EXPECT_TRUE(previous->isEnabled());

        // The page on show goes to the file, every row labelled with the device.
        const QDir folder(CMainIni::getLogExportPath());
        // The export chooses its own file name, so the new file is found by comparing the folder
        // before and after.
        const QStringList before = folder.entryList({"Device Log-*.txt"}, QDir::Files);
        button(tab, "Export")->click();
        const QStringList after = folder.entryList({"Device Log-*.txt"}, QDir::Files);
        ASSERT_EQ(after.size(), before.size() + 1);
        QFile exported(folder.filePath(after.last()));
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = exported.readAll().split('\n');
        // Each row is one line and there is no heading, so lines[saved] is row 22; splitting gives
        // two pieces beyond the rows.
        ASSERT_EQ(lines.size(), onDevice - 128 + 2);
        EXPECT_TRUE(lines[0].startsWith("No:1\t DevName:Demo DVR\t Time:")) << lines[0].constData();
        EXPECT_TRUE(lines[saved].endsWith("Remark:[Save Config]Camera Masking\t")) << lines[saved].constData();

        previous->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return rows->rowCount() == 128; }, 8000)) << rows->rowCount();
        EXPECT_EQ(cell(rows, 0, 2), "op0");

        // Where the device keeps its log: read into the dialog, written back.
        CLogStorage *dialog = tab->logStorage();
        set->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return dialog->isVisible(); }, 8000));
        EXPECT_TRUE(dialog->memoryBox()->isChecked());
        EXPECT_TRUE(dialog->flashBox()->isChecked());
        // Unticks flash, so the second byte must become 0 while the first stays 1.
        dialog->flashBox()->click();
        button(dialog, "Save")->click();
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [] {
                return fleetDevice().configs.value({CLogStorage::RecordType, -1}) == QByteArray("\1\0", 2);
            },
            8000))
            << fleetDevice().configs.value({CLogStorage::RecordType, -1}).toHex().constData();
        EXPECT_TRUE(
            SimulatedGrid::waitFor([] { return FancyMessageBox::Instance()->text() == "Save Success !"; }, 8000));

        // Refusals of the device: no rows, no dialog, the failed write said.
        setFault("findlog", -11307);
        button(tab, "Search")->click();
        // Nothing signals that no rows will come, so the test waits a full second before it looks.
        SimulatedGrid::waitFor([] { return false; }, 1000);
        EXPECT_EQ(rows->rowCount(), 0);
        setFault("findlog", 0);

        setFault("getconfig", -11307);
        set->click();
        SimulatedGrid::waitFor([] { return false; }, 1000);
        EXPECT_FALSE(dialog->isVisible());
        setFault("getconfig", 0);

        // Reading works again, so the dialog opens and only the write is refused.
        setFault("setconfig", -11307);
        set->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return dialog->isVisible(); }, 8000));
        button(dialog, "Save")->click();
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [] { return FancyMessageBox::Instance()->text().startsWith("Save Fail nRet="); }, 8000))
            << FancyMessageBox::Instance()->text().toStdString();
        EXPECT_EQ(fleetDevice().configs.value({CLogStorage::RecordType, -1}), QByteArray("\1\0", 2));
        setFault("setconfig", 0);

        // Starts recording before the click, so the answer cannot be missed; for a refusal its
        // second argument must not be positive.
        SignalLog cleared(facade, &CGlobalLogic::notifyClearLogResult);
        setFault("control", -11307);
        button(tab, "Clear")->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return cleared.size() == 1; }, 8000));
        EXPECT_LE(cleared.calls()[0][1].toInt(), 0);
        EXPECT_EQ(fleetDevice().log.size(), onDevice);
        setFault("control", 0);

        button(tab, "Clear")->click();
        EXPECT_TRUE(SimulatedGrid::waitFor([] { return fleetDevice().log.isEmpty(); }, 8000))
            << fleetDevice().log.size();
    }
    // The hook would outlive the test if it were not reset. The facade is detached while the
    // simulated grid still exists and stopped after the grid is gone.
    CMessageBox::setExecHook(nullptr);
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
