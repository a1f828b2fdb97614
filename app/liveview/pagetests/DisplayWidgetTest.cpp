// The live display over a scripted library: pairing of windows with play
// windows, the open and close reports, buttons, menu, zoom and rights.
#include "CCaptureDialog.h"
#include "CDisplayWidget.h"
#include "CMonitorWidget.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DisplayDraw.h"
#include "LiveCalls.h"
#include "QSubWidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A library that records calls and plays what the test says.
struct ScriptedLibrary
{
    // Logged calls in the order they came, each as a word or two followed by its arguments, so
    // that tests can compare plain strings. Play window creation and the queries are not logged
    // here.
    std::vector<std::string> calls;
    std::map<int, std::pair<int, int>> playing; // window -> device, channel
    std::vector<int> created;
    bool power = true;
    // The answer displayRegion gives; the zoom test uses -1 for a refusal and 1 for success.
    int regionResult = 0;
    int soundResult = 1;
    std::vector<QString> toasts;

    // The entries point back to this object, so it must outlive every use of the table.
    LiveCalls table()
    {
        LiveCalls c;
        c.createPlayWindow = [this](int w, intptr_t, int) {
            created.push_back(w);
            return 0;
        };
        // Returns 0 and leaves the outputs untouched for a window that plays nothing, otherwise 1
        // with device and channel filled in.
        c.getWndChannelInfo = [this](int w, int *d, int *ch) {
            auto it = playing.find(w);
            if (it == playing.end())
                return 0;
            *d = it->second.first;
            *ch = it->second.second;
            return 1;
        };
        // The entries below capture this by copy, because the local itself is gone once the
        // function returns.
        const auto log = [this](std::string s) { calls.push_back(std::move(s)); };
        c.stopPreviewByWnd = [log](int w) { return log("stop " + std::to_string(w)), 1; };
        c.setPlayRenderStatus = [log](int a, int b, int f) {
            return log("render " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(f)), 1;
        };
        // The two unnamed numbers are left out of the log; the last figure in the text is the
        // final argument.
        c.displayRegion = [this, log](int w, int l, int t, int r, int b, int, int, int e) {
            log("region " + std::to_string(w) + " " + std::to_string(l) + " " + std::to_string(t) + " " +
                std::to_string(r) + " " + std::to_string(b) + " " + std::to_string(e));
            return regionResult;
        };
        c.captureByWnd = [log](int w) { return log("capture " + std::to_string(w)), 1; };
        c.openSound = [this, log](int w) { return log("open sound " + std::to_string(w)), soundResult; };
        c.closeSound = [log](int w) { return log("close sound " + std::to_string(w)), 1; };
        // The slot and whether a callback was given are logged; a null callback reads as off.
        c.registerDraw = [log](int slot, void *cb, void *) {
            return log("draw " + std::to_string(slot) + (cb ? " on" : " off")), 1;
        };
        // Only right 2, the one the PTZ tests switch through power, can be granted; any other is
        // refused.
        c.userPower = [this](int right) { return right == 2 && power; };
        c.showBitRate = [] { return false; };
        c.toast = [this](const QString &t) { toasts.push_back(t); };
        return c;
    }
};

class DisplayWidgetTest : public ::testing::Test
{
protected:
    // The table has to be in place before a test body builds its display, since the constructor
    // already calls the library.
    void SetUp() override { setLiveCalls(library.table()); }
    // Displays live inside the test bodies, so they are destroyed before the table is taken away.
    void TearDown() override { resetLiveCalls(); }
    ScriptedLibrary library;
};

// For example, packed(5, 0) is 5 and packed(5, 1) is 16777216 + 5 = 16777221.
WindowBinding::Value packed(int device, int channel)
{
    return WindowBinding::pack(device, channel);
}

} // namespace

