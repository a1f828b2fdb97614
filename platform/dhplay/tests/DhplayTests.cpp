/*
 * Drives the player through its C interface with a short H.264 clip and checks what comes out:
 * window pixels, play time, a snapshot and a recorded file. The player is shared by the whole
 * process, so each test works on a port of its own and closes it at the end. Several expectations
 * rest on one rule: a picture is finished only when the next one begins, so the last one fed stays
 * in the input.
 */
#include "Dhplay.h"
#include "PlayerTestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

using namespace torvin::player::test;

namespace {
// Sends a stream in pieces of at most 3000 bytes; 7000 bytes go as 3000, 3000 and 1000. A failed
// ASSERT leaves only this helper, and the calling test carries on.
void feed(int port, const QByteArray &stream)
{
    const auto *p = reinterpret_cast<const uint8_t *>(stream.constData());
    for (qsizetype off = 0; off < stream.size(); off += 3000) {
        ASSERT_EQ(Dhplay_InputData(port, p + off, int32_t(std::min<qsizetype>(3000, stream.size() - off))), 1);
        // Holds back the next piece until fewer than 40000 bytes wait in the player, so a long
        // clip does not pile up in its buffer.
        ASSERT_TRUE(waitFor([&] { return Dhplay_GetSourceBufferRemain(port) < 40000; }, 3000));
    }
}
} // namespace

TEST(Dhplay, PlainStreamPlaysWithZoomedRegionAndSnapshot)
{
    const auto reference = referencePictures(clipPath("sub.h264"));
    QWidget window;
    window.resize(640, 360);
    window.show();
    ASSERT_EQ(Dhplay_SetStreamOpenMode(1, DHPLAY_STREAM_REALTIME), 1);
    ASSERT_EQ(Dhplay_OpenStream(1, nullptr, 0, 4096000), 1);
    ASSERT_EQ(Dhplay_Play(1, uintptr_t(window.winId())), 1);
    feed(1, readFile(clipPath("sub.h264")));
    // The clip has 100 pictures. The last, index 99, has no successor to close it, so index 98 is
    // the one that stays on screen.
    ASSERT_TRUE(waitFor([&] { return meanDifference(window.grab().toImage(), reference[98]) < 3.0; }, 8000));

    // The left half of the picture fills the window.
    const Dhplay_Rect left{0, 0, 320, 360};
    ASSERT_EQ(Dhplay_SetDisplayRegion(1, 0, &left, uintptr_t(window.winId()), 1), 1);
    // The cut-out is stretched to twice its width, since scaled() ignores the aspect ratio by
    // default. Its fast scaling need not match the player's pixel for pixel, hence the limit of
    // 8.0 instead of 3.0.
    const QImage expected = reference[98].copy(0, 0, 320, 360).scaled(640, 360);
    // The zoom shows from the next picture on.
    const QByteArray again = readFile(clipPath("sub.h264"));
    // The first picture fed again also closes the one left over from the first round.
    feed(1, again);
    ASSERT_TRUE(waitFor([&] { return meanDifference(window.grab().toImage(), expected) < 8.0; }, 8000))
        << meanDifference(window.grab().toImage(), expected);
    // Switches the zoom off before the snapshot is taken; the empty rect and the 0 for enable
    // would each be enough.
    const Dhplay_Rect none{0, 0, 0, 0};
    EXPECT_EQ(Dhplay_SetDisplayRegion(1, 0, &none, uintptr_t(window.winId()), 0), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath("dh.bmp");
    ASSERT_EQ(Dhplay_SnapPicture(1, QFile::encodeName(path).constData()), 1);
    EXPECT_EQ(probe(path)["width"], "640");
    int32_t w = 0, h = 0;
    EXPECT_EQ(Dhplay_GetPictureSize(1, &w, &h), 1);
    EXPECT_EQ(QSize(w, h), QSize(640, 360));
    EXPECT_EQ(Dhplay_Stop(1), 1);
    EXPECT_EQ(Dhplay_CloseStream(1), 1);
}

// Sends the same burst in both modes and compares how long it takes and which picture is shown
// last.
TEST(Dhplay, StreamModeSetBeforeTheOpenDecidesBetweenLiveAndPacedPlayback)
{
    const auto units = accessUnits(clipPath("sub.h264"));
    QByteArray burst; // 40 pictures at once, as a playback download delivers them
    // 41 units are needed to get 40 finished pictures.
    for (int i = 0; i < 41; ++i)
        burst += units[size_t(i)];
    struct Case
    {
        const char *name;
        int mode;
        bool everyPicture;
        bool paced;
    } cases[] = {{"real time drops what it cannot show at once", DHPLAY_STREAM_REALTIME, false, false},
                 {"file mode keeps every picture at the frame rate", DHPLAY_STREAM_FILE, true, true}};
    // The port is closed at the end of each round, so the next mode is set before a fresh open.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Dhplay_SetStreamOpenMode(4, c.mode), 1);
        ASSERT_EQ(Dhplay_OpenStream(4, nullptr, 0, 4096000), 1);
        ASSERT_EQ(Dhplay_Play(4, 0), 1);
        QElapsedTimer timer;
        // Started before the input, so that the time spent playing the burst is counted in full.
        timer.start();
        ASSERT_EQ(Dhplay_InputData(4, reinterpret_cast<const uint8_t *>(burst.constData()), int32_t(burst.size())), 1);
        // The 41st picture only closes the 40th; it stays in the player's input.
        ASSERT_TRUE(waitFor([&] { return Dhplay_GetSourceBufferRemain(4) == int(units[40].size()); }, 5000));
        // An empty input does not yet mean that the last picture is on show; this gives it time to
        // get there.
        QThread::msleep(50);
        const qint64 elapsed = timer.elapsed();
        int32_t values[6];
        int32_t returned = 0;
        ASSERT_EQ(Dhplay_QueryInfo(4, DHPLAY_QUERY_PLAY_TIME, reinterpret_cast<uint8_t *>(values), 24, &returned), 1);
        // 40 pictures at 25 a second: the last one shows 1.56 s after the first.
        EXPECT_EQ(values[5] == 1, c.everyPicture) << values[5];
        // 1400 ms lies a little below the 1560 ms of paced playback, leaving room for timer
        // inaccuracy.
        EXPECT_EQ(elapsed >= 1400, c.paced) << elapsed;
        ASSERT_EQ(Dhplay_Stop(4), 1);
        ASSERT_EQ(Dhplay_CloseStream(4), 1);
    }
}

