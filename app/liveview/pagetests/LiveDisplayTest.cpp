// The live display with the real library over the simulated fleet: a
// channel opened in a window is reported open, decoded into that window and
// drawn on; closing reports it closed; a display destroyed while frames
// arrive is not drawn for any more.
#include "CDisplayWidget.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "HalvoClient.h"
#include "LiveCalls.h"
#include "SimulatedGrid.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The library's stream reports, delivered to the display on the GUI thread
// as the facade delivers them to a page: (3,0) opened, (3,1) closed.
void reportToDisplay(int category, int code, int device, int channel, int window, intptr_t, intptr_t, intptr_t,
                     void *user)
{
    auto *display = static_cast<CDisplayWidget *>(user);
    if (!display || category != 3 || (code != 0 && code != 1))
        return;
    if (code == 0)
        QMetaObject::invokeMethod(display, "onOpenVideo", Qt::QueuedConnection, Q_ARG(int, window),
                                  Q_ARG(long, long(device) | (long(channel) << 24)));
    else
        QMetaObject::invokeMethod(display, "onCloseVideo", Qt::QueuedConnection, Q_ARG(int, window));
}

} // namespace

TEST(LiveDisplay, OpensDecodesAndClosesAChannelInItsWindow)
{
    SimulatedGrid live;
    ASSERT_TRUE(live.addDevice("127.0.0.12", 34567, "Demo DVR", 10000));
    resetLiveCalls();
    {
        CDisplayWidget display(nullptr, 0, 0, 4);
        // Through the grid's forwarding, whose change waits for a report
        // still on its way, so none reaches the display after it went.
        SimulatedGrid::forwardEvents(&reportToDisplay, &display);
        display.resize(800, 600);
        display.show();
        const int idle = SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display.grid(), 1));

        // Two opens in quick succession into windows 1 and 2: each report
        // lands in its own window.
        Halvo_Client_StartPreview(live.deviceId(), 1, 0, 1, 0);
        Halvo_Client_StartPreview(live.deviceId(), 2, 1, 1, 0);
        ASSERT_TRUE(SimulatedGrid::waitFor(
            [&] {
                return display.positionOfChannel(live.deviceId(), 0) == 1 &&
                       display.positionOfChannel(live.deviceId(), 1) == 2;
            },
            8000))
            << "channel 0 at " << display.positionOfChannel(live.deviceId(), 0) << ", channel 1 at "
            << display.positionOfChannel(live.deviceId(), 1);
        EXPECT_TRUE(display.grid()->FindWnd(display.grid()->GetWnd(1))->isBusy());
        EXPECT_EQ(display.getWndValue(0), 0) << "window 0 stays idle";

        int shown = 0;
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] {
                shown = SimulatedGrid::colourCount(SimulatedGrid::frameImage(*display.grid(), 1));
                return shown > idle + 20;
            },
            8000))
            << "colours idle " << idle << ", shown " << shown;

        // Frames keep arriving with an overlay to draw.
        display.setOverlayRect(1, 1024, 1024, 4096, 4096);
        EXPECT_TRUE(SimulatedGrid::waitFor(
            [&] {
                const QImage image = SimulatedGrid::frameImage(*display.grid(), 1);
                const QRgb edge = image.pixel(image.width() / 8, image.height() * 3 / 8);
                return qGreen(edge) > 200 && qRed(edge) < 80 && qBlue(edge) < 80;
            },
            8000))
            << "the overlay's left edge is drawn into the decoded picture";

        Halvo_Client_StopPreviewByWnd(2);
        EXPECT_TRUE(SimulatedGrid::waitFor([&] { return display.getWndValue(2) == 0; }, 8000))
            << "the close report frees window 2";
        EXPECT_FALSE(display.grid()->FindWnd(display.grid()->GetWnd(2))->isBusy());
        // The display goes while window 1 still decodes.
        SimulatedGrid::forwardEvents(nullptr, nullptr);
    }
    // Frames of window 1 keep arriving for a while after the display went.
    SimulatedGrid::waitFor([] { return false; }, 400);
    Halvo_Client_StopPreviewByWnd(1);
    SimulatedGrid::waitFor([] { return false; }, 100);
}
