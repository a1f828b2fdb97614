/*
 * Starts each channel's settings from built-in defaults and lets the facade write over them.
 */
#include "AlarmSettingsRecord.h"

#include "CGlobalLogic.h"

#include <cstring>

AlarmTypeSettings freshAlarmSettings()
{
    AlarmTypeSettings record;
    // Zeroes the fields the loop below leaves out, ShowVideo and PTZType among them.
    std::memset(&record, 0, sizeof record);
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        AlarmTypeSetting &e = record.Entries[i];
        e.Type = i;
        e.Sound = 1;
        e.ShowTime = 20;
        e.RecordTime = 20;
        e.IgnoredSecond = 5;
        e._nEndTime = 86399;
    }
    return record;
}

const AlarmTypeSetting *alarmSettingEntry(const AlarmTypeSettings &settings, int type)
{
    if (type < 0 || type >= HALVO_ALARM_TYPES)
        return nullptr;
    return &settings.Entries[type];
}

AlarmTypeSettings channelAlarmSettings(int device, int channel)
{
    AlarmTypeSettings settings = freshAlarmSettings();
    // The call's result is dropped: whatever it leaves unwritten keeps its default.
    CGlobalLogic::Instance()->getDeviceAlarmSettingConfig(device, channel, &settings);
    return settings;
}
