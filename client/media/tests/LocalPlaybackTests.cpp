/*
 * Plays downloaded recordings in a playback window and checks what the exports report against what
 * the Ostrel decoder shows. The fixture points the download path at a temporary folder, fetches
 * device files through the client's own download and turns their records into local ones. The
 * playback tests hand these to PlaybackByFile and judge the result by the category 3 events for
 * starts and stops, the position callback, and the decoder's counters of frames and played time.
 * Effects can arrive after a call has returned, so the tests poll with a time limit. The parsing
 * of a time from a file name is checked on its own.
 */
#include "PlaybackTestSupport.h"

#include "FixedText.h"
#include "Ostrel.h"
#include "OstrelEngine.h"
#include "PlayerPort.h"
#include "PlayerTestSupport.h"
#include "SanitizerSpeed.h"
#include "media/CPlaybackHandle.h"
#include "media/LocalRecordIndex.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTime>

#include <functional>
#include <thread>

namespace {

using torvin::test::scaledMs;

constexpr int kWindow = 257;
// Under a sanitizer every decoded frame costs several times as much, and on a
// loaded machine the player falls behind at double speed; it must still play
// clearly faster than at normal speed.
constexpr double kFastRateTolerance = torvin::test::sanitizerBuild() ? 0.9 : 0.5;

// Collects the positions the playback reports. The mutex lets a test poll the list while the
// callback is appending to it, so code that touches values directly has to take the lock as well.
struct Positions
{
    std::mutex mutex;
    std::vector<int> values;
    static void Callback(int window, int position, int64_t, void *user)
    {
        auto *self = static_cast<Positions *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (window == kWindow)
            self->values.push_back(position);
    }
    // Gives -2 while nothing has been reported. That lies outside the ranges the tests wait for,
    // so a poll on it simply goes on.
    int Last()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return values.empty() ? -2 : values.back();
    }
};

class LocalPlayback : public PlaybackFixture
{
protected:
    // The download path must be set before LocalFiles runs. The widget is a member because the
    // play window is given its native handle, which has to stay valid during the whole test.
    void SetUp() override
    {
        PlaybackFixture::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        Halvo_Client_SetDownloadPath(m_folder.path().toUtf8().constData());
        m_window = MakeWindow();
        Halvo_Client_CreatePlayWindow(kWindow, intptr_t(m_window->winId()), 1);
    }

    // Two record files of the device, downloaded, as local records.
    std::vector<Halvo_RecordInfo> LocalFiles()
    {
        // The range starts yesterday at 08:00 local time and spans two file lengths. The tests
        // that need both files check the size of the result themselves.
        const qint64 begin = QDateTime(QDate::currentDate().addDays(-1), QTime(8, 0)).toSecsSinceEpoch();
        const auto files = Sim(kMaker).recordFiles(0, begin, begin + 2 * kFileSeconds, 0);
        std::vector<Halvo_RecordInfo> out;
        for (const auto &f : files) {
            Halvo_RecordInfo r;
            std::memset(&r, 0, sizeof r);
            r.DeviceID = kMaker;
            r.IsDeviceFile = 1;
            r.Source[2] = f.sizeKB;
            FixedText::write(r.FileName, f.name);
            r.StartTime = f.begin;
            r.EndTime = f.end;
            // Old events are dropped before each download; otherwise the completion of the first
            // file could be taken for that of the second.
            ClearEvents();
            Halvo_Client_StartDownloadRecordFile(&r, nullptr, nullptr);
            // An event of code 12 with p3 of -2 ends a download. If it does not come, the empty
            // list makes the caller's size check fail instead of playing half a set.
            if (!WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 12 && e.p3 == -2; }))
                return {};
            // The same record now becomes a local one: the device flag goes off and the name is
            // replaced by the path the download reported last.
            r.IsDeviceFile = 0;
            FixedText::write(r.FileName, QByteArray::fromStdString(Texts(3, 1010).back()));
            out.push_back(r);
        }
        // The tests count start and stop events from zero, so nothing of the downloads may remain.
        ClearEvents();
        return out;
    }

    // Speed as a multiple of normal, taken from the frames shown at 25 per second. The condition
    // that is never true makes waitFor use up its whole time. Fifty frames in one second give 50 /
    // 25 / 1 = 2.0.
    static double Rate(int ms)
    {
        const int before = Ostrel_GetPlayedFrames(kWindow);
        QElapsedTimer t;
        t.start();
        torvin::player::test::waitFor([] { return false; }, ms);
        return (Ostrel_GetPlayedFrames(kWindow) - before) / 25.0 / (t.elapsed() / 1000.0);
    }
    // Seconds of the file played per second: a player that falls behind at a
    // fast speed skips frames but keeps the file's time.
    static double TimeRate(int ms)
    {
        // Both sides are in milliseconds, so 2000 ms of the file in 1000 ms of real time give 2.0
        // without any frame rate.
        const int64_t before = Ostrel_GetPlayedTimeMs(kWindow);
        QElapsedTimer t;
        t.start();
        torvin::player::test::waitFor([] { return false; }, ms);
        return (int64_t(Ostrel_GetPlayedTimeMs(kWindow)) - before) / double(t.elapsed());
    }

    QTemporaryDir m_folder;
    std::unique_ptr<QWidget> m_window;
    Positions m_positions;
};

} // namespace

