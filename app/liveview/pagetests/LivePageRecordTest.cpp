// The live-view page's record button over the facade and the real library
// with the simulated fleet: a click switches the window's schedule on and
// the library's next check starts its recording; a second click ends it.
#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CRealPlayWidget.h"
#include "CVideoWnd.h"
#include "FixedText.h"
#include "FleetFacade.h"
#include "LiveCalls.h"
#include "SimulatedGrid.h"
#include "media/DiskSpace.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(LivePageRecord, TheRecordButtonStartsTheWindowsRecordingAtTheNextCheckAndStopsIt)
{
    DiskSpace::set([](const QString &, DiskSpace::Space &out) {
        out.totalBytes = int64_t(100000) << 20;
        out.freeBytes = int64_t(50000) << 20;
        return true;
    });
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    const long dvr = live->deviceId();
    CGlobalLogic *facade = fleetfacade::start();
    setLiveCalls(LiveCalls::library());
    QTemporaryDir disk;
    Halvo_RecordSettings settings{};
    settings.LeaveSpace = 100;
    settings.PackageTime = 30;
    settings.DiskCount = 1;
    FixedText::write(settings.Disks[0], HALVO_RECORD_DISK_TEXT, disk.path());
    ASSERT_EQ(facade->setRecordSettings(&settings), 1);
    {
        CRealPlayWidget page(nullptr, 1);
        page.resize(1000, 700);
        page.show();
        CDisplayWidget *display = page.display();
        page.onRealPlay(dvr, 0, 1, 1);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return display->getWndValue(0) == int(dvr); }, 8000));
        EXPECT_FALSE(facade->isRecording(64));

        display->onVideoOpration(display->grid()->GetWnd(0), Btn_Record);
        Halvo_SelvaneInfo plan{};
        ASSERT_EQ(facade->getSelvane(64, &plan), 1);
        EXPECT_EQ(plan.Enable, 1);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return facade->isRecording(64); }, 10000)) << "started at a check";
        SimulatedGrid::waitFor([] { return false; }, 1500);

        display->onVideoOpration(display->grid()->GetWnd(0), Btn_Record);
        ASSERT_EQ(facade->getSelvane(64, &plan), 1);
        EXPECT_EQ(plan.Enable, 0);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return !facade->isRecording(64); }, 10000)) << "stopped at a check";
        page.onActiveWnd(0);
        QStringList files;
        QDirIterator it(disk.path() + "/Records/Local Records", {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        facade->closeAllVideo(64);
        page.hide();
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
    DiskSpace::set(nullptr);
}
