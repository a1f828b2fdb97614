/*
 * Checks the video surface: how mouse drags become PTZ commands, region selections or fisheye
 * events, and how status, aspect ratio and picture buffers shape the frame inside it. The mouse
 * mode decides what a drag means, with 1 for PTZ and 2 for region selection, so it is set before
 * the first press. Mouse tests drive the surface with the shared press, move and release helpers
 * and compare what was sent, in order. Layout tests leave the host unshown and read geometry and
 * hidden flags directly. The surface is a child of its host, which deletes it.
 */
#include "LiveViewTestSupport.h"

#include "CVRToolWidget.h"
#include "CVideoFrame.h"
#include "QSubWidget.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace liveviewtest;

namespace {

// A surface of 400 x 300: centre (200, 150), dead zone 40 x 30 pixels.
struct SurfaceFixture
{
    // The limits of the dead zone count from the centre to each side. A point at (235, 175) is 35
    // and 25 pixels away and still inside, which would not hold if 40 x 30 were the full size.
    QWidget host;
    QSubWidget *surface;
    PairLog log;

    SurfaceFixture()
    {
        host.resize(400, 300);
        surface = new QSubWidget(&host, 3);
        surface->setGeometry(0, 0, 400, 300);
        host.show();
        // The handler keeps a pointer to this fixture, so a fixture must stay where it was built
        // and not be copied.
        QObject::connect(surface, &QSubWidget::sig_sendPtzCommand, [this](int d, int s) { log(d, s); });
    }
};

} // namespace

