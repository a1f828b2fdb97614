/*
 * Carries record settings, the recording plans of windows, and device and time entries between C
 * callers and the managers that keep them. Record settings go first into the running manager and
 * then into the settings file; reading them back uses the manager alone. Window plans sit in
 * holders obtained from the record setting manager, whose mutex is held while a holder is in use.
 * Device and time entries go straight to CSelvaneManager.
 */
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CRecordSettingManager.h"
#include "ClientSettingsKeys.h"
#include "FixedText.h"
#include "media/RecordClock.h"
#include "store/CSelvaneManager.h"
#include "store/CStorageManager.h"

#include <QSettings>

#include <cstring>

extern "C" {

HALVO_API int Halvo_Client_SetRecordSettings(const Halvo_RecordSettings *settings)
{
    if (!settings)
        return 0;
    CRecordSettingManager::RecordSettings values;
    values.leaveSpace = settings->LeaveSpace;
    values.packageTime = settings->PackageTime;
    values.isCover = settings->IsCover != 0;
    // The count comes from the caller, so it is clamped before it bounds the loop: -1 reads no
    // disk, and a value above HALVO_RECORD_DISKS_MAX reads only the slots that exist.
    const int count = qBound(0, settings->DiskCount, HALVO_RECORD_DISKS_MAX);
    for (int i = 0; i < count; ++i)
        values.disks << FixedText::read(settings->Disks[i], HALVO_RECORD_DISK_TEXT);
    CRecordSettingManager::Instance()->setRecordSettings(values);

    QSettings file(ClientSettings::configFile(CDataCenter::Instance()->SettingsBase()), QSettings::IniFormat);
    ClientSettings::kRecordIsCover.write(file, values.isCover);
    ClientSettings::kRecordLeaveSpace.write(file, values.leaveSpace);
    ClientSettings::kRecordPackageTime.write(file, values.packageTime);
    ClientSettings::kRecordDisks.write(file, values.disks);
    return 1;
}

HALVO_API int Halvo_Client_GetRecordSettings(Halvo_RecordSettings *settings)
{
    if (!settings)
        return 0;
    const CRecordSettingManager::RecordSettings values = CRecordSettingManager::Instance()->recordSettingsCopy();
    // Disk slots past DiskCount go back as zeros instead of whatever the caller's memory held.
    std::memset(settings, 0, sizeof *settings);
    settings->LeaveSpace = values.leaveSpace;
    settings->PackageTime = values.packageTime;
    settings->IsCover = values.isCover ? 1 : 0;
    settings->DiskCount = int32_t(qMin<qsizetype>(values.disks.size(), HALVO_RECORD_DISKS_MAX));
    for (int i = 0; i < settings->DiskCount; ++i)
        FixedText::write(settings->Disks[i], HALVO_RECORD_DISK_TEXT, values.disks[i]);
    return 1;
}

HALVO_API int Halvo_Client_SetSelvane(const Halvo_SelvaneInfo *info)
{
    if (!info)
        return 0;
    CRecordSettingManager *manager = CRecordSettingManager::Instance();
    // Held to the end of the function: the holder is looked up, changed and applied as one step,
    // so another thread taking this mutex cannot see a half-written plan.
    QMutexLocker lock(&manager->mutex());
    bool created = false;
    SelvaneInfoHolder *holder = manager->holder(info->Wnd, true, &created);
    // A window's first plan is set whole and inserted into storage here; a later one goes through
    // Update, with no insert from this function.
    if (created) {
        holder->set(*info);
        if (CStorageManager *storage = CStorageManager::Instance())
            storage->insertPlan(holder->get());
    } else {
        holder->Update(*info);
    }
    // The record button and the page write plans: what they ask for takes
    // effect now, not at the schedule worker's next pass seconds later.
    if (manager->diskReady() && CRecordSettingManager::clientType() != HalvoClientType_Selvane)
        manager->ApplyWindow(*holder, RecordClock::now());
    return 1;
}

HALVO_API int Halvo_Client_GetSelvane(int window, Halvo_SelvaneInfo *info)
{
    if (!info)
        return -2;
    CRecordSettingManager *manager = CRecordSettingManager::Instance();
    QMutexLocker lock(&manager->mutex());
    // Asking does not create a holder, so a window without a plan gives -1, distinct from the -2
    // for a null pointer.
    SelvaneInfoHolder *holder = manager->holder(window, false);
    if (!holder)
        return -1;
    *info = holder->get();
    return 1;
}

HALVO_API int Halvo_Client_AddSelvaneDevice(Halvo_SelvaneDeviceInfo device)
{
    return CSelvaneManager::Instance()->insertDevice(&device) ? 1 : 0;
}

HALVO_API int Halvo_Client_GetAllSelvaneDevices(Halvo_SelvaneDeviceInfo *devices, int count)
{
    return CSelvaneManager::Instance()->getAllDevices(devices, count);
}

HALVO_API int Halvo_Client_AddSelvaneTime(const Halvo_SelvaneTimeInfo *time)
{
    // && binds tighter than ?:, so a null time gives 0 and saveTime is not reached.
    return time && CSelvaneManager::Instance()->saveTime(*time) ? 1 : 0;
}

HALVO_API int Halvo_Client_RemoveSelvaneTime(int deviceId, int channel)
{
    return CSelvaneManager::Instance()->deleteTimes(deviceId, channel) ? 1 : 0;
}

HALVO_API int Halvo_Client_GetSelvaneTimeByIDandChannel(Halvo_SelvaneTimeInfo *time, int deviceId, int channel)
{
    return CSelvaneManager::Instance()->getTimes(time, deviceId, channel, 0) ? 1 : 0;
}

} // extern "C"
