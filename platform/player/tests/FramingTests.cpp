/*
 * Checks the two ways a byte stream is cut into frames. Fixed byte strings go through the private
 * frame header reader, and its result code decides whether the parsed fields are compared. Bare
 * H.264 and H.265 clips go through StreamSplitter in small pieces, and the collected units must
 * match those libavcodec's parser cuts from the same clip.
 */
#include "PlayerTestSupport.h"
#include "PrivateFrame.h"
#include "StreamSplitter.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace torvin::player;
using namespace torvin::player::test;

// In the key frame row, 19 is 25 pictures a second, F0 and 87 are the sizes in eighths (240 * 8 =
// 1920, 135 * 8 = 1080), and E8 03 00 00 is the length 1000, lowest byte first. Audio and info
// headers carry a two-byte length instead: 40 01 is 320.
TEST(PrivateFrameHeader, ReadsEveryFrameKind)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        PrivateFrame::ReadResult result;
        int kind;
        uint32_t length;
        int width, height, rate;
    } cases[] = {
        {"key frame", QByteArray::fromHex("000001FC0219F0871EA56241E8030000"), PrivateFrame::Complete,
         PrivateFrame::KeyFrame, 1000, 1920, 1080, 25},
        {"other video frame", QByteArray::fromHex("000001FD2C010000"), PrivateFrame::Complete, PrivateFrame::VideoFrame,
         300, 0, 0, 0},
        {"audio frame", QByteArray::fromHex("000001FA0E024001"), PrivateFrame::Complete, PrivateFrame::AudioFrame, 320,
         0, 0, 0},
        {"info frame", QByteArray::fromHex("000001F904004600"), PrivateFrame::Complete, PrivateFrame::InfoFrame, 70, 0,
         0, 0},
        {"key frame cut short", QByteArray::fromHex("000001FC0219F0871EA5"), PrivateFrame::NeedMore,
         PrivateFrame::KeyFrame, 0, 0, 0, 0},
        {"not a frame code", QByteArray::fromHex("000001670219F087"), PrivateFrame::Damaged, PrivateFrame::KeyFrame, 0,
         0, 0, 0},
        {"absurd length", QByteArray::fromHex("000001FDFFFFFFFF"), PrivateFrame::Damaged, PrivateFrame::VideoFrame, 0,
         0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrivateFrame::Parsed h;
        const PrivateFrame::ReadResult r =
            PrivateFrame::readHeader(reinterpret_cast<const uint8_t *>(c.bytes.constData()), size_t(c.bytes.size()), h);
        ASSERT_EQ(r, c.result);
        // Fields are compared for complete headers only, so the kind and the zeros in the other
        // rows are never looked at.
        if (r != PrivateFrame::Complete)
            continue;
        EXPECT_EQ(h.kind, c.kind);
        EXPECT_EQ(h.payloadLength, c.length);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(h.frameRate, c.rate);
        if (c.kind == PrivateFrame::InfoFrame) {
            EXPECT_EQ(h.infoType, 4);
        }
        if (c.kind == PrivateFrame::KeyFrame) {
            EXPECT_EQ(PrivateFrame::namedCodec(h), 2);
            EXPECT_EQ(PrivateFrame::timeToEpoch(h.stamp),
                      QDateTime(QDate(2016, 5, 17), QTime(10, 20, 30), Qt::LocalTime).toSecsSinceEpoch());
        }
    }
    // The month field is four bits wide and can hold 13, so the range check has to come from
    // timeToEpoch.
    EXPECT_EQ(PrivateFrame::timeToEpoch(packStamp(2020, 13, 1, 0, 0, 0)), -1) << "month 13";
}

namespace {
// Zeros inside the data stay. A unit starting 00 00 00 01 and one starting 00 00 01 both begin
// with 01 afterwards.
QByteArray trimZeros(QByteArray b)
{
    while (b.startsWith('\0'))
        b.remove(0, 1);
    while (b.endsWith('\0'))
        b.chop(1);
    return b;
}
} // namespace

TEST(StreamSplitter, BareStreamsSplitIntoAccessUnitsLikeLibavcodecsParser)
{
    for (const char *clip : {"sub.h264", "sub.h265"}) {
        SCOPED_TRACE(clip);
        const auto units = accessUnits(clipPath(clip));
        const QByteArray data = readFile(clipPath(clip));
        StreamSplitter splitter;
        std::vector<MediaUnit> out;
        // Cutting every 1500 bytes ignores unit borders, so units and even start codes can be
        // split between two pushes.
        for (qsizetype off = 0; off < data.size(); off += 1500) {
            splitter.push(reinterpret_cast<const uint8_t *>(data.constData()) + off,
                          size_t(std::min<qsizetype>(1500, data.size() - off)));
            MediaUnit u;
            // One push may complete several units or none, hence the loop.
            while (splitter.next(u))
                out.push_back(u);
        }
        // Nothing follows the last unit to mark its end; finish() does that, and the splitter is
        // emptied once more.
        splitter.finish();
        MediaUnit last;
        while (splitter.next(last))
            out.push_back(last);
        // Must stop the test on a mismatch, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(out.size(), units.size());
        int keys = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            keys += out[i].key ? 1 : 0;
            // Parsers differ only in which unit a zero byte between start codes goes to.
            EXPECT_EQ(trimZeros(out[i].payload), trimZeros(units[i])) << "unit " << i;
        }
        EXPECT_EQ(keys, 4);
        EXPECT_EQ(splitter.codec(), QByteArray(clip).endsWith("265") ? 5 : 2);
    }
}
