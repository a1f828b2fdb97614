/*
 * Finds the end of the next frame in a byte range without copying it. The entry function tries the
 * vendor header, then the private frame code, then a plain start code, and discards what precedes
 * the first known mark. Private frames are cut by their stated length, elementary streams by the
 * NAL that begins the next picture. The codec is passed by reference so that what one cut learns
 * serves the following ones. A cut that needs more bytes consumes nothing, and the caller repeats
 * it from the same position.
 */
#include "UnitCutter.h"

#include "PrivateFrame.h"

#include <cstring>

namespace torvin::player {

namespace {

// Position of the next 00 00 01 at or after from, or n.
size_t nextStartCode(const uint8_t *p, size_t n, size_t from)
{
    // Looks at the third byte first: if it is above 1, no start code can begin at i, i + 1 or i +
    // 2, so the search moves on by three.
    for (size_t i = from; i + 2 < n; ++i) {
        if (p[i + 2] > 1) {
            i += 2;
            continue;
        }
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1)
            return i;
    }
    return n;
}

// H.265 keeps the NAL type in bits 1 to 6 of the first byte, with slices below 32; H.264 keeps it
// in the low five bits, so 0x65 gives type 5, an IDR slice.
bool isVcl(int codec, const uint8_t *nal)
{
    if (codec == CodecH265)
        return ((nal[0] >> 1) & 0x3F) < 32;
    const int t = nal[0] & 0x1F;
    return t >= 1 && t <= 5;
}

// A NAL that may only come before the first slice of a picture.
bool opensAccessUnit(int codec, const uint8_t *nal)
{
    // Type 40, the H.265 suffix SEI, is left out because it follows the slices of its own picture;
    // counting it would split that picture.
    if (codec == CodecH265) {
        const int t = (nal[0] >> 1) & 0x3F;
        return (t >= 32 && t <= 35) || t == 39 || (t >= 41 && t <= 44) || (t >= 48 && t <= 55);
    }
    const int t = nal[0] & 0x1F;
    return t == 6 || t == 7 || t == 8 || t == 9 || (t >= 14 && t <= 18);
}

// H.265 has a two-byte NAL header, so its first-slice flag is the top bit of the third byte. In
// H.264 the slice header follows one byte, and a leading 1 bit is the Exp-Golomb code for 0.
// Without that byte the answer is false.
bool firstSliceOfPicture(int codec, const uint8_t *nal, size_t avail)
{
    if (codec == CodecH265)
        return avail > 2 && (nal[2] & 0x80);
    return avail > 1 && (nal[1] & 0x80); // first_mb_in_slice == 0
}

bool isKeyNal(int codec, const uint8_t *nal)
{
    if (codec == CodecH265) {
        const int t = (nal[0] >> 1) & 0x3F;
        return t >= 16 && t <= 23;
    }
    return (nal[0] & 0x1F) == 5;
}

// Where the start code at sc really begins (a zero in front makes it 4 bytes).
size_t cutPoint(const uint8_t *p, size_t sc, size_t floor)
{
    // For 00 00 00 01 at offset 100 the search reports 101, and the cut goes to 100 so the extra
    // zero stays with the next unit.
    return (sc > floor && p[sc - 1] == 0) ? sc - 1 : sc;
}

// Walks the NALs from the start on every call and cuts in front of the first one that belongs to
// the next picture. A cut length of 0 after the loop means that no such boundary was found.
UnitCut cutAnnexB(const uint8_t *p, size_t n, bool atEnd, int &codec)
{
    UnitCut cut;
    if (codec == CodecUnknown)
        codec = sniffCodec(p, n);
    if (codec == CodecUnknown) {
        // No parameter set yet: nothing here can be decoded on its own.
        if (!atEnd && n < 64 * 1024)
            return cut;
        cut.result = UnitCut::Skip;
        cut.length = n;
        return cut;
    }
    bool seenVcl = false;
    bool key = false;
    size_t sc = nextStartCode(p, n, 0);
    while (sc < n) {
        const size_t nal = sc + 3;
        if (nal >= n)
            break;
        const size_t following = nextStartCode(p, n, nal);
        if (PrivateFrame::hasFrameCode(p + sc, n - sc) || isVendorStreamHeader(p + sc, n - sc)) {
            if (seenVcl) {
                cut.length = cutPoint(p, sc, 0);
                break;
            }
        }
        const uint8_t *np = p + nal;
        const size_t avail = n - nal;
        // Only a picture that already has a slice can be ended here; parameter sets and SEI in
        // front of the first slice stay with it. A further slice of the same picture lacks the
        // first-slice mark and is kept too.
        if (seenVcl && (opensAccessUnit(codec, np) || (isVcl(codec, np) && firstSliceOfPicture(codec, np, avail)))) {
            cut.length = cutPoint(p, sc, 0);
            break;
        }
        if (isVcl(codec, np)) {
            seenVcl = true;
            key = key || isKeyNal(codec, np);
        }
        sc = following;
    }
    if (cut.length == 0) {
        // The last picture has no successor to end it, so it is released only at the end of input.
        // Leftovers without a slice, such as lone parameter sets, are skipped.
        if (!atEnd || !seenVcl) {
            if (atEnd) {
                cut.result = UnitCut::Skip;
                cut.length = n;
            }
            return cut;
        }
        cut.length = n;
    }
    cut.result = UnitCut::Frame;
    cut.dataOffset = 0;
    cut.dataLength = cut.length;
    cut.meta.type = MediaUnit::Video;
    cut.meta.codec = codec;
    cut.meta.key = key;
    return cut;
}

UnitCut cutPrivate(const uint8_t *p, size_t n, int &codec)
{
    UnitCut cut;
    PrivateFrame::Parsed h;
    const PrivateFrame::ReadResult r = PrivateFrame::readHeader(p, n, h);
    if (r == PrivateFrame::NeedMore)
        return cut;
    if (r == PrivateFrame::Damaged) {
        // Skips just the four code bytes, so the search resumes right behind them and can find a
        // real header inside the range the damaged one claimed.
        cut.result = UnitCut::Skip;
        cut.length = 4;
        return cut;
    }
    // With a header of 8 bytes and a payload of 1000, nothing is cut before 1008 bytes are there.
    const size_t total = h.headerSize + h.payloadLength;
    if (n < total)
        return cut;
    cut.result = UnitCut::Frame;
    cut.length = total;
    cut.dataOffset = h.headerSize;
    cut.dataLength = h.payloadLength;
    MediaUnit &m = cut.meta;
    switch (h.kind) {
    case PrivateFrame::KeyFrame:
    case PrivateFrame::VideoFrame: {
        m.type = MediaUnit::Video;
        m.key = h.kind == PrivateFrame::KeyFrame;
        const uint8_t *es = p + h.headerSize;
        const int named = PrivateFrame::namedCodec(h);
        // A codec named in the header wins over one found in the payload. When neither tells, as
        // in frames without parameter sets, the codec seen earlier in the stream stays in force.
        const int seen = named ? named : sniffCodec(es, h.payloadLength);
        if (seen)
            codec = seen;
        m.codec = codec;
        m.frameRate = h.frameRate;
        m.width = h.width;
        m.height = h.height;
        m.stamp = m.key ? PrivateFrame::timeToEpoch(h.stamp) : -1;
        break;
    }
    case PrivateFrame::AudioFrame:
        m.type = MediaUnit::Audio;
        break;
    case PrivateFrame::InfoFrame:
        m.type = MediaUnit::Info;
        m.infoType = h.infoType;
        break;
    }
    return cut;
}

} // namespace

