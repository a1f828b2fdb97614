// Local recording: settings, schedules and the recording calls of the pages.
#include "CGlobalLogic.h"
#include "CMainIni.h"

#include "../ShellLog.h"
#include "CMainIni.h"

#include "FixedText.h"

#include <cstring>

namespace {

// Reads and writes the recording settings and starts or stops recordings by hand, by schedule or
// by alarm. The folder helpers and the schedule helper serve the methods below: a folder is read
// and written through one export with a direction flag, 0 to read and 1 to write, and startRecord
// and stopRecord only flip the enable flag of a window's schedule. Alarm recordings get a time
// span built around the current clock, reaching back by the configured pre-record time. In
// schedule mode the alarms enter through onScheduleAlarm, which turns each one into a start or a
// stop. A folder that can't be read comes back as a null string.
template <typename Call> QString readFolder(Call call)
{
    char buffer[HALVO_RECORD_PATH_SIZE] = {};
    if (!call(buffer, uint8_t(0)))
        return QString();
    return FixedText::read(buffer, sizeof buffer);
}

// The path is copied into a zeroed buffer of the full HALVO_RECORD_PATH_SIZE, because the export
// takes a writable buffer for both directions. Passing the text's own bytes would give it less
// room than it may expect.
template <typename Call> int writeFolder(Call call, const QString &path)
{
    char buffer[HALVO_RECORD_PATH_SIZE] = {};
    FixedText::write(buffer, sizeof buffer, path);
    return call(buffer, uint8_t(1));
}

// The window's schedule as the library keeps it (the default schedule when it
// keeps none), switched on or off.
void setScheduleEnable(const HalvoApi &api, int window, uint8_t enable)
{
    Halvo_SelvaneInfo info{};
    info.Wnd = window;
    info.DaysOfWeek = 1;
    // Last second of a day, 24 * 3600 - 1, which is 23:59:59.
    info.End = 86399;
    info.bDaysWeek = info.bMon = info.bTue = info.bWedn = info.bThur = info.bFri = info.bSat = info.bSun = 1;
    // The defaults are set before this call, so a schedule the library holds replaces them. In the
    // other order they would wipe out the user's times.
    api.GetSelvane(window, &info);
    // Has to follow the read, which would otherwise overwrite the new flag with the stored one.
    info.Enable = enable;
    api.SetSelvane(&info);
}

} // namespace

int CGlobalLogic::setRecordSettings(const Halvo_RecordSettings *settings)
{
    return m_env.api.SetRecordSettings(settings);
}

int CGlobalLogic::getRecordSettings(Halvo_RecordSettings *settings)
{
    return m_env.api.GetRecordSettings(settings);
}

int CGlobalLogic::setSelvane(const Halvo_SelvaneInfo *info)
{
    return m_env.api.SetSelvane(info);
}

int CGlobalLogic::getSelvane(int window, Halvo_SelvaneInfo *info)
{
    return m_env.api.GetSelvane(window, info);
}

int CGlobalLogic::addSelvaneDevice(const Halvo_SelvaneDeviceInfo &device)
{
    return m_env.api.AddSelvaneDevice(device);
}

int CGlobalLogic::getAllSelvaneDevices(Halvo_SelvaneDeviceInfo *devices, int count)
{
    return m_env.api.GetAllSelvaneDevices(devices, count);
}

int CGlobalLogic::addSelvaneTime(const Halvo_SelvaneTimeInfo *time)
{
    return m_env.api.AddSelvaneTime(time);
}

int CGlobalLogic::removeSelvaneTime(int device, int channel)
{
    return m_env.api.RemoveSelvaneTime(device, channel);
}

int CGlobalLogic::getSelvaneTimeByIDandChannel(Halvo_SelvaneTimeInfo *time, int device, int channel)
{
    return m_env.api.GetSelvaneTimeByIDandChannel(time, device, channel);
}

// Hands the folder over in the local 8-bit encoding. The converted bytes live only until the call
// returns.
int CGlobalLogic::startManualRecord(int window, const QString &folder)
{
    return m_env.api.StartManualRecord(window, 0, folder.toLocal8Bit().constData());
}