TEST_F(LocalPlayback, PlaysLocalFilesThroughTheDecoderAndMovesOnAtTheSameSpeed)
{
    const auto files = LocalFiles();
    ASSERT_EQ(files.size(), 2u);
    ASSERT_EQ(Halvo_Client_PlaybackByFile(kWindow, files.data(), 2, 0, 0, &Positions::Callback, &m_positions), 1);
    // Code 15 tells a change of the playback state: p3 is 0 for a start and 1 for a stop.
    auto started = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 15 && e.p3 == 0; });
    ASSERT_TRUE(started);
    EXPECT_EQ(started->p5, 0) << "a local playback";
    int type = 0;
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(Halvo_Client_GetPlaySpeed(kWindow), 1024);
    ASSERT_TRUE(torvin::player::test::waitFor([] { return Ostrel_GetPlayedFrames(kWindow) > 5; }));

    EXPECT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 2);
    auto paused = WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 14; });
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->p3, 1);
    // The limit lets one late picture pass: 1 / 25 / 0.5 s is 0.08, while two pictures would give
    // 0.16 and fail.
    EXPECT_LT(Rate(500), 0.1);
    EXPECT_EQ(Halvo_Client_SlowPlayback(kWindow), 0) << "no speed step while paused";
    const int before = Ostrel_GetPlayedFrames(kWindow);
    // A step must show exactly one picture. The count is taken while paused, so ordinary playback
    // cannot add to it.
    EXPECT_EQ(Halvo_Client_PlaybackNextFrame(kWindow), 1);
    EXPECT_TRUE(torvin::player::test::waitFor([&] { return Ostrel_GetPlayedFrames(kWindow) == before + 1; }, 2000));
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 2) << "stepped, then paused";
    // The same call that paused the playback resumes it, as the change of status from 2 to 1
    // shows.
    EXPECT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1);

    // The accepted range is wider above 500 than below because the playback is running again and
    // moves on while the test polls.
    EXPECT_EQ(Halvo_Client_SeekPlayback(kWindow, 500), 1);
    EXPECT_TRUE(torvin::player::test::waitFor(
        [&] {
            const int p = m_positions.Last();
            return p >= 480 && p <= 650;
        },
        3000))
        << m_positions.Last();

    ASSERT_EQ(Halvo_Client_FastPlayback(kWindow), 1);
    EXPECT_EQ(Halvo_Client_GetPlaySpeed(kWindow), 2048);
    // Within what is left of the first file.
    ExpectRate(MeasureUntilNear([] { return TimeRate(1000); }, 2.0, kFastRateTolerance, 1000, 3000), 2.0,
               kFastRateTolerance, "double speed");

    // The first file ends; the second plays at the same speed.
    ASSERT_TRUE(torvin::player::test::waitFor(
        [&] {
            return !Events(3, 15).empty() && Events(3, 15).size() >= 3; // stop of the first, start of the second
        },
        scaledMs(10000)));
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 1);
    // The speed is stepped up again right after the next file's start is
    // told: its steps follow the open.
    EXPECT_TRUE(
        torvin::player::test::waitFor([] { return Halvo_Client_GetPlaySpeed(kWindow) == 2048; }, scaledMs(1000)))
        << "the next file starts at the same speed: " << Halvo_Client_GetPlaySpeed(kWindow);

    auto last =
        WaitEvent([](const ClientEvent &e) { return e.category == 3 && e.code == 15 && e.p3 == 1 && e.p5 == 0; },
                  scaledMs(10000));
    ASSERT_TRUE(last);
    // Both files' stops carry the same p3 and p5, so the stop event alone does not settle which
    // file ended. Status 0 does.
    ASSERT_TRUE(torvin::player::test::waitFor([&] { return Halvo_Client_GetPlaybackStatus(kWindow, &type) == 0; },
                                              scaledMs(10000)))
        << "stopped after the last file";
    const auto states = Events(3, 15);
    EXPECT_EQ(states.back().p3, 1);
    EXPECT_EQ(states.back().p5, 0);
    EXPECT_EQ(states.size(), 4u) << "start, the first file's stop, the second's start, the end";
}