TEST_F(DisplayWidgetTest, WindowsPairWithPlayWindowsOnceAcrossLayouts)
{
    library.playing[66] = {7, 2}; // the library already plays in the page's third window
    // The numbers are the kind of grid, the library's number of the page's first window and the
    // layout's window count. Position 2 is therefore library window 66.
    CDisplayWidget display(nullptr, 0, 64, 4);
    EXPECT_EQ(library.created, (std::vector<int>{64, 65, 66, 67}));
    EXPECT_EQ(display.getWndValue(2), packed(7, 2)) << "a window already playing is bound at once";
    EXPECT_TRUE(display.isChannelShown(7, 2));
    ASSERT_FALSE(library.calls.empty());
    EXPECT_EQ(library.calls.front(), "draw 1 on") << "page 64 draws through slot 1";

    display.setWindowMode(16);
    // Reports carry the library's window number, 73 here, while getWndValue takes the position in
    // the page, 9.
    display.onOpenVideo(64 + 9, packed(3, 1));
    display.setWindowMode(4);
    display.setWindowMode(16);
    EXPECT_EQ(display.playWindowsCreated(), 16);
    // The four windows of the start plus twelve from the first switch to 16. Registering again on
    // the second switch would make this list longer.
    EXPECT_EQ(library.created.size(), 16u) << "no play window is registered twice";
    EXPECT_EQ(display.getWndValue(9), packed(3, 1)) << "bindings beyond the small layout survive";
    // 68 is 64 + 4, the first window beyond the small layout, and 128 is 64 + 64. Other calls may
    // surround this one, so it is searched for and not expected at a fixed place.
    EXPECT_NE(std::find(library.calls.begin(), library.calls.end(), "render 68 128 0"), library.calls.end());
}

// Recorders offer up to 256 channels: a window of a high channel is as bound
// as any other, whether it is opened or found playing.
TEST_F(DisplayWidgetTest, HighChannelsKeepTheirWindowBound)
{
    // 127 is the last channel that stays positive when shifted by 24 in a signed 32-bit number;
    // 128 << 24 is already 2 to the power of 31. The values on both sides of that border must
    // behave alike.
    for (int channel : {127, 128, 200, 255}) {
        SCOPED_TRACE(channel);
        // Window 1 is found playing by the constructor and window 0 is opened by a report, so both
        // ways of binding are covered.
        library.playing[1] = {9, channel};
        CDisplayWidget display(nullptr, 0, 0, 4);
        display.onOpenVideo(0, packed(9, channel));
        for (int position : {0, 1}) {
            EXPECT_GT(display.getWndValue(position), 0) << position;
            EXPECT_EQ(WindowBinding::device(display.getWndValue(position)), 9) << position;
            EXPECT_EQ(WindowBinding::channel(display.getWndValue(position)), channel) << position;
        }
        EXPECT_TRUE(display.isChannelShown(9, channel)) << "the already-playing check finds it";
        // Both windows hold the channel, and the lower position is the expected answer.
        EXPECT_EQ(display.positionOfChannel(9, channel), 0);
        EXPECT_FALSE(display.isChannelShown(9, channel - 1));
        EXPECT_FALSE(display.isChannelShown(10, channel));
    }
}

TEST_F(DisplayWidgetTest, ReportsOpenAndCloseTheirOwnWindows)
{
    CDisplayWidget display(nullptr, 0, 0, 4);
    // Two quick opens: each report names its own window, so the second
    // never lands on the first's.
    display.onOpenVideo(0, packed(5, 0));
    display.onOpenVideo(1, packed(5, 1));
    EXPECT_EQ(display.positionOfChannel(5, 0), 0);
    EXPECT_EQ(display.positionOfChannel(5, 1), 1);
    EXPECT_TRUE(display.grid()->FindWnd(display.grid()->GetWnd(1))->isBusy());

    // Overlay and sound are set up first, so that the checks after closing and stopping have
    // something to see cleared.
    display.setOverlayRect(1, 0, 0, 4096, 4096);
    display.grid()->SetWndSound(display.grid()->GetWnd(1), true);
    display.onCloseVideo(1);
    CVideoWidget *second = display.grid()->FindWnd(display.grid()->GetWnd(1));
    EXPECT_FALSE(second->isBusy());
    EXPECT_EQ(display.getWndValue(1), 0);
    EXPECT_FALSE(second->isSound());
    EXPECT_EQ(display.positionOfChannel(5, 0), 0) << "the other window keeps playing";

    // Buttons name their window by its handle, unlike the reports above, which use the library's
    // number.
    display.onVideoOpration(display.grid()->GetWnd(0), Btn_Capture);
    display.onVideoOpration(display.grid()->GetWnd(1), Btn_Stop);
    // The null pointer asks only whether there is an overlay, without fetching its rectangle.
    EXPECT_FALSE(display.drawState().overlay(1, nullptr)) << "stop removes the overlay";
    EXPECT_NE(std::find(library.calls.begin(), library.calls.end(), "capture 0"), library.calls.end());
}

