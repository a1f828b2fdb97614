// Live view through the exported interface: a real window, a simulated
// camera, the monitor module and the maker's player.
#include "LiveTestSupport.h"

#include "OstrelEngine.h"
#include "PlayerTestSupport.h"
#include "SanitizerSpeed.h"
#include "TestEnvironment.h"
#include "api/CDataCenter.h"
#include "api/CLogicMdl.h"
#include "api/CMessageCenter.h"
#include "connectors/CConfigureMdl.h"
#include "connectors/CLoginDeviceMdl.h"
#include "media/CMonitorMdl.h"
#include "media/LiveTask.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>

#include <atomic>
#include <climits>
#include <mutex>
#include <thread>

using namespace torvin::player::test;

namespace {

// Also the number of the player's port: the tests look up the engine's port by the window number.
constexpr int kWindow = 3;
// Spans x 80 to 560 and y 60 to 300 of a 640 by 360 window, which leaves the borders out of the
// picture comparison.
const QRect kCentre(80, 60, 480, 240);

// Holds what the draw callback last reported. The fields are atomic because the callback may run
// on another thread while the test polls them.
struct DrawSeen
{
    std::atomic<int> calls{0};
    std::atomic<int> port{-1};
    std::atomic<uintptr_t> window{0};
    std::atomic<int> width{0}, height{0}, frameRate{0}, bitRate{0};
    static int Callback(int port, void *, void *window, int width, int height, int frameRate, int bitRate, void *user)
    {
        // The user pointer is the object given at registration, so it must outlive the
        // registration.
        auto *self = static_cast<DrawSeen *>(user);
        ++self->calls;
        self->port = port;
        self->window = reinterpret_cast<uintptr_t>(window);
        self->width = width;
        self->height = height;
        self->frameRate = frameRate;
        self->bitRate = bitRate;
        return 0;
    }
};

CMonitorMdl *Monitor()
{
    return CMessageCenter::Instance()->GetLogicMdl()->MonitorMdl();
}

} // namespace

