/*
 * Drives the flat C functions with short clips and compares pictures, counts, times and sound with
 * reference decodes or with numbers worked out from the clips. Playing goes on in other threads,
 * so a test opens a port, sets callbacks, plays, feeds data where it uses a stream, and then polls
 * with waitFor until a count or picture is reached. Ports last for the whole process, so a test
 * that opens one closes it again before it ends. ostrelEngine() supplies counters that the C
 * interface lacks. The audio sink and the capture factory are global too, and tests that replace
 * them set them back to null.
 */
#include "AudioOutput.h"
#include "FakeCapture.h"
#include "Ostrel.h"
#include "OstrelEngine.h"
#include "PlayerTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace torvin::player;
using namespace torvin::player::test;

namespace {

// Counts file ends for one playback. The counter is atomic because the callback runs on the decode
// thread while the test polls it, and it must outlive the playback, as the port holds a pointer to
// it.
struct EndCounter
{
    std::atomic<int> ends{0};
    static void onEnd(int32_t, void *user) { ++static_cast<EndCounter *>(user)->ends; }
};

// Opens a clip on a port and plays it without a window at the top speed.
void playFileFast(int port, const QString &path, EndCounter &counter)
{
    // A failed ASSERT leaves only this helper, not the calling test; the test then goes on to its
    // own checks.
    ASSERT_EQ(Ostrel_OpenFile(port, QFile::encodeName(path).constData()), 1) << path.toStdString();
    // Set before Play so that even a very short file cannot end unnoticed.
    ASSERT_EQ(Ostrel_SetFileEndCallBack(port, &EndCounter::onEnd, &counter), 1);
    // Four doublings are the top speed: 40 ms between pictures becomes 40 / 16 = 2.5 ms. A fifth
    // step would be refused and fail the ASSERT.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Ostrel_Fast(port), 1);
    ASSERT_EQ(Ostrel_Play(port, 0), 1);
}

// Call this while the EndCounter given to playFileFast still exists. The results are not checked.
void closeFile(int port)
{
    Ostrel_Stop(port);
    Ostrel_CloseFile(port);
}

// Pushes a stream in uneven chunks, as a network delivers them, waiting for
// the decoder so that nothing is dropped.
void feed(int port, const QByteArray &stream)
{
    const auto *p = reinterpret_cast<const uint8_t *>(stream.constData());
    int left = int(stream.size()), chunk = 1;
    while (left > 0) {
        // Chunk sizes run from 700 to 6699 bytes: the first is 700 + 977 = 1677, the sixth 700 +
        // 5862 = 6562, the seventh wraps to 700 + 839 = 1539. They cut through frames and headers
        // at arbitrary places, and the last chunk is trimmed to what is left.
        const int n = std::min(left, 700 + (chunk++ * 977) % 6000);
        ASSERT_EQ(Ostrel_InputData(port, p, n), 1);
        p += n;
        left -= n;
        // The next chunk goes in only when fewer than 40000 bytes wait, which keeps the backlog
        // small. On return some input may still be undecoded, so callers have to wait for the
        // played frames themselves.
        ASSERT_TRUE(waitFor([&] { return Ostrel_GetSourceBufferRemain(port) < 40000; }, 3000));
    }
}

// Saves the shown picture as BMP and reads it back. The result is a null image when the port has
// no picture to give, so callers compare or test it before relying on it.
QImage snapshotOf(int port, const QString &path)
{
    if (Ostrel_CapturePicture(port, QFile::encodeName(path).constData(), 0) != 1)
        return {};
    return QImage(path);
}

} // namespace

TEST(OstrelFiles, ClipsPlayToTheirEndWithTheirSizeFramesAndTime)
{
    struct Case
    {
        const char *clip;
        int width, height;
    } cases[] = {{"sub.h264", 640, 360}, {"sub.h265", 640, 360}, {"main.h264", 1280, 720}, {"main.h265", 1280, 720}};
    // Every clip runs on port 1 in turn, so each round also shows that the port can be opened
    // again after a close.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        EndCounter counter;
        playFileFast(1, clipPath(c.clip), counter);
        // The frame count and the duration are known from opening the file: they are asked for
        // while it is still playing. 100 frames of 40 ms make 4000 ms, so 4 seconds.
        EXPECT_EQ(Ostrel_GetFileTotalFrames(1), 100);
        EXPECT_EQ(Ostrel_GetFileTime(1), 4u);
        // After the end report nothing moves any more, so the values below can be compared exactly
        // without further waiting.
        ASSERT_TRUE(waitFor([&] { return counter.ends.load() > 0; }, 8000));
        int32_t w = 0, h = 0;
        EXPECT_EQ(Ostrel_GetPictureSize(1, &w, &h), 1);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(Ostrel_GetPlayedFrames(1), 100);
        // The time of the last picture, not the length of the file: 99 intervals of 40 ms are 3960
        // ms.
        EXPECT_EQ(Ostrel_GetPlayedTimeMs(1), 3960u);
        EXPECT_FLOAT_EQ(Ostrel_GetPlayPos(1), 1.f);
        // Twelve frame intervals at top speed, time enough for a wrong second report to show up.
        QThread::msleep(30);
        EXPECT_EQ(counter.ends.load(), 1) << "the end is reported once";
        closeFile(1);
    }
}

// The callback runs on the port's decode thread and stops and closes that same port. Stop and
// close must therefore not wait for the thread they are called on, or this test would hang until
// its timeout.
TEST(OstrelFiles, AFileEndCallbackMayCloseItsOwnPort)
{
    struct Closer
    {
        // Holds the close result plus one: 0 means the callback has not run yet, 1 that the close
        // failed, 2 that it succeeded.
        std::atomic<int> closed{0};
        static void onEnd(int32_t port, void *user)
        {
            Ostrel_Stop(port);
            // Written as the callback's last act, so once the test sees the value the callback no
            // longer uses the Closer, which dies at the end of the round.
            static_cast<Closer *>(user)->closed = Ostrel_CloseFile(port) + 1;
        }
    };
    // The second round opens the port that closed itself in the first, which shows that it was
    // left usable.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Closer closer;
        ASSERT_EQ(Ostrel_OpenFile(18, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
        ASSERT_EQ(Ostrel_SetFileEndCallBack(18, &Closer::onEnd, &closer), 1);
        for (int i = 0; i < 4; ++i)
            Ostrel_Fast(18);
        ASSERT_EQ(Ostrel_Play(18, 0), 1);
        ASSERT_TRUE(waitFor([&] { return closer.closed.load() != 0; }, 5000));
        EXPECT_EQ(closer.closed.load(), 2) << "the close inside the callback succeeded";
    }
}

TEST(OstrelStreams, EveryFramingDecodesEveryPicture)
{
    // The private cases are built from these units, one frame for each, so both clips must split
    // into exactly 100 for the counts below to hold.
    const auto h264 = accessUnits(clipPath("sub.h264"));
    const auto h265 = accessUnits(clipPath("sub.h265"));
    ASSERT_EQ(h264.size(), 100u);
    ASSERT_EQ(h265.size(), 100u);
    // 40 bytes, of which the first four are overwritten with 4HKH and the rest stay zero. The last
    // case puts them before a bare stream, where the player has to skip them without losing a
    // picture.
    QByteArray vendorHeader(40, '\0');
    vendorHeader.replace(0, 4, "4HKH");
    // privateStream takes 2 for H.264 and 5 for H.265. The private framing gives all 100 pictures,
    // the bare streams 99.
    struct Case
    {
        const char *name;
        QByteArray stream;
        quint64 pictures; // a bare stream's last unit ends only with the next one
    } cases[] = {
        {"bare H.264", readFile(clipPath("sub.h264")), 99},
        {"bare H.265", readFile(clipPath("sub.h265")), 99},
        {"private H.264", privateStream(h264, 2, 640, 360), 100},
        {"private H.265", privateStream(h265, 5, 640, 360), 100},
        {"vendor header then bare H.264", vendorHeader + readFile(clipPath("sub.h264")), 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Ostrel_OpenStream(2, nullptr, 0, 16 * 1024 * 1024), 1);
        ASSERT_EQ(Ostrel_SetStreamOpenMode(2, OSTREL_STREAM_REALTIME), 1);
        ASSERT_EQ(Ostrel_Play(2, 0), 1);
        feed(2, c.stream);
        ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(2) >= int(c.pictures); }, 8000))
            << Ostrel_GetPlayedFrames(2);
        // The wait above ends as soon as the count is reached; this pause lets a surplus picture
        // appear before the exact comparison.
        QThread::msleep(20);
        EXPECT_EQ(Ostrel_GetPlayedFrames(2), int(c.pictures));
        int32_t w = 0, h = 0;
        EXPECT_EQ(Ostrel_GetPictureSize(2, &w, &h), 1);
        EXPECT_EQ(QSize(w, h), QSize(640, 360));
        EXPECT_EQ(Ostrel_Stop(2), 1);
        EXPECT_EQ(Ostrel_CloseStream(2), 1);
    }
}

