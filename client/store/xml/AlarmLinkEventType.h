#pragma once

#include <cstdint>

// The kinds of device alarm that the alarm linkage reacts to.
enum AlarmLinkEventType : uint16_t
{
    AlarmSensor = 0,
    MotionDetecet = 1,
    VideoShelter = 2,
    VideoLost = 3,
};

namespace AlarmLinkKinds {

// The fixed order in which the model and its file walk the kinds.
constexpr uint16_t kOrder[] = {MotionDetecet, VideoLost, AlarmSensor, VideoShelter};

// Element name of a kind; nullptr for a value that is no kind.
inline const char *elementName(uint16_t kind)
{
    switch (kind) {
    case AlarmSensor:
        return "AlarmSensor";
    case MotionDetecet:
        return "MotionDetecet";
    case VideoShelter:
        return "VideoShelter";
    case VideoLost:
        return "VideoLost";
    default:
        return nullptr;
    }
}

} // namespace AlarmLinkKinds
