/*
 * Recognises a frame by its four-byte code and decodes the binary header behind it. The parser
 * checks the code, waits until the whole header is there, then fills the output; the packed time
 * stays raw until a separate call turns it into seconds. No state is kept, so a caller can retry
 * from the same start with more bytes.
 */
#include "PrivateFrame.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace torvin::player {

namespace {
uint32_t le32(const uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
} // namespace

bool hasPrivateFrameCode(const uint8_t *p, size_t n)
{
    return n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 1 &&
           (p[3] == 0xFC || p[3] == 0xFD || p[3] == 0xFA || p[3] == 0xF9);
}

int parsePrivateFrameHeader(const uint8_t *p, size_t n, PrivateFrameHeader &out)
{
    if (n < 4)
        return 0;
    if (!hasPrivateFrameCode(p, n))
        return -1;
    out = PrivateFrameHeader();
    const int need = p[3] == 0xFC ? 16 : 8;
    if (n < size_t(need))
        return 0;
    out.headerLength = need;
    switch (p[3]) {
    case 0xFC: {
        out.kind = PrivateFrameHeader::Key;
        const int nibble = p[4] & 0x0F;
        out.codec = (nibble == 2 || nibble == 5) ? nibble : 0;
        out.frameRate = p[5] & 0x1F;
        // Ten-bit counts of 8 pixels: byte 6 = 240 with both high bits 0 gives 1920, and the
        // largest size is 1023 * 8 = 8184.
        out.width = ((((p[4] >> 4) & 3) << 8) | p[6]) * 8;
        out.height = (((p[4] >> 6) << 8) | p[7]) * 8;
        out.stamp = le32(p + 8);
        out.payloadLength = le32(p + 12);
        break;
    }
    case 0xFD:
        out.kind = PrivateFrameHeader::Video;
        out.payloadLength = le32(p + 4);
        break;
    case 0xFA:
        out.kind = PrivateFrameHeader::Audio;
        out.payloadLength = le16(p + 6);
        out.sampleRate = 8000; // G.711 is always narrow band
        out.bitsPerSample = 16;
        break;
    default:
        out.kind = PrivateFrameHeader::Info;
        out.infoType = p[4];
        out.payloadLength = le16(p + 6);
        break;
    }
    // Only the 32-bit lengths of key and video frames can pass the limit; 16-bit ones stay below
    // it.
    return out.payloadLength <= kMaxPrivatePayload ? 1 : -1;
}

long long privateStampToEpoch(uint32_t stamp)
{
    // From the top: 6 bits year since 2000, 4 month, 5 day, 5 hour, 6 minute, 6 second. A month of
    // 0 fails the validity check.
    const QDate date(int(stamp >> 26) + 2000, int((stamp >> 22) & 15), int((stamp >> 17) & 31));
    const QTime time(int((stamp >> 12) & 31), int((stamp >> 6) & 63), int(stamp & 63));
    if (!date.isValid() || !time.isValid())
        return -1;
    return QDateTime(date, time, Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace torvin::player