// Fourteen digits right after the last slash or backslash are read as a local time; what follows
// them, such as milliseconds, is ignored. Thirteen digits, an underscore after the date or an
// empty path give 0.
TEST(RecordFileNameTime, ReadsTheLeadingLocalTimeOfTheName)
{
    // Built in local time like the parsed value, so the test holds in whatever time zone it runs.
    const int64_t at = QDateTime(QDate(2026, 3, 2), QTime(10, 15, 30)).toSecsSinceEpoch();
    const struct
    {
        const char *path;
        int64_t seconds;
    } cases[] = {
        {"/rec/1/20260302101530123.avi", at},
        {"C:\\rec\\1\\20260302101530.avi", at},
        {"20260302101530", at},
        {"/rec/1/20260302_101530123.avi", 0},
        {"/rec/2026030210153", 0},
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CPlaybackHandle::ParseFileNameTime(c.path), c.seconds) << c.path;
}

// A manually recorded file starts at the asked second through its indexed
// span, found by the time its name begins with; without such a span, or
// with the second outside it, it plays from its beginning.
TEST_F(LocalPlayback, AManualRecordingStartsAtTheAskedSecondOfItsIndexedSpan)
{
    const auto files = LocalFiles();
    ASSERT_FALSE(files.empty());
    // The copy is named 20260302100000000 plus the original suffix. Its name thus begins with the
    // very second at which the indexed span starts.
    const QDateTime named(QDate(2026, 3, 2), QTime(10, 0));
    const int64_t spanBegin = named.toSecsSinceEpoch();
    const QString copy = m_folder.filePath(named.toString("yyyyMMddhhmmss") + "000." +
                                           QFileInfo(QString::fromUtf8(files[0].FileName)).suffix());
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(files[0].FileName), copy));
    const struct
    {
        const char *name;
        int kind;
        bool indexed;
        int64_t start;
        bool fromMiddle;
    } cases[] = {
        {"manual, start in the middle of its span", 2, true, spanBegin + kFileSeconds / 2, true},
        {"manual, start at the span's first second", 2, true, spanBegin, false},
        {"manual, start past the span", 2, true, spanBegin + kFileSeconds + 5, false},
        {"manual, not indexed", 2, false, spanBegin + kFileSeconds / 2, false},
        {"scheduled, indexed", 4, true, spanBegin + kFileSeconds / 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for the index and answers only when asked for the second parsed from the file
        // name. A wrong parse or channel gets no rows, and the playback then starts at the
        // beginning.
        LocalRecordIndex::SetQuery([&](int device, int channel, int64_t begin, int64_t, int) {
            std::vector<LocalRecordIndex::Row> rows;
            if (c.indexed && device == kMaker && channel == 0 && begin == spanBegin) {
                LocalRecordIndex::Row r;
                r.deviceId = device;
                r.begin = spanBegin;
                r.end = spanBegin + kFileSeconds;
                rows.push_back(r);
            }
            return rows;
        });
        Halvo_RecordInfo r = files[0];
        r.Source[0] = c.kind;
        r.StartTime = r.EndTime = 0; // the record itself tells no span
        FixedText::write(r.FileName, copy.toUtf8());
        {
            // Positions left from the previous case would be found first by the poll below and
            // judge the wrong playback.
            std::lock_guard<std::mutex> lock(m_positions.mutex);
            m_positions.values.clear();
        }
        // The start second travels as two 32-bit halves, the low one first. For a date in 2026 the
        // high half is 0.
        ASSERT_EQ(Halvo_Client_PlaybackByFile(kWindow, &r, 1, int(uint32_t(c.start)), int(c.start >> 32),
                                              &Positions::Callback, &m_positions),
                  1);
        // Until its first picture is shown the player reports 0, and a start
        // in the middle decodes from the key frame before it first; the
        // first place beyond 0 tells where the playback started.
        int first = -1;
        ASSERT_TRUE(torvin::player::test::waitFor(
            [&] {
                std::lock_guard<std::mutex> lock(m_positions.mutex);
                for (int p : m_positions.values)
                    if (p > 0) {
                        first = p;
                        return true;
                    }
                return false;
            },
            5000));
        // The two limits lie far apart, 450 against 300, so a start in the middle and one at the
        // beginning cannot be mistaken for each other.
        if (c.fromMiddle)
            EXPECT_GE(first, 450) << first;
        else
            EXPECT_LT(first, 300) << first;
        Halvo_Client_StopPlayback(kWindow);
        // The query refers to variables of this loop pass and must not stay installed after it.
        LocalRecordIndex::SetQuery({});
    }
}