int CGlobalLogic::stopManualRecord(int window)
{
    return m_env.api.StopManualRecord(window);
}

int CGlobalLogic::stopAllRecord()
{
    return m_env.api.StopAllRecord();
}

QString CGlobalLogic::recordPath()
{
    return readFolder(m_env.api.RecordPath);
}

int CGlobalLogic::setRecordPath(const QString &path)
{
    return writeFolder(m_env.api.RecordPath, path);
}

QString CGlobalLogic::alarmRecordPath()
{
    return readFolder(m_env.api.AlarmRecordPath);
}

int CGlobalLogic::setAlarmRecordPath(const QString &path)
{
    return writeFolder(m_env.api.AlarmRecordPath, path);
}

int CGlobalLogic::startDevAlarmRecord(int device, int channel, int alarmType, qint64 start, qint64 end, int window)
{
    return m_env.api.StartDevAlarmRecord(device, channel, alarmType, start, end, window);
}

// Builds the span from the current time. With a pre-record time of 5 and seconds at 30 it runs
// from 5 seconds ago to 30 seconds ahead, 35 in all. The six arguments of the inner call select
// the other overload, so this doesn't call itself.
int CGlobalLogic::startDevAlarmRecord(int device, int channel, int alarmType, int seconds, int window)
{
    // The clock is read once for both ends. Two reads could fall into different seconds and change
    // the length of the span.
    const qint64 at = now().toSecsSinceEpoch();
    return startDevAlarmRecord(device, channel, alarmType, at - CMainIni::getPreRecordTime(), at + seconds, window);
}

int CGlobalLogic::stopDevAlarmRecord(int device, int channel, int alarmType, int window)
{
    return m_env.api.StopDevAlarmRecord(device, channel, alarmType, window);
}

// Same reach back as startDevAlarmRecord, but the end is fixed at AlarmRecordSeconds from now and
// no window is named.
int CGlobalLogic::startAlarmRecord(int device, int channel, int alarmType)
{
    const qint64 seconds = now().toSecsSinceEpoch();
    return m_env.api.StartAlarmRecord(device, channel, alarmType, seconds - CMainIni::getPreRecordTime(),
                                      seconds + AlarmRecordSeconds);
}

int CGlobalLogic::stopAlarmRecord(int device, int channel, int alarmType)
{
    return m_env.api.StopAlarmRecord(device, channel, alarmType, 0, 0);
}

void CGlobalLogic::onScheduleAlarm(const Halvo_LogInfo &alarm)
{
    // Zeroed first, so a failed lookup logs an empty address and not stray bytes. The record
    // serves only the log line; the alarm is handled even without it.
    Halvo_DeviceInfo device{};
    getDeviceInfo(alarm.DeviceID, &device);
    qCDebug(lcShell).noquote() << "CGlobalLogic::onAlarmInfo " << alarm.DeviceID << FixedText::read(device.Address)
                               << alarm.ChannelID << alarm.SubLogType << alarm.AlarmState;
    std::memset(device.Password, 0, sizeof device.Password);
    // The facade keeps no state between alarms: every start and every stop
    // goes to the library, which counts them per channel.
    if (alarm.AlarmState == 0)
        startAlarmRecord(alarm.DeviceID, alarm.ChannelID, alarm.SubLogType);
    else
        stopAlarmRecord(alarm.DeviceID, alarm.ChannelID, alarm.SubLogType);
}

// Only the answer 1 counts as recording; other values, error codes among them, read as not
// recording.
bool CGlobalLogic::isRecording(int window)
{
    return m_env.api.isRecording(window) == 1;
}

void CGlobalLogic::startRecord(int window)
{
    setScheduleEnable(m_env.api, window, 1);
}

void CGlobalLogic::stopRecord(int window)
{
    setScheduleEnable(m_env.api, window, 0);
}

// The choice follows what the library reports at this moment, while the action changes the
// schedule's enable flag. No state is remembered here between two calls.
void CGlobalLogic::switchRecord(int window)
{
    if (isRecording(window))
        stopRecord(window);
    else
        startRecord(window);
}
