/*
 * Cuts a pushed byte stream into whole private frames and hands them out one at a time.
 * Quendle_Push appends to one buffer and Quendle_GetFrame reads on from pos, so a caller pushes
 * and then calls Quendle_GetFrame until it answers 0. Skipped or dropped bytes set gap, which
 * marks the next frame handed out as incomplete and is then cleared.
 */
#include "Quendle.h"

#include "PrivateFrame.h"
#include "UnitCutter.h"

#include <QByteArray>
#include <cstring>

using namespace torvin::player;

struct Quendle
{
    QByteArray buffer;
    qsizetype pos = 0;
    QByteArray frame; // the frame handed out last
    qsizetype limit = 0;
    bool gap = false;
    int codec = 0;
};

extern "C" {

QuendleHandle Quendle_Create(int32_t bufferSize)
{
    if (bufferSize <= 0)
        return nullptr;
    auto *q = new Quendle;
    q->limit = bufferSize;
    return q;
}

int32_t Quendle_Push(QuendleHandle q, const uint8_t *data, int32_t length)
{
    if (!q || !data || length <= 0)
        return 0;
    // Consumed bytes leave the buffer here, so pos has to return to 0 with them; the size check
    // below then counts unread bytes alone.
    q->buffer.remove(0, q->pos);
    q->pos = 0;
    q->buffer.append(reinterpret_cast<const char *>(data), length);
    // The most a frame may span is the buffer; beyond it the oldest bytes go.
    const qsizetype limit = std::max<qsizetype>(q->limit, qsizetype(PrivateFrame::MaxPayloadLength) + 16);
    // A bufferSize below the largest payload plus 16 is raised to that sum.
    if (q->buffer.size() > limit) {
        q->buffer.remove(0, q->buffer.size() - limit);
        q->gap = true;
    }
    return 1;
}

int32_t Quendle_GetFrame(QuendleHandle q, Quendle_Frame *out)
{
    if (!q || !out)
        return 0;
    for (;;) {
        const auto *p = reinterpret_cast<const uint8_t *>(q->buffer.constData()) + q->pos;
        const size_t n = size_t(q->buffer.size() - q->pos);
        PrivateFrame::Parsed h;
        const PrivateFrame::ReadResult r = PrivateFrame::readHeader(p, n, h);
        if (r == PrivateFrame::NeedMore)
            return 0;
        if (r == PrivateFrame::Damaged) {
            // Not at a frame: find the next frame code.
            size_t i = 1;
            while (i + 4 <= n && !PrivateFrame::hasFrameCode(p + i, n - i))
                ++i;
            // With no code found, the last three bytes stay, since a code may be split between two
            // pushes: for n = 10 the scan stops at i = 7 and skips seven bytes.
            if (i + 4 > n)
                i = n > 3 ? n - 3 : 0;
            if (i == 0)
                return 0;
            q->pos += qsizetype(i);
            q->gap = true;
            continue;
        }
        const size_t total = h.headerSize + h.payloadLength;
        if (n < total)
            return 0;
        // The bytes are copied out, so a later change to buffer does not touch the frame behind
        // out->data.
        q->frame = QByteArray(reinterpret_cast<const char *>(p), qsizetype(total));
        q->pos += qsizetype(total);
        std::memset(out, 0, sizeof *out);
        out->data = reinterpret_cast<const uint8_t *>(q->frame.constData());
        out->length = int32_t(total);
        out->complete = q->gap ? 0 : 1;
        q->gap = false;
        switch (h.kind) {
        case PrivateFrame::KeyFrame:
        case PrivateFrame::VideoFrame: {
            out->type = QUENDLE_FRAME_VIDEO;
            out->subType = h.kind == PrivateFrame::KeyFrame ? QUENDLE_VIDEO_KEY : QUENDLE_VIDEO_OTHER;
            const int named = PrivateFrame::namedCodec(h);
            // p still points at this frame although pos has moved on, because buffer is unchanged.
            // A frame that neither names nor reveals its codec gets the last one known.
            const int c = named ? named : sniffCodec(p + h.headerSize, h.payloadLength);
            if (c)
                q->codec = c;
            out->codec = q->codec;
            out->frameRate = h.frameRate;
            out->width = h.width;
            out->height = h.height;
            break;
        }
        case PrivateFrame::AudioFrame:
            // The maker's audio is G.711, always narrow band.
            out->type = QUENDLE_FRAME_AUDIO;
            out->bitsPerSample = 16;
            out->sampleRate = 8000;
            break;
        case PrivateFrame::InfoFrame:
            out->type = QUENDLE_FRAME_OTHER;
            break;
        }
        return 1;
    }
}

void Quendle_Destroy(QuendleHandle q)
{
    delete q;
}

} // extern "C"