// Sound, zoom and single steps both ways of a local file go to the window's
// decoder; sound is refused while the picture is held.
TEST_F(LocalPlayback, SoundZoomAndFrameStepsOfALocalFile)
{
    const auto files = LocalFiles();
    ASSERT_FALSE(files.empty());
    ASSERT_EQ(Halvo_Client_PlaybackByFile(kWindow, files.data(), 1, 0, 0, nullptr, nullptr), 1);
    using torvin::player::test::waitFor;
    // Pictures must already have been played, or the step back further down would have no earlier
    // one to reach.
    ASSERT_TRUE(waitFor([] { return Ostrel_GetPlayedFrames(kWindow) > 10; }));
    torvin::player::PlayerPort *port = ostrelEngine().port(kWindow);
    ASSERT_NE(port, nullptr);
    int width = 0, height = 0;
    ASSERT_EQ(Halvo_Client_GetVideoSize(kWindow, &width, &height), 1);
    // act must return 1 at once, while done is polled, because the decoder may take the setting
    // over later than the call returns.
    struct Case
    {
        const char *name;
        std::function<int()> act;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"sound on", [] { return Halvo_Client_OpenSound(kWindow); }, [&] { return port->soundOn(); }},
        {"sound off", [] { return Halvo_Client_CloseSound(kWindow); }, [&] { return !port->soundOn(); }},
        {"zoom into the top-left quarter",
         [] { return Halvo_Client_DisplayRegion(kWindow, 0, 0, 4096, 4096, 640, 360, 1); },
         [&] { return port->displayRegion() == QRect(0, 0, width / 2, height / 2); }},
        {"zoom off", [] { return Halvo_Client_DisplayRegion(kWindow, 0, 0, 0, 0, 0, 0, 0); },
         [&] { return !port->displayRegion().isValid(); }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.act(), 1) << c.name;
        EXPECT_TRUE(waitFor(c.done, 3000)) << c.name;
    }

    int type = 0;
    ASSERT_EQ(Halvo_Client_PasuePlayback(kWindow), 1);
    // Lets a picture that was already on its way come through before the counter and time are
    // read. Those values are the reference for the steps that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int held = Ostrel_GetPlayedFrames(kWindow);
    const uint32_t heldMs = Ostrel_GetPlayedTimeMs(kWindow);
    EXPECT_EQ(Halvo_Client_OpenSound(kWindow), 0) << "no sound while paused";
    EXPECT_FALSE(port->soundOn());
    ASSERT_EQ(Halvo_Client_PlaybackPreFrame(kWindow), 1);
    EXPECT_TRUE(waitFor([&] { return Ostrel_GetPlayedTimeMs(kWindow) < heldMs; }, 2000)) << "one picture back";
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kWindow, &type), 2) << "stepped, then paused";
    const uint32_t back = Ostrel_GetPlayedTimeMs(kWindow);
    // At 25 frames per second one frame lasts 1000 / 25 = 40 ms.
    EXPECT_NEAR(double(heldMs) - double(back), 40.0, 1.0) << "one frame of 25 per second";
    ASSERT_EQ(Halvo_Client_PlaybackNextFrame(kWindow), 1);
    EXPECT_TRUE(waitFor([&] { return Ostrel_GetPlayedTimeMs(kWindow) == heldMs; }, 2000)) << "and forward again";
    // Only a lower bound: the steps may add to the counter, but must not take it below the value
    // read at the pause.
    EXPECT_GE(Ostrel_GetPlayedFrames(kWindow), held);
    Halvo_Client_StopPlayback(kWindow);
}
