#pragma once

#include "HalvoClient.h"

// The client alarm settings of a device channel as a fresh record holds
// them before the library fills it: every switch off, 20 seconds of show
// and record time per type.
AlarmTypeSettings freshAlarmSettings();

// The entry of an alarm type in a settings record, or null for a type
// outside the record.
const AlarmTypeSetting *alarmSettingEntry(const AlarmTypeSettings &settings, int type);

// The settings of a device channel through the facade, over a fresh record.
AlarmTypeSettings channelAlarmSettings(int device, int channel);
