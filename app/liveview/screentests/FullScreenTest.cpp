// The live-view page on a real X server: full screen and back must leave the
// page playing, in the windows that played before and in those opened after.
#include "CDisplayWidget.h"
#include "CMonitorWidget.h"
#include "CRealPlayWidget.h"
#include "CVideoFrame.h"
#include "CVideoWnd.h"
#include "FleetFacade.h"
#include "QSubWidget.h"
#include "SimulatedGrid.h"

#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Native windows on the X server the test runs under, whatever the test
// environment would choose; without one (listing the tests) nothing changes.
const bool g_onX = [] {
    if (qEnvironmentVariableIsSet("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}();

// What the X server shows where the widget is.
QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// Pixels of a light picture (the caption bar's button icons) on the screen.
int brightPixelsOnScreen(QWidget *widget)
{
    const QImage shot = onScreen(widget);
    int bright = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            bright += qGray(shot.pixel(x, y)) > 180 ? 1 : 0;
    return bright;
}

class FullScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
        dvr = live->deviceId();
        fleetfacade::start();
        LiveCalls calls = LiveCalls::library();
        calls.toast = [](const QString &) {};
        setLiveCalls(calls);
        page = std::make_unique<CRealPlayWidget>(nullptr, 1);
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        display = page->display();
    }

    void TearDown() override
    {
        if (page)
            page->hide();
        page.reset();
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }

    CVideoWidget *window(int position) const { return display->grid()->FindWnd(display->grid()->GetWnd(position)); }

    bool open(int position, int channel)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            SimulatedGrid::waitFor([&] { return live->isLoggedIn(); }, 8000);
            page->setCurrentWnd(64 + position);
            page->onRealPlay(dvr, channel, 1, 1);
            if (picturesArrive(position))
                return true;
        }
        return false;
    }

    // Decoded pictures (many colours) that keep changing on the screen.
    bool picturesArrive(int position)
    {
        QWidget *frame = window(position)->frame();
        QImage last;
        int changes = 0;
        return SimulatedGrid::waitFor(
            [&] {
                const QImage now = onScreen(frame);
                if (SimulatedGrid::colourCount(now) > 8 && !last.isNull() && now != last)
                    ++changes;
                last = now;
                return changes >= 3;
            },
            6000);
    }

    std::unique_ptr<SimulatedGrid> live;
    long dvr = 0;
    std::unique_ptr<CRealPlayWidget> page;
    CDisplayWidget *display = nullptr;
};

TEST_F(FullScreen, PageGoesOnPlayingAfterFullScreenAndBack)
{
    ASSERT_TRUE(open(0, 0));
    CVideoWnd *grid = display->grid();
    const QSize normal = grid->size();
    display->onShowFullScreen(true);
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return grid->isMaximized() && grid->width() > normal.width(); }, 8000));
    EXPECT_TRUE(picturesArrive(0)) << "in full screen";
    QTest::keyClick(grid, Qt::Key_Escape);
    ASSERT_FALSE(grid->isWindow());
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return grid->size() == normal; }, 8000));
    EXPECT_TRUE(picturesArrive(0)) << "the window that played before";
    EXPECT_TRUE(open(1, 1)) << "a window opened afterwards";
    // A later grid change lays the playing windows out where they belong.
    page->setWindowMode(9);
    page->setWindowMode(4);
    SimulatedGrid::waitFor([] { return false; }, 300);
    for (int position : {0, 1}) {
        EXPECT_TRUE(picturesArrive(position)) << "window " << position << " after the grid change";
        auto *live = qobject_cast<CMonitorWidget *>(window(position));
        ASSERT_TRUE(live);
        EXPECT_GT(brightPixelsOnScreen(live->closeButton()), 10)
            << "window " << position << ": its caption bar is not painted after the grid change";
    }
}

TEST_F(FullScreen, CaptionBarShowsItsButtons)
{
    ASSERT_TRUE(open(0, 0));
    auto *live = qobject_cast<CMonitorWidget *>(window(0));
    ASSERT_TRUE(live);
    QToolButton *close = live->closeButton();
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return close->isVisible(); }, 4000));
    // The close picture is a light cross on the dark bar: its bright pixels
    // reach the screen.
    EXPECT_GT(brightPixelsOnScreen(close), 10) << "the close button is not on the screen";
}

} // namespace