// Overruns the live buffer on purpose and checks that the loss is counted and leaves no damaged
// picture behind.
TEST(OstrelStreams, ALiveStreamFedFasterThanItDecodesDropsTheOldestAndStaysClean)
{
    const QByteArray stream = privateStream(accessUnits(clipPath("sub.h264")), 2, 640, 360);
    const auto reference = referencePictures(clipPath("sub.h264"));
    // The dropped and decoded counters are not part of the C interface, so they are read from the
    // engine's port.
    auto *port = ostrelEngine().port(15);
    ASSERT_EQ(Ostrel_OpenStream(15, nullptr, 0, 16 * 1024 * 1024), 1);
    ASSERT_EQ(Ostrel_Play(15, 0), 1);
    // The whole clip goes in with one call instead of through feed(), whose waiting would prevent
    // the very overflow this test needs.
    ASSERT_EQ(Ostrel_InputData(15, reinterpret_cast<const uint8_t *>(stream.constData()), int(stream.size())), 1);
    EXPECT_GT(port->droppedUnits(), 0u);
    // What is shown after the drop starts at a key frame, so the last picture is whole.
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetSourceBufferRemain(15) == 0; }, 5000));
    // An empty source buffer only says that the last unit was taken; the pause gives it time to be
    // decoded and shown.
    QThread::msleep(30);
    EXPECT_LT(port->decodedFrames(), 100u);
    QTemporaryDir dir;
    // Had decoding gone on across the gap, the pictures would refer to missing ones and drift away
    // from the reference decode. The margin allows for rounding in the colour conversion.
    EXPECT_LT(meanDifference(snapshotOf(15, dir.filePath("last.bmp")), reference.back()), 3.0);
    Ostrel_Stop(15);
    Ostrel_CloseStream(15);
}

TEST(OstrelStreams, PrivateStreamReportsTheFrameTimeOfItsHeaders)
{
    // The time of the first frame, 10:20:30. The headers carry it as a date and time of day, not
    // as seconds since 1970.
    const unsigned stamp = packStamp(2026, 5, 17, 10, 20, 30);
    const QByteArray stream = privateStream(accessUnits(clipPath("sub.h264")), 2, 640, 360, {}, stamp);
    ASSERT_EQ(Ostrel_OpenStream(3, nullptr, 0, 16 * 1024 * 1024), 1);
    ASSERT_EQ(Ostrel_Play(3, 0), 1);
    feed(3, stream);
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(3) == 100; }, 8000));
    // Picture 100 is 99 x 40 = 3960 ms after the first, which in whole seconds is 10:20:33. The
    // expected value is built in local time, so the test does not depend on the machine's time
    // zone.
    const qint64 expected = QDateTime(QDate(2026, 5, 17), QTime(10, 20, 33), Qt::LocalTime).toSecsSinceEpoch();
    EXPECT_EQ(qint64(Ostrel_GetPlayedTime(3)), expected);
    Ostrel_Stop(3);
    Ostrel_CloseStream(3);
}

// Follows a picture all the way into a real window: decoded, drawn over by the client's callback,
// shown in a layer above the window, and removed again by the stop.
TEST(OstrelDrawing, PicturesAppearInTheWindowAfterTheDrawCallbackAndMiceStillReachIt)
{
    const auto reference = referencePictures(clipPath("sub.h264"), 30);
    ASSERT_EQ(reference.size(), 30u);
    QWidget window;
    window.resize(640, 360);
    window.show();
    // winId() makes the native window, and the handle it returns is the only thing the player gets
    // to find the widget.
    const WId wid = window.winId();

    // Written on the decode thread and read by the test, hence atomics.
    struct Drawn
    {
        std::atomic<int> calls{0};
        std::atomic<bool> offGui{false};
    } drawn;
    // Without captures the lambda converts to the plain C callback type; its state has to travel
    // through user.
    auto draw = [](int32_t, void *painter, void *user) {
        auto *d = static_cast<Drawn *>(user);
        ++d->calls;
        d->offGui = QThread::currentThread() != QCoreApplication::instance()->thread();
        // Covers x 10 to 49 and y 10 to 39. The pixel tested later, (30, 25), lies inside, while
        // the area compared with the reference starts at (100, 100) and stays clear of it.
        static_cast<QPainter *>(painter)->fillRect(QRect(10, 10, 40, 30), Qt::red);
    };
    ASSERT_EQ(Ostrel_OpenStream(4, nullptr, 0, 8 * 1024 * 1024), 1);
    // Set before Play, so that the first picture drawn already passes through the callback.
    ASSERT_EQ(Ostrel_SetDrawCallBack(4, draw, &drawn), 1);
    ASSERT_EQ(Ostrel_Play(4, uintptr_t(wid)), 1);
    // Up to picture 30 of the clip (private frames end exactly, so 30 pictures decode).
    const auto units = accessUnits(clipPath("sub.h264"));
    const std::vector<QByteArray> first(units.begin(), units.begin() + 30);
    const QByteArray part = privateStream(first, 2, 640, 360);
    feed(4, part);
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(4) == 30; }, 5000));
    // Found by its object name. The layer belongs to the GUI thread, which this test is running
    // on, so it is polled for instead of expected right after Play.
    QWidget *layer = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            layer = window.findChild<QWidget *>("TorvinVideoLayer");
            return layer && layer->isVisible();
        },
        3000));
    QImage shown;
    // The frame count can reach 30 before the window has taken the picture, so the window is
    // grabbed again until it matches reference[29], the 30th picture.
    ASSERT_TRUE(waitFor(
        [&] {
            shown = window.grab().toImage();
            return meanDifference(shown, reference[29], QRect(100, 100, 400, 200)) < 4.0;
        },
        3000))
        << meanDifference(shown, reference[29], QRect(100, 100, 400, 200));
    EXPECT_GT(drawn.calls.load(), 0);
    EXPECT_TRUE(drawn.offGui.load()) << "the draw callback runs on the decode thread";
    const QRgb overlay = shown.pixel(30, 25);
    // Loose limits instead of pure red, because the picture may be scaled or converted on its way
    // to the window.
    EXPECT_GT(qRed(overlay), 200);
    EXPECT_LT(qGreen(overlay), 60);
    // The layer lets the mouse through to the window.
    EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The middle of the window lies under the layer. childAt() passes over widgets that are
    // transparent for the mouse, so null means that a click there goes to the window itself.
    EXPECT_EQ(window.childAt(320, 180), nullptr);

    // Stopping gives the window its own look back.
    ASSERT_EQ(Ostrel_Stop(4), 1);
    // The layer is a widget and may go only after Stop has returned, so its absence is waited for.
    EXPECT_TRUE(waitFor([&] { return window.findChild<QWidget *>("TorvinVideoLayer") == nullptr; }, 3000));
    Ostrel_CloseStream(4);
}

