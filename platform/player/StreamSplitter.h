#pragma once

#include "MediaUnit.h"

#include <QByteArray>

namespace torvin::player {

// Turns pushed stream chunks of any size into whole frames. Not locked: one
// owner feeds and drains it.
class StreamSplitter
{
public:
    void push(const uint8_t *data, size_t length);
    // The next whole frame; false when more bytes are needed.
    bool next(MediaUnit &unit);
    // No more bytes follow: a trailing access unit becomes a frame.
    void finish() { m_atEnd = true; }
    void clear();
    int codec() const { return m_codec; }
    size_t pendingBytes() const { return size_t(m_buffer.size()) - m_pos; }

private:
    QByteArray m_buffer;
    size_t m_pos = 0;
    int m_codec = 0;
    bool m_atEnd = false;
    bool m_gap = false;
};

} // namespace torvin::player