TEST_F(DisplayWidgetTest, FullScreenAndBackKeepsTheWindowsTheLibraryDrawsInto)
{
    QWidget page;
    // The page owns the display as its child and deletes it, so the test must not.
    auto *display = new CDisplayWidget(&page, 0, 64, 4);
    page.resize(800, 600);
    page.show();
    CVideoWnd *grid = display->grid();
    // Only the frames the library draws into have a native window: native
    // ancestors and siblings are what a move into a full-screen window and
    // back leaves stale on a real screen (the frames keep their last
    // picture, the caption bars show no buttons).
    for (int i = 0; i < 4; ++i) {
        CVideoWidget *w = grid->FindWnd(grid->GetWnd(i));
        ASSERT_TRUE(w);
        // internalWinId only reports an existing native window. winId would create one, and so
        // change the very thing being checked.
        EXPECT_EQ(reinterpret_cast<void *>(w->frame()->internalWinId()), grid->GetWnd(i)) << i;
        for (QWidget *other : {static_cast<QWidget *>(w), static_cast<QWidget *>(w->surface()), w->bar()})
            EXPECT_EQ(other->internalWinId(), WId(0)) << i << " " << other->metaObject()->className();
    }
    EXPECT_EQ(grid->internalWinId(), WId(0));

    display->onShowFullScreen(true);
    EXPECT_TRUE(grid->isWindow());
    EXPECT_EQ(grid->size(), grid->screen()->size()) << "the whole screen, with a window manager or without";
    display->onShowFullScreen(false);
    EXPECT_FALSE(grid->isWindow());
    // The grid must be back under the page, not merely stop being a window of its own.
    EXPECT_EQ(grid->window(), &page);
    for (int i = 0; i < 4; ++i) {
        QWidget *frame = grid->FindWnd(grid->GetWnd(i))->frame();
        // QWidget::find gives null for a handle that no widget owns, so this fails if the move
        // replaced the frame's native window without the grid noticing.
        EXPECT_EQ(QWidget::find(WId(grid->GetWnd(i))), frame)
            << "the handle the library holds still names window " << i;
        EXPECT_EQ(frame->window(), &page) << i;
    }
}

TEST_F(DisplayWidgetTest, RecordAndAudioButtonsShowWhatHappened)
{
    CDisplayWidget display(nullptr, 0, 0, 4);
    display.onOpenVideo(0, packed(5, 0));
    // The cast gives null if the grid built another kind of window, and only the live kind offers
    // these buttons to the test.
    auto *live = qobject_cast<CMonitorWidget *>(display.grid()->FindWnd(display.grid()->GetWnd(0)));
    ASSERT_TRUE(live);

    // Manual recording is not there yet: the button says so and stays off.
    live->recordButton()->click();
    EXPECT_FALSE(live->recordButton()->isChecked());
    // Stops the test here, because back() on an empty vector is undefined.
    ASSERT_FALSE(library.toasts.empty());
    EXPECT_EQ(library.toasts.back(), "Function is not supported");

    struct Case
    {
        const char *name;
        int openResult;
        bool on; // after the click
        const char *call;
    };
    // The order matters, as each click starts from the state the previous one left: the refused
    // open leaves the sound off, so the next click opens again and the third closes.
    const Case cases[] = {
        {"refused open", -1, false, "open sound 0"},
        {"open", 1, true, "open sound 0"},
        {"close", 1, false, "close sound 0"},
    };
    for (const Case &c : cases) {
        library.soundResult = c.openResult;
        // With earlier calls dropped, the comparison below also proves that a click makes exactly
        // one call.
        library.calls.clear();
        live->audioButton()->click();
        EXPECT_EQ(live->audioButton()->isChecked(), c.on) << c.name;
        EXPECT_EQ(live->isSound(), c.on) << c.name;
        EXPECT_EQ(library.calls, std::vector<std::string>{c.call}) << c.name;
    }
}

