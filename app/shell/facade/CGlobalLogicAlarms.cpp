// Alarm settings and the alarm upload, passed to the library.
#include "CGlobalLogic.h"

// Each call forwards its arguments to the library through m_env.api and returns the library's
// result unchanged, so the meaning of the number is the library's. Device ids arrive as long and
// are narrowed to int; window numbers go through as given.
int CGlobalLogic::getDeviceAlarmSettingConfig(long device, int channel, AlarmTypeSettings *settings)
{
    return m_env.api.GetDeviceAlarmSettingConfig(int(device), channel, settings);
}

int CGlobalLogic::setDeviceAlarmSettingConfig(long device, int channel, const AlarmTypeSettings *settings)
{
    return m_env.api.SetDeviceAlarmSettingConfig(int(device), channel, settings);
}

int CGlobalLogic::getAlarmSettings(int window, AlarmTypeSettings *settings)
{
    return m_env.api.GetAlarmSettings(window, settings);
}

int CGlobalLogic::setAlarmSettings(int window, const AlarmTypeSettings *settings)
{
    return m_env.api.SetAlarmSettings(window, settings);
}

int CGlobalLogic::uploadAlarm(int window, int alarm)
{
    return m_env.api.UploadAlarm(window, alarm);
}
