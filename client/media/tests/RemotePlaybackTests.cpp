/*
 * Plays files of the simulated recorder into one window and checks status, speed, seeking, list
 * order, sound, zoom and stepping. Files builds the records, and Play starts them and returns once
 * pictures are moving. From there two sources tell how far playback got: Progress stores what the
 * progress callback is told, and the Ostrel counters give the pictures and times shown, from which
 * Rate works out a speed. Time limits pass through scaledMs where a slow build needs longer.
 */
#include "PlaybackTestSupport.h"

#include "FixedText.h"
#include "Ostrel.h"
#include "OstrelEngine.h"
#include "PlayerPort.h"
#include "PlayerTestSupport.h"
#include "SanitizerSpeed.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

namespace {

using torvin::test::scaledMs;

// The same number names the window in the Halvo calls and its decoder in the Ostrel calls.
constexpr int kWindow = 256;

// What the progress callback was told.
struct Progress
{
    std::mutex mutex;
    std::vector<std::pair<int, int64_t>> calls;

    static void Callback(int window, int position, int64_t time, void *user)
    {
        auto *self = static_cast<Progress *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (window == kWindow)
            self->calls.emplace_back(position, time);
    }
    std::pair<int, int64_t> Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Before the first call the position is -2, which keeps it apart from the -1 a window is
        // told when its playback ends.
        return calls.empty() ? std::make_pair(-2, int64_t(0)) : calls.back();
    }
    // Whether any call so far told a time within [from, to].
    bool Told(int64_t from, int64_t to)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Calls with a negative position are left out, so the -1 at the end never counts as a time
        // reached.
        return std::any_of(calls.begin(), calls.end(),
                           [&](const auto &c) { return c.first >= 0 && c.second >= from && c.second <= to; });
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
    }
};

// Adds a play window and a progress record to the two recorders. Both are members, so they still
// exist when TearDown shuts down the client that uses them.
class RemotePlayback : public PlaybackFixture
{
protected:
    void SetUp() override
    {
        // The base class starts the client, so this has to come before the play window is created.
        PlaybackFixture::SetUp();
        m_window = MakeWindow();
        Halvo_Client_CreatePlayWindow(kWindow, intptr_t(m_window->winId()), 1);
    }

    // Files of the channel from yesterday 10:00, of the given length.
    std::vector<Halvo_RecordInfo> Files(int seconds, int count, int channel = 0)
    {
        // The length has to be set before the files are listed, since the simulator splits the
        // range by it. Files(8, 3) asks for the 24 seconds from 10:00:00 and gets three files.
        devsim::Fleet::instance().update(m_simIds[kMaker], [&](devsim::Device &d) { d.recordFileSeconds = seconds; });
        const qint64 begin = QDateTime(QDate::currentDate().addDays(-1), QTime(10, 0)).toSecsSinceEpoch();
        std::vector<Halvo_RecordInfo> out;
        for (const auto &f : Sim(kMaker).recordFiles(channel, begin, begin + qint64(seconds) * count, 0)) {
            Halvo_RecordInfo r;
            std::memset(&r, 0, sizeof r);
            r.DeviceID = kMaker;
            r.Channel = channel;
            r.IsDeviceFile = 1;
            r.Source[0] = f.kind;
            r.Source[2] = f.sizeKB;
            FixedText::write(r.FileName, f.name);
            r.StartTime = f.begin;
            r.EndTime = f.end;
            out.push_back(r);
        }
        return out;
    }

