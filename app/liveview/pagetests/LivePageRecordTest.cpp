// The live-view page's record button over the facade and the real library
// with the simulated fleet: a click switches the window's schedule on and
// the library starts its recording at once; a second click ends it. Without
// a record disk the button stays idle and offers the record settings.
#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "CMonitorWidget.h"
#include "CRealPlayWidget.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "FleetFacade.h"
#include "LiveCalls.h"
#include "SimulatedGrid.h"
#include "api/CRecordSettingManager.h"
#include "media/DiskSpace.h"

#include <QDirIterator>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Finds the button of the page's first window, position 0, anew on each call. The result is null
// when that position holds no CMonitorWidget, as dynamic_cast also gives null for a null pointer.
QToolButton *recordButton(CDisplayWidget *display)
{
    auto *w = dynamic_cast<CMonitorWidget *>(display->grid()->FindWnd(display->grid()->GetWnd(0)));
    return w ? w->recordButton() : nullptr;
}

// A missing button counts as unchecked, so a test expecting "not checked" has to make sure
// separately that the button exists.
bool recordButtonChecked(CDisplayWidget *display)
{
    return recordButton(display) && recordButton(display)->isChecked();
}

} // namespace

// Needs a data root without a record disk: the test neither sets nor removes one, and the test
// below puts back the settings it found for the same reason.
TEST(LivePageRecord, OnAFreshDataRootTheButtonStaysIdleAndOffersTheRecordSettings)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    const long dvr = live->deviceId();
    CGlobalLogic *facade = fleetfacade::start();
    setLiveCalls(LiveCalls::library());
    QString asked;
    // The hook writes to the local asked, so it is removed before the test ends.
    CMessageBox::setExecHook([&](CMessageBox &box) {
        asked = box.textLabel()->text();
        return 0; // "Yes"
    });
    {
        CRealPlayWidget page(nullptr, 1);
        page.resize(1000, 700);
        page.show();
        CDisplayWidget *display = page.display();
        // Has to listen before the click, because the signal is expected to have arrived by the
        // time click() returns.
        QSignalSpy gone(display, &CDisplayWidget::gotoFunctionWidget);
        page.onRealPlay(dvr, 0, 1, 1);
        // A window's value is the device ID with the channel shifted left by 24 bits, so channel 0
        // leaves the plain device ID.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return display->getWndValue(0) == int(dvr); }, 8000));

        ASSERT_TRUE(recordButton(display));
        recordButton(display)->click(); // the operator's click, which checks the button first
        EXPECT_EQ(asked, "No disk has been set yet, go to set?");
        ASSERT_EQ(gone.count(), 1);
        EXPECT_EQ(gone.first().first().toInt(), 8) << "the record settings page";
        EXPECT_FALSE(recordButtonChecked(display)) << "nothing is written, so the button does not show recording";
        Halvo_SelvaneInfo plan{};
        facade->getSelvane(64, &plan);
        EXPECT_EQ(plan.Enable, 0) << "no recording was switched on";
        EXPECT_FALSE(facade->isRecording(64));
        facade->closeAllVideo(64);
        page.hide();
    }
    CMessageBox::setExecHook(nullptr);
    // The page is already destroyed here, at the end of the inner block, so no widget outlives the
    // facade and the fleet it works on.
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}

