/*
 * Feeds private streams built from clips to the reader and compares what comes out with the counts
 * expected of those clips. privateStream builds the input, drain empties the reader after a push,
 * and the tests add up or inspect its counts. One test varies the chunk size, the other removes
 * bytes and also tries invalid arguments.
 */
#include "PlayerTestSupport.h"
#include "Quendle.h"

#include <gtest/gtest.h>

using namespace torvin::player::test;

namespace {
struct Taken
{
    int video = 0, keys = 0, audio = 0, incomplete = 0, codec = 0;
    qint64 bytes = 0;
};

// Takes frames until the reader answers 0 and checks the fixed properties on the way; codec ends
// as that of the last video frame, or 0 if there was none.
Taken drain(QuendleHandle q)
{
    Taken t;
    Quendle_Frame f;
    while (Quendle_GetFrame(q, &f)) {
        t.bytes += f.length;
        t.incomplete += f.complete ? 0 : 1;
        if (f.type == QUENDLE_FRAME_VIDEO) {
            ++t.video;
            t.keys += f.subType == QUENDLE_VIDEO_KEY ? 1 : 0;
            t.codec = f.codec;
            if (f.subType == QUENDLE_VIDEO_KEY) {
                EXPECT_EQ(f.width, 640);
                EXPECT_EQ(f.height, 360);
                EXPECT_EQ(f.frameRate, 25);
            }
        } else if (f.type == QUENDLE_FRAME_AUDIO) {
            ++t.audio;
            EXPECT_EQ(f.bitsPerSample, 16);
            EXPECT_EQ(f.sampleRate, 8000);
            EXPECT_EQ(f.length, 328);
        }
    }
    return t;
}
} // namespace

TEST(Quendle, FramesComeOutWholeWhateverTheChunking)
{
    const QByteArray alaw = readFile(clipPath("audio.alaw"));
    struct Case
    {
        const char *name;
        const char *clip;
        int codec;
        int chunk;
    } cases[] = {{"H.264 in small chunks", "sub.h264", 2, 1000},
                 {"H.264 in one piece", "sub.h264", 2, 1 << 24},
                 {"H.265 byte by byte", "sub.h265", 5, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = privateStream(accessUnits(clipPath(c.clip)), c.codec, 640, 360, alaw);
        QuendleHandle q = Quendle_Create(1024000);
        ASSERT_NE(q, nullptr);
        Taken all;
        for (qsizetype off = 0; off < stream.size(); off += c.chunk) {
            ASSERT_EQ(Quendle_Push(q, reinterpret_cast<const uint8_t *>(stream.constData()) + off,
                                   int32_t(std::min<qsizetype>(c.chunk, stream.size() - off))),
                      1);
            const Taken t = drain(q);
            all.video += t.video;
            all.keys += t.keys;
            all.audio += t.audio;
            all.incomplete += t.incomplete;
            all.bytes += t.bytes;
            // A small chunk may complete no video frame and leave t.codec at 0, which must not
            // erase the codec seen earlier.
            if (t.codec)
                all.codec = t.codec;
        }
        EXPECT_EQ(all.video, 100);
        EXPECT_EQ(all.keys, 4);
        EXPECT_EQ(all.audio, 100);
        EXPECT_EQ(all.incomplete, 0);
        EXPECT_EQ(all.codec, c.codec);
        // Equal byte totals show that no byte was skipped and none is left in the reader.
        EXPECT_EQ(all.bytes, stream.size());
        Quendle_Destroy(q);
    }
}

TEST(Quendle, LostBytesMarkTheNextFrameIncomplete)
{
    QByteArray stream = privateStream(accessUnits(clipPath("sub.h264")), 2, 640, 360);
    // Cut into the middle of the second frame: its rest is garbage to the reader.
    const int second = 16 + int(quint8(stream[12]) | quint8(stream[13]) << 8 | quint8(stream[14]) << 16);
    // second is the first frame's payload length from bytes 12 to 14 plus 16: a length of 1000
    // gives 1016, and bytes 1018 to 1027 go.
    stream.remove(second + 2, 10);
    QuendleHandle q = Quendle_Create(1024000);
    Quendle_Push(q, reinterpret_cast<const uint8_t *>(stream.constData()), int32_t(stream.size()));
    const Taken t = drain(q);
    EXPECT_GE(t.incomplete, 1);
    EXPECT_GE(t.video, 98);
    Quendle_Destroy(q);
    EXPECT_EQ(Quendle_Create(0), nullptr);
    EXPECT_EQ(Quendle_Push(nullptr, reinterpret_cast<const uint8_t *>("x"), 1), 0);
}
