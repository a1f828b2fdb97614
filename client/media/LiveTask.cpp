/*
 * Packs and unpacks the payload of live-view tasks and turns window numbers into usable ranges and
 * native handles. Texts and points share the same payload bytes, so a task carries one or the
 * other, and the reader must know which was written.
 */
#include "LiveTask.h"

#include "CDecodeChannelManager.h"
#include "FixedText.h"
#include "api/CMessageCenter.h"

#include <algorithm>

namespace LiveTask {

WindowRange ClampWindowRange(int first, int end)
{
    // In 64 bits: first + 1 and the bounds stay exact for every int.
    constexpr int64_t kPorts = CDecodeChannelManager::kMaxChannels;
    const int64_t wantedEnd = end == -1 ? int64_t(first) + 1 : int64_t(end);
    // The end is clamped against lo, not 0, so an end below first gives an empty range. First 5
    // with end -1 gives [5, 6); first -3 with end 2 gives [0, 2).
    const int64_t lo = std::clamp<int64_t>(first, 0, kPorts);
    const int64_t hi = std::clamp<int64_t>(wantedEnd, lo, kPorts);
    return WindowRange{int(lo), int(hi)};
}

QString Text(const TaskRecord &r)
{
    return FixedText::read(r.Payload, kTextSize);
}

void SetText(TaskRecord &r, const QString &text)
{
    FixedText::write(r.Payload, kTextSize, text);
}

QPoint Point(const TaskRecord &r, int half)
{
    // Copied bytewise, which needs no alignment of the payload; half 1 starts at byte 256.
    int32_t xy[2];
    std::memcpy(xy, r.Payload + half * kHalf, sizeof xy);
    return QPoint(xy[0], xy[1]);
}

void SetPoint(TaskRecord &r, int half, QPoint p)
{
    const int32_t xy[2] = {p.x(), p.y()};
    std::memcpy(r.Payload + half * kHalf, xy, sizeof xy);
}

intptr_t WindowHandle(int windowNo, intptr_t fallback)
{
    CMessageCenter *center = CMessageCenter::Existing();
    if (!center)
        return fallback;
    PlayWindow *window = nullptr;
    // The pop-ups register their windows from 384 as live windows; the fixed
    // alarm windows only serve a number nobody registered.
    if (CMessageCenter::IsLiveWindow(windowNo)) {
        window = center->GetPlayWindow(windowNo);
        // For example, an unregistered window 390 is looked up as alarm window 6.
        if (!window && windowNo >= 384 && windowNo < 384 + CMessageCenter::kAlarmWindows)
            window = center->GetAlarmWindow(windowNo - 384);
    } else if (windowNo >= CMessageCenter::kLiveWindows && windowNo < 384) {
        window = center->GetPlaybackWindow(windowNo);
    }
    // A registered window that has no native handle yet also yields the fallback.
    if (window && window->GetDisplayHandle())
        return window->GetDisplayHandle();
    return fallback;
}

} // namespace LiveTask
