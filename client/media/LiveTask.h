#pragma once

#include "api/TaskRecord.h"

#include <QPoint>
#include <QString>

#include <cstring>

// The fields of live-view tasks beyond the named ones: two texts (or two
// points) in the payload's halves and the eleventh argument in its last four
// bytes.
namespace LiveTask {

constexpr int kTextSize = 512;
constexpr int kHalf = 256;
constexpr int kArg11Offset = 512;

inline int32_t Arg11(const TaskRecord &r)
{
    int32_t v;
    std::memcpy(&v, r.Payload + kArg11Offset, sizeof v);
    return v;
}
inline void SetArg11(TaskRecord &r, int32_t v)
{
    std::memcpy(r.Payload + kArg11Offset, &v, sizeof v);
}

// The text of the first 512 bytes, bounded.
QString Text(const TaskRecord &r);
// Written NUL-terminated into the first 512 bytes, cut at a character boundary.
void SetText(TaskRecord &r, const QString &text);

// A point: x then y, two 32-bit values at the start of a half (0 or 1).
QPoint Point(const TaskRecord &r, int half);
void SetPoint(TaskRecord &r, int half, QPoint p);

// The play windows first..end-1 of a caller (only first when end is -1),
// clamped to the decode ports that exist: [First, End) is empty or lies in
// 0..CDecodeChannelManager::kMaxChannels, whatever the two numbers were.
struct WindowRange
{
    int First;
    int End;
};
WindowRange ClampWindowRange(int first, int end);

// The native handle of a play window by its number, from the play-window
// registry; fallback when the window is not registered there.
intptr_t WindowHandle(int windowNo, intptr_t fallback);

} // namespace LiveTask
