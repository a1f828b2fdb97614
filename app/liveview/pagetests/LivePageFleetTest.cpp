// The live-view page over the facade and the real library with the simulated
// fleet: a channel opened from the tree plays in the current window, a
// camera's volume is read from and written to the device, a device fills the
// shown windows and a closed tab stops them all.
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CRealPlayWidget.h"
#include "CVToolBtnPanel.h"
#include "FleetFacade.h"
#include "LiveCalls.h"
#include "SimulatedGrid.h"

#include <QImage>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

TEST(LivePageFleet, OpensChannelsCarriesTheVolumeFillsAndCloses)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    const long dvr = live->deviceId();
    // A camera of one channel has a volume of its own.
    ASSERT_TRUE(live->addDevice("127.0.0.13", 34567, "Demo IPC H.265", 10000));
    const long ipc = live->deviceId();

    CGlobalLogic *facade = fleetfacade::start();
    QStringList toasts;
    LiveCalls calls = LiveCalls::library();
    calls.toast = [&toasts](const QString &text) { toasts << text; };
    setLiveCalls(calls);
    {
        CRealPlayWidget page(nullptr, 1);
        page.resize(1000, 700);
        page.show();
        CDisplayWidget *display = page.display();
        const auto bound = [display](int position, long device, int channel) {
            return display->getWndValue(position) == int(device | long(channel) << 24);
        };

        page.onRealPlay(dvr, 0, 1, 1);
        EXPECT_EQ(page.currentWnd(), 65);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return bound(0, dvr, 0); }, 8000))
            << "window 64 holds " << display->getWndValue(0);
        const int idle = SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display->grid(), 1));
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] { return SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display->grid(), 0)) > idle + 20; },
            8000))
            << "no picture in window 64";

        // The camera's volume comes from the device, and goes back to it.
        page.onRealPlay(ipc, 0, 1, 1);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return bound(1, ipc, 0); }, 8000))
            << "window 65 holds " << display->getWndValue(1);
        page.onActiveWnd(1);
        const VolumeConfig &volume = page.toolPanel()->volumeConfig();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return volume.valid == 1; }, 8000)) << "no volume read";
        EXPECT_EQ(volume.LeftVolume, 50);
        page.toolPanel()->volumeSlider()->setValue(70);
        page.onSaveValumeData();
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return toasts.contains("Save Success !"); }, 8000))
            << toasts.join('|').toStdString();
        page.toolPanel()->volumeSlider()->setValue(10);
        page.onActiveWnd(1);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return volume.LeftVolume == 70; }, 8000)) << volume.LeftVolume;

        // The whole device from the first window fills the four shown ones.
        page.setCurrentWnd(64);
        page.onPlayDevice(dvr, 1);
        EXPECT_EQ(page.currentWnd(), 64);
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] { return bound(0, dvr, 0) && bound(1, dvr, 1) && bound(2, dvr, 2) && bound(3, dvr, 3); }, 8000))
            << "windows hold " << display->getWndValue(0) << " " << display->getWndValue(1) << " "
            << display->getWndValue(2) << " " << display->getWndValue(3);

        // Closing the page's tab stops every window of the page.
        facade->closeAllVideo(64);
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] {
                for (int p = 0; p < 4; ++p)
                    if (display->getWndValue(p) != 0)
                        return false;
                return true;
            },
            8000));
        page.hide();
    }
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