    // Succeeds only once the open event has come and more than five pictures were shown, so a test
    // that measures a rate starts with a moving picture.
    bool Play(const std::vector<Halvo_RecordInfo> &files)
    {
        if (Halvo_Client_PlaybackByFile(kWindow, files.data(), int(files.size()), 0, 0, &Progress::Callback,
                                        &m_progress) != 1)
            return false;
        return WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 8; }) != nullptr &&
               torvin::player::test::waitFor([] { return Ostrel_GetPlayedFrames(kWindow) > 5; });
    }

    // Played time per second of real time: from the pictures shown, or from
    // the time of the picture shown where the player skips pictures.
    static double Rate(int ms, bool byTime = false)
    {
        const int before = Ostrel_GetPlayedFrames(kWindow);
        const int64_t shown = Ostrel_GetPlayedTime(kWindow);
        QElapsedTimer t;
        t.start();
        torvin::player::test::waitFor([] { return false; }, ms);
        // Divides by the time that really passed, because the wait may overrun ms.
        const double seconds = t.elapsed() / 1000.0;
        if (byTime)
            return (int64_t(Ostrel_GetPlayedTime(kWindow)) - shown) / seconds;
        // Counts 25 pictures as one played second: 50 pictures in 2 seconds give a rate of 1.0.
        // The branch by time works on whole seconds and is too coarse for slow speeds.
        return (Ostrel_GetPlayedFrames(kWindow) - before) / 25.0 / seconds;
    }

    static double RateNear(double expected, double tolerance, int ms, bool byTime)
    {
        return MeasureUntilNear([&] { return Rate(ms, byTime); }, expected, tolerance, ms);
    }

    // Looks at the latest call only, so a time that was passed between two polls is missed. That
    // makes it the right check after a seek, where older calls must not count.
    bool WaitTime(int64_t from, int64_t to, int ms = 5000)
    {
        return torvin::player::test::waitFor(
            [&] {
                const auto last = m_progress.Last();
                return last.first >= 0 && last.second >= from && last.second <= to;
            },
            ms);
    }

    // Whether the playback got within [from, to] by the time given, though it
    // may have moved on since.
    bool ReachedTime(int64_t from, int64_t to, int ms)
    {
        // Searches all calls since the playback began, including those made before this wait.
        return torvin::player::test::waitFor([&] { return m_progress.Told(from, to); }, ms);
    }

    std::unique_ptr<QWidget> m_window;
    Progress m_progress;
};

} // namespace

TEST_F(RemotePlayback, PlaysTheFileIntoTheWindowPausesStepsAndStops)
{
    const auto files = Files(60, 1);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_TRUE(Play(files));
    auto started = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 15 && e.p3 == 0; });
    ASSERT_TRUE(started);
    EXPECT_EQ(started->p4, kWindow);
    EXPECT_EQ(started->p5, 1) << "a device playback";
    int type = 0;
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(Halvo_Client_GetPlaySpeed(kWindow), -23);
    int width = 0, height = 0;
    EXPECT_EQ(Halvo_Client_GetVideoSize(kWindow, &width, &height), 1);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);

    const int64_t begin = files[0].StartTime, end = files[0].EndTime;
    // Waits for at least one second beyond the start, so that the position checked below is not
    // simply 0.
    ASSERT_TRUE(WaitTime(begin + 1, end)) << "played time inside the file's span";
    const auto p = m_progress.Last();
    // In a file of 60 seconds, 3 seconds played are 3 * 1000 / 60 = 50 per mille. The tolerance of
    // 1 allows for rounding.
    EXPECT_NEAR(p.first, (p.second - begin) * 1000 / (end - begin), 1) << "per mille of the file";

    EXPECT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 2);
    // Measured again if pictures still arrive right after the pause; only a window that shows the
    // picture held ends the loop early.
    EXPECT_LT(RateNear(0.0, 0.1, 600, false), 0.1) << "nothing plays while paused";
    EXPECT_EQ(Halvo_Client_FastPlayback(kWindow), 0) << "no speed step while paused";
    EXPECT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1);
    ExpectRate(RateNear(1.0, 0.3, 1000, false), 1.0, 0.3, "the resumed playback");

    EXPECT_EQ(Halvo_Client_PlaybackNextFrame(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 4);
    // The same call that pauses a running playback leads from stepping (4) back to playing (1),
    // and not to paused (2).
    EXPECT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1) << "a pause from stepping resumes";

    // The start event is also a (3,15), with p3 at 0. It has to go, or the wait below would find
    // it in place of the stop.
    ClearEvents();
    EXPECT_EQ(Halvo_Client_StopPlayback(kWindow), 1);
    auto stopped = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 15; });
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->p3, 1);
    EXPECT_EQ(stopped->p5, 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 0);
}

