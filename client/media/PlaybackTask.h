#pragma once

#include "api/TaskRecord.h"

#include <QByteArray>

#include <cstring>

// The two texts of playback tasks: the payload's two halves of 256 bytes,
// each read bounded and written NUL-terminated.
namespace PlaybackTask {

constexpr int kTextSize = 256;

inline QByteArray Text(const TaskRecord &r, int which)
{
    const char *p = r.Payload + (which == 2 ? kTextSize : 0);
    size_t n = 0;
    while (n < size_t(kTextSize) && p[n])
        ++n;
    return QByteArray(p, int(n));
}

// Whether a text goes whole into a half, its NUL included.
inline bool Fits(const QByteArray &text)
{
    return text.size() < kTextSize;
}

inline void SetText(TaskRecord &r, int which, const QByteArray &text)
{
    char *p = r.Payload + (which == 2 ? kTextSize : 0);
    std::memset(p, 0, kTextSize);
    std::memcpy(p, text.constData(), size_t(qMin(int(text.size()), kTextSize - 1)));
}

} // namespace PlaybackTask
