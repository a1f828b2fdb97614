#include "LiveTask.h"

#include "FixedText.h"
#include "api/CMessageCenter.h"

namespace LiveTask {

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
    if (windowNo >= 0 && windowNo < CMessageCenter::kLiveWindows)
        window = center->GetPlayWindow(windowNo);
    else if (windowNo >= 384 && windowNo < 384 + CMessageCenter::kAlarmWindows)
        window = center->GetAlarmWindow(windowNo - 384);
    else if (windowNo >= CMessageCenter::kLiveWindows && windowNo < 384)
        window = center->GetPlaybackWindow(windowNo);
    if (window && window->GetDisplayHandle())
        return window->GetDisplayHandle();
    return fallback;
}

} // namespace LiveTask