TEST_F(DisplayWidgetTest, ContextMenuOffersWhatTheGridAllows)
{
    struct Case
    {
        const char *name;
        int kind, first;
        bool busy;
        // The numbers stored in the menu's actions, in the order they are shown.
        std::vector<int> actions;
    };
    const Case cases[] = {
        {"idle live grid", 0, 0, false, {}},
        {"busy live window", 0, 0, true, {1, 0, 2}},
        {"busy playback window", 2, 256, true, {0, 2, 3}},
        {"idle playback grid", 2, 256, false, {}},
    };
    for (const Case &c : cases) {
        CDisplayWidget display(nullptr, c.kind, c.first, 4);
        // c.first is the library's number for position 0, the window whose menu is asked for
        // below.
        if (c.busy)
            display.onOpenVideo(c.first, packed(1, 0));
        // The caller owns the menu. Declared after the display, it is also deleted before it.
        std::unique_ptr<QMenu> menu(display.contextMenu(display.grid()->GetWnd(0)));
        std::vector<int> got;
        for (QAction *a : menu->actions())
            got.push_back(a->data().toInt());
        EXPECT_EQ(got, c.actions) << c.name;
    }
}

TEST_F(DisplayWidgetTest, DigitalZoomSendsAndKeepsTheRegion)
{
    CDisplayWidget display(nullptr, 0, 0, 1);
    // The display needs a size and has to be shown for the layout to give the frame real
    // dimensions; the selections below are computed from them.
    display.resize(400, 340);
    display.show();
    display.onOpenVideo(0, packed(1, 0));
    void *h = display.grid()->GetWnd(0);
    CVideoWidget *w = display.grid()->FindWnd(h);
    QWidget *frame = reinterpret_cast<QWidget *>(w->frame());
    const int W = frame->width(), H = frame->height();
    ASSERT_GT(W, 0);

    library.regionResult = -1;
    // The region is stored only after the library accepts it, so the next selection still starts
    // from the whole picture.
    display.slot_SelectRegion(h, {0, 0}, {W / 2, H / 2}, W, H);
    EXPECT_TRUE(w->surface()->zoomRegion().isEmpty()) << "a refused region is not kept";

    library.regionResult = 1;
    // Dragged from the lower right to the upper left; the stored region must equal that of the
    // forward drag.
    display.slot_SelectRegion(h, {W / 2, H / 2}, {0, 0}, W, H);
    const QRect first = w->surface()->zoomRegion();
    EXPECT_EQ(first, zoomRegion({0, 0}, {W / 2, H / 2}, W, H, QRect()));
    // The same pixels now select a part of the first region, which is why first is passed as the
    // current one below.
    display.slot_SelectRegion(h, {0, 0}, {W / 2, H / 2}, W, H);
    EXPECT_EQ(w->surface()->zoomRegion(), zoomRegion({0, 0}, {W / 2, H / 2}, W, H, first)) << "zoom in the zoom";

    std::unique_ptr<QMenu> menu(display.contextMenu(h));
    QAction *zoom = menu->actions().at(2);
    // setChecked does not emit triggered, so the action is handed to the menu's handler by hand,
    // already in its new state.
    zoom->setChecked(false);
    display.onMenuTriggered(zoom);
    // The whole picture is asked for again, 0 to 8192 both ways, with 0 as the last argument.
    EXPECT_EQ(library.calls.back(), "region 0 0 0 8192 8192 0");
    EXPECT_TRUE(w->surface()->zoomRegion().isEmpty()) << "unchecking forgets the region";
}

TEST_F(DisplayWidgetTest, PtzRightIsCheckedWhereTheActionIsTaken)
{
    struct Case
    {
        const char *name;
        bool power;
        bool allowed;
    };
    const Case cases[] = {{"with the PTZ right", true, true}, {"without it", false, false}};
    for (const Case &c : cases) {
        CDisplayWidget display(nullptr, 0, 0, 4);
        int panels = 0, commands = 0, cruises = 0;
        QObject::connect(&display, &CDisplayWidget::showPtzWidget, [&](bool) { ++panels; });
        QObject::connect(&display, &CDisplayWidget::ptzControl, [&](int, int) { ++commands; });
        QObject::connect(&display, &CDisplayWidget::cruiseControl, [&](int, int, int, int) { ++cruises; });
        // The library object lives through both cases, so messages of the previous one have to go
        // before they are counted.
        library.toasts.clear();
        library.power = true;
        display.slot_PtzClicked(); // the panel opens with the right ...
        library.power = c.power;   // ... and the user may change before a command
        // Emitted on the grid as a window's controls would; the display checks the right and then
        // passes the command on or shows a message.
        emit display.grid()->ptzContral(1, 5);
        emit display.grid()->cruiseControl(1, 0, 1, 5);
        EXPECT_EQ(panels, 1) << c.name;
        EXPECT_EQ(commands, c.allowed ? 1 : 0) << c.name;
        EXPECT_EQ(cruises, c.allowed ? 1 : 0) << c.name;
        // Each refused command shows its own message, so one PTZ and one cruise command give two.
        EXPECT_EQ(library.toasts.size(), c.allowed ? 0u : 2u) << c.name;
        if (!c.allowed) {
            EXPECT_EQ(library.toasts.front(), "No Power!");
        }
    }
    library.power = false;
    CDisplayWidget display(nullptr, 0, 0, 4);
    int panels = 0;
    QObject::connect(&display, &CDisplayWidget::showPtzWidget, [&](bool) { ++panels; });
    display.slot_PtzClicked();
    EXPECT_EQ(panels, 0) << "no panel without the right";
}

