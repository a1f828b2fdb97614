// The live-view page over the facade and the real library with the simulated
// fleet: a channel opened from the tree plays in the current window, a device
// fills the shown windows and a closed tab stops them all.
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CRealPlayWidget.h"
#include "LiveCalls.h"
#include "SimulatedGrid.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

TEST(LivePageFleet, OpensFillsAndClosesThroughThePage)
{
    auto live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    const long dvr = live->deviceId();

    // The facade over the started library; its events come through the grid.
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.api.Init = nullptr;
    env.api.UnInit = nullptr;
    env.addLog = [](const Halvo_LogInfo &) {};
    env.setLogSavingDays = [](int) {};
    env.toast = [](const QString &) {};
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic *facade = CGlobalLogic::Instance();
    SimulatedGrid::forwardEvents(&CGlobalLogic::clientCallback, facade);
    resetLiveCalls();
    {
        CRealPlayWidget page(nullptr, 1);
        page.resize(1000, 700);
        page.show();
        CDisplayWidget *display = page.display();
        const auto bound = [display, dvr](int position, int channel) {
            return display->getWndValue(position) == int(dvr | long(channel) << 24);
        };

        page.onRealPlay(dvr, 0, 1, 1);
        EXPECT_EQ(page.currentWnd(), 65);
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return bound(0, 0); }, 8000))
            << "window 64 holds " << display->getWndValue(0);
        const int idle = SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display->grid(), 1));
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] { return SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display->grid(), 0)) > idle + 20; },
            8000))
            << "no picture in window 64";

        // The whole device from the first window fills the four shown ones.
        page.setCurrentWnd(64);
        page.onPlayDevice(dvr, 1);
        EXPECT_EQ(page.currentWnd(), 64);
        EXPECT_TRUE(
            SimulatedGrid::waitFor([&] { return bound(0, 0) && bound(1, 1) && bound(2, 2) && bound(3, 3); }, 8000))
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
    SimulatedGrid::forwardEvents(nullptr, nullptr);
    live.reset();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
    CGlobalData::UnInstance();
}