// Takes one window through three recordings' worth of switches: on, off by the operator, then on
// again until the simulated disk runs out of room.
TEST(LivePageRecord, TheRecordButtonStartsTheWindowsRecordingAtOnceAndStopsIt)
{
    // Atomic because the disk-space hook may be called on a library thread while the test changes
    // the value.
    std::atomic<int64_t> freeMiB{50000};
    DiskSpace::set([&freeMiB](const QString &, DiskSpace::Space &out) {
        out.totalBytes = int64_t(100000) << 20;
        // Shifting by 20 turns MiB into bytes: 50000 becomes 52,428,800,000.
        out.freeBytes = freeMiB.load() << 20;
        return true;
    });
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    const long dvr = live->deviceId();
    CGlobalLogic *facade = fleetfacade::start();
    setLiveCalls(LiveCalls::library());
    // Removed with its files when the test function returns, which is after fleetfacade::stop(),
    // so the library has a folder to write to for as long as it runs.
    QTemporaryDir disk;
    // The record settings stay in the data root, which the program's other
    // tests share: they get back what they were.
    Halvo_RecordSettings before{};
    facade->getRecordSettings(&before);
    Halvo_RecordSettings settings{};
    settings.LeaveSpace = 100;
    settings.PackageTime = 30;
    settings.DiskCount = 1;
    FixedText::write(settings.Disks[0], HALVO_RECORD_DISK_TEXT, disk.path());
    // The settings are in place before the page opens its stream, but taking the disk into use may
    // come later; the wait for diskReady() below covers that gap.
    ASSERT_EQ(facade->setRecordSettings(&settings), 1);
    {
        CRealPlayWidget page(nullptr, 1);
        page.resize(1000, 700);
        page.show();
        CDisplayWidget *display = page.display();
        page.onRealPlay(dvr, 0, 1, 1);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return display->getWndValue(0) == int(dvr); }, 8000));
        EXPECT_FALSE(facade->isRecording(64));
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [] {
                // Each poll takes the manager's mutex and releases it on return, so the library
                // can make progress between polls.
                QMutexLocker lock(&CRecordSettingManager::Instance()->mutex());
                return CRecordSettingManager::Instance()->diskReady();
            },
            8000))
            << "the library has taken the disk";

        // Calls the handler directly instead of clicking, so nothing has checked the button
        // beforehand and its state must come from the recording itself. The same call with
        // Btn_Record switches the schedule on and, the next time, off.
        display->onVideoOpration(display->grid()->GetWnd(0), Btn_Record);
        Halvo_SelvaneInfo plan{};
        ASSERT_EQ(facade->getSelvane(64, &plan), 1);
        EXPECT_EQ(plan.Enable, 1);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return facade->isRecording(64); }, 2000)) << "started at once";
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return recordButtonChecked(display); }, 2000));
        // The condition is never true, so this simply waits out the 1.5 seconds to give the
        // recording time to take in video.
        SimulatedGrid::waitFor([] { return false; }, 1500);

        display->onVideoOpration(display->grid()->GetWnd(0), Btn_Record);
        ASSERT_EQ(facade->getSelvane(64, &plan), 1);
        EXPECT_EQ(plan.Enable, 0);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !facade->isRecording(64); }, 1000)) << "stopped at once";
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !recordButtonChecked(display); }, 2000))
            << "the library's report of the end turns the button back";
        page.onActiveWnd(0);
        QStringList files;
        // Searched before the next recording begins, so the one .avi expected is the file of the
        // start and stop above.
        QDirIterator it(disk.path() + "/Records/Local Records", {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();

        // A recording the library ends by itself (the disk ran out of room)
        // turns the button back, with the reason.
        display->onVideoOpration(display->grid()->GetWnd(0), Btn_Record);
        // The recording must be running before the free space drops; otherwise the test would see
        // a refused start rather than a recording that the library ended.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return recordButtonChecked(display); }, 2000));
        // The message box is shared, so its text is emptied first; a match below can then only
        // come from a message set after this point.
        FancyMessageBox::Instance()->setText(QString());
        // The hook reports 0 free bytes from the next query on. The wait that follows is longer
        // than for a button press, since the library has to notice the change itself.
        freeMiB = 0;
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !facade->isRecording(64); }, 8000));
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !recordButtonChecked(display); }, 2000));
        // The message counts windows from 1, so window 64, the page's first, appears as "Window
        // 1".
        EXPECT_TRUE(FancyMessageBox::Instance()->text().startsWith("Window 1 does not record: the record disk is full"))
            << FancyMessageBox::Instance()->text().toStdString();
        facade->closeAllVideo(64);
        page.hide();
    }
    // Restored while the facade is still running, because the call goes through it.
    EXPECT_EQ(facade->setRecordSettings(&before), 1);
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
    // Removed last: the hook refers to the local freeMiB, and the library may ask for disk space
    // until it has stopped.
    DiskSpace::set(nullptr);
}
