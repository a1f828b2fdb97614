#pragma once

#include "HalvoClient.h"

// Whether an alarm record announces the start of an alarm rather than its
// end. An external input begins at every state but 0, every other type at
// every state but 1. The alarm list's "Happen"/"Stop" words, the alarm sound,
// the pop-up, the map marks and the alarm recordings all follow this one rule.
inline bool alarmBegins(int type, int state)
{
    if (type == 1)
        return state != 0;
    return state != 1;
}

inline bool alarmBegins(const Halvo_LogInfo &alarm)
{
    return alarmBegins(alarm.SubLogType, alarm.AlarmState);
}
