// The simulated fisheye camera in a window of the live-view page, on a real
// X server with GLX: the stream's lens starts the OpenGL renderer, the
// window's fisheye tool appears with the renderer's mount and shape, and a
// shape chosen in the tool turns what the X screen shows into that view.
#include "CDisplayWidget.h"
#include "CRealPlayWidget.h"
#include "CVRToolWidget.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "FleetFacade.h"
#include "QSubWidget.h"
#include "SimulatedGrid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

const bool g_onX = [] {
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
    }
    return true;
}();

constexpr int kShapes = 11; // the tool's button id: mount * kShapes + shape

QImage onScreen(QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
}

// Share of near-black pixels in strips at the left and right edges: the
// ball view leaves them black beside the lens circle, a panorama fills them.
double darkEdges(const QImage &image)
{
    int dark = 0, all = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x : {2, 6, image.width() - 7, image.width() - 3}) {
            const QColor c = image.pixelColor(x, y);
            dark += c.red() < 24 && c.green() < 24 && c.blue() < 24;
            ++all;
        }
    return all ? double(dark) / all : 0;
}

// Mean difference of the colour channels of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The simulated fisheye camera stored and a live-view page on the screen.
void openFisheyePage(std::unique_ptr<SimulatedGrid> *live, long *camera, std::unique_ptr<CRealPlayWidget> *page)
{
    (void)g_onX;
    *live = std::make_unique<SimulatedGrid>();
    ASSERT_TRUE((*live)->addDevice("127.0.0.14", 34567, "Demo Fisheye", 10000));
    *camera = (*live)->deviceId();
    fleetfacade::start();
    LiveCalls calls = LiveCalls::library();
    calls.toast = [](const QString &) {};
    setLiveCalls(calls);
    *page = std::make_unique<CRealPlayWidget>(nullptr, 1);
    (*page)->resize(1000, 700);
    (*page)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page->get()));
}

} // namespace

TEST(FisheyeWindow, TheToolOfTheLiveWindowShowsTheRenderersStateAndItsShapesTurnTheScreen)
{
    std::unique_ptr<SimulatedGrid> live;
    long camera = 0;
    std::unique_ptr<CRealPlayWidget> page;
    ASSERT_NO_FATAL_FAILURE(openFisheyePage(&live, &camera, &page));
    page->setWindowMode(1);
    CDisplayWidget *display = page->display();
    CVideoWidget *window = display->grid()->FindWnd(display->grid()->GetWnd(0));
    ASSERT_NE(window, nullptr);
    QSubWidget *surface = window->surface();
    CVideoFrame *frame = window->frame();

    // The stream's info frame makes the tool; the ball view is drawn first.
    CVRToolWidget *tool = nullptr;
    for (int attempt = 0; attempt < 3 && !tool; ++attempt) {
        SimulatedGrid::waitFor([&] { return live->isLoggedIn(); }, 8000);
        page->setCurrentWnd(64);
        page->onRealPlay(camera, 0, 0, 1);
        SimulatedGrid::waitFor([&] { return (tool = surface->findChild<CVRToolWidget *>()) != nullptr; }, 8000);
    }
    ASSERT_NE(tool, nullptr) << "the fisheye tool appears";
    EXPECT_EQ(tool->mount(), 0);
    EXPECT_EQ(tool->shape(), 0);
    QImage shown;
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return darkEdges(shown = onScreen(frame)) > 0.9; }, 5000))
        << darkEdges(shown);

    // The tool's buttons: the cylinder panorama fills the window to its
    // edges, the two rectangle views do as well.
    auto *toggle = surface->findChild<QToolButton *>(QStringLiteral("VRTool"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    ASSERT_TRUE(tool->isVisible());
    // The tool is on the screen above the OpenGL picture, as it paints
    // itself; its half-transparent background lets some of the picture
    // through (about 25 apart, against about 90 when the picture hides it).
    const QImage toolLook = tool->grab().toImage();
    double apart = 0;
    EXPECT_TRUE(SimulatedGrid::waitFor([&] { return (apart = meanDifference(onScreen(tool), toolLook)) < 45; }, 3000))
        << "the tool is hidden on the screen: " << apart;

    const struct
    {
        int shape;
        const char *file;
    } choices[] = {{3, "fisheye-tool-cylinder.png"}, {6, "fisheye-tool-two-views.png"}};
    const QString dir = qEnvironmentVariable("TORVIN_SCREENSHOT_DIR");
    for (const auto &c : choices) {
        SCOPED_TRACE(c.shape);
        QAbstractButton *button = tool->shapeGroup()->button(0 * kShapes + c.shape);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(tool->shape(), c.shape);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return darkEdges(shown = onScreen(frame)) < 0.3; }, 5000))
            << darkEdges(shown);
        if (!dir.isEmpty()) {
            SimulatedGrid::waitFor([] { return false; }, 500);
            onScreen(page.get()).save(QDir(dir).filePath(QLatin1String(c.file)));
        }
    }

    // The render thread draws into a window of the page: the preview stops
    // before the page goes.
    page->onStopRealPlay(camera, 0);
    SimulatedGrid::waitFor([&] { return surface->findChild<CVRToolWidget *>() == nullptr; }, 3000);
    SimulatedGrid::waitFor([] { return false; }, 300);
    page->hide();
    page.reset();
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}

