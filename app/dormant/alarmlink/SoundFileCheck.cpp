/*
 * Decides from the first 64 KiB whether a file is a playable wave. After the RIFF and WAVE marks
 * it steps from block to block; a valid format block must come before the data block, and running
 * out of bytes first means no.
 */
#include "SoundFileCheck.h"

#include <QFile>

#include <cstdint>
#include <cstring>

namespace {

uint32_t le32(const char *p)
{
    // Each byte goes through uint8_t because char may be signed, and a byte such as 0x80 would
    // otherwise spread its sign over the higher bits.
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}

uint16_t le16(const char *p)
{
    return uint16_t(uint8_t(p[0]) | uint8_t(p[1]) << 8);
}

constexpr uint16_t PcmFormat = 1;
constexpr uint16_t ExtensibleFormat = 0xFFFE;
// Enough to find the format and data blocks after the usual leading blocks.
constexpr qint64 MaxHeadBytes = 64 * 1024;

} // namespace

namespace SoundFileCheck {

bool isReadableWave(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(MaxHeadBytes);
    if (head.size() < 12 || std::memcmp(head.constData(), "RIFF", 4) != 0 ||
        std::memcmp(head.constData() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        const char *chunk = head.constData() + at;
        const uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || at + 8 + 16 > head.size())
                return false;
            const char *f = chunk + 8;
            const uint16_t tag = le16(f);
            const uint16_t channels = le16(f + 2);
            const uint32_t rate = le32(f + 4);
            const uint16_t bits = le16(f + 14);
            format = (tag == PcmFormat || tag == ExtensibleFormat) && channels > 0 && rate > 0 && bits > 0;
            if (!format)
                return false;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return format && size > 0;
        }
        // Blocks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. The 64-bit
        // sum can't wrap for sizes near 4 GiB.
        at += 8 + qint64(size) + (size & 1);
    }
    return false;
}

} // namespace SoundFileCheck
