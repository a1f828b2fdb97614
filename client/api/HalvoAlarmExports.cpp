// Alarm settings of device channels, by device and channel or by the live
// window that shows the channel.
#include "HalvoClient.h"

#include "CAlarmSettingCache.h"
#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "LibraryGuard.h"
#include "store/CAlarmManager.h"

#include <cstring>

namespace {

// Finds the live window for a number, or null when there is no message center, the number is out
// of range, or the window has no native display handle. Both window-based exports below rely on it
// before they ask for a device and channel.
PlayWindow *RegisteredLiveWindow(int window)
{
    CMessageCenter *center = CMessageCenter::Existing();
    if (!center || window < 0 || window >= CMessageCenter::kLiveWindows)
        return nullptr;
    PlayWindow *w = center->GetPlayWindow(window);
    return w && w->GetDisplayHandle() != 0 ? w : nullptr;
}

} // namespace

HALVO_API int Halvo_Client_GetDeviceAlarmSettingConfig(int deviceId, int channel, AlarmTypeSettings *settings)
{
    return LibraryGuard::WhenRunning(
        [&] { return CDataCenter::Instance()->GetDeviceAlarmSettingConfig(deviceId, channel, settings); });
}

HALVO_API int Halvo_Client_SetDeviceAlarmSettingConfig(int deviceId, int channel, const AlarmTypeSettings *settings)
{
    return LibraryGuard::WhenRunning(
        [&] { return CDataCenter::Instance()->SetDeviceAlarmSettingConfig(deviceId, channel, settings); });
}

// The window is checked before the record, so a null record answers -1 for an unregistered window
// and 0 for a registered one.
HALVO_API int Halvo_Client_SetAlarmSettings(int window, const AlarmTypeSettings *settings)
{
    return LibraryGuard::WhenRunning([&] {
        PlayWindow *w = RegisteredLiveWindow(window);
        if (!w)
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        if (!settings)
            return 0;
        // The caller's record is const and its device and channel are ignored, so a copy takes
        // them from the window: settings read from device 3 and set on a window showing device 7
        // are stored for device 7.
        AlarmTypeSettings record;
        std::memcpy(&record, settings, sizeof record);
        record.DevID = w->GetDeviceId();
        record.Channel = w->GetChannel();
        // The cache is handed the database write as a function and tells it through isNew whether
        // the channel needs a new row set or an update. Its answer alone decides between 1 and 0.
        const bool stored = CAlarmSettingCache::Instance()->Store(
            record.DevID, record.Channel, record, [](const AlarmTypeSettings &r, bool isNew) {
                CAlarmManager *store = CAlarmManager::Instance();
                return isNew ? store->insertAlarm(r) : store->updateAlarm(r);
            });
        return stored ? 1 : 0;
    });
}

HALVO_API int Halvo_Client_GetAlarmSettings(int window, AlarmTypeSettings *settings)
{
    return LibraryGuard::WhenRunning([&] {
        PlayWindow *w = RegisteredLiveWindow(window);
        // An unregistered window gives -2 here, while Halvo_Client_SetAlarmSettings gives -1 for
        // it; here -1 means that the cache has nothing for the channel.
        if (!settings || !w)
            return -2;
        AlarmTypeSettings cached;
        if (!CAlarmSettingCache::Instance()->Read(w->GetDeviceId(), w->GetChannel(), cached))
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        // Fields are copied one by one because the rest of the caller's record is left alone:
        // ShowTime, RecordTime, PTZType and the other fields not named here keep what the caller
        // had in them, so they must not be read as stored settings.
        settings->DevID = cached.DevID;
        settings->Channel = cached.Channel;
        for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
            const AlarmTypeSetting &from = cached.Entries[i];
            AlarmTypeSetting &to = settings->Entries[i];
            to.Type = from.Type;
            to.Enable = from.Enable;
            to.Sound = from.Sound;
            to.MaxWnd = from.MaxWnd;
            // Copies the full 256-byte field, so the terminator comes along and no remainder of a
            // longer earlier path stays behind it.
            std::memcpy(to.SoundFile, from.SoundFile, sizeof to.SoundFile);
        }
        return 1;
    });
}