// Each case starts a new stream on the same port and window and compares the whole window with an
// expected image.
TEST(OstrelDrawing, DisplayRegionAndRenderSwitchChangeWhatTheWindowShows)
{
    const auto reference = referencePictures(clipPath("sub.h264"), 30);
    const QImage last = reference[29];
    QWidget window;
    window.resize(640, 360);
    // With a plain blue background the window's own look is known exactly, and the case with
    // rendering off can be compared like the others.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    window.setPalette(palette);
    window.show();
    const auto units = accessUnits(clipPath("sub.h264"));
    const QByteArray part = privateStream(std::vector<QByteArray>(units.begin(), units.begin() + 30), 2, 640, 360);
    QImage idle(640, 360, QImage::Format_RGB32);
    idle.fill(Qt::blue);
    // Regions count in 8192nds of the picture: 4096 is 4096 x 640 / 8192 = 320 pixels across and
    // 4096 x 360 / 8192 = 180 down. The expected image is that part of the 30th picture stretched
    // to the window.
    struct Case
    {
        const char *name;
        Ostrel_Rect rect;
        bool zoom;
        bool render;
        QImage expected;
    } cases[] = {
        {"whole picture", {0, 0, 0, 0}, false, true, last},
        {"left half zoomed", {0, 0, 4096, 8192}, true, true, last.copy(0, 0, 320, 360).scaled(640, 360)},
        {"lower right quarter zoomed",
         {4096, 4096, 8192, 8192},
         true,
         true,
         last.copy(320, 180, 320, 180).scaled(640, 360)},
        {"rendering off keeps the window's own look", {0, 0, 0, 0}, false, false, idle},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Ostrel_OpenStream(17, nullptr, 0, 8 * 1024 * 1024), 1);
        ASSERT_EQ(Ostrel_Play(17, uintptr_t(window.winId())), 1);
        // Set in each round, to 1 as well as to 0, so a case does not rely on what the one before
        // it chose.
        ASSERT_EQ(Ostrel_SetPlayerOption(17, 1, c.render ? 1 : 0), 1);
        // The region needs the picture's size: give it the first picture.
        feed(17, part.left(int(units[0].size()) + 16));
        ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(17) >= 1; }, 3000));
        ASSERT_EQ(Ostrel_SetDisplayRegion(17, 0, c.zoom ? &c.rect : nullptr, uintptr_t(window.winId()), c.zoom), 1);
        // Goes on at the very byte where the first feed stopped, so the two calls together deliver
        // the stream unbroken.
        feed(17, part.mid(int(units[0].size()) + 16));
        ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(17) == 30; }, 3000));
        QImage shown;
        EXPECT_TRUE(waitFor(
            [&] {
                shown = window.grab().toImage();
                // The limit is wider than for unscaled pictures, since the player and Qt need not
                // scale in the same way.
                return meanDifference(shown, c.expected) < 8.0;
            },
            3000))
            << meanDifference(shown, c.expected);
        Ostrel_Stop(17);
        Ostrel_CloseStream(17);
    }
}

// A page that is hidden switches its windows' rendering off; the stream it
// opens in such a window once it shows again must be drawn, as a port the
// player hands out afresh is.
TEST(OstrelDrawing, RenderingSwitchedOffEndsWithItsStream)
{
    const auto units = accessUnits(clipPath("sub.h264"));
    const QByteArray part = privateStream(std::vector<QByteArray>(units.begin(), units.begin() + 30), 2, 640, 360);
    std::atomic<int> draws{0};
    // Counts only; the painter is left alone.
    auto draw = [](int32_t, void *, void *user) { ++*static_cast<std::atomic<int> *>(user); };
    QWidget window;
    window.resize(320, 180);
    window.show();
    ASSERT_EQ(Ostrel_OpenStream(23, nullptr, 0, 8 * 1024 * 1024), 1);
    ASSERT_EQ(Ostrel_Play(23, uintptr_t(window.winId())), 1);
    // Switches rendering off for this stream only; the close below has to end that.
    ASSERT_EQ(Ostrel_SetPlayerOption(23, 1, 0), 1);
    Ostrel_Stop(23);
    Ostrel_CloseStream(23);

    ASSERT_EQ(Ostrel_OpenStream(23, nullptr, 0, 8 * 1024 * 1024), 1);
    // Asked before Play and without setting the option again, so the value can only come from
    // opening the stream.
    EXPECT_EQ(Ostrel_GetPlayerOption(23, 1), 1) << "the new stream renders";
    // Registered on the second stream alone, so every draw counted belongs to it.
    ASSERT_EQ(Ostrel_SetDrawCallBack(23, draw, &draws), 1);
    ASSERT_EQ(Ostrel_Play(23, uintptr_t(window.winId())), 1);
    feed(23, part);
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(23) == 30; }, 3000));
    EXPECT_TRUE(waitFor([&] { return draws.load() > 0; }, 3000)) << "no picture of the new stream was drawn";
    Ostrel_Stop(23);
    Ostrel_CloseStream(23);
}

