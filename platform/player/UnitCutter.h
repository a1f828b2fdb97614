#pragma once

#include "MediaUnit.h"

#include <cstddef>
#include <cstdint>

namespace torvin::player {

// Cuts the next frame out of a byte range. Understands the maker's private
// frames, bare Annex-B H.264/H.265 elementary streams (one access unit per
// frame) and the 40-byte stream header that Hikvision puts in front of its
// streams. Shared by the live splitter and the file index.
struct UnitCut
{
    enum Result
    {
        NeedMore,
        Frame,
        Skip
    };
    Result result = NeedMore;
    size_t length = 0;     // bytes the cut consumes (frame or skipped bytes)
    size_t dataOffset = 0; // start of the payload inside the cut
    size_t dataLength = 0;
    MediaUnit meta; // everything but the payload
};

// True for the 40-byte Hikvision stream header.
bool isVendorStreamHeader(const uint8_t *p, size_t n);
constexpr size_t kVendorStreamHeaderLength = 40;

// atEnd: no more bytes follow, so an unterminated access unit ends here.
// codec: the codec seen so far in this stream (0 unknown); updated.
UnitCut cutUnit(const uint8_t *p, size_t n, bool atEnd, int &codec);

// Codec of the first parameter set in an Annex-B range, 0 when none.
int sniffCodec(const uint8_t *p, size_t n);

// True when the Annex-B range holds an IDR/IRAP picture of the codec.
bool containsKeyPicture(const uint8_t *p, size_t n, int codec);

} // namespace torvin::player
