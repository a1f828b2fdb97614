/*
 * Builds a zero-filled encode record in memory and lets a test write single fields into it. The
 * setters return the record itself, so calls can be chained, and a later call overwrites an
 * earlier one at the same offset. Offsets come from EncodeConfigInfo, with own() and digital()
 * finding a channel's entry, and the finished bytes are read from r.
 */
#pragma once

// An encode record for the encode pages' tests, built field by field.
#include "EncodeConfigInfo.h"
#include "RecordBytes.h"

#include <QByteArray>

// Tests fill this by position, as in {7, res::CIF, 0, 5, -3, 0, 1, true}, so changing the order of
// the members changes their records without a compile error.
struct EncodeFormat
{
    int compression = 7, resolution = 3, control = 1, quality = 4, fps = 25, bitRate = 1024, interval = 2;
    bool video = true, audio = false;
};

struct EncodeTestRecord
{
    using E = EncodeConfigInfo;
    QByteArray r = QByteArray(E::Length, '\0');

    EncodeTestRecord &put(size_t at, int32_t v)
    {
        put32(r, at, v);
        return *this;
    }
    EncodeTestRecord &byte(size_t at, int v)
    {
        r[qsizetype(at)] = char(v);
        return *this;
    }
    static size_t own(int ch) { return E::ChannelEncode + E::EntrySize * size_t(ch); }
    static size_t digital(int row, int position)
    {
        return E::DigitalEncode + E::DigitalRowStride * size_t(row) + E::EntrySize * size_t(position);
    }
    // The ints go out in the order of the members, four bytes apart: resolution at +4, quality at
    // +12, frame rate at +16, interval at +24. Other bytes of the block stay as they were.
    EncodeTestRecord &format(size_t at, const EncodeFormat &f)
    {
        const int v[] = {f.compression, f.resolution, f.control, f.quality, f.fps, f.bitRate, f.interval};
        for (size_t i = 0; i < 7; ++i)
            put(at + 4 * i, v[i]);
        byte(at + E::VideoEnabled, f.video ? 1 : 0);
        byte(at + E::AudioEnabled, f.audio ? 1 : 0);
        return *this;
    }
    EncodeTestRecord &channel(int ch, const EncodeFormat &main, const EncodeFormat &extra)
    {
        return format(own(ch) + E::Main, main).format(own(ch) + E::Extra, extra);
    }
    // Offered lists: bit i of bits sets int i.
    EncodeTestRecord &list(size_t at, uint32_t bits, int count)
    {
        // Writes a 0 for each clear bit too, so an earlier list is replaced. count must not exceed
        // 32, the width of bits.
        for (int i = 0; i < count; ++i)
            put(at + 4 * size_t(i), (bits >> i) & 1u ? 1 : 0);
        return *this;
    }
    EncodeTestRecord &extraMask(int ch, int mainResolution, uint32_t bits)
    {
        // Each channel has 128 bytes, one int for each of 32 main resolutions: channel 1 at 1080P
        // is 128 + 4 x 14 = 184 bytes in.
        return put(E::ExtraResolutionMasks + 128 * size_t(ch) + 4 * size_t(mainResolution), int32_t(bits));
    }
    int32_t at(size_t offset) const { return get32(r, offset); }
};

// Resolution bits of the table.
namespace res {
// r must be 0 to 31; the unsigned 1 keeps bit 31 well defined.
constexpr uint32_t bit(int r)
{
    return 1u << r;
}
constexpr int D1 = 0, HD1 = 1, BCIF = 2, CIF = 3, QCIF = 4, VGA = 5, SVCD = 7, H960 = 10, P720 = 11, P960 = 12,
              P1080 = 14, M25 = 16, M5 = 18, N1080 = 19, M4 = 20, M6 = 21, NHD = 27, M5N = 30;
} // namespace res
