/*
 * Checks the frame header format in both directions and the readers that find frames in a byte
 * stream. Table tests write a header, compare it with bytes worked out by hand and parse it back,
 * so writer and parser can't drift together unnoticed. Further tests push values beyond their bit
 * fields, walk a buffer holding garbage and a cut frame, and check that a short header is told
 * apart from a damaged one.
 */
#include "PrivateFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string hex(const uint8_t *p, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

} // namespace

// Expected bytes worked out by hand from the header layout: start code, then
// for key frames codec/size-high byte, rate, width/8, height/8, the packed time
// word (second | minute<<6 | hour<<12 | day<<17 | month<<22 | (year-2000)<<26)
// and the length, all little-endian.
TEST(PrivateFrame, HeaderBytesForATableOfFrames)
{
    // In the first row 1920/8 is 240 (F0) and 1080/8 is 135 (87). The time word is 0x4162A51E,
    // stored as 1E A5 62 41, and the length 1000 is 0x3E8. In the 2560 row the width is 320 units,
    // or 0x140: 40 goes to the width byte and the ninth bit to the high half of the codec byte,
    // giving 12. The year has six bits, so 2063 is the last. Audio keeps its length in two bytes
    // at offset 6: 320 is 40 01.
    struct Case
    {
        const char *name;
        int kind;
        PrivateFrame::KeyInfo info;
        uint32_t length;
        const char *bytes;
    } cases[] = {
        {"key 1920x1080 25 fps",
         PrivateFrame::KeyFrame,
         {25, 1920, 1080, {2016, 5, 17, 10, 20, 30}, PrivateFrame::CodecH264},
         1000,
         "00 00 01 FC 02 19 F0 87 1E A5 62 41 E8 03 00 00"},
        {"key 1280x720 25 fps",
         PrivateFrame::KeyFrame,
         {25, 1280, 720, {2026, 12, 21, 8, 0, 0}, PrivateFrame::CodecH264},
         30000,
         "00 00 01 FC 02 19 A0 5A 00 80 2A 6B 30 75 00 00"},
        {"key 640x360 30 fps H.265",
         PrivateFrame::KeyFrame,
         {30, 640, 360, {2000, 1, 1, 0, 0, 59}, PrivateFrame::CodecH265},
         70000,
         "00 00 01 FC 05 1E 50 2D 3B 00 42 00 70 11 01 00"},
        {"key 2560x1440 15 fps, last representable time",
         PrivateFrame::KeyFrame,
         {15, 2560, 1440, {2063, 12, 31, 23, 59, 59}, PrivateFrame::CodecH264},
         5,
         "00 00 01 FC 12 0F 40 B4 FB 7E 3F FF 05 00 00 00"},
        {"P frame 300 bytes", PrivateFrame::VideoFrame, {}, 300, "00 00 01 FD 2C 01 00 00"},
        {"P frame, all length bytes used", PrivateFrame::VideoFrame, {}, 0x01020304, "00 00 01 FD 04 03 02 01"},
        {"audio 320 bytes", PrivateFrame::AudioFrame, {}, 320, "00 00 01 FA 0E 02 40 01"},
        {"audio 1024 bytes", PrivateFrame::AudioFrame, {}, 1024, "00 00 01 FA 0E 02 00 04"},
        {"unknown kind has no header", 3, {}, 10, ""},
    };
    for (const auto &c : cases) {
        uint8_t out[32];
        // The longest header is 16 bytes, so the byte after it is still inside the buffer and must
        // keep this fill value.
        std::fill(std::begin(out), std::end(out), 0xEE);
        const size_t n = PrivateFrame::writeHeader(out, c.kind, c.info, c.length);
        EXPECT_EQ(n, PrivateFrame::headerSize(c.kind)) << c.name;
        EXPECT_EQ(hex(out, n), c.bytes) << c.name;
        EXPECT_EQ(out[n], 0xEE) << c.name << ": wrote past the header";
        // A kind without a header has written nothing, so there is nothing to parse back.
        if (!n)
            continue;
        PrivateFrame::Parsed p;
        ASSERT_TRUE(PrivateFrame::parseHeader(out, n, p)) << c.name;
        EXPECT_EQ(p.kind, c.kind) << c.name;
        EXPECT_EQ(p.headerSize, n) << c.name;
        EXPECT_EQ(p.payloadLength, c.length) << c.name;
        if (c.kind == PrivateFrame::KeyFrame) {
            EXPECT_EQ(p.width, c.info.width) << c.name;
            EXPECT_EQ(p.height, c.info.height) << c.name;
            EXPECT_EQ(p.frameRate, c.info.frameRate) << c.name;
            EXPECT_EQ(p.codec, c.info.codec) << c.name;
            const auto t = PrivateFrame::unpackTime(p.stamp);
            EXPECT_EQ(t.year, c.info.time.year) << c.name;
            EXPECT_EQ(t.day, c.info.time.day) << c.name;
            EXPECT_EQ(t.second, c.info.time.second) << c.name;
        }
    }
}

TEST(PrivateFrame, OutOfRangeValuesStayInsideTheirFields)
{
    // A rate of 300 and a day of 40 must not leak into the width byte or the
    // month bits.
    PrivateFrame::KeyInfo info{300, 1280, 720, {2026, 12, 40, 8, 0, 0}, PrivateFrame::CodecH264};
    uint8_t out[16];
    PrivateFrame::writeHeader(out, PrivateFrame::KeyFrame, info, 1);
    PrivateFrame::Parsed p;
    ASSERT_TRUE(PrivateFrame::parseHeader(out, sizeof out, p));
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    // The day has five bits, from 17 to 21. Day 40 is binary 101000, and its top bit would land on
    // bit 22, the lowest bit of the month: 12 would read back as 13.
    EXPECT_EQ(PrivateFrame::unpackTime(p.stamp).month, 12);
}