TEST(OstrelDrawing, PicturesAreMadeAtTheWindowSizeSoClientsDrawInWindowCoordinates)
{
    const auto reference = referencePictures(clipPath("sub.h264"), 60);
    const auto units = accessUnits(clipPath("sub.h264"));
    // The size is two integers written on the decode thread; the mutex keeps the test from reading
    // one old and one new half.
    struct Seen
    {
        std::mutex mutex;
        QSize device;
    } seen;
    auto draw = [](int32_t, void *painter, void *user) {
        auto *s = static_cast<Seen *>(user);
        std::lock_guard<std::mutex> lock(s->mutex);
        // The painter's device is the image being drawn on, so its size is the coordinate space a
        // client sees in its callback.
        s->device = QSize(static_cast<QPainter *>(painter)->device()->width(),
                          static_cast<QPainter *>(painter)->device()->height());
    };
    QWidget window;
    window.resize(320, 180);
    window.show();
    ASSERT_EQ(Ostrel_OpenStream(19, nullptr, 0, 8 * 1024 * 1024), 1);
    ASSERT_EQ(Ostrel_SetDrawCallBack(19, draw, &seen), 1);
    ASSERT_EQ(Ostrel_Play(19, uintptr_t(window.winId())), 1);
    // Wait for the layer before feeding: only then can the player know how large the window is.
    ASSERT_TRUE(waitFor([&] { return window.findChild<QWidget *>("TorvinVideoLayer") != nullptr; }, 3000));
    // The stream stays 640 x 360 while the window takes two other sizes. upTo counts from the
    // start of the clip, so the second round feeds pictures 31 to 60 and the decoder goes on
    // without a break.
    struct Case
    {
        QSize window;
        int upTo; // pictures fed so far
    } cases[] = {{{320, 180}, 30}, {{480, 270}, 60}};
    int fed = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window.width());
        window.resize(c.window);
        // Delivers the resize now, so that it is known before the next pictures are made.
        QCoreApplication::processEvents();
        feed(19, privateStream(std::vector<QByteArray>(units.begin() + fed, units.begin() + c.upTo), 2, 640, 360));
        fed = c.upTo;
        ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(19) == c.upTo; }, 3000));
        {
            std::lock_guard<std::mutex> lock(seen.mutex);
            // The size seen by the last draw of this round. After the resize to 480 x 270 an image
            // still made at 320 x 180 would fail here.
            EXPECT_EQ(seen.device, c.window);
        }
        // Picture upTo has index upTo - 1: pictures 30 and 60 are reference[29] and reference[59].
        const QImage expected =
            reference[size_t(c.upTo - 1)].scaled(c.window, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_TRUE(waitFor([&] { return meanDifference(window.grab().toImage(), expected) < 8.0; }, 3000))
            << meanDifference(window.grab().toImage(), expected);
    }
    Ostrel_Stop(19);
    Ostrel_CloseStream(19);
}

// Blocks the GUI thread while 60 pictures decode and checks the accounting: every picture reaches
// the decode callback, few are drawn, and the rest count as lost.
TEST(OstrelDrawing, PicturesDecodedWhileTheWindowIsBusyAreNotMadeAndItEndsOnTheNewest)
{
    const auto reference = referencePictures(clipPath("sub.h264"), 60);
    const auto units = accessUnits(clipPath("sub.h264"));
    ASSERT_GE(units.size(), 60u);
    // draws counts pictures made for the window, decodes every picture out of the decoder. The gap
    // between them is the work saved.
    std::atomic<int> draws{0}, decodes{0};
    auto draw = [](int32_t, void *, void *user) { ++*static_cast<std::atomic<int> *>(user); };
    auto decoded = [](int32_t, const uint8_t *, int32_t, int32_t, int32_t, int32_t, int32_t, void *user) {
        ++*static_cast<std::atomic<int> *>(user);
    };
    QWidget window;
    window.resize(320, 180);
    window.show();
    ASSERT_EQ(Ostrel_OpenStream(22, nullptr, 0, 8 * 1024 * 1024), 1);
    ASSERT_EQ(Ostrel_SetDrawCallBack(22, draw, &draws), 1);
    ASSERT_EQ(Ostrel_SetDecodeCallBack(22, decoded, &decodes), 1);
    ASSERT_EQ(Ostrel_Play(22, uintptr_t(window.winId())), 1);
    // Has to come before the blocked part, since the layer can only be made while the GUI thread
    // is free.
    ASSERT_TRUE(waitFor([&] { return window.findChild<QWidget *>("TorvinVideoLayer") != nullptr; }, 3000));
    // The GUI thread takes no picture while the pictures decode: the first
    // one waits for it the whole time.
    const PlayerPort *port = ostrelEngine().port(22);
    // The port's counters run for the life of the process: an earlier run of
    // this test in the same process counted on them too.
    const quint64 decodedBefore = port->decodedFrames();
    // Delivered plus lost covers every picture that was meant for the window; the check at the end
    // uses the growth of this sum.
    const quint64 accountedBefore = port->deliveredPictures() + port->lostPictures();
    const quint64 lostBefore = port->lostPictures();
    constexpr int kChunks = 3, kPerChunk = 20;
    for (int c = 0; c < kChunks; ++c) {
        const QByteArray part = privateStream(
            std::vector<QByteArray>(units.begin() + c * kPerChunk, units.begin() + (c + 1) * kPerChunk), 2, 640, 360);
        // Not through feed(): it polls with waitFor, which would let the window take pictures in
        // between. A chunk of 20 is small enough to go in at once.
        ASSERT_EQ(Ostrel_InputData(22, reinterpret_cast<const uint8_t *>(part.constData()), int(part.size())), 1);
        // Waits for 20, 40 and then 60 more decoded pictures without letting the GUI thread take
        // one. This gives the decoder three moments at which it has caught up.
        ASSERT_TRUE(port->waitForDecoded(decodedBefore + quint64((c + 1) * kPerChunk), 5000)) << "chunk " << c;
    }
    // The first picture, and the newest each time the decoder caught up.
    EXPECT_LE(draws.load(), 1 + kChunks) << "a picture that would only replace a waiting one is not made";
    EXPECT_EQ(decodes.load(), kChunks * kPerChunk) << "the decode callback has every picture, once";
    const QImage expected = reference[59].scaled(window.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(waitFor([&] { return meanDifference(window.grab().toImage(), expected) < 8.0; }, 3000))
        << meanDifference(window.grab().toImage(), expected);
    // Every picture either reached the window or is counted as lost.
    QCoreApplication::processEvents();
    // The newest picture may still be waiting for the window until the events above are processed;
    // only then does the sum grow by the full 60.
    EXPECT_EQ(port->deliveredPictures() + port->lostPictures() - accountedBefore, quint64(kChunks * kPerChunk));
    // At most 4 of the 60 pictures were drawn, so some must have been counted as lost.
    EXPECT_GT(port->lostPictures(), lostBefore);
    Ostrel_Stop(22);
    Ostrel_CloseStream(22);
}

// Play is called off the GUI thread, yet the layer is a widget and has to be created and drawn on
// the GUI thread.
TEST(OstrelDrawing, APortOpenedOnAnotherThreadStillDrawsOnTheGuiThread)
{
    const auto reference = referencePictures(clipPath("sub.h264"), 30);
    const auto units = accessUnits(clipPath("sub.h264"));
    QWidget window;
    window.resize(640, 360);
    window.show();
    // Taken here, before the thread starts, because widgets may only be used on the GUI thread.
    // The thread gets the plain handle.
    const WId wid = window.winId();
    const QByteArray part = privateStream(std::vector<QByteArray>(units.begin(), units.begin() + 30), 2, 640, 360);
    // As a module thread does it: open, play and feed away from the GUI thread.
    std::thread module([&] {
        // A failed ASSERT ends only this lambda. The failure is recorded, and the waiting below
        // then runs into its timeout.
        ASSERT_EQ(Ostrel_OpenStream(21, nullptr, 0, 8 * 1024 * 1024), 1);
        ASSERT_EQ(Ostrel_Play(21, uintptr_t(wid)), 1);
        feed(21, part);
    });
    QWidget *layer = nullptr;
    // EXPECT instead of ASSERT: leaving the test here would destroy a thread that is still
    // joinable, which ends the process. The wait also comes before the join, as the layer needs
    // the GUI thread to be free while the module thread feeds.
    EXPECT_TRUE(waitFor(
        [&] {
            layer = window.findChild<QWidget *>("TorvinVideoLayer");
            return layer && meanDifference(window.grab().toImage(), reference[29]) < 3.0;
        },
        5000));
    module.join();
    ASSERT_NE(layer, nullptr);
    // A widget belongs to the thread that made it, so this proves where the layer was created.
    EXPECT_EQ(layer->thread(), window.thread());
    Ostrel_Stop(21);
    Ostrel_CloseStream(21);
}

TEST(OstrelSnapshots, BmpOpensInAnotherDecoderAtTheStreamSize)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *clip;
        int width, height;
    } cases[] = {{"sub.h264", 640, 360}, {"main.h265", 1280, 720}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clip);
        EndCounter counter;
        playFileFast(5, clipPath(c.clip), counter);
        // After the end the port keeps its last picture, so the snapshot is known to be picture
        // 100.
        ASSERT_TRUE(waitFor([&] { return counter.ends.load() > 0; }, 8000));
        const QString path = dir.filePath(QString(c.clip) + ".bmp");
        ASSERT_EQ(Ostrel_CapturePicture(5, QFile::encodeName(path).constData(), 0), 1);
        // Reads the file with a decoder other than Qt's, so a fault shared by writer and reader
        // would not stay hidden.
        auto info = probe(path);
        // The picture has the clip's own size although no window was given to Play.
        EXPECT_EQ(info["codec_name"], "bmp");
        EXPECT_EQ(info["width"].toInt(), c.width);
        EXPECT_EQ(info["height"].toInt(), c.height);
        // The last picture of the clip, as bare libavcodec decodes it.
        const auto reference = referencePictures(clipPath(c.clip));
        EXPECT_LT(meanDifference(QImage(path), reference.back()), 3.0);
        closeFile(5);
    }
}