TEST(Dhplay, QueryInfoGivesTheDateAndTimeOfThePictureInTwentyFourBytes)
{
    ASSERT_EQ(Dhplay_OpenFile(2, QFile::encodeName(clipPath("sub.h264")).constData()), 1);
    ASSERT_EQ(Dhplay_Play(2, 0), 1);
    // Paused right after the start, so the play time is still within its first second when it is
    // queried.
    ASSERT_EQ(Dhplay_Pause(2, 1), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Dhplay_Fast(2), 1);
    int32_t values[6] = {};
    int32_t returned = 0;
    ASSERT_EQ(Dhplay_QueryInfo(2, DHPLAY_QUERY_PLAY_TIME, reinterpret_cast<uint8_t *>(values), 24, &returned), 1);
    EXPECT_EQ(returned, 24);
    // A bare stream carries no clock: its time counts from the start of the file.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(0, Qt::LocalTime);
    // Compared with a converted epoch instead of a fixed 1970, because local time west of
    // Greenwich is still in 1969.
    EXPECT_EQ(values[0], t.date().year());
    EXPECT_EQ(values[5], t.time().second());
    // One byte too few: the call fails but still reports the 24 bytes it needs.
    EXPECT_EQ(Dhplay_QueryInfo(2, DHPLAY_QUERY_PLAY_TIME, reinterpret_cast<uint8_t *>(values), 23, &returned), 0);
    EXPECT_EQ(returned, 24);
    EXPECT_EQ(Dhplay_QueryInfo(2, 7, reinterpret_cast<uint8_t *>(values), 24, &returned), 0);
    Dhplay_Stop(2);
    Dhplay_CloseFile(2);
}

TEST(Dhplay, PlayerRecordingKeepsTheStreamAsReceived)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.h264");
    const QByteArray stream = readFile(clipPath("sub.h264"));
    ASSERT_EQ(Dhplay_StartDataRecord(3, QFile::encodeName(path).constData()), 0) << "nothing open yet";
    ASSERT_EQ(Dhplay_OpenStream(3, nullptr, 0, 4096000), 1);
    ASSERT_EQ(Dhplay_Play(3, 0), 1);
    // Recording starts before the first byte is fed; otherwise the file could not equal the whole
    // stream.
    ASSERT_EQ(Dhplay_StartDataRecord(3, QFile::encodeName(path).constData()), 1);
    feed(3, stream);
    ASSERT_EQ(Dhplay_StopDataRecord(3), 1);
    // Stopping ends the recording, so a second stop has nothing to end and fails.
    EXPECT_EQ(Dhplay_StopDataRecord(3), 0);
    // The file matches to the last byte, including the final picture that nothing closes.
    // Recording therefore follows the input, not the pictures shown.
    EXPECT_EQ(readFile(path), stream);
    EXPECT_EQ(probe(path)["nb_read_frames"], "100");
    Dhplay_Stop(3);
    Dhplay_CloseStream(3);
}