class LiveView : public LiveFixture
{
protected:
    // Starts the sub stream of channel 0 in the window and waits until it shows.
    void StartShowing(QWidget &window)
    {
        // The window is registered under its number first; the preview call then refers to it by
        // that number alone.
        Halvo_Client_CreatePlayWindow(kWindow, intptr_t(window.winId()), 0);
        ASSERT_EQ(Halvo_Client_StartPreview(m_device, kWindow, 0, 1, 0), 1);
        ASSERT_TRUE(WaitEvent(3, 0)) << "video opened";
        // The open event says that the stream has started, not that a picture exists, so a few
        // decoded frames are awaited as well.
        ASSERT_TRUE(waitFor([&] { return ostrelEngine().port(kWindow)->decodedFrames() > 5; }, 5000));
    }
    // Waits until the window shows one of the clip's pictures; the failure
    // names the closest one's difference.
    static ::testing::AssertionResult ShowsClipPicture(QWidget &window, const std::vector<QImage> &reference)
    {
        // Declared outside the wait so that the last grab is still at hand for the failure
        // message.
        QImage shown;
        if (waitFor(
                [&] {
                    shown = window.grab().toImage();
                    return BestMatch(shown, reference, kCentre) < 6.0;
                },
                5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "closest clip picture differs by " << BestMatch(shown, reference, kCentre);
    }
    // Waits until the window looks as it did before any video.
    static ::testing::AssertionResult ShowsIdleLook(QWidget &window, const QImage &idle)
    {
        QImage shown;
        if (waitFor(
                [&] {
                    shown = window.grab().toImage();
                    // Compares the whole window and not just the centre, with a tight limit, so
                    // remains of video at the borders are found too.
                    return meanDifference(shown, idle) < 1.0;
                },
                3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "differs from the idle look by " << meanDifference(shown, idle);
    }
};

TEST_F(LiveView, PreviewShowsTheDecodedPictureAndStopGivesTheWindowItsIdleLook)
{
    LogIn();
    const auto reference = referencePictures(clipPath("sub.h264"));
    ASSERT_FALSE(reference.empty());
    DrawSeen drawn;
    // Registered before the preview starts, so the callback is in place from the first picture.
    Halvo_Client_RegisterAllCallback(0, 0, reinterpret_cast<void *>(&DrawSeen::Callback), &drawn);
    auto window = MakeWindow();
    // Grabbed before any video, as the look the window has to return to after the stop.
    const QImage idle = window->grab().toImage();

    StartShowing(*window);
    auto preview = WaitEvent(2, 0);
    ASSERT_TRUE(preview);
    // The values are category, code, p1 to p5 and data. Both open events carry the device and
    // channel in p1 and p2, but p3 is the stream in (2,0) and the window in (3,0).
    EXPECT_EQ(*preview, (ClientEvent{2, 0, m_device, 0, 1, 0, 0, 0})) << "preview result: device, channel, stream, 0";
    EXPECT_EQ(*WaitEvent(3, 0), (ClientEvent{3, 0, m_device, 0, kWindow, 0, 0, 0}));
    auto size = WaitEvent(3, 7);
    ASSERT_TRUE(size);
    // The size event is laid out differently: the window is in p1, followed by width and height.
    EXPECT_EQ(*size, (ClientEvent{3, 7, kWindow, 640, 360, 0, 0, 0}));

    EXPECT_TRUE(ShowsClipPicture(*window, reference));

    int width = 0, height = 0;
    EXPECT_EQ(Halvo_Client_GetVideoSize(kWindow, &width, &height), 1);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    // The starting value -1 differs from the expected channel 0, so an output left unwritten is
    // noticed.
    int device = 0, channel = -1;
    EXPECT_EQ(Halvo_Client_GetWndChannelInfo(kWindow, &device, &channel), 1);
    EXPECT_EQ(device, m_device);
    EXPECT_EQ(channel, 0);

    // The draw callback: the window's port and handle, the nominal size, and
    // the counted rates once a second has passed.
    EXPECT_TRUE(waitFor([&] { return drawn.frameRate.load() > 0; }, 4000));
    EXPECT_EQ(drawn.port.load(), kWindow);
    EXPECT_EQ(drawn.window.load(), uintptr_t(window->winId()));
    // This is not the 640 by 360 that the size event and the size query give for the same stream.
    EXPECT_EQ(drawn.width.load(), 1920);
    EXPECT_EQ(drawn.height.load(), 1080);
    EXPECT_NEAR(drawn.frameRate.load(), 25, 5);
    EXPECT_GT(drawn.bitRate.load(), 0);

    // Removes the open events, so what is found from here on comes from the stop.
    m_sink.Clear();
    EXPECT_EQ(Halvo_Client_StopPreviewByWnd(kWindow), 1);
    // The window's assignment is gone as soon as the call returns, while the close itself is
    // reported later through events.
    EXPECT_EQ(Halvo_Client_GetWndChannelInfo(kWindow, &device, &channel), 0) << "the window is reset at once";
    auto stopped = WaitEvent(2, 1);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(*stopped, (ClientEvent{2, 1, m_device, 0, kWindow, 0, 0, 0}));
    EXPECT_TRUE(WaitEvent(3, 1));
    EXPECT_TRUE(ShowsIdleLook(*window, idle));
    EXPECT_EQ(Monitor()->SessionCount(), 0u);
    CDataCenter::ChannelOpenState state;
    // The channel's entry outlives the close: it must still be found, with an open count of 0.
    ASSERT_TRUE(CDataCenter::Instance()->GetChannelOpenState(CDataCenter::ChannelKey(m_device, 0), state));
    EXPECT_EQ(state.open, 0);
    // The callback's target is a local of this test, so the library has to let go of it before the
    // test returns.
    Halvo_Client_RegisterAllCallback(0, 0, nullptr, nullptr);
}

TEST_F(LiveView, PopupWindowsFrom384ShowTheDecodedPictureAndOnlyTheAlarmWindowsReportTheirClose)
{
    LogIn();
    const auto reference = referencePictures(clipPath("sub.h264"));
    ASSERT_FALSE(reference.empty());
    // 384 is the e-map preview, 385 and 393 the alarm pop-up's first and last.
    const struct
    {
        int window;
        bool closeReported;
    } cases[] = {{384, false}, {385, true}, {393, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        auto window = MakeWindow();
        const QImage idle = window->grab().toImage();
        Halvo_Client_CreatePlayWindow(c.window, intptr_t(window->winId()), 0);
        ASSERT_EQ(Halvo_Client_StartPreview(m_device, c.window, 0, 1, 0), 1);
        // The window counts as playing as soon as the preview is asked for, before a frame is
        // decoded.
        EXPECT_EQ(Halvo_Client_IsWindowPlaying(c.window), 1);
        ASSERT_TRUE(waitFor(
            [&] {
                // This wait does not follow an open event, so the port may not exist yet and is
                // checked for null.
                auto *port = ostrelEngine().port(c.window);
                return port && port->decodedFrames() > 5;
            },
            8000))
            << "no frame decoded on the window's port";
        EXPECT_TRUE(ShowsClipPicture(*window, reference));
        int device = 0, channel = -1;
        EXPECT_EQ(Halvo_Client_GetWndChannelInfo(c.window, &device, &channel), 1);
        EXPECT_EQ(device, m_device);

        m_sink.Clear();
        EXPECT_EQ(Halvo_Client_StopPreviewByWnd(c.window), 1);
        EXPECT_EQ(Halvo_Client_IsWindowPlaying(c.window), 0);
        // When no close is expected the wait runs its full time, so it is kept to 1500 ms; an
        // expected close ends it early and may take up to 5000.
        auto closed = WaitEvent([&](const ClientEvent &e) { return e.category == 3 && e.code == 1; },
                                c.closeReported ? 5000 : 1500);
        if (c.closeReported) {
            ASSERT_TRUE(closed) << "no close answer";
            EXPECT_EQ(*closed, (ClientEvent{3, 1, m_device, 0, c.window, 0, 0, 0}));
        } else {
            // The message reads closed only when the expectation fails, which is when an event is
            // there.
            EXPECT_FALSE(closed) << "window " << closed->p3;
        }
        EXPECT_FALSE(HasEvent(2, 1)) << "the live-view close is for windows below 320";
        EXPECT_TRUE(ShowsIdleLook(*window, idle));
        // The session ends after the call has returned, so the count is polled. It must reach zero
        // before the next window opens.
        EXPECT_TRUE(waitFor([] { return Monitor()->SessionCount() == 0u; }, 3000));
    }
}

TEST_F(LiveView, SnapshotsOfAShownWindowAndOfAChannelNoWindowShowsAreBitmapsOfTheStreamSize)
{
    LogIn();
    auto window = MakeWindow();
    StartShowing(*window);
    const QString folder = QDir(torvin::test::dataRoot()).filePath("shots");
    Halvo_Client_SetCapturePath(folder.toUtf8().constData());
    // The sink is told beforehand to keep the texts of (3,2), the snapshot event, whose text is
    // the written path.
    m_sink.KeepTextsOf(3, 2);

    // One way of taking a snapshot with the report and the picture size it must give. The window
    // shows the sub stream at 640 by 360, while the channel without a window gives the main stream
    // at 1280 by 720.
    struct Case
    {
        const char *name;
        std::function<int()> take;
        QString path;    // empty: the default name in the capture folder
        int eventWindow; // -2: no event expected
        // The caller's last argument comes back in p5, as the 77 of the channel snapshot does.
        int eventPurpose;
        const char *width, *height;
    };
    const QString own = folder + "/own/window.bmp";
    const QString hidden = folder + "/hidden/channel1.bmp";
    const Case cases[] = {
        {"window, caller's path", [&] { return Halvo_Client_CaptureByWnd(kWindow, 0, own.toUtf8().constData()); }, own,
         -2, 0, "640", "360"},
        {"window, default name", [&] { return Halvo_Client_CaptureByWnd(kWindow, 0, nullptr); }, QString(), kWindow, 0,
         "640", "360"},
        {"channel no window shows",
         [&] { return Halvo_Client_CaptureByChannel(m_device, 1, 0, hidden.toUtf8().constData(), 77); }, hidden, -1, 77,
         "1280", "720"},
    };
    for (const Case &c : cases) {
        // Without this the next case would find the report of the one before it.
        m_sink.Clear();
        ASSERT_EQ(c.take(), 1) << c.name;
        QString path = c.path;
        if (c.eventWindow != -2) {
            auto shot = WaitEvent(3, 2, 8000);
            ASSERT_TRUE(shot) << c.name;
            EXPECT_EQ(shot->p1, m_device) << c.name;
            EXPECT_EQ(shot->p3, c.eventWindow) << c.name;
            EXPECT_EQ(shot->p5, c.eventPurpose) << c.name;
            ASSERT_NE(shot->data, 0) << c.name;
            const std::vector<std::string> texts = m_sink.Texts();
            // Exactly one text means the snapshot was reported once.
            ASSERT_EQ(texts.size(), 1u) << c.name;
            // With the default name the event is the only place where the test learns the path.
            path = QString::fromStdString(texts.front());
            if (c.path.isEmpty())
                EXPECT_TRUE(path.startsWith(folder + "/") && path.endsWith(".bmp"))
                    << c.name << ": " << path.toStdString();
            else
                EXPECT_EQ(path, c.path) << c.name;
        }
        // Polls the file itself, because a window snapshot to the caller's path sends no event to
        // wait for.
        ASSERT_TRUE(waitFor([&] { return QFileInfo(path).size() > 0; }, 8000)) << c.name << ": " << path.toStdString();
        if (c.eventWindow == -2) {
            // A condition that is never met turns the wait into a pause of 300 ms in which a stray
            // report could still arrive.
            waitFor([] { return false; }, 300);
            EXPECT_FALSE(HasEvent(3, 2)) << c.name << ": a snapshot with the caller's path is not reported";
        }
        auto info = probe(path);
        EXPECT_EQ(info["codec_name"], "bmp") << c.name;
        EXPECT_EQ(info["width"], c.width) << c.name << ": the window shows the sub stream, a hidden channel the main";
        EXPECT_EQ(info["height"], c.height) << c.name;
    }
    // The one session left belongs to the shown window; the hidden channel's snapshot opened a
    // second one, which must have closed.
    EXPECT_EQ(Monitor()->SessionCount(), 1u) << "the snapshot's own session is gone, the window's stays";
}

TEST_F(LiveView, AFailedSnapshotIsAnsweredWithoutAPath)
{
    LogIn();
    // Short, so that the missing channel is answered soon; still long enough
    // for the first picture of a channel that exists, in this build.
    CMonitorMdl::SetSnapshotWarmUpMs(torvin::test::scaledMs(200));
    // A snapshot of channel 1 first: the decoder a channel without a window
    // uses is shared, and it keeps that channel's last picture.
    const QString first = torvin::test::dataRoot() + "/first/channel1.bmp";
    ASSERT_EQ(Halvo_Client_CaptureByChannel(m_device, 1, 0, first.toUtf8().constData(), 8), 1);
    auto firstShot = WaitEvent(3, 2, 8000);
    ASSERT_TRUE(firstShot);
    ASSERT_NE(firstShot->data, 0);
    ASSERT_TRUE(QFileInfo::exists(first));
    // Otherwise the report of the successful snapshot would be taken for the answer about channel
    // 5.
    m_sink.Clear();
    const QString path = torvin::test::dataRoot() + "/none/nothing.bmp";
    // The camera has channels 0 and 1, so 5 cannot deliver a picture. The call still answers 1,
    // and the failure comes with the event.
    ASSERT_EQ(Halvo_Client_CaptureByChannel(m_device, 5, 0, path.toUtf8().constData(), 9), 1);
    auto shot = WaitEvent(3, 2, 5000);
    ASSERT_TRUE(shot) << "channel 5 does not exist, and the caller still hears of it";
    // No data means no path, while the caller's 9 still returns in p5 so that the answer can be
    // matched to the request.
    EXPECT_EQ(shot->data, 0);
    EXPECT_EQ(shot->p5, 9);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(LiveView, SoundColourZoomRenderAndFluencyChangeWhatThePlayerDoes)
{
    LogIn();
    const auto reference = referencePictures(clipPath("sub.h264"));
    auto window = MakeWindow();
    StartShowing(*window);
    auto *port = ostrelEngine().port(kWindow);
    // What the zoomed window should show: the top-left 320 by 180 of each clip picture, enlarged
    // to the window's 640 by 360.
    std::vector<QImage> quarter;
    for (const QImage &picture : reference)
        quarter.push_back(picture.copy(0, 0, 320, 180).scaled(640, 360));

    // A call and the state it must lead to. The calls take effect later, so done is polled and not
    // read once.
    struct Case
    {
        const char *name;
        std::function<void()> act;
        std::function<bool()> done;
    };
    const Halvo_ColorInfo colour{100, 70, 50, 60};
    // Shared by the conditions below, which capture it by reference, so it is declared before
    // them.
    QImage shown;
    const Case cases[] = {
        {"sound on", [] { Halvo_Client_OpenSound(kWindow); },
         [&] { return port->soundOn() && Halvo_Client_isSounding(kWindow) == 1; }},
        {"sound off", [] { Halvo_Client_CloseSound(kWindow); },
         [&] { return !port->soundOn() && Halvo_Client_isSounding(kWindow) == 0; }},
        {"colour", [&] { Halvo_Client_SetColorInfo(kWindow, &colour); },
         [&] {
             // Reads the colour back through the exported getter; the neutral case after it looks
             // at the player's port.
             Halvo_ColorInfo back{};
             Halvo_Client_GetColorInfo(kWindow, &back);
             return back.Brightness == 100 && back.Contrast == 70 && back.Saturation == 50 && back.Hue == 60;
         }},
        {"colour neutral",
         [&] {
             const Halvo_ColorInfo neutral{64, 64, 64, 64};
             Halvo_Client_SetColorInfo(kWindow, &neutral);
         },
         [&] { return port->colour().brightness == 64; }},
        {"zoom into the top-left quarter", [] { Halvo_Client_DisplayRegion(kWindow, 0, 0, 4096, 4096, 640, 360, 1); },
         [&] {
             shown = window->grab().toImage();
             // Both limits are needed: the picture must be near the enlarged quarter and far from
             // the unzoomed clip, so a zoom that was ignored fails.
             return BestMatch(shown, quarter, kCentre) < 8.0 && BestMatch(shown, reference, kCentre) > 12.0;
         }},
        {"zoom off", [] { Halvo_Client_DisplayRegion(kWindow, 0, 0, 0, 0, 0, 0, 0); },
         [&] {
             shown = window->grab().toImage();
             return BestMatch(shown, reference, kCentre) < 6.0;
         }},
        {"render off", [] { Halvo_Client_SetPlayRenderStatus(kWindow, -1, 0); }, [&] { return !port->renderOn(); }},
        {"render on over a range", [] { Halvo_Client_SetPlayRenderStatus(0, 8, 1); }, [&] { return port->renderOn(); }},
        {"fluency", [] { Halvo_Client_SetFluencylevel(6); },
         [&] { return port->fluency() == 6 && CDataCenter::Instance()->GetFluencyLevel() == 6; }},
    };
    // The order matters, since a case starts from the state the last one left: sound off needs the
    // sound on, and render on needs it off. The range from 0 to 8 includes window 3.
    for (const Case &c : cases) {
        c.act();
        EXPECT_TRUE(waitFor(c.done, 4000)) << c.name;
    }
}

TEST_F(LiveView, RenderRangesOfAnySizeSwitchOnlyTheWindowsThatExist)
{
    LogIn();
    auto window = MakeWindow();
    StartShowing(*window);
    auto *port = ostrelEngine().port(kWindow);
    struct Case
    {
        const char *name;
        // The range runs from first up to but not including end, so reaching the window takes
        // kWindow + 1. An end of -1 stands for the window first alone.
        int first, end, flag;
        bool on; // the window's rendering afterwards
    };
    // The state carries over: the first case switches the window off, the second on, and the next
    // four ask for off without touching it, so it must stay on. The last two switch it off and on
    // again.
    const Case cases[] = {
        {"every number up to INT_MAX", 0, INT_MAX, 0, false},
        {"from INT_MIN to the window", INT_MIN, kWindow + 1, 1, true},
        {"only INT_MAX", INT_MAX, -1, 0, true},
        {"only a negative window", INT_MIN, -1, 0, true},
        {"a range past every window", 1000, INT_MAX, 0, true},
        {"an empty range", kWindow + 1, kWindow, 0, true},
        {"only the window", kWindow, -1, 0, false},
        {"the whole int range", INT_MIN, INT_MAX, 1, true},
    };
    // Steps through 2 to 7, then 1 and 2, so each case waits for a level other than the one
    // before. A repeated level would be seen at once and prove nothing about the range.
    int level = 1;
    for (const Case &c : cases) {
        ASSERT_EQ(Halvo_Client_SetPlayRenderStatus(c.first, c.end, c.flag), 1) << c.name;
        // The module takes its tasks in order: once the fluency that follows
        // has arrived, the range was handled.
        level = level % 7 + 1;
        ASSERT_EQ(Halvo_Client_SetFluencylevel(level), 1) << c.name;
        ASSERT_TRUE(waitFor([&] { return port->fluency() == level; }, 3000)) << c.name << ": the module is still busy";
        // Read once without polling, because the arrived fluency level shows that the range was
        // already handled.
        EXPECT_EQ(port->renderOn(), c.on) << c.name;
    }
}

TEST_F(LiveView, PtzByWindowPostsTheCommandsTaskToTheConfigureModule)
{
    LogIn();
    auto window = MakeWindow();
    StartShowing(*window);
    // Guards seen, which the hook fills while the test polls its size.
    std::mutex mutex;
    std::vector<TaskRecord> seen;
    // The hook sees the tasks posted to the configure module, copies each one and answers 1.
    CMessageCenter::Instance()->GetLogicMdl()->ConfigureMdl()->SetRequestHook(
        [&](CProcessBase &, const TaskEnvelope &e) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.push_back(e.Task);
            return 1;
        });
    struct Case
    {
        const char *name;
        int command, speed, value;
        // Where the command's arguments must end up in the task: p3 and p4 in Param3 and Param4,
        // v1 and v2 in Value1 and Value2. The command number itself goes to Param2.
        int code, p3, p4;
        int32_t v1;
        intptr_t v2;
    };
    // The place of the value depends on the command. A direction puts 1 into Value2 and a preset
    // puts 12 into Value1. The tour point packs three numbers into one: 2 | 3 << 8 | 5 << 16 comes
    // out as 2, 3 and 5. Clearing a tour uses the low byte alone, so 0x1207 gives 7.
    const Case cases[] = {
        {"direction", 2, 5, 1, 260, 5, 0, 0, 1},
        {"zoom", 9, 3, 0, 261, 3, 0, 0, 0},
        {"set preset", 17, 0, 12, 253, 0, 0, 12, 0},
        {"go to preset", 19, 0, 4, 255, 0, 0, 4, 0},
        {"add tour point", 26, 0, 2 | (3 << 8) | (5 << 16), 257, 2, 3, 5, 0},
        {"start tour", 28, 0, 1, 262, 1, 0, 0, 0},
        {"clear tour", 30, 0, 0x1207, 259, 7, 0, 0, 0},
    };
    for (const Case &c : cases)
        ASSERT_EQ(Halvo_Client_SendPTZCommand(kWindow, c.command, c.speed, c.value), 1) << c.name;
    // Both calls answer 1 although they post nothing, so the return value cannot show that a
    // command was carried out.
    ASSERT_EQ(Halvo_Client_SendPTZCommand(kWindow, 14, 1, 1), 1) << "unknown command";
    ASSERT_EQ(Halvo_Client_SendPTZCommand(9, 2, 1, 1), 1) << "a window that shows nothing";
    ASSERT_TRUE(waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return seen.size() >= std::size(cases);
        },
        3000));
    // Gives a task from the last two calls time to arrive; without the pause the exact count below
    // could pass too early.
    waitFor([] { return false; }, 200);
    // Taken after the waits, because the polling condition and the hook lock the same mutex.
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(seen.size(), std::size(cases)) << "commands 14 and a window without video post nothing";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // The tasks are expected in the order of the calls, so they are matched by position.
        const TaskRecord &t = seen[i];
        EXPECT_EQ(t.Code, c.code) << c.name;
        EXPECT_EQ(t.DeviceId, m_device) << c.name;
        EXPECT_EQ(t.Param2, c.command) << c.name;
        EXPECT_EQ(t.Param3, c.p3) << c.name;
        EXPECT_EQ(t.Param4, c.p4) << c.name;
        EXPECT_EQ(t.Value1, c.v1) << c.name;
        EXPECT_EQ(t.Value2, c.v2) << c.name;
    }
}

TEST_F(LiveView, AnOpenThatWaitsForTheLoginRunsWhenTheLoginAnswers)
{
    // The login module's answer and the result the waiting open must then report in p5.
    struct Case
    {
        const char *name;
        int loginResult;
        int openResult;
    };
    const Case cases[] = {{"login succeeds", 1, 0}, {"login refused", -7, -1}};
    auto window = MakeWindow();
    Halvo_Client_CreatePlayWindow(kWindow, intptr_t(window->winId()), 0);
    for (const Case &c : cases) {
        m_sink.Clear();
        // Marks the camera as not logged in, so the open has to ask for a login first. The second
        // case needs this again, since the first one logged the camera in.
        CDataCenter::Instance()->SetDeviceLoginStatus(m_device, 0);
        std::atomic<int> logins{0};
        // Stands in for the login module's work. On success it really connects, so the open finds
        // a handle and a logged-in status; for -7 it leaves both alone.
        CMessageCenter::Instance()->GetLogicMdl()->LoginDeviceMdl()->SetRequestHook(
            [&](CProcessBase &, const TaskEnvelope &e) {
                EXPECT_EQ(e.Task.DeviceId, m_device);
                ++logins;
                if (c.loginResult >= 0)
                    LogIn();
                return c.loginResult;
            });
        Halvo_Client_StartPreview(m_device, kWindow, 0, 1, 0);
        auto preview = WaitEvent(2, 0, 6000);
        ASSERT_TRUE(preview) << c.name;
        EXPECT_EQ(preview->p5, c.openResult) << c.name;
        EXPECT_EQ(logins.load(), 1) << c.name;
        // A successful open is followed by (3,0), a refused one by the close event (3,1).
        EXPECT_TRUE(WaitEvent(3, c.openResult == 0 ? 0 : 1)) << c.name;
        // The login's own status notice must not run the same open again.
        waitFor([] { return false; }, 300);
        int opens = 0;
        for (const ClientEvent &e : m_sink.Events())
            opens += e.category == 2 && e.code == 0;
        EXPECT_EQ(opens, 1) << c.name << ": one open asked for, one answered";
        int device = 0, channel = 0;
        // A refused open must leave the window unassigned, as if nothing had been asked for.
        EXPECT_EQ(Halvo_Client_GetWndChannelInfo(kWindow, &device, &channel), c.openResult == 0 ? 1 : 0) << c.name;
        Halvo_Client_StopPreviewByWnd(kWindow);
    }
}

TEST_F(LiveView, ASlowDeviceDoesNotBlockTheRecordingQueryWhileItOpens)
{
    LogIn();
    // The fixture runs the simulator at a time scale of 0.05. Full scale is set here so that the
    // delayed open lasts well beyond the 200 ms allowed for the query.
    devsim::Fleet::instance().setTimeScale(1.0);
    devsim::Fleet::instance().update(m_simId, [](devsim::Device &d) { d.faults.latencyMs = 800; });
    auto window = MakeWindow();
    Halvo_Client_CreatePlayWindow(kWindow, intptr_t(window->winId()), 0);
    Halvo_Client_StartPreview(m_device, kWindow, 0, 1, 0);
    // The session exists from the start of the open, so a count of 1 without the event (3,0) means
    // that the open is under way.
    ASSERT_TRUE(waitFor([] { return Monitor()->SessionCount() == 1; }, 2000)) << "the open has begun";
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(CMessageCenter::Instance()->GetLogicMdl()->IsRecording(m_device, 0));
    EXPECT_LT(timer.elapsed(), 200) << "the query does not wait for the device";
    // This gives the timing its meaning: had the open already finished, a quick answer would prove
    // nothing.
    EXPECT_FALSE(HasEvent(3, 0)) << "the open was still running";
    EXPECT_TRUE(WaitEvent(3, 0, 6000));
}

TEST_F(LiveView, WindowQueriesOfRegisteredIdleAndUnknownWindows)
{
    auto window = MakeWindow();
    // Registered without a preview, so window 5 is known but idle.
    Halvo_Client_CreatePlayWindow(5, intptr_t(window->winId()), 0);
    struct Case
    {
        const char *name;
        int window;
        bool nullOut;
        int info, status, playing;
    };
    // An idle registered window answers the channel query with 0 and zeroed outputs, which differs
    // from the error for window 300. The null output affects that query alone; the status query
    // gets its own variable and answers as before.
    const Case cases[] = {
        {"registered, idle", 5, false, 0, HALVO_CLIENT_ERROR_WND_NOTPLAYING, 0},
        {"not a live window", 300, false, HALVO_CLIENT_ERROR_WND_NOTREGISTERED, HALVO_CLIENT_ERROR_WND_NOTPLAYING, 0},
        {"null output", 5, true, HALVO_CLIENT_ERROR_INVALID_PARAM, HALVO_CLIENT_ERROR_WND_NOTPLAYING, 0},
    };
    for (const Case &c : cases) {
        // Starting from -1 shows that the zeros expected for the idle window were really written.
        int device = -1, channel = -1, type = -1;
        EXPECT_EQ(Halvo_Client_GetWndChannelInfo(c.window, c.nullOut ? nullptr : &device, &channel), c.info) << c.name;
        if (c.info == 0) {
            EXPECT_EQ(device, 0) << c.name;
            EXPECT_EQ(channel, 0) << c.name;
        }
        EXPECT_EQ(Halvo_Client_GetPlayStatus(c.window, &type), c.status) << c.name;
        EXPECT_EQ(Halvo_Client_IsWindowPlaying(c.window), c.playing) << c.name;
        int w = 0, h = 0;
        EXPECT_EQ(Halvo_Client_GetVideoSize(c.window, &w, &h), 0) << c.name;
    }
    EXPECT_EQ(Halvo_Client_SaveCaptureInfo(1), HALVO_CLIENT_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(Halvo_Client_QueryCaptureInfo(1, 2, 3, 4, 5, 6), HALVO_CLIENT_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(Halvo_Client_IsSupportOpenGL(), 1);
    EXPECT_TRUE(waitFor([] { return CDataCenter::Instance()->GetOpenGLSupport() == 0; }, 2000))
        << "without the OpenGL renderer the capability test fails once";
}

TEST_F(LiveView, TourAndAlarmLinkStatesCloseTheLiveWindowsAndReportTheWindowCount)
{
    LogIn();
    QSettings ini(torvin::test::dataRoot() + "/config.ini", QSettings::IniFormat);
    ini.setValue("AlarmGlobal/AlarmWndNum", "9");
    // Writes the setting to disk now, so the client can find it when it reads the file.
    ini.sync();
    auto window = MakeWindow();
    StartShowing(*window);
    struct Case
    {
        const char *name;
        std::function<int()> act;
        // Starting the alarm link also ends the tour, so touring falls from 1 to 0 without a stop
        // call. The final stop therefore runs with no tour active and must still answer 1.
        int touring, linking;
        int windowCount; // -1: no (3,17)
    };
    const Case cases[] = {
        {"start tour", [] { return Halvo_Client_StartTour(2); }, 1, 0, -1},
        {"start alarm link", [] { return Halvo_Client_StartAlarmLink(0); }, 0, 1, 9},
        {"stop alarm link", [] { return Halvo_Client_StopAlarmLink(); }, 0, 0, 9},
        {"stop tour", [] { return Halvo_Client_StopTour(); }, 0, 0, -1},
    };
    for (const Case &c : cases) {
        m_sink.Clear();
        EXPECT_EQ(c.act(), 1) << c.name;
        EXPECT_EQ(Halvo_Client_IsTouring(), c.touring) << c.name;
        EXPECT_EQ(Halvo_Client_IsAlarmLinking(), c.linking) << c.name;
        // A missing event costs the full wait, so the tour cases wait just 100 ms. Both alarm link
        // cases must report the 9 set in the file.
        auto count = WaitEvent(3, 17, c.windowCount < 0 ? 100 : 2000);
        if (c.windowCount < 0) {
            EXPECT_FALSE(count) << c.name;
        } else {
            ASSERT_TRUE(count) << c.name;
            EXPECT_EQ(count->p3, c.windowCount) << c.name;
        }
    }
    EXPECT_EQ(Halvo_Client_IsWindowPlaying(kWindow), 0) << "the tour start closed the live window";
    // The window stops counting as playing before its session is gone, so the session count is
    // polled.
    EXPECT_TRUE(waitFor([] { return Monitor()->SessionCount() == 0; }, 3000));
}