// The fisheye camera plays in the first of four windows while the page goes
// full screen and back by Escape, the grid changes to nine windows and back,
// and the page closes with the camera still playing: the dewarped view stays
// on the screen throughout (not the player's undewarped picture) and keeps
// moving there (not a still picture left on the X screen while the widget's
// own content changes), and the page closes cleanly under the drawing thread.
TEST(FisheyeWindow, FullScreenAndBackGridChangesAndPageCloseWhileItPlays)
{
    std::unique_ptr<SimulatedGrid> live;
    long camera = 0;
    std::unique_ptr<CRealPlayWidget> page;
    ASSERT_NO_FATAL_FAILURE(openFisheyePage(&live, &camera, &page));
    page->setWindowMode(4);
    CDisplayWidget *display = page->display();
    CVideoWnd *grid = display->grid();
    CVideoWidget *window = grid->FindWnd(grid->GetWnd(0));
    ASSERT_NE(window, nullptr);
    CVideoFrame *frame = window->frame();
    bool tool = false;
    for (int attempt = 0; attempt < 3 && !tool; ++attempt) {
        SimulatedGrid::waitFor([&] { return live->isLoggedIn(); }, 8000);
        page->setCurrentWnd(64);
        page->onRealPlay(camera, 0, 0, 1);
        tool = SimulatedGrid::waitFor([&] { return window->surface()->findChild<CVRToolWidget *>() != nullptr; }, 8000);
    }
    ASSERT_TRUE(tool) << "the stream's lens starts the renderer";

    // The ball view (black beside the lens circle) on the screen; on the page
    // also a picture that keeps changing.
    const QString dir = qEnvironmentVariable("TORVIN_SCREENSHOT_DIR");
    auto playing = [&](const char *file, int changesWanted) {
        QImage last;
        int changes = 0;
        double dark = 0;
        const bool shown = SimulatedGrid::waitFor(
            [&] {
                const QImage now = onScreen(frame);
                dark = darkEdges(now);
                if (dark > 0.8 && (changesWanted == 0 || (!last.isNull() && meanDifference(now, last) > 0)))
                    ++changes;
                last = now;
                return changes >= std::max(changesWanted, 1);
            },
            8000);
        if (!dir.isEmpty())
            onScreen(grid).save(QDir(dir).filePath(QLatin1String(file)));
        if (!shown)
            ADD_FAILURE() << "dark edges " << dark << ", changes " << changes;
        return shown;
    };
    EXPECT_TRUE(playing("fisheye-page.png", 3)) << "on the page";
    const QSize normal = grid->size();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        display->onShowFullScreen(true);
        ASSERT_TRUE(
            SimulatedGrid::waitFor([&] { return grid->isMaximized() && grid->width() > normal.width(); }, 8000));
        EXPECT_TRUE(playing("fisheye-full-screen.png", 3)) << "in full screen";
        QTest::keyClick(grid, Qt::Key_Escape);
        ASSERT_FALSE(grid->isWindow());
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return grid->size() == normal; }, 8000));
        EXPECT_TRUE(playing("fisheye-back.png", 3)) << "back on the page";
    }
    page->setWindowMode(9);
    page->setWindowMode(4);
    EXPECT_TRUE(playing("fisheye-grid-change.png", 3)) << "after the grid change";

    page->hide();
    page.reset();
    QCoreApplication::processEvents();
    fleetfacade::detach();
    live.reset();
    fleetfacade::stop();
}