TEST_F(RemotePlayback, EverySpeedLevelPlaysAtItsRate)
{
    // Twenty minutes of recording, since at 8192 each real second uses up eight played ones and
    // all twelve steps run in one file.
    ASSERT_TRUE(Play(Files(1200, 1)));
    // The value 1024 is normal speed and each step doubles or halves it. The list climbs to 8192,
    // goes down to 128 and returns to 1024, so it reaches both ends.
    const struct
    {
        bool faster;
        int speed;
    } steps[] = {{true, 2048}, {true, 4096}, {true, 8192}, {false, 4096}, {false, 2048}, {false, 1024},
                 {false, 512}, {false, 256}, {false, 128}, {true, 256},   {true, 512},   {true, 1024}};
    double previous = -1.0;
    for (const auto &s : steps) {
        // Each step sends the same (3,16), so the one from the step before must not be found
        // again.
        ClearEvents();
        ASSERT_EQ(s.faster ? Halvo_Client_FastPlayback(kWindow) : Halvo_Client_SlowPlayback(kWindow), 1) << s.speed;
        auto told = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 16; });
        ASSERT_TRUE(told) << s.speed;
        EXPECT_EQ(told->p3, s.speed);
        EXPECT_EQ(told->p5, 1);
        // For 4096 this gives 4.0 with a tolerance of 1.25, for 128 it gives 0.125 with 0.0875.
        // The fixed 0.05 keeps the slowest levels from getting too narrow a range.
        const double expected = s.speed / 1024.0, tolerance = expected * 0.3 + 0.05;
        // Fast levels are measured by time, because the player may skip pictures there. Slow ones
        // count pictures: at 0.125 a window of 2.5 seconds plays only 0.3 seconds, which whole
        // seconds would not show, but about eight pictures do.
        const double rate = s.speed > 1024 ? RateNear(expected, tolerance, 2000, true)
                                           : RateNear(expected, tolerance, s.speed < 1024 ? 2500 : 1200, false);
        ExpectRate(rate, expected, tolerance, "speed " + std::to_string(s.speed));
        // The starting value of -1 leaves out the first step, which has no earlier rate to compare
        // with.
        if (!torvin::test::kKeepsRealTime && previous >= 0.0) {
            // Behind real time a level still moves the way it steps: a faster
            // one no slower than the one before, a slower one no faster,
            // within what one window's measurement varies.
            if (s.faster) {
                EXPECT_GT(rate, previous * 0.8) << "speed " << s.speed << " after " << previous;
            } else {
                EXPECT_LT(rate, previous * 1.25) << "speed " << s.speed << " after " << previous;
            }
        }
        previous = rate;
        // The limits are tried while the playback is at the outermost level, where one more step
        // must answer 0 instead of 1.
        if (s.speed == 8192) {
            EXPECT_EQ(Halvo_Client_FastPlayback(kWindow), 0) << "past 8192";
        }
        if (s.speed == 128) {
            EXPECT_EQ(Halvo_Client_SlowPlayback(kWindow), 0) << "below 128";
        }
    }
}

TEST_F(RemotePlayback, SeeksLandWithinASecondOfTheTarget)
{
    const auto files = Files(120, 1);
    ASSERT_TRUE(Play(files));
    const int64_t begin = files[0].StartTime, span = files[0].EndTime - begin;
    // The targets alternate between forward and backward jumps and include the very start.
    for (int position : {500, 100, 900, 0, 750}) {
        // In a file of 120 seconds, position 750 is 90 seconds after the start, so a played time
        // from 89 to 92 passes.
        const int64_t target = begin + span * position / 1000;
        EXPECT_EQ(Halvo_Client_SeekPlayback(kWindow, position), 1) << position;
        EXPECT_TRUE(WaitTime(target - 1, target + 2, 4000))
            << "seek to " << position << ": played " << m_progress.Last().second - begin << " s of " << span;
    }
}

TEST_F(RemotePlayback, AListMovesOnToItsNextFileAtItsSpeed)
{
    const auto files = Files(kFileSeconds, 3);
    ASSERT_EQ(files.size(), 3u);
    ASSERT_TRUE(Play(files));
    // One step up gives double speed, set during the first file. The later rate check shows that
    // it carries over to the next one.
    ASSERT_EQ(Halvo_Client_FastPlayback(kWindow), 1);
    ASSERT_TRUE(WaitTime(files[1].StartTime, files[1].EndTime - 1, scaledMs(15000))) << "the second file plays";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One window in a plain build. The played time counts whole seconds: a
    // build behind real time may show none in a window, and measures again.
    ExpectRate(MeasureUntilNear([] { return Rate(2000, true); }, 2.0, 0.6, 2000, scaledMs(2000)), 2.0, 0.6,
               "the list's speed");
    // At double speed a file lasts a few seconds, which a slow machine can
    // spend on the rate alone: what was told counts, not only the last call.
    EXPECT_TRUE(ReachedTime(files[1].EndTime - 3, files[1].EndTime, scaledMs(10000)))
        << "the second file plays to its end";
    ASSERT_TRUE(ReachedTime(files[2].StartTime, files[2].EndTime, scaledMs(15000))) << "the third file plays";
    int type = 0;
    EXPECT_TRUE(torvin::player::test::waitFor([&] { return Halvo_Client_GetPlaybackStatus(kWindow, &type) == 0; },
                                              scaledMs(15000)))
        << "the list ends after its last file";
    // The status alone does not show that the caller was told, so the last progress call is
    // checked as well.
    EXPECT_TRUE(torvin::player::test::waitFor([&] { return m_progress.Last().first == -1; }, scaledMs(3000)))
        << "the ended window's callback is told -1";
}