TEST(OstrelSnapshots, NoPictureYetFailsWithAReason)
{
    // The stream is opened but neither played nor fed, so there is nothing to save.
    ASSERT_EQ(Ostrel_OpenStream(6, nullptr, 0, 1024000), 1);
    QTemporaryDir dir;
    EXPECT_EQ(Ostrel_CapturePicture(6, QFile::encodeName(dir.filePath("x.bmp")).constData(), 0), 0);
    EXPECT_EQ(Ostrel_GetLastError(6), ErrorNoPicture);
    // A failed snapshot must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.bmp")));
    Ostrel_CloseStream(6);
}

// Works on the clip's last picture, which stays in place after the end, so that two snapshots
// differ only by the colour values.
TEST(OstrelColour, ValuesChangeThePictureAndReadBack)
{
    EndCounter counter;
    playFileFast(7, clipPath("sub.h264"), counter);
    ASSERT_TRUE(waitFor([&] { return counter.ends.load() > 0; }, 8000));
    QTemporaryDir dir;
    const QImage neutral = snapshotOf(7, dir.filePath("n.bmp"));
    ASSERT_FALSE(neutral.isNull());
    double nr, ng, nb;
    meanColour(neutral, nr, ng, nb);
    // The plain mean of the three channels, good enough to tell lighter from darker.
    const double nLuma = (nr + ng + nb) / 3;
    // Measures colourfulness: the mean of |R - G| + |G - B| over every seventh pixel in both
    // directions. Grey gives 0, and a pixel of (200, 100, 50) gives 150. A null image divides 0 by
    // 0, and the resulting NaN fails the comparison in the grey case.
    auto spread = [](const QImage &img) {
        double r, g, b;
        meanColour(img, r, g, b);
        double s = 0;
        int n = 0;
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7) {
                const QRgb p = img.pixel(x, y);
                s += std::abs(qRed(p) - qGreen(p)) + std::abs(qGreen(p) - qBlue(p));
                ++n;
            }
        return s / n;
    };
    // b, c, s and h are brightness, contrast, saturation and hue with 64 as neutral. Each case
    // moves one of them to an end of its range, and holds judges the snapshot.
    struct Case
    {
        const char *name;
        int b, c, s, h;
        // std::function and not a plain pointer, since the checks capture the neutral picture and
        // its brightness.
        std::function<bool(const QImage &)> holds;
    } cases[] = {
        {"brightness up", 128, 64, 64, 64,
         [&](const QImage &i) {
             double r, g, b;
             meanColour(i, r, g, b);
             return (r + g + b) / 3 > nLuma + 40;
         }},
        {"brightness down", 0, 64, 64, 64,
         [&](const QImage &i) {
             double r, g, b;
             meanColour(i, r, g, b);
             return (r + g + b) / 3 < nLuma - 40;
         }},
        {"no saturation is grey", 64, 64, 0, 64, [&](const QImage &i) { return spread(i) < 3.0; }},
        {"no contrast is flat", 64, 0, 64, 64,
         [&](const QImage &i) {
             return meanDifference(i, QImage(i.size(), i.format())) > 0 && [&] {
                 int lo = 255, hi = 0;
                 for (int y = 0; y < i.height(); y += 5)
                     for (int x = 0; x < i.width(); x += 5) {
                         const int g = qGray(i.pixel(x, y));
                         lo = std::min(lo, g);
                         hi = std::max(hi, g);
                     }
                 return hi - lo < 60; // only the colours differ, not the light
             }();
         }},
        {"hue turned", 64, 64, 64, 0, [&](const QImage &i) { return meanDifference(i, neutral) > 10.0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All four values are set each time, so nothing is left over from the case before.
        ASSERT_EQ(Ostrel_SetColor(7, 0, c.b, c.c, c.s, c.h), 1);
        int32_t b = 0, co = 0, s = 0, h = 0;
        ASSERT_EQ(Ostrel_GetColor(7, 0, &b, &co, &s, &h), 1);
        EXPECT_EQ(QList<int>({b, co, s, h}), QList<int>({c.b, c.c, c.s, c.h}));
        // No new picture is decoded between the cases; the new values have to take effect on the
        // picture already there.
        const QImage adjusted = snapshotOf(7, dir.filePath(QString(c.name) + ".bmp"));
        EXPECT_TRUE(c.holds(adjusted));
    }
    // 128 is the last valid value.
    EXPECT_EQ(Ostrel_SetColor(7, 0, 129, 64, 64, 64), 0) << "outside 0..128";
    EXPECT_EQ(Ostrel_SetColor(7, 0, 64, 64, 64, 64), 1);
    // Back at neutral the first picture returns almost exactly. Adjustments must therefore start
    // from the decoded picture each time and not pile up on an adjusted one.
    EXPECT_LT(meanDifference(snapshotOf(7, dir.filePath("back.bmp")), neutral), 0.5);
    closeFile(7);
}

TEST(OstrelSpeed, StepsHalveOrDoubleTheFrameIntervalWithinLimits)
{
    // Open already, because each round begins by closing the port.
    ASSERT_EQ(Ostrel_OpenFile(8, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
    struct Case
    {
        const char *name;
        int fast, slow;
        bool lastAccepted;
        // Doublings of the speed from normal, negative when slower. The interval is 40 / 2^level:
        // 2.5 ms at 4, 80 ms at -1 and 640 ms at -4.
        int level;
    } cases[] = {
        {"normal", 0, 0, true, 0},      {"one faster", 1, 0, true, 1},  {"top speed", 4, 0, true, 4},
        {"beyond top", 5, 0, false, 4}, {"one slower", 0, 1, true, -1}, {"beyond slowest", 0, 5, false, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Closing and opening again brings the speed back to normal, so each case counts its steps
        // from level 0.
        Ostrel_CloseFile(8);
        ASSERT_EQ(Ostrel_OpenFile(8, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
        // Counts as accepted when a case makes no step. Only the last step's result is kept: of
        // five faster steps the first four pass and the fifth is refused, leaving the level at 4.
        int32_t last = 1;
        for (int i = 0; i < c.fast; ++i)
            last = Ostrel_Fast(8);
        for (int i = 0; i < c.slow; ++i)
            last = Ostrel_Slow(8);
        EXPECT_EQ(last == 1, c.lastAccepted);
        EXPECT_DOUBLE_EQ(ostrelEngine().port(8)->frameIntervalMs(), 40.0 / std::pow(2.0, c.level));
    }
    Ostrel_CloseFile(8);
}

TEST(OstrelSpeed, TopSpeedPlaysFourSecondsInAQuarterSecond)
{
    EndCounter counter;
    QElapsedTimer timer;
    // Started before the file is opened, so the measured time includes opening it.
    timer.start();
    playFileFast(9, clipPath("sub.h264"), counter);
    ASSERT_TRUE(waitFor([&] { return counter.ends.load() > 0; }, 4000));
    // 100 pictures at 2.5 ms take 250 ms; the limit leaves room for a slow machine but is far
    // below the 4 seconds of normal speed.
    EXPECT_LT(timer.elapsed(), 1500);
    closeFile(9);
    // At normal speed a tenth of a second shows only a few pictures.
    ASSERT_EQ(Ostrel_OpenFile(9, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
    ASSERT_EQ(Ostrel_Play(9, 0), 1);
    QThread::msleep(200);
    // 200 ms at 40 ms a picture is about 5; the bounds of 1 and 8 allow for timers that run late
    // or a slow start.
    EXPECT_LE(Ostrel_GetPlayedFrames(9), 8);
    EXPECT_GE(Ostrel_GetPlayedFrames(9), 1);
    closeFile(9);
}

// Steps through a paused file and checks after each case that both the count and the picture
// itself are right.
TEST(OstrelSteps, SingleFramesForwardAndBackShowExactlyThatPicture)
{
    const auto reference = referencePictures(clipPath("sub.h264"));
    ASSERT_EQ(Ostrel_OpenFile(10, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
    ASSERT_EQ(Ostrel_Play(10, 0), 1);
    ASSERT_EQ(Ostrel_Pause(10, 1), 1);
    QTemporaryDir dir;
    // A picture already being decoded when the pause came is still shown.
    int start = -1;
    // Settled means two equal readings 40 ms apart, one frame interval at normal speed. The first
    // reading is compared with -1 and cannot match, and on success start holds the count at which
    // the file stands still.
    ASSERT_TRUE(waitFor([&] {
        const int now = Ostrel_GetPlayedFrames(10);
        const bool settled = now == start;
        start = now;
        QThread::msleep(40);
        return settled;
    }));
    // The cases build on each other and must keep this order. delta is the distance from start
    // after each one: 1, then 1 + 3 = 4, then 4 - 1 = 3, then 3 - 2 = 1.
    struct Case
    {
        const char *name;
        int next, prev, delta;
    } cases[] = {{"one forward", 1, 0, 1},
                 {"three forward", 3, 0, 4},
                 {"one back", 0, 1, 3},
                 {"back over a key frame", 0, 2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.next; ++i) {
            const int before = Ostrel_GetPlayedFrames(10);
            ASSERT_EQ(Ostrel_NextFrame(10), 1);
            // Each step is awaited before the next is asked for, so the test sees every picture on
            // the way and not just the sum.
            ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(10) == before + 1; }, 3000));
        }
        for (int i = 0; i < c.prev; ++i) {
            const int before = Ostrel_GetPlayedFrames(10);
            // A picture can depend on those before it, so a step back cannot simply undo the last
            // decode; the comparison below shows whether the right picture was rebuilt.
            ASSERT_EQ(Ostrel_PrevFrame(10), 1);
            ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(10) == before - 1; }, 3000));
        }
        QThread::msleep(60); // paused: nothing moves on by itself
        const int shown = Ostrel_GetPlayedFrames(10);
        EXPECT_EQ(shown, start + c.delta);
        // Played frames count from 1 and the reference list from 0, hence shown - 1.
        EXPECT_LT(meanDifference(snapshotOf(10, dir.filePath(QString(c.name) + ".bmp")), reference[size_t(shown - 1)]),
                  3.0);
    }
    // Seeking while paused shows the picture at that place.
    ASSERT_EQ(Ostrel_SetPlayPos(10, 0.5f), 1);
    // Half of 100 frames is index 50, which is picture 51.
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(10) == 51; }, 3000)) << Ostrel_GetPlayedFrames(10);
    EXPECT_NEAR(Ostrel_GetPlayPos(10), 0.5f, 0.01f);
    // Positions run from 0 to 1; one beyond that is refused.
    EXPECT_EQ(Ostrel_SetPlayPos(10, 1.5f), 0);
    closeFile(10);
}

// A seek while playing shows the picture at the new place as soon as it is
// decoded, not one frame interval after the picture before it.
TEST(OstrelSteps, ASeekWhilePlayingShowsItsPictureAtOnce)
{
    ASSERT_EQ(Ostrel_OpenFile(11, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
    for (int i = 0; i < 4; ++i) // the slowest speed: 640 ms between pictures
        ASSERT_EQ(Ostrel_Slow(11), 1);
    const double intervalMs = ostrelEngine().port(11)->frameIntervalMs();
    ASSERT_EQ(Ostrel_Play(11, 0), 1);
    // Right after a picture, the next one is a whole interval away.
    ASSERT_TRUE(waitFor([] { return Ostrel_GetPlayedFrames(11) >= 1; }, 3000));
    // Waiting for one more picture puts the seek right after a display, when the next one is due
    // in almost 640 ms.
    const int before = Ostrel_GetPlayedFrames(11);
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(11) > before; }, 3000));
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(Ostrel_SetPlayPos(11, 0.5f), 1);
    ASSERT_TRUE(waitFor([] { return Ostrel_GetPlayedFrames(11) == 51; }, 3000)) << Ostrel_GetPlayedFrames(11);
    // Half an interval is 320 ms. A seek that first waited out the old interval would need nearly
    // twice that.
    EXPECT_LT(double(timer.elapsed()), intervalMs / 2);
    closeFile(11);
}