TEST_F(DisplayWidgetTest, DestroyingALiveDisplayWithdrawsItsDrawing)
{
    void *user = nullptr;
    LiveCalls c = library.table();
    c.registerDraw = [&](int, void *, void *u) {
        // Destroying the display may register a null user; skipping it keeps the old pointer for
        // the last call of this test.
        if (u)
            user = u;
        return 1;
    };
    // Replaces the fixture's table, which has to happen before the display is built because the
    // constructor registers the drawing.
    setLiveCalls(c);
    auto display = std::make_unique<CDisplayWidget>(nullptr, 0, 0, 4);
    ASSERT_NE(user, nullptr);
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    display->resize(400, 300);
    display->show();
    display->setOverlayRect(0, 0, 0, 8192, 8192);
    // A result of 1 proves that this very call draws while the display lives; otherwise the 0 at
    // the end would show nothing.
    EXPECT_EQ(DisplayDrawState::drawCallback(0, &painter, nullptr, 100, 100, 25, 1024, user), 1);
    display.reset();
    // The library may still call with the old user data: nothing is drawn
    // and nothing freed is touched (ASan watches this).
    EXPECT_EQ(DisplayDrawState::drawCallback(0, &painter, nullptr, 100, 100, 25, 1024, user), 0);
}

// Only the text after the file name's last dot counts: a folder called bmp_shots or png has no
// say, jpeg becomes JPG, and an unknown or absent suffix gives an empty text.
TEST(CaptureFormat, TakenFromTheSuffixInAnyCase)
{
    struct Case
    {
        const char *path;
        const char *format;
    };
    const Case cases[] = {
        {"D:/pic/20240101_0102.bmp", "BMP"},
        {"/shots/a.BMP", "BMP"},
        {"/shots/a.JPG", "JPG"},
        {"/shots/a.jpeg", "JPG"},
        {"/shots/a.Png", "PNG"},
        {"/bmp_shots/a.jpg", "JPG"},
        {"/shots/png/a.txt", ""},
        {"/shots/a", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCaptureDialog::formatOf(QString::fromUtf8(c.path)).toStdString(), c.format) << c.path;
}

TEST(CaptureDialog, ShowsTheSnapshotsDetails)
{
    const QString path = QDir::temp().filePath(QStringLiteral("torvin_capture_test.BMP"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The format is passed explicitly, so writing the file does not depend on how Qt reads the
    // upper-case suffix.
    ASSERT_TRUE(picture.save(path, "BMP"));
    CCaptureDialog dialog(nullptr);
    EXPECT_EQ(dialog.setCapture(99999, 0, 0, path), 0);
    // Channels count from 0 inside and from 1 on screen, so channel 0 reads 1 and channel 2
    // further down reads 3.
    EXPECT_EQ(dialog.channelText(), "1");
    EXPECT_EQ(dialog.titleText(), "torvin_capture_test.BMP");
    EXPECT_EQ(dialog.formatText(), "BMP");
    EXPECT_EQ(dialog.sizeText(), "64*48");
    EXPECT_EQ(dialog.savePathText(), QDir::temp().path());
    EXPECT_TRUE(dialog.deviceText().isEmpty()) << "unknown device";
    QFile::remove(path);
    EXPECT_EQ(dialog.setCapture(1, 2, 0, path), -1) << "a missing file is not loaded";
    // The channel text follows the new call even though loading the picture failed.
    EXPECT_EQ(dialog.channelText(), "3");
}