// Sound and zoom of a device playback reach the window's decoder; a step
// back is refused on the device's stream and leaves the window as it was.
TEST_F(RemotePlayback, SoundZoomAndFrameStepsReachTheWindowsDecoder)
{
    ASSERT_TRUE(Play(Files(60, 1)));
    // The checks read the decoder's own state, so a call that answers 1 without reaching it still
    // fails.
    torvin::player::PlayerPort *port = ostrelEngine().port(kWindow);
    ASSERT_NE(port, nullptr);
    using torvin::player::test::waitFor;
    int type = 0;
    // Playing on at normal speed: at least half of it where the build keeps
    // real time, any movement where it cannot.
    const double playing = torvin::test::realTimeChecked("the rate a refused step back plays on at") ? 0.5 : 0.0;
    struct Case
    {
        const char *name;
        std::function<int()> act;
        int answer;
        std::function<bool()> done;
    };
    // The cases build on each other: sound and zoom are switched off only after they were switched
    // on. The expected region of 640 by 360 is half of each side of a picture of 1280 by 720.
    const Case cases[] = {
        {"sound on", [] { return Halvo_Client_OpenSound(kWindow); }, 1, [&] { return port->soundOn(); }},
        {"sound off", [] { return Halvo_Client_CloseSound(kWindow); }, 1, [&] { return !port->soundOn(); }},
        {"zoom into the top-left quarter",
         [] { return Halvo_Client_DisplayRegion(kWindow, 0, 0, 4096, 4096, 640, 360, 1); }, 1,
         [&] { return port->displayRegion() == QRect(0, 0, 640, 360); }},
        {"zoom off", [] { return Halvo_Client_DisplayRegion(kWindow, 0, 0, 0, 0, 0, 0, 0); }, 1,
         [&] { return !port->displayRegion().isValid(); }},
        {"a step back while playing", [] { return Halvo_Client_PlaybackPreFrame(kWindow); }, 0,
         [&] { return Halvo_Client_GetPlaybackStatus(kWindow, &type) == 1 && Rate(600) > playing; }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.act(), c.answer) << c.name;
        // Polled because the decoder may follow later than the answer. The last case measures for
        // 600 ms on each try.
        EXPECT_TRUE(waitFor(c.done, scaledMs(3000))) << c.name;
    }

    // Stepping holds the picture; a step back then changes nothing.
    ASSERT_EQ(Halvo_Client_PlaybackNextFrame(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 4);
    // The picture has to be at rest before its time is taken below, or the comparison would pick
    // up a picture still on its way.
    EXPECT_LT(RateNear(0.0, 0.1, 600, false), 0.1) << "held after the step";
    // Taken in milliseconds, because a step of one picture at 25 per second is 40 ms and would be
    // lost in whole seconds.
    const uint32_t held = Ostrel_GetPlayedTimeMs(kWindow);
    EXPECT_EQ(Halvo_Client_PlaybackPreFrame(kWindow), 0) << "the stream cannot step back";
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 4);
    EXPECT_EQ(Ostrel_GetPlayedTimeMs(kWindow), held);
    EXPECT_EQ(Halvo_Client_OpenSound(kWindow), 0) << "no sound while stepping";
    EXPECT_FALSE(port->soundOn());
    EXPECT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1);
    // Proves that the refused step back and the refused sound left the playback able to run on at
    // normal speed.
    ExpectRate(Rate(1000), 1.0, 0.3, "the playback a pause from stepping resumes");
}
