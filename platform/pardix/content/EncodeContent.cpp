#include "EncodeContent.h"

#include "FixedText.h"
#include "Pardix.h"

namespace pardix {

namespace {

constexpr int EncodeRecord = PARDIX_CMD_MODULE_FIRST + 41;
constexpr int EncodeSize = 3917152;
constexpr int Entries = 64;

constexpr size_t DigitalEncode = 2258640, DigitalRowStride = 25344, ChannelEncode = 3880656, EntrySize = 396;
constexpr size_t Main = 0, Extra = 132, Snapshot = 264;

// Resolution bits.
constexpr uint32_t D1 = 1u << 0, CIF = 1u << 3, QCIF = 1u << 4, H960 = 1u << 10, P720 = 1u << 11, P960 = 1u << 12,
                   P1080 = 1u << 14, M5 = 1u << 18, N1080 = 1u << 19;
constexpr int64_t Pixels720P = 921600, Pixels1080P = 2073600;

struct Format
{
    int compression, resolution, control, quality, fps, bitRate, interval;
    bool video, audio;
};

void put(uint8_t *p, size_t offset, int value)
{
    RecordField::setInt32(p, EncodeSize, offset, value);
}

// The seven ints of a video format.
void putVideoFormat(uint8_t *p, size_t at, const Format &f)
{
    const int values[] = {f.compression, f.resolution, f.control, f.quality, f.fps, f.bitRate, f.interval};
    for (size_t i = 0; i < std::size(values); ++i)
        put(p, at + 4 * i, values[i]);
}

void putFormat(uint8_t *p, size_t at, const Format &f)
{
    putVideoFormat(p, at, f);
    p[at + 40] = f.video ? 1 : 0;
    p[at + 41] = f.audio ? 1 : 0;
}

void putList(uint8_t *p, size_t at, uint32_t bits, int count)
{
    for (int i = 0; i < count; ++i)
        put(p, at + 4 * size_t(i), (bits >> i) & 1u ? 1 : 0);
}

// An IPC encodes one sensor up to 1080P (5M on the H.265 model) and keeps a
// smart mode per stream and the H.264 profile; a DVR shares a capacity of
// four 720P streams at 25 fps among its cameras, each no more than 1080N,
// and an even share caps the extra streams; an NVR keeps its cameras'
// settings in the digital table and offers Remote Preview.
QByteArray encodeRecord(const devsim::Device &d)
{
    QByteArray r(EncodeSize, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    const bool ipc = d.kind == devsim::KindIpc, nvr = d.kind == devsim::KindNvr;
    const bool h265 = d.mainH265;
    const int own = qBound(0, d.analog, Entries);
    const int channels = qBound(0, d.analog + d.digital, Entries);
    p[6] = ipc ? 1 : 0; // H.264 profile offered
    p[7] = 1;           // the even share counts the extra streams
    p[10] = p[11] = h265 ? 1 : 0;
    p[13] = ipc ? 0 : 1; // one smart setting a channel
    p[14] = ipc ? 1 : 0; // a smart mode per stream
    p[15] = nvr ? 1 : 0; // Remote Preview
    put(p, 16, own);
    put(p, 20, d.digital > 0 ? 1 : 0);
    put(p, 28, 25);
    put(p, 32, 25);
    const int64_t power = ipc ? (h265 ? 5271552 : Pixels1080P) * 25 + 101376 * 25 : 4 * Pixels720P * 25;
    put(p, 1252644, int(power));
    put(p, 1252648, ipc ? 0 : 1);
    const uint32_t mainBits = ipc ? (P720 | P960 | P1080 | (h265 ? M5 : 0)) : (D1 | CIF | H960 | P720 | N1080);
    const uint32_t extraBits = D1 | CIF | QCIF;
    for (int ch = 0; ch < channels; ++ch) {
        put(p, 1252652 + 4 * size_t(ch), ipc ? 0 : int(Pixels1080P * 25));
        for (int m = 0; m < 32; ++m)
            put(p, 1254352 + 128 * size_t(ch) + 4 * size_t(m), int(extraBits | P720));
        // The last camera of a recorder takes no snapshot larger than CIF.
        put(p, 1252908 + 4 * size_t(ch), ch == 3 && !ipc ? int(CIF | QCIF) : 0);
    }
    put(p, 1254200, int(D1 | CIF | QCIF | P720 | P1080));

    const int mainCompression = h265 ? 8 : 7;
    const Format main{mainCompression, ipc ? 14 : 11, 1, 4, 25, ipc ? 4096 : 2048, 2, true, false};
    const Format extra{mainCompression, 3, 1, 3, 15, 384, 2, true, false};
    const Format snap{7, 3, 0, 4, ipc ? -5 : -2, 0, 1, true, false};
    for (int ch = 0; ch < own; ++ch) {
        const size_t e = ChannelEncode + EntrySize * size_t(ch);
        putFormat(p, e + Main, main);
        putFormat(p, e + Extra, extra);
        putFormat(p, e + Snapshot, snap);
    }
    // A digital channel's settings sit at its home position in its row.
    for (int ch = own; ch < channels; ++ch) {
        const size_t home = DigitalEncode + DigitalRowStride * size_t(ch) + EntrySize * size_t(ch);
        putFormat(p, home + Main, Format{7, 19, 1, 4, 25, 2048, 2, true, false});
        putFormat(p, home + Extra, extra);
        putFormat(p, home + Snapshot, snap);
        put(p, 1262556 + 9932 * size_t(ch), 0);
    }
    put(p, 3906116, 0); // PAL
    // High profile everywhere; only an IPC keeps the profile's code beside
    // the list position, a recorder's list comes from its mask.
    for (int ch = 0; ch < channels; ++ch) {
        put(p, 3914352 + 24 * size_t(ch), 3);
        put(p, 3914352 + 24 * size_t(ch) + 4, ipc ? 40 : 0);
    }
    put(p, 3915888, ipc ? 0 : 7);
    put(p, 3915892, 2);
    if (nvr) {
        putVideoFormat(p, 3916760, Format{7, 3, 1, 3, 10, 256, 2, true, false});
        p[3916760 + 28] = 1; // the preview stream on
        put(p, 3916792, int((1u << 7) | (1u << 8)));
        put(p, 3916792 + 8, int(Pixels720P * 10));
        put(p, 3916792 + 16, int(D1 | CIF | QCIF | P720 | P1080));
    }
    putList(p, 3916824, mainBits, 32);
    putList(p, 3916952, extraBits, 32);
    putList(p, 3917080, h265 ? (1u << 7) | (1u << 8) : (1u << 7), 9);
    putList(p, 3917116, h265 ? (1u << 7) | (1u << 8) : (1u << 7), 9);
    return r;
}

bool readEncode(const devsim::Device &d, int command, int, int size, const QByteArray *stored, QByteArray *record)
{
    if (stored || d.kind == devsim::KindDecoder || command != EncodeRecord || size < EncodeSize)
        return false;
    *record = encodeRecord(d);
    return true;
}

} // namespace

const ContentFamily kEncodeContent = {readEncode, nullptr};

} // namespace pardix