// A paced stream that is reset (a device seek) shows the first picture after
// the reset as soon as it is decoded, not a frame interval after the last.
TEST(OstrelStreams, APacedStreamShowsItsFirstPictureAfterAResetAtOnce)
{
    const QByteArray stream = privateStream(accessUnits(clipPath("sub.h264")), 2, 640, 360);
    ASSERT_EQ(Ostrel_OpenStream(12, nullptr, 0, 16 * 1024 * 1024), 1);
    // In file mode the pictures keep to the frame interval, whereas a real-time stream shows them
    // as they come. Only the paced mode has an interval that could delay the picture after a
    // reset.
    ASSERT_EQ(Ostrel_SetStreamOpenMode(12, OSTREL_STREAM_FILE), 1);
    for (int i = 0; i < 4; ++i) // the slowest speed: 640 ms between pictures
        ASSERT_EQ(Ostrel_Slow(12), 1);
    const double intervalMs = ostrelEngine().port(12)->frameIntervalMs();
    ASSERT_EQ(Ostrel_Play(12, 0), 1);
    // Given in one call, because feed() would wait for a decoder that moves on only every 640 ms.
    ASSERT_EQ(Ostrel_InputData(12, reinterpret_cast<const uint8_t *>(stream.constData()), int(stream.size())), 1);
    ASSERT_TRUE(waitFor([] { return Ostrel_GetPlayedFrames(12) >= 1; }, 3000));
    const int before = Ostrel_GetPlayedFrames(12);
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(12) > before; }, 3000));
    // Read anew, since more than one picture may have been shown while waiting. The count goes on
    // across the reset, so any higher value is a picture from after it.
    const int shown = Ostrel_GetPlayedFrames(12);
    QElapsedTimer timer;
    timer.start();
    // Clears the input waiting for the decoder, then the decoded pictures, then the source buffer.
    // A leftover in any of them could be shown as the first picture and make the check
    // meaningless.
    ASSERT_EQ(Ostrel_ResetBuffer(12, 3), 1);
    ASSERT_EQ(Ostrel_ResetBuffer(12, 1), 1);
    ASSERT_EQ(Ostrel_ResetSourceBuffer(12), 1);
    // The clip starts over from its beginning, so decoding can begin without what was thrown away.
    ASSERT_EQ(Ostrel_InputData(12, reinterpret_cast<const uint8_t *>(stream.constData()), int(stream.size())), 1);
    ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(12) > shown; }, 3000));
    EXPECT_LT(double(timer.elapsed()), intervalMs / 2);
    Ostrel_Stop(12);
    Ostrel_CloseStream(12);
}

