/*
 * Checks an AVI byte array against one fixed layout and records what it finds in an AviWalk.
 * walkAvi goes from front to back: header fields at constant offsets, the JUNK filler up to 2036,
 * the movi chunks, then an optional idx1. The first mismatch stops it, and the values read up to
 * then stay in the result beside the error text. The reads go through le32, le16 and code, which
 * tolerate offsets past the end.
 */
#include "RiffWalker.h"

namespace torvin::player::test {

// An offset that leaves fewer than four bytes gives 0, so a caller cannot tell a missing field
// from a stored zero.
uint32_t le32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

namespace {
uint16_t le16(const QByteArray &b, qsizetype at)
{
    return uint16_t(le32(b, at) & 0xFFFF);
}
bool code(const QByteArray &b, qsizetype at, const char *fourcc)
{
    return b.mid(at, 4) == QByteArray(fourcc, 4);
}
} // namespace

AviWalk walkAvi(const QByteArray &f)
{
    AviWalk w;
    auto fail = [&w](const QString &why) {
        if (w.error.isEmpty())
            w.error = why;
        return w;
    };
    if (f.size() < 2048)
        return fail("shorter than the header area");
    if (!code(f, 0, "RIFF") || !code(f, 8, "AVI ") || !code(f, 12, "LIST") || !code(f, 20, "hdrl"))
        return fail("no RIFF/AVI/hdrl at 0/8/12/20");
    w.riffSize = le32(f, 4);
    w.hdrlSize = le32(f, 16);
    if (!code(f, 24, "avih") || le32(f, 28) != 56)
        return fail("no avih of 56 bytes at 24");
    w.microSecPerFrame = le32(f, 32);
    w.flags = le32(f, 44);
    w.totalFrames = le32(f, 48);
    w.streams = le32(f, 56);
    w.width = le32(f, 64);
    w.height = le32(f, 68);
    if (!code(f, 88, "LIST") || le32(f, 92) != 116 || !code(f, 96, "strl") || !code(f, 100, "strh") ||
        !code(f, 108, "vids"))
        return fail("no video strl at 88");
    w.scale = le32(f, 128);
    w.rate = le32(f, 132);
    w.length = le32(f, 140);
    if (!code(f, 164, "strf") || le32(f, 168) != 40 || le32(f, 176) != w.width || le32(f, 180) != w.height)
        return fail("no video strf at 164");
    // Without audio, hdrl ends at 212, which is the strl start 88 plus 8 plus 116. An audio strl
    // adds 8 + 92 and moves the end to 312, so hdrlSize has to be 192 or 292.
    w.junkAt = 212;
    if (w.streams == 2) {
        if (!code(f, 212, "LIST") || le32(f, 216) != 92 || !code(f, 224, "strh") || !code(f, 232, "auds") ||
            !code(f, 288, "strf") || le32(f, 292) != 16 || le16(f, 296) != 1)
            return fail("no audio strl at 212");
        w.audioRate = le32(f, 300);
        w.audioByteRate = le32(f, 304);
        w.audioBlockAlign = le16(f, 308);
        w.junkAt = 312;
    }
    if (w.junkAt != 20 + w.hdrlSize)
        return fail("hdrl size does not end at the JUNK chunk");
    if (!code(f, w.junkAt, "JUNK"))
        return fail("no JUNK");
    w.junkSize = le32(f, w.junkAt + 4);
    if (w.junkAt + 8 + w.junkSize != 2036)
        return fail("JUNK does not end at 2036");
    if (f.mid(w.junkAt + 8, w.junkSize).count('\0') != w.junkSize)
        return fail("JUNK bytes not zero");
    if (!code(f, 2036, "LIST") || !code(f, 2044, "movi"))
        return fail("no movi list at 2036");
    w.moviSize = le32(f, 2040);
    // The list size counts from the movi fourcc at 2044, so an empty list has size 4 and ends at
    // 2048.
    const int64_t moviEnd = 2044 + int64_t(w.moviSize);
    if (moviEnd > f.size())
        return fail("movi list runs past the file");
    int64_t at = 2048;
    while (at + 8 <= moviEnd) {
        AviChunk c;
        c.id = f.mid(at, 4);
        c.size = le32(f, at + 4);
        c.offset = uint32_t(at - 2044);
        // An unknown id only ends the loop; as at least eight bytes then remain, the check after
        // it reports them as stray.
        if (c.id != "00dc" && c.id != "01wb")
            break;
        if (at + 8 + int64_t(c.size) > moviEnd)
            return fail(QString("chunk at %1 runs past movi").arg(at));
        w.chunks.push_back(c);
        at += 8 + c.size;
    }
    if (at < moviEnd && !(at + 1 == moviEnd && f.at(at) == '0'))
        return fail(QString("stray bytes at %1 inside movi").arg(at));
    w.padded = at + 1 == moviEnd;
    w.dataEnd = moviEnd;
    if (code(f, moviEnd, "idx1")) {
        w.hasIndex = true;
        w.indexSize = le32(f, moviEnd + 4);
        if (moviEnd + 8 + int64_t(w.indexSize) + 16 > f.size())
            return fail("idx1 runs past the file");
        // Entries are 16 bytes, and their order of id, flags, offset and size matches AviChunk's
        // fields; a remainder below 16 is not read.
        for (uint32_t i = 0; i < w.indexSize / 16; ++i) {
            const qsizetype e = qsizetype(moviEnd + 8 + 16 * i);
            w.index.push_back({f.mid(e, 4), le32(f, e + 4), le32(f, e + 8), le32(f, e + 12)});
        }
        const qsizetype tail = qsizetype(moviEnd + 8 + w.indexSize);
        w.trailingZeros = f.size() == tail + 16 && f.mid(tail, 16).count('\0') == 16;
    }
    return w;
}

} // namespace torvin::player::test
