#include "CAlarmRecordHandle.h"

#include "AlarmBegins.h"
#include "AlarmSettingsRecord.h"
#include "CAlarmRecord.h"

namespace {

CAlarmRecordHandle *g_handle = nullptr;

bool recordableType(int type)
{
    switch (type) {
    case 1: // external input
    case 2: // motion
    case 3: // video analyse
    case 7: // blur check
    case 8: // human detect
    case 9: // face detect
        return true;
    default:
        return false;
    }
}

} // namespace

CAlarmRecordHandle *CAlarmRecordHandle::Instance()
{
    if (!g_handle)
        g_handle = new CAlarmRecordHandle;
    return g_handle;
}

void CAlarmRecordHandle::UnInstance()
{
    delete g_handle;
    g_handle = nullptr;
}

CAlarmRecordHandle::~CAlarmRecordHandle()
{
    // A running record's timer dies with it; no stop goes out.
    qDeleteAll(m_records);
}

QString CAlarmRecordHandle::keyOf(int device, int channel)
{
    return QStringLiteral("%1:%2").arg(device).arg(channel);
}

void CAlarmRecordHandle::onAlarmInfo(Halvo_LogInfo alarm)
{
    const int type = alarm.SubLogType;
    // The end of an alarm never starts a recording.
    if (!recordableType(type) || !alarmBegins(alarm))
        return;
    const AlarmTypeSettings settings = channelAlarmSettings(alarm.DeviceID, alarm.ChannelID);
    const AlarmTypeSetting *entry = alarmSettingEntry(settings, type);
    if (!entry || !entry->RecordEnable)
        return;

    const QString key = keyOf(alarm.DeviceID, alarm.ChannelID);
    CAlarmRecord *record = m_records.value(key);
    if (record) {
        if (!record->isRunning())
            record->resetRecord(alarm.DeviceID, alarm.ChannelID, type, entry->RecordTime);
    } else {
        for (auto it = m_records.begin(); it != m_records.end(); ++it) {
            if (!it.value()->isRunning()) {
                record = it.value();
                // Filed under the channel it now records, so that channel's
                // next alarm finds it and its old channel gets another.
                m_records.erase(it);
                m_records.insert(key, record);
                break;
            }
        }
        if (record) {
            record->resetRecord(alarm.DeviceID, alarm.ChannelID, type, entry->RecordTime);
        } else {
            const int window = FirstWindow + int(m_records.size());
            if (window > LastWindow)
                return; // every window number the library knows is busy
            record = new CAlarmRecord(alarm.DeviceID, alarm.ChannelID, type, entry->RecordTime, window);
            m_records.insert(key, record);
        }
    }
    record->start();
}