TEST(PrivateFrame, WalksAStreamAndStopsAtIncompleteOrBogusFrames)
{
    std::vector<uint8_t> buf;
    // Adds one frame whose payload is a single repeated byte. The fill values used can't form a
    // start code, so the walk can't find a false frame inside a payload.
    auto append = [&](int kind, uint32_t len, uint8_t fill) {
        uint8_t h[16];
        const size_t n = PrivateFrame::writeHeader(h, kind, {25, 640, 360, {}, PrivateFrame::CodecH264}, len);
        buf.insert(buf.end(), h, h + n);
        buf.insert(buf.end(), len, fill);
    };
    buf.insert(buf.end(), {1, 2, 3}); // garbage before the first header is skipped
    append(PrivateFrame::KeyFrame, 40, 0xAA);
    append(PrivateFrame::AudioFrame, 32, 0xBB);
    append(PrivateFrame::VideoFrame, 20, 0xCC);
    // The three whole frames end at 3 + 56 + 40 + 28 = 127 bytes: a key header takes 16 bytes, the
    // other two kinds 8.
    const size_t complete = buf.size();
    append(PrivateFrame::VideoFrame, 100, 0xDD);
    buf.resize(buf.size() - 1); // last payload one byte short

    struct Step
    {
        int kind;
        uint32_t length;
    } expected[] = {{PrivateFrame::KeyFrame, 40}, {PrivateFrame::AudioFrame, 32}, {PrivateFrame::VideoFrame, 20}};
    size_t at = 0;
    for (const auto &e : expected) {
        PrivateFrame::Parsed p;
        // nextFrame gives the offset of the header it found, or the buffer size when no whole
        // frame is left. The headers here are at 3, 59 and 99.
        at = PrivateFrame::nextFrame(buf.data(), buf.size(), at, p);
        ASSERT_LT(at, buf.size());
        EXPECT_EQ(p.kind, e.kind);
        EXPECT_EQ(p.payloadLength, e.length);
        // The caller has to step over header and payload itself; passing the same offset again
        // would find the same frame.
        at += p.headerSize + p.payloadLength;
    }
    EXPECT_EQ(at, complete);
    PrivateFrame::Parsed p;
    // The header of the fourth frame is whole but 99 of its 100 payload bytes are there, so the
    // walk must report the end.
    EXPECT_EQ(PrivateFrame::nextFrame(buf.data(), buf.size(), at, p), buf.size()) << "incomplete frame reported";

    // A length field larger than the whole buffer must not be trusted.
    uint8_t huge[8];
    PrivateFrame::writeHeader(huge, PrivateFrame::VideoFrame, {}, 0xFFFFFFF0u);
    EXPECT_EQ(PrivateFrame::nextFrame(huge, sizeof huge, 0, p), sizeof huge);
}

TEST(PrivateFrame, StreamReadersTellMissingBytesFromDamageAndKnowTheNamedCodec)
{
    // Complete refers to the header alone: these rows carry no payload, though the key frames
    // announce one byte. The length limit is 0x800000, stored as 00 00 80 00, and 0x800001 is
    // damage. The fourth byte decides the kind, so three bytes of a start code still ask for more,
    // while 0x67 there is refused at once.
    struct Case
    {
        const char *name;
        std::vector<uint8_t> bytes;
        PrivateFrame::ReadResult result;
        int namedCodec;
    } cases[] = {
        {"H.264 key frame", {0, 0, 1, 0xFC, 0x02, 25, 80, 45, 0, 0, 0, 0, 1, 0, 0, 0}, PrivateFrame::Complete, 2},
        {"H.265 key frame", {0, 0, 1, 0xFC, 0x05, 25, 80, 45, 0, 0, 0, 0, 1, 0, 0, 0}, PrivateFrame::Complete, 5},
        {"key frame naming no codec",
         {0, 0, 1, 0xFC, 0x07, 25, 80, 45, 0, 0, 0, 0, 1, 0, 0, 0},
         PrivateFrame::Complete,
         0},
        {"nibble 5 on a P frame names nothing", {0, 0, 1, 0xFD, 0x05, 0, 0, 0}, PrivateFrame::Complete, 0},
        {"largest plausible length", {0, 0, 1, 0xFD, 0x00, 0x00, 0x80, 0x00}, PrivateFrame::Complete, 0},
        {"one byte past the plausible length", {0, 0, 1, 0xFD, 0x01, 0x00, 0x80, 0x00}, PrivateFrame::Damaged, 0},
        {"start code only", {0, 0, 1, 0xFD}, PrivateFrame::NeedMore, 0},
        {"three bytes", {0, 0, 1}, PrivateFrame::NeedMore, 0},
        {"short header cut", {0, 0, 1, 0xFA, 0x0E, 0x02}, PrivateFrame::NeedMore, 0},
        {"H.264 start code, not ours", {0, 0, 1, 0x67, 0x42, 0, 0, 0}, PrivateFrame::Damaged, 0},
    };
    for (const auto &c : cases) {
        PrivateFrame::Parsed p;
        EXPECT_EQ(PrivateFrame::readHeader(c.bytes.data(), c.bytes.size(), p), c.result) << c.name;
        // The codec is also asked after NeedMore and Damaged, so a Parsed that got no full header
        // must name none.
        EXPECT_EQ(PrivateFrame::namedCodec(p), c.namedCodec) << c.name;
    }
}
