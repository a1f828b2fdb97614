// Alarm settings of device channels: served from the alarm-settings cache,
// written through the alarm-settings store.
#include "CAlarmSettingCache.h"
#include "CDataCenter.h"

#include "ApiLog.h"
#include "AppPaths.h"
#include "SafePath.h"
#include "store/CAlarmManager.h"

#include <cstring>
#include <iterator>

namespace {

// Alarm settings are read and written here with one rule for sounds: a stored entry whose sound is
// the default holds an empty name, and the full path is filled in on the way out.
// SetDeviceAlarmSettingConfig clears a path equal to the default, and GetDeviceAlarmSettingConfig
// puts it back for the language then in use. Both build the path with GetDefaultAlarmSound, which
// indexes this table by alarm type, so the order of the names must match the entry order in
// AlarmTypeSettings.
const char *const kSoundNames[HALVO_ALARM_TYPES] = {
    "lost",      "outAlarm",  "motion",      "videoAnalyse", "cover", "diskfull",
    "diskerror", "blurCheck", "humanDetect", "facedetect",   "",
};

} // namespace

QString CDataCenter::GetDefaultAlarmSound(int type) const
{
    // The range check keeps a bad type from reading outside the table.
    const QString name = type >= 0 && type < HALVO_ALARM_TYPES ? QLatin1String(kSoundNames[type]) : QString();
    // The language comes from an editable settings file: one path component,
    // so the sound stays in the application's folder.
    return AppPaths::appDir() + QStringLiteral("/sound/") + SafePath::component(Language()) + QLatin1Char('/') + name +
           QStringLiteral(".wav");
}

int CDataCenter::GetDeviceAlarmSettingConfig(int deviceId, int channel, AlarmTypeSettings *out)
{
    if (!out)
        return -2;
    AlarmTypeSettings cached;
    // A channel with no cached settings is no error: the caller's record gets the defaults, and
    // the result is 1 as for a hit.
    if (!CAlarmSettingCache::Instance()->Read(deviceId, channel, cached)) {
        CAlarmSettingCache::FillDefaults(*out, deviceId, channel,
                                         [this](int type) { return GetDefaultAlarmSound(type).toLocal8Bit(); });
        return 1;
    }
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        // The path is filled into the local record, so what goes back to the cache through Store
        // is decided by the setter alone.
        AlarmTypeSetting &e = cached.Entries[i];
        if (e.SoundFile[0] == '\0') {
            const QByteArray sound = GetDefaultAlarmSound(i).toLocal8Bit();
            std::strncpy(e.SoundFile, sound.constData(), sizeof e.SoundFile - 1);
        }
    }
    std::memcpy(out, &cached, sizeof cached);
    return 1;
}

int CDataCenter::SetDeviceAlarmSettingConfig(int deviceId, int channel, const AlarmTypeSettings *settings)
{
    if (!settings)
        return 0;
    AlarmTypeSettings record;
    std::memcpy(&record, settings, sizeof record);
    // The rows belong to the channel asked for, whatever the record says.
    record.DevID = deviceId;
    record.Channel = channel;
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        AlarmTypeSetting &e = record.Entries[i];
        // The array comes from the caller and may lack a terminator, which the QByteArray built on
        // the next line needs to find its end.
        e.SoundFile[sizeof e.SoundFile - 1] = '\0';
        // Storing the path itself would tie the entry to today's language; cleared, it follows a
        // later change of Language().
        if (QByteArray(e.SoundFile) == GetDefaultAlarmSound(i).toLocal8Bit())
            std::memset(e.SoundFile, 0, sizeof e.SoundFile);
    }
    const bool stored =
        CAlarmSettingCache::Instance()->Store(deviceId, channel, record, [](const AlarmTypeSettings &r, bool isNew) {
            // The cache says through isNew whether the channel needs an insert or an update, and
            // the result of that write decides between 1 and 0.
            CAlarmManager *store = CAlarmManager::Instance();
            if (!isNew)
                return store->updateAlarm(r);
            if (store->insertAlarm(r))
                return true;
            qCDebug(lcApi) << "CAlarmManager::Instance()->insertAlarm failed";
            return false;
        });
    return stored ? 1 : 0;
}

bool CDataCenter::RemoveDeviceAlarmSettings(int deviceId)
{
    return CAlarmManager::Instance()->deleteDeviceAlarms(deviceId);
}

void CDataCenter::LoadAlarmSettings()
{
    CAlarmManager::Instance()->readAllAlarms();
}
