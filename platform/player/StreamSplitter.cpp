/*
 * Buffers pushed bytes and hands them out as frames. Each pull runs the cutter at the read
 * position and moves past what it consumed, looping over skipped bytes until a frame is whole or
 * more input is needed. The codec learned on the way is kept for later cuts.
 */
#include "StreamSplitter.h"

#include "UnitCutter.h"

namespace torvin::player {

void StreamSplitter::push(const uint8_t *data, size_t length)
{
    // Drops consumed bytes only when they pass 1 MiB or half the buffer: 600 read of 1000 moves
    // the remaining 400 down. This avoids moving data on every push.
    if (m_pos > 0 && (m_pos > 1024 * 1024 || m_pos * 2 > size_t(m_buffer.size()))) {
        m_buffer.remove(0, qsizetype(m_pos));
        m_pos = 0;
    }
    m_buffer.append(reinterpret_cast<const char *>(data), qsizetype(length));
    m_atEnd = false;
}

bool StreamSplitter::next(MediaUnit &unit)
{
    for (;;) {
        const auto *p = reinterpret_cast<const uint8_t *>(m_buffer.constData()) + m_pos;
        const size_t n = pendingBytes();
        const UnitCut cut = cutUnit(p, n, m_atEnd, m_codec);
        if (cut.result == UnitCut::NeedMore)
            return false;
        m_pos += cut.length;
        if (cut.result == UnitCut::Skip) {
            // A vendor header is expected framing, anything else is lost data.
            if (!(cut.length == kVendorStreamHeaderLength && isVendorStreamHeader(p, n)))
                m_gap = true;
            continue;
        }
        unit = cut.meta;
        unit.payload = QByteArray(reinterpret_cast<const char *>(p + cut.dataOffset), qsizetype(cut.dataLength));
        // Skipped bytes mark the following frame incomplete, except a key frame, which decodes
        // without earlier pictures.
        unit.complete = !m_gap || unit.key;
        m_gap = false;
        return true;
    }
}

void StreamSplitter::clear()
{
    m_buffer.clear();
    m_pos = 0;
    m_codec = 0;
    m_atEnd = false;
    m_gap = false;
}

} // namespace torvin::player
