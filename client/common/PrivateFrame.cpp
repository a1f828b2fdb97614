/*
 * Builds and reads the headers of framed stream data, with multi-byte values in little-endian
 * order whatever the host. parseHeader() takes apart what writeHeader() lays out. On top of it,
 * readHeader() tells too few bytes from wrong ones, for streams still arriving, and nextFrame()
 * scans a buffer for a frame that lies in it whole. No state is kept between calls.
 */
#include "PrivateFrame.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace PrivateFrame {
namespace {

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putStart(uint8_t *p, uint8_t code)
{
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = code;
}

} // namespace

size_t headerSize(int kind)
{
    switch (kind) {
    case KeyFrame:
        return KeyHeaderSize;
    case VideoFrame:
    case AudioFrame:
        return ShortHeaderSize;
    default:
        return 0;
    }
}

uint32_t packTime(const FrameTime &t)
{
    // From the lowest bit up: second 6 bits, minute 6, hour 5, day 5, month 4, years since 2000 6.
    // For example, 2024-03-05 06:07:08 packs to 0x60CA61C8. The masks keep a value from spilling
    // into its neighbour.
    return uint32_t(t.second & 0x3F) | uint32_t(t.minute & 0x3F) << 6 | uint32_t(t.hour & 0x1F) << 12 |
           uint32_t(t.day & 0x1F) << 17 | uint32_t(t.month & 0x0F) << 22 | uint32_t((t.year - 2000) & 0x3F) << 26;
}

FrameTime unpackTime(uint32_t w)
{
    FrameTime t;
    t.second = int(w & 0x3F);
    t.minute = int(w >> 6 & 0x3F);
    t.hour = int(w >> 12 & 0x1F);
    t.day = int(w >> 17 & 0x1F);
    t.month = int(w >> 22 & 0x0F);
    t.year = 2000 + int(w >> 26 & 0x3F);
    return t;
}

long long timeToEpoch(uint32_t w)
{
    const FrameTime t = unpackTime(w);
    const QDate date(t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second);
    // The bit fields can hold values that no calendar has, such as month 0 or second 60.
    if (!date.isValid() || !time.isValid())
        return -1;
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

size_t writeHeader(uint8_t *out, int kind, const KeyInfo &info, uint32_t payloadLength)
{
    switch (kind) {
    case KeyFrame: {
        // Sizes travel in units of 8 pixels as ten-bit numbers, so a remainder is dropped and a
        // negative size becomes 0. The low eight bits get a byte of their own and the top two
        // share byte 4 with the codec: 2560 x 1440 gives 320 and 180, so with codec 2 bytes 4, 6
        // and 7 are 0x12, 0x40 and 0xB4.
        const uint32_t w8 = uint32_t(info.width < 0 ? 0 : info.width) / 8;
        const uint32_t h8 = uint32_t(info.height < 0 ? 0 : info.height) / 8;
        putStart(out, 0xFC);
        out[4] = uint8_t((info.codec & 0x0F) | (w8 >> 8 & 3) << 4 | (h8 >> 8 & 3) << 6);
        out[5] = uint8_t(info.frameRate);
        out[6] = uint8_t(w8);
        out[7] = uint8_t(h8);
        put32(out + 8, packTime(info.time));
        put32(out + 12, payloadLength);
        return KeyHeaderSize;
    }
    case VideoFrame:
        putStart(out, 0xFD);
        put32(out + 4, payloadLength);
        return ShortHeaderSize;
    case AudioFrame:
        putStart(out, 0xFA);
        out[4] = 0x0E;
        out[5] = 0x02;
        // Only the low 16 bits are stored, so an audio payload must not exceed 65535 bytes.
        out[6] = uint8_t(payloadLength);
        out[7] = uint8_t(payloadLength >> 8);
        return ShortHeaderSize;
    default:
        return 0;
    }
}

bool parseHeader(const uint8_t *d, size_t size, Parsed &out)
{
    // The default kind, -1, is also InfoFrame, so only the return value tells a failed read from
    // an info frame.
    out = Parsed();
    if (!d || size < ShortHeaderSize || d[0] != 0 || d[1] != 0 || d[2] != 1)
        return false;
    out.code = d[3];
    switch (d[3]) {
    case 0xFC:
        if (size < KeyHeaderSize)
            return false;
        out.kind = KeyFrame;
        out.headerSize = KeyHeaderSize;
        out.codec = d[4] & 0x0F;
        out.frameRate = d[5] & 0x1F;
        out.width = int(((d[4] >> 4) & 3) << 8 | d[6]) * 8;
        out.height = int((d[4] >> 6) << 8 | d[7]) * 8;
        out.stamp = get32(d + 8);
        out.payloadLength = get32(d + 12);
        return true;
    case 0xFD:
        out.kind = VideoFrame;
        out.headerSize = ShortHeaderSize;
        out.payloadLength = get32(d + 4);
        return true;
    case 0xFA:
        out.kind = AudioFrame;
        out.headerSize = ShortHeaderSize;
        out.payloadLength = uint32_t(d[6]) | uint32_t(d[7]) << 8;
        return true;
    case InfoFrameCode:
        out.kind = InfoFrame;
        out.headerSize = ShortHeaderSize;
        out.infoType = d[4];
        out.payloadLength = uint32_t(d[6]) | uint32_t(d[7]) << 8;
        return true;
    default:
        return false;
    }
}

int namedCodec(const Parsed &p)
{
    return p.kind == KeyFrame && (p.codec == CodecH264 || p.codec == CodecH265) ? p.codec : 0;
}

bool hasFrameCode(const uint8_t *d, size_t size)
{
    return d && size >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 1 &&
           (d[3] == 0xFC || d[3] == 0xFD || d[3] == 0xFA || d[3] == InfoFrameCode);
}

ReadResult readHeader(const uint8_t *d, size_t size, Parsed &out)
{
    out = Parsed();
    if (size < 4)
        return NeedMore;
    if (!hasFrameCode(d, size))
        return Damaged;
    // At least four bytes are present here, so the code in d[3] can choose which header length to
    // wait for.
    if (size < (d[3] == 0xFC ? KeyHeaderSize : ShortHeaderSize))
        return NeedMore;
    if (!parseHeader(d, size, out))
        return Damaged;
    return out.payloadLength <= MaxPayloadLength ? Complete : Damaged;
}

size_t nextFrame(const uint8_t *data, size_t size, size_t offset, Parsed &out)
{
    for (size_t at = offset; data && at + ShortHeaderSize <= size; ++at) {
        // Success means the whole header lies within the remaining bytes, so subtracting
        // headerSize below cannot wrap around.
        if (!parseHeader(data + at, size - at, out))
            continue;
        // Lengths come from the stream: compare without overflowing.
        if (out.payloadLength <= size - at - out.headerSize)
            return at;
        // A header whose payload runs past the end stops the search, so bytes inside that payload
        // are not tried as headers. Here out keeps the values of the incomplete frame.
        return size;
    }
    out = Parsed();
    return size;
}

} // namespace PrivateFrame
