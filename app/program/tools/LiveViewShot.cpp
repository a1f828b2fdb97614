// Development tool: runs Torvin's start-up on the real library, logs in with
// the first-run account (the default user name, password admin), stores the simulated fleet's DVR
// before the main window loads the devices, opens the first live-view page,
// double-clicks the DVR's four channels in the page's device tree and saves a
// screenshot of the screen once every window shows decoded pictures. Needs a
// real X server. With --round-trip the page first goes full screen, back by
// Escape, to nine windows and back to four, as a user would, before the shot.
// Usage: torvin_liveview_shot <out.png> [--round-trip]
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CRealPlayWidget.h"
#include "CTorvinMainWidget.h"
#include "CVideoWnd.h"
#include "LiveFleet.h"
#include "ShotStartup.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

constexpr int Channels = 4;

// The shot, or the reason there is none (as the exit code).
int shoot(CTorvinMainWidget &window, int device, const QString &out, bool roundTrip)
{
    if (device <= 0 || !LiveFleet::logIn(device, 15000))
        return 3;
    window.onSelectedFuction(2);
    auto *page = qobject_cast<CRealPlayWidget *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "torvin_liveview_shot: function 2 shows no live-view page\n");
        return 4;
    }
    // One channel after another, each into the page's current window, which
    // then moves on.
    for (int channel = 0; channel < Channels; ++channel) {
        if (!LiveFleet::doubleClickChannel(*page->deviceTree()->tree(), device, channel, 10000)) {
            std::fprintf(stderr, "torvin_liveview_shot: the device tree has no channel %d\n", channel);
            return 4;
        }
    }
    const int first = page->firstWnd();
    const bool pictures = LiveFleet::waitFor(
        [first] {
            for (int w = first; w < first + Channels; ++w)
                if (!LiveFleet::hasPicture(w))
                    return false;
            return true;
        },
        20000);
    if (!pictures) {
        std::fprintf(stderr, "torvin_liveview_shot: no decoded pictures in all %d windows\n", Channels);
        return 5;
    }
    if (roundTrip) {
        CDisplayWidget *display = page->display();
        QWidget *grid = display->grid();
        display->onShowFullScreen(true);
        LiveFleet::waitFor([] { return false; }, 1500);
        QTest::keyClick(grid, Qt::Key_Escape);
        LiveFleet::waitFor([] { return false; }, 500);
        page->setWindowMode(9);
        LiveFleet::waitFor([] { return false; }, 500);
        page->setWindowMode(4);
    }
    LiveFleet::waitFor([] { return false; }, 1500); // a few painted frames
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(out)) {
        std::fprintf(stderr, "torvin_liveview_shot: cannot write %s\n", qPrintable(out));
        return 6;
    }
    for (int channel = 0; channel < Channels; ++channel)
        page->onStopRealPlay(device, channel);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool roundTrip = argc > 2 && QByteArray(argv[2]) == "--round-trip";
    return runShotStartup(app,
                          [&](CTorvinMainWidget &window, int device) { return shoot(window, device, out, roundTrip); });
}