namespace {
// Takes the place of the sound card and keeps, for each port, the number of samples and the
// loudest one. The player calls it from its own threads, so the tests read the maps under the
// mutex too.
struct RecordingSink : AudioSink
{
    std::mutex mutex;
    std::map<int, qint64> samples;
    std::map<int, int> peak;
    void play(int port, const int16_t *s, int count, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // operator[] starts a new port at 0, so a port that was never heard reads as 0 samples.
        samples[port] += count;
        // Samples are widened to int before abs(), so that -32768 gives 32768, which 16 bits
        // cannot hold.
        for (int i = 0; i < count; ++i)
            peak[port] = std::max(peak[port], std::abs(int(s[i])));
    }
};
} // namespace

TEST(OstrelSound, SoundReachesTheOutputOnlyWhenOnAtItsVolume)
{
    auto sink = std::make_shared<RecordingSink>();
    // Replaces the output of the whole process, not of one port, so it has to be taken back at the
    // end of the test.
    setAudioSink(sink);
    const QByteArray alaw = readFile(clipPath("audio.alaw"));
    // A-law has one byte a sample, and each of the 100 pictures is to carry 320 of them.
    ASSERT_GE(alaw.size(), 32000);
    const QByteArray stream = privateStream(accessUnits(clipPath("sub.h264")), 2, 640, 360, alaw);
    // The order matters: the quarter-volume case is measured against the peak that the full-volume
    // case leaves in fullPeak. The silent case has full volume, so only the switch can be what
    // silences it.
    struct Case
    {
        const char *name;
        int port;
        bool on;
        uint16_t volume;
        bool heard;
    } cases[] = {{"sound off", 11, false, 0xFFFF, false},
                 {"sound on", 12, true, 0xFFFF, true},
                 {"sound on at a quarter", 13, true, 0x3FFF, true}};
    int fullPeak = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Ostrel_OpenStream(c.port, nullptr, 0, 16 * 1024 * 1024), 1);
        ASSERT_EQ(Ostrel_SetVolume(c.port, c.volume), 1);
        EXPECT_EQ(Ostrel_GetVolume(c.port), c.volume);
        ASSERT_EQ(c.on ? Ostrel_OpenSound(c.port) : Ostrel_CloseSound(c.port), 1);
        ASSERT_EQ(Ostrel_Play(c.port, 0), 1);
        feed(c.port, stream);
        ASSERT_TRUE(waitFor([&] { return Ostrel_GetPlayedFrames(c.port) == 100; }, 8000));
        // The sound that goes with the last picture may reach the sink just after that picture is
        // counted.
        QThread::msleep(20);
        std::lock_guard<std::mutex> lock(sink->mutex);
        // All or nothing: 100 x 320 = 32000 samples when the sound is on, and not a single call
        // with samples when it is off.
        EXPECT_EQ(sink->samples[c.port], c.heard ? 100 * 320 : 0);
        if (c.volume == 0xFFFF && c.heard)
            fullPeak = sink->peak[c.port];
        if (c.volume == 0x3FFF) {
            // 0x3FFF is a quarter of 0xFFFF. A full peak of 20000 would have to come out at 5000,
            // give or take 1002.
            EXPECT_NEAR(sink->peak[c.port], fullPeak / 4, fullPeak / 20 + 2);
        }
    }
    // Called while the three ports are still open, two of them with sound on.
    EXPECT_EQ(Ostrel_CloseAllSound(), 1);
    for (const Case &c : cases) {
        Ostrel_Stop(c.port);
        Ostrel_CloseStream(c.port);
    }
    // Lets go of the test's sink, so that later tests do not play into it.
    setAudioSink(nullptr);
}

// A stream of sound alone: no picture ever arrives and no window is given, yet the voice has to
// play.
TEST(OstrelTalk, TalkPlayerWithoutWindowPlaysTheDevicesVoice)
{
    auto sink = std::make_shared<RecordingSink>();
    setAudioSink(sink);
    const QByteArray alaw = readFile(clipPath("audio.alaw"));
    QByteArray voice;
    // Builds 50 frames, each with an 8-byte header before 320 bytes of A-law. The length 8 is
    // passed explicitly because the header contains zero bytes, at which a C string would end.
    for (int i = 0; i < 50; ++i)
        voice += QByteArray("\x00\x00\x01\xFA\x0E\x02\x40\x01", 8) + alaw.mid(i * 320, 320);
    ASSERT_EQ(Ostrel_OpenStream(499, nullptr, 0, 1024000), 1);
    ASSERT_EQ(Ostrel_SetStreamOpenMode(499, OSTREL_STREAM_REALTIME), 1);
    ASSERT_EQ(Ostrel_Play(499, 0), 1);
    ASSERT_EQ(Ostrel_OpenSound(499), 1);
    feed(499, voice);
    EXPECT_TRUE(waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(sink->mutex);
            // Each A-law byte becomes one sample, so 50 x 320 = 16000; the headers must not be
            // heard. There are no played frames to wait for, so the sink itself is polled.
            return sink->samples[499] == 50 * 320;
        },
        3000));
    EXPECT_EQ(Ostrel_CloseAllSound(), 1);
    EXPECT_EQ(Ostrel_Stop(499), 1);
    EXPECT_EQ(Ostrel_CloseStream(499), 1);
    setAudioSink(nullptr);
}