bool isVendorStreamHeader(const uint8_t *p, size_t n)
{
    return n >= 4 && (std::memcmp(p, "4HKH", 4) == 0 || std::memcmp(p, "IMKH", 4) == 0);
}

int sniffCodec(const uint8_t *p, size_t n)
{
    for (size_t sc = nextStartCode(p, n, 0); sc + 4 < n; sc = nextStartCode(p, n, sc + 3)) {
        const uint8_t a = p[sc + 3], b = p[sc + 4];
        // 0x40 and 0x42 are the first bytes of an H.265 VPS and SPS (types 32 and 33). For H.264
        // the mask drops the two reference bits, so 0x67, 0x47 and 0x27 all reduce to 7, an SPS.
        if ((a == 0x40 || a == 0x42) && b == 0x01)
            return CodecH265;
        if ((a & 0x9F) == 0x07)
            return CodecH264;
    }
    return CodecUnknown;
}

bool containsKeyPicture(const uint8_t *p, size_t n, int codec)
{
    for (size_t sc = nextStartCode(p, n, 0); sc + 3 < n; sc = nextStartCode(p, n, sc + 3)) {
        if (isKeyNal(codec, p + sc + 3))
            return true;
    }
    return false;
}

UnitCut cutUnit(const uint8_t *p, size_t n, bool atEnd, int &codec)
{
    UnitCut cut;
    if (n == 0)
        return cut;
    if (isVendorStreamHeader(p, n)) {
        if (n < kVendorStreamHeaderLength)
            return cut;
        cut.result = UnitCut::Skip;
        cut.length = kVendorStreamHeaderLength;
        return cut;
    }
    if (n < 4) {
        if (atEnd) {
            cut.result = UnitCut::Skip;
            cut.length = n;
        }
        return cut;
    }
    if (PrivateFrame::hasFrameCode(p, n)) {
        cut = cutPrivate(p, n, codec);
        // At the end of input a frame cut short can no longer be completed, so the rest is dropped
        // instead of asking for bytes that will not come.
        if (cut.result == UnitCut::NeedMore && atEnd) {
            cut.result = UnitCut::Skip;
            cut.length = n;
        }
        return cut;
    }
    const size_t sc = nextStartCode(p, n, 0);
    const size_t start = sc < n ? cutPoint(p, sc, 0) : n;
    if (start > 0) {
        // Bytes in front of the first start code belong to nothing we know,
        // except a vendor header somewhere in between.
        size_t skip = start;
        // Starts at 1 because offset 0 was tested above. Stopping at the vendor header lets the
        // next call remove it as a unit of its own.
        for (size_t i = 1; i + 4 <= start; ++i) {
            if (isVendorStreamHeader(p + i, n - i)) {
                skip = i;
                break;
            }
        }
        // No start code yet: of 1000 bytes 997 are skipped, and the last three stay because they
        // may be the beginning of a code split between two pushes.
        if (sc >= n && !atEnd && skip == start)
            skip = n > 3 ? n - 3 : 0; // keep a possibly split start code
        if (skip == 0)
            return cut;
        cut.result = UnitCut::Skip;
        cut.length = skip;
        return cut;
    }
    return cutAnnexB(p, n, atEnd, codec);
}

} // namespace torvin::player