TEST(RenderSurface, SectorRuleGivesTheEightDirectionsAndTheAxes)
{
    struct Case
    {
        const char *name;
        int dx, dy, direction;
    };
    const Case cases[] = {
        {"right", 100, 0, 4},
        {"left", -100, 0, 3},
        {"down", 0, 100, 2},
        {"up", 0, -100, 1},
        {"right-up 45", 100, -100, 7},
        {"left-up 45", -100, -100, 5},
        {"left-down 45", -100, 100, 6},
        {"right-down 45", 100, 100, 8},
        {"right-up 30 degrees", 100, -58, 7},
        {"right 10 degrees", 100, -18, 4},
        {"below the lower limit", 100, -41, 4},
        {"at the lower limit", 100, -42, 7},
        {"below the upper limit", 100, -241, 7},
        {"above the upper limit", 100, -242, 1},
        {"steep left-down", -10, 100, 2},
        {"flat left-up", -100, -10, 3},
        {"origin counts as left", 0, 0, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QSubWidget::sectorDirection(c.dx, c.dy), c.direction) << c.name;
}

// Drags in PTZ mouse mode: each step is a press, a move with the button held
// or a release, and the commands the surface sends (direction, 0 start / 1 stop).
TEST(RenderSurface, PtzDragsSendStartAndStopOfTheDirectionUnderTheCursor)
{
    enum Step
    {
        Press,
        Move,
        Release
    };
    struct Action
    {
        Step step;
        QPoint at;
    };
    struct Case
    {
        const char *name;
        std::vector<Action> actions;
        std::vector<std::pair<int, int>> sent;
    };
    const QPoint c(200, 150);
    // A press in the dead zone opens with direction 0, and the first move out of it starts the new
    // direction without stopping 0. From then on a start is paired with a stop of the same
    // direction, sent on a turn, on leaving or on release. Once a direction has been stopped
    // inside the dead zone or outside the surface, the next event there sends the stop of 0.
    const std::vector<Case> cases = {
        {"up", {{Press, c}, {Move, {200, 40}}, {Release, {200, 40}}}, {{0, 0}, {1, 0}, {1, 1}}},
        {"down", {{Press, c}, {Move, {200, 260}}, {Release, {200, 260}}}, {{0, 0}, {2, 0}, {2, 1}}},
        {"left", {{Press, c}, {Move, {90, 150}}, {Release, {90, 150}}}, {{0, 0}, {3, 0}, {3, 1}}},
        {"right", {{Press, c}, {Move, {310, 150}}, {Release, {310, 150}}}, {{0, 0}, {4, 0}, {4, 1}}},
        {"left-up", {{Press, c}, {Move, {120, 70}}, {Release, {120, 70}}}, {{0, 0}, {5, 0}, {5, 1}}},
        {"left-down", {{Press, c}, {Move, {120, 230}}, {Release, {120, 230}}}, {{0, 0}, {6, 0}, {6, 1}}},
        {"right-up", {{Press, c}, {Move, {280, 70}}, {Release, {280, 70}}}, {{0, 0}, {7, 0}, {7, 1}}},
        {"right-down", {{Press, c}, {Move, {280, 230}}, {Release, {280, 230}}}, {{0, 0}, {8, 0}, {8, 1}}},
        {"inside the dead zone nothing starts",
         {{Press, c}, {Move, {235, 175}}, {Release, {235, 175}}},
         {{0, 0}, {0, 1}}},
        {"press outside the dead zone starts at once", {{Press, {310, 150}}, {Release, {310, 150}}}, {{4, 0}, {4, 1}}},
        {"moves within one sector send nothing more",
         {{Press, c}, {Move, {310, 150}}, {Move, {350, 160}}, {Release, {350, 160}}},
         {{0, 0}, {4, 0}, {4, 1}}},
        {"turning stops the old direction before the new one",
         {{Press, c}, {Move, {310, 150}}, {Move, {200, 40}}, {Release, {200, 40}}},
         {{0, 0}, {4, 0}, {4, 1}, {1, 0}, {1, 1}}},
        {"back into the dead zone stops",
         {{Press, c}, {Move, {310, 150}}, {Move, {210, 150}}, {Release, {210, 150}}},
         {{0, 0}, {4, 0}, {4, 1}, {0, 1}}},
        {"leaving stops, further moves outside stop 0, coming back starts again",
         {{Press, c},
          {Move, {310, 150}},
          {Move, {-5, 150}},
          {Move, {-10, 150}},
          {Move, {310, 150}},
          {Release, {310, 150}}},
         {{0, 0}, {4, 0}, {4, 1}, {0, 1}, {4, 0}, {4, 1}}},
        {"leaving below and right",
         {{Press, c}, {Move, {280, 230}}, {Move, {420, 310}}, {Release, {420, 310}}},
         {{0, 0}, {8, 0}, {8, 1}, {0, 1}}},
    };
    for (const Case &k : cases) {
        // A new surface per row keeps the last direction of one drag from affecting the first
        // command of the next.
        SurfaceFixture f;
        f.surface->setMouseMode(1);
        for (const Action &a : k.actions) {
            if (a.step == Press)
                press(f.surface, a.at);
            else if (a.step == Move)
                move(f.surface, a.at);
            else
                release(f.surface, a.at);
        }
        EXPECT_EQ(describe(f.log.items), describe(k.sent)) << k.name;
    }
}

// The two moves point right and then up, so they cross sectors, and still nothing may be sent
// because no button is held.
TEST(RenderSurface, MovesWithoutTheButtonOnlyTrackTheDirection)
{
    SurfaceFixture f;
    f.surface->setMouseMode(1);
    move(f.surface, {310, 150}, Qt::NoButton);
    move(f.surface, {200, 40}, Qt::NoButton);
    EXPECT_TRUE(f.log.items.empty()) << describe(f.log.items);
    // cursorImage() is called on the class with a direction, so these two checks do not depend on
    // the moves above.
    EXPECT_FALSE(QSubWidget::cursorImage(1).isEmpty());
    EXPECT_TRUE(QSubWidget::cursorImage(-1).isEmpty()) << "outside the surface the arrow cursor is used";
}

TEST(RenderSurface, OtherMouseModesSendNoPtzCommands)
{
    for (int mode : {0, 2}) {
        SurfaceFixture f;
        f.surface->setMouseMode(mode);
        press(f.surface, {200, 150});
        move(f.surface, {310, 150});
        release(f.surface, {310, 150});
        EXPECT_TRUE(f.log.items.empty()) << "mode " << mode << ": " << describe(f.log.items);
    }
}

// One axis is enough: 4 x 30 and 30 x 0 are selections, while 4 x 4 falls short on both axes. The
// signal carries the frame's window handle, the start and end points, and the size those points
// refer to, so a receiver can scale them to the picture.
TEST(RenderSurface, RegionSelectionNeedsAMoveOfFivePixelsOnOneAxisInsideTheFrame)
{
    struct Case
    {
        const char *name;
        QPoint from, to;
        bool selected;
    };
    const Case cases[] = {
        {"press and release without moving", {100, 100}, {100, 100}, false},
        {"4 x 4 is too small", {100, 100}, {104, 104}, false},
        {"4 x 30 is enough", {100, 100}, {104, 130}, true},
        {"30 x 0 is enough", {100, 100}, {130, 100}, true},
        {"a plain drag", {50, 40}, {300, 250}, true},
    };
    for (const Case &c : cases) {
        SurfaceFixture f;
        f.surface->setMouseMode(2);
        QSignalSpy spy(f.surface, &QSubWidget::sig_selectRegion);
        press(f.surface, c.from);
        move(f.surface, c.to);
        release(f.surface, c.to);
        // Asserted rather than expected, because the checks below read the first emission and need
        // it to exist.
        ASSERT_EQ(spy.count(), c.selected ? 1 : 0) << c.name;
        if (c.selected) {
            EXPECT_EQ(spy.at(0).at(1).toPoint(), c.from) << c.name;
            EXPECT_EQ(spy.at(0).at(2).toPoint(), c.to) << c.name;
            // The reported size is the whole surface of 400 x 300, so the frame fills it here and
            // the points arrive just as they were pressed.
            EXPECT_EQ(spy.at(0).at(3).toInt(), 400) << c.name;
            EXPECT_EQ(spy.at(0).at(4).toInt(), 300) << c.name;
            EXPECT_EQ(spy.at(0).at(0).value<void *>(), reinterpret_cast<void *>(f.surface->videoFrame()->winId()));
        }
    }
}

// The frame gets the largest rectangle of the wanted ratio, centred in the area left under the
// bar, which is 20 pixels high when shown. At 16:9 a width of 400 needs a height of 225, and (300
// - 225) / 2 = 37.5 is cut to 37. In 400 x 420 with the bar, 400 rows remain: (400 - 225) / 2 = 87
// and 20 more for the bar give 107.
TEST(RenderSurface, VideoFrameKeepsTheAspectRatioInsideTheArea)
{
    struct Case
    {
        const char *name;
        QSize surface;
        int status; // 0 idle (bar hidden), 1 playing (bar shown)
        bool proportion;
        double ratio;
        QRect frame;
    };
    const Case cases[] = {
        {"16:9 in 400 x 300, bar hidden", {400, 300}, 0, true, 16.0 / 9.0, {0, 37, 400, 225}},
        {"4:3 in 400 x 320, bar shown", {400, 320}, 1, true, 4.0 / 3.0, {0, 20, 400, 300}},
        {"4:3 in a wide surface is centred", {600, 300}, 0, true, 4.0 / 3.0, {100, 0, 400, 300}},
        {"16:9, bar shown, centred below the bar", {400, 420}, 1, true, 16.0 / 9.0, {0, 107, 400, 225}},
        {"ratio 0 fills the area", {400, 300}, 1, true, 0.0, {0, 20, 400, 280}},
        {"proportion off fills the area", {400, 300}, 0, false, 16.0 / 9.0, {0, 0, 400, 300}},
        {"playing with the bar kept hidden", {400, 300}, 2, false, 0.0, {0, 0, 400, 300}},
    };
    for (const Case &c : cases) {
        QWidget host;
        auto *s = new QSubWidget(&host, 0);
        s->setGeometry(QRect(QPoint(0, 0), c.surface));
        s->SetWndStatus(c.status);
        s->setProportionEnabled(c.proportion);
        s->setAspectRatio(c.ratio);
        EXPECT_EQ(s->videoFrame()->geometry(), c.frame) << c.name;
        EXPECT_EQ(s->videoOrigin(), c.frame.topLeft()) << c.name;
    }
}

// The order of calls matters here: the ratio is set before following is switched on, and must then
// be applied from memory.
TEST(RenderSurface, SourceRatioIsTakenOnlyWhileFollowed)
{
    QWidget host;
    auto *s = new QSubWidget(&host, 0);
    s->setGeometry(0, 0, 400, 300);
    s->setProportionEnabled(true);
    s->setSourceRatio(16.0 / 9.0);
    EXPECT_EQ(s->aspectRatio(), 0.0) << "a source ratio alone is only remembered";
    s->setSourceProportion(true);
    EXPECT_EQ(s->videoFrame()->geometry(), QRect(0, 37, 400, 225));
    s->setSourceRatio(4.0 / 3.0);
    // A 4:3 picture fits 400 x 300 exactly, so the change shows as the frame growing from 225 to
    // 300 rows.
    EXPECT_EQ(s->videoFrame()->geometry(), QRect(0, 0, 400, 300)) << "a followed source ratio applies at once";
}

// Busy and bar are separate: status 2 is busy like 1 but has no bar. Activation must not bring the
// bar back for 0 or 2. The host is never shown, so isHidden() is read instead of isVisible().
TEST(RenderSurface, StatusShowsTheBarWhileBusyAndKeepsItHiddenForStatusTwo)
{
    struct Case
    {
        int status;
        bool busy, barShown;
    };
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    for (const Case &c : cases) {
        QWidget host;
        auto *s = new QSubWidget(&host, 0);
        s->SetWndStatus(c.status);
        EXPECT_EQ(s->isBusy(), c.busy) << "status " << c.status;
        EXPECT_EQ(!s->bar()->isHidden(), c.barShown) << "status " << c.status;
        s->setActive(true, false);
        EXPECT_EQ(!s->bar()->isHidden(), c.barShown) << "activation keeps it, status " << c.status;
    }
}

// The first argument is the address of the picture as a number, with 0 and 1 set aside as
// commands: 1 drops the picture but keeps its 8 bytes allocated, 0 releases them too. Each call
// reports a status, and the surface takes its busy state from it.
TEST(RenderSurface, PictureBufferOfTheFrameIsCopiedAndCleared)
{
    QWidget host;
    auto *s = new QSubWidget(&host, 0);
    QSignalSpy status(s->videoFrame(), &CVideoFrame::setWndStatus);
    QByteArray picture("abcdefgh");
    s->videoFrame()->slot_BufferChanged(reinterpret_cast<ulong>(picture.constData()), 2, 1, 8);
    // Changing the source after the call tells a real copy from a frame that merely points at the
    // caller's memory, which would now read as zbcdefgh.
    picture[0] = 'z';
    EXPECT_EQ(s->videoFrame()->picture(), QByteArray("abcdefgh")) << "the frame keeps its own copy";
    EXPECT_TRUE(s->isBusy());
    s->videoFrame()->slot_BufferChanged(1, 0, 0, 0);
    EXPECT_FALSE(s->videoFrame()->hasPicture());
    EXPECT_EQ(s->videoFrame()->picture().size(), 8) << "1 keeps the memory";
    s->videoFrame()->slot_BufferChanged(0, 0, 0, 0);
    EXPECT_TRUE(s->videoFrame()->picture().isEmpty());
    ASSERT_EQ(status.count(), 3);
    EXPECT_EQ(status.at(0).at(0).toInt(), 1);
    EXPECT_EQ(status.at(2).at(0).toInt(), 0);
    EXPECT_FALSE(s->isBusy());
}

// The arguments are kind, mount and shape. The first report creates a button and a hidden tool,
// and a later one of the same kind updates that tool in place, so an opened tool does not vanish
// under the user. After kind 0 the surface returns null for both, and the saved pointer must not
// be used any more.
TEST(RenderSurface, FisheyeReportsCreateTheToolOnceAndKindZeroRemovesIt)
{
    QWidget host;
    auto *s = new QSubWidget(&host, 0);
    s->setGeometry(0, 0, 400, 300);
    s->onSetVRFishType(1, 0, 7);
    ASSERT_NE(s->vrToolButton(), nullptr);
    ASSERT_NE(s->vrTool(), nullptr);
    EXPECT_EQ(s->vrToolButton()->objectName(), QStringLiteral("VRTool"));
    EXPECT_TRUE(s->vrTool()->isHidden());
    auto *tool = s->vrTool();
    s->onSetVRFishType(1, 1, 5);
    EXPECT_EQ(s->vrTool(), tool) << "the same kind only updates the tool";
    EXPECT_EQ(tool->mount(), 1);
    EXPECT_EQ(tool->shape(), 5);
    s->onBtnVRTool(true);
    EXPECT_FALSE(s->vrTool()->isHidden());
    s->onSetVRFishType(0, 0, 0);
    EXPECT_EQ(s->vrTool(), nullptr);
    EXPECT_EQ(s->vrToolButton(), nullptr);
    EXPECT_EQ(s->fishKind(), 0);
}

// Three mouse actions give four events, because a move sends its position as type 2 and then the
// distance from the previous point as type 3: 120 - 100 = 20 and 130 - 100 = 30. Press is type 0
// and release type 1. The positions equal those sent to the surface, as the frame starts at its
// top left corner here.
TEST(RenderSurface, FisheyeNavigationEventsAreInFrameCoordinates)
{
    QWidget host;
    host.resize(400, 300);
    auto *s = new QSubWidget(&host, 0);
    s->setGeometry(0, 0, 400, 300);
    host.show();
    s->onSetVRFishType(3, 4, 0);
    QSignalSpy spy(s->videoFrame(), &CVideoFrame::sig_vrMouseEventType);
    press(s, {100, 100});
    move(s, {120, 130});
    release(s, {120, 130});
    ASSERT_EQ(spy.count(), 4);
    const int expected[][3] = {{0, 100, 100}, {2, 120, 130}, {3, 20, 30}, {1, 120, 130}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(spy.at(i).at(0).toInt(), expected[i][0]) << "event " << i;
        EXPECT_EQ(spy.at(i).at(1).toInt(), expected[i][1]) << "event " << i;
        EXPECT_EQ(spy.at(i).at(2).toInt(), expected[i][2]) << "event " << i;
    }
}