TEST(OstrelTalk, CaptureDeliversBlocksUntilStopped)
{
    // A fake device replaces the microphone, so the test runs on machines without one.
    setCaptureFactory([] { return std::make_unique<FakeCapture>(); });
    struct Blocks
    {
        std::atomic<int> count{0};
        std::atomic<int> length{0};
    } blocks;
    auto onBlock = [](const uint8_t *, int32_t length, void *user) {
        auto *b = static_cast<Blocks *>(user);
        // Stored before the count is raised, so a test that has seen a block also sees its length.
        b->length = length;
        ++b->count;
    };
    ASSERT_EQ(Ostrel_StartAudioCapture(onBlock, 16, 8000, 640, 0, &blocks), 1);
    // The refused second start must leave the first running: the blocks awaited below come from
    // it.
    EXPECT_EQ(Ostrel_StartAudioCapture(onBlock, 16, 8000, 640, 0, &blocks), 0) << "one capture at a time";
    ASSERT_TRUE(waitFor([&] { return blocks.count.load() >= 3; }, 2000));
    // 640 bytes of 16-bit sound are 320 samples, or 40 ms at 8000 a second.
    EXPECT_EQ(blocks.length.load(), 640);
    EXPECT_EQ(Ostrel_StopAudioCapture(), 1);
    // Read after the stop has returned. From then on no block may arrive, since blocks could be
    // gone by the time a late one came.
    const int after = blocks.count.load();
    // At 40 ms a block, two more would fit into this pause if the device were still running.
    QThread::msleep(100);
    EXPECT_EQ(blocks.count.load(), after);
    // With nothing running a stop fails, which also shows that the first one gave up the device.
    EXPECT_EQ(Ostrel_StopAudioCapture(), 0);
    setCaptureFactory(nullptr);
}

TEST(OstrelConvert, RecordingBecomesAnAviThatPlaysBack)
{
    QTemporaryDir dir;
    const QString avi = dir.filePath("clip.avi");
    // Plain integers will do, as they are read only after the conversion has returned.
    struct Progress
    {
        int done = 0, total = 0;
    } progress;
    auto onProgress = [](int32_t done, int32_t total, void *user) {
        static_cast<Progress *>(user)->done = done;
        static_cast<Progress *>(user)->total = total;
    };
    ASSERT_EQ(Ostrel_ConvertToAvi(QFile::encodeName(clipPath("sub.h264")).constData(),
                                  QFile::encodeName(avi).constData(), 2, onProgress, &progress),
              1);
    // The last report counts every frame of the clip, so progress really reaches its total.
    EXPECT_EQ(progress.done, 100);
    EXPECT_EQ(progress.total, 100);
    auto info = probe(avi);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["width"].toInt(), 640);
    // Frames actually read from the file, not a number taken from its header.
    EXPECT_EQ(info["nb_read_frames"].toInt(), 100);
    EndCounter counter;
    // The player must also open its own AVI and find the same 100 frames in it, not just an
    // outside reader.
    playFileFast(14, avi, counter);
    EXPECT_EQ(Ostrel_GetFileTotalFrames(14), 100);
    ASSERT_TRUE(waitFor([&] { return counter.ends.load() > 0; }, 8000));
    EXPECT_EQ(Ostrel_GetPlayedFrames(14), 100);
    closeFile(14);
    // A source that does not exist gives 0, and a null callback is allowed. This comes last
    // because it names the AVI that the checks above still need.
    EXPECT_EQ(Ostrel_ConvertToAvi("/nonexistent/file.h264", QFile::encodeName(avi).constData(), 2, nullptr, nullptr),
              0);
}

TEST(OstrelRecording, PlayerRecordsAviPathsAsAviAndOtherPathsAsReceived)
{
    QTemporaryDir dir;
    const QByteArray stream = privateStream(accessUnits(clipPath("sub.h264")), 2, 640, 360);
    // stopByClose leaves out the explicit stop, so that closing the stream has to finish the file.
    struct Case
    {
        const char *name;
        const char *file;
        bool avi;
        bool stopByClose;
    } cases[] = {{"AVI", "20260517102030123.avi", true, false},
                 {"AVI finished by closing the stream", "closed.avi", true, true},
                 {"raw", "raw.h264", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.file);
        ASSERT_EQ(Ostrel_OpenStream(16, nullptr, 0, 16 * 1024 * 1024), 1);
        ASSERT_EQ(Ostrel_Play(16, 0), 1);
        // Started before the first byte is fed, so the recording can hold the whole stream,
        // beginning with its first key frame.
        ASSERT_EQ(Ostrel_StartDataRecord(16, QFile::encodeName(path).constData(), 0), 1);
        // The refused call names the same file; the checks below show that it did not disturb the
        // recording under way.
        EXPECT_EQ(Ostrel_StartDataRecord(16, QFile::encodeName(path).constData(), 0), 0) << "one at a time";
        feed(16, stream);
        if (!c.stopByClose) {
            // feed() may return with up to 40000 bytes still waiting for the decoder. The file
            // must have all 100 pictures all the same, so recording must not fall behind with the
            // display.
            ASSERT_EQ(Ostrel_StopDataRecord(16), 1);
        }
        Ostrel_Stop(16);
        ASSERT_EQ(Ostrel_CloseStream(16), 1);
        if (c.avi) {
            // Probed only after the stream is closed, when the file must be finished whichever way
            // the recording ended.
            auto info = probe(path);
            EXPECT_EQ(info["codec_name"], "h264");
            EXPECT_EQ(info["width"], "640");
            EXPECT_EQ(info["height"], "360");
            EXPECT_EQ(info["nb_read_frames"], "100");
            // Plays back on the port that made the recording, which is free again after
            // CloseStream.
            ASSERT_EQ(Ostrel_OpenFile(16, QFile::encodeName(path).constData()), 1);
            EXPECT_EQ(Ostrel_GetFileTotalFrames(16), 100);
            Ostrel_CloseFile(16);
        } else {
            // Byte for byte what was fed, private headers included.
            EXPECT_EQ(readFile(path), stream);
        }
    }
    // The last round has already stopped its recording and closed the stream, so there is nothing
    // left to stop.
    EXPECT_EQ(Ostrel_StopDataRecord(16), 0) << "nothing records";
}

TEST(OstrelErrors, CallsInTheWrongOrderOrOutOfRangeFail)
{
    // All cases use port 20, which no call here manages to open, so each finds it in its first
    // state and the order of the cases does not matter.
    struct Case
    {
        const char *name;
        std::function<int32_t()> call;
        int error;
    } cases[] = {
        {"play before open", [] { return Ostrel_Play(20, 0); }, ErrorOrder},
        {"input before open", [] { return Ostrel_InputData(20, reinterpret_cast<const uint8_t *>("x"), 1); },
         ErrorOrder},
        {"close a stream never opened", [] { return Ostrel_CloseStream(20); }, ErrorOrder},
        {"missing file", [] { return Ostrel_OpenFile(20, "/nonexistent/x.h264"); }, ErrorFile},
        {"picture size before a picture",
         [] {
             int32_t w, h;
             return Ostrel_GetPictureSize(20, &w, &h);
         },
         ErrorNoPicture},
        {"fluency out of range", [] { return Ostrel_SetFluency(20, 8); }, ErrorParameter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), 0);
        // The error is kept for each port; reading it right after the call ties it to that call
        // and not to the case before.
        EXPECT_EQ(Ostrel_GetLastError(20), c.error);
    }
    // Valid ports are 0 to 511, so 512 and -1 are the nearest numbers outside on either side. Both
    // must fail cleanly instead of reaching past the ports.
    EXPECT_EQ(Ostrel_Play(OSTREL_MAX_PORTS, 0), 0);
    EXPECT_EQ(Ostrel_Play(-1, 0), 0);
}
