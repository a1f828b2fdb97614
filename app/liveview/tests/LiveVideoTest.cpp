// A window of the live grid showing a channel of the simulated fleet,
// through the client library and the maker's player.
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "SimulatedGrid.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

TEST(LiveVideo, AWindowOfTheGridShowsTheSimulatedChannel)
{
    SimulatedGrid live;
    ASSERT_TRUE(live.addDevice("127.0.0.12", 34567, "Demo DVR", 8000));
    CVideoWnd &grid = live.makeGrid(4, 640, 400);
    const int idleColours = SimulatedGrid::colourCount(SimulatedGrid::frameImage(grid, 0));

    // The library's link check may log the device in anew while the machine
    // is loaded; an open refused in between is asked for again once the
    // device is back.
    bool playing = false;
    QElapsedTimer deadline;
    deadline.start();
    while (!playing && deadline.elapsed() < 10000) {
        SimulatedGrid::waitFor([&] { return live.isLoggedIn(); }, 3000);
        live.open(0, 0, QStringLiteral("Demo DVR - Channel1"));
        playing = SimulatedGrid::waitFor([&] { return live.isPlaying(0); }, 2500);
    }
    ASSERT_TRUE(playing) << "the library plays the channel in window 0";
    int shownColours = 0;
    EXPECT_TRUE(SimulatedGrid::waitFor(
        [&] {
            shownColours = SimulatedGrid::colourCount(SimulatedGrid::frameImage(grid, 0));
            return shownColours > idleColours + 20;
        },
        5000))
        << "colours idle " << idleColours << ", shown " << shownColours;
    EXPECT_FALSE(live.isPlaying(1));
    EXPECT_TRUE(grid.IsChannelShown(live.deviceId(), 0));
    EXPECT_FALSE(grid.IsChannelShown(live.deviceId(), 1));
}
