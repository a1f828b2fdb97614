// The data center's device and group rules: duplicate and existence checks
// before the store is called, the first login and live window of a new
// device, the reconnect after a change of connection fields, and the logout
// and clean-up around a removal.
#include "CDataCenter.h"

#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "FixedText.h"
#include "IPinger.h"
#include "PlayWindow.h"
#include "store/CDeviceInfoManager.h"
#include "store/CSelvaneManager.h"
#include "store/StoreSupport.h"

#include <QByteArray>

#include <cstring>
#include <mutex>

namespace {

// Adding, editing and removing devices all go through the device store, with the side effects
// arranged around that call. AddDevice inserts first and only then queues a login and reserves a
// window, since both need the new ID. EditDevice compares the record before and after to decide on
// a reconnect. Removing a logged-in device asks the registered closer for a logout, waits on
// m_removeSemaphore, and then lets ForgetDevice drop what is kept under the ID.
constexpr int kAddPingTimeoutMs = 100;
constexpr int kLiveWindows = 256;
// A removal gives up when no logout comes within this time; the device stays.
constexpr int kRemoveWaitMs = 5000;

// Guards g_closer, which can be set on one thread while a removal reads it on another.
std::mutex g_closerMutex;
CDataCenter::DeviceCloser g_closer;

CDeviceInfoManager *devices()
{
    return CDeviceInfoManager::Instance();
}

// Null until both the message center and its login module exist; callers then skip the queueing
// and still finish their store work.
CLogicMdl *router()
{
    CMessageCenter *center = CMessageCenter::Existing();
    return center ? center->ExistingLogicMdl() : nullptr;
}

bool closeDevice(int deviceId)
{
    CDataCenter::DeviceCloser closer;
    {
        // The closer is copied under the lock and called after it is released, so a slow logout
        // does not block SetDeviceCloser, and a closer that calls it does not deadlock.
        std::lock_guard<std::mutex> lock(g_closerMutex);
        closer = g_closer;
    }
    // With no closer set nothing could ever release the semaphore, so the false result spares the
    // removal its wait.
    if (!closer)
        return false;
    closer(deviceId);
    return true;
}

// The size is a parameter because the arrays arrive as pointers, on which sizeof would give the
// pointer's size.
bool sameField(const char *a, const char *b, size_t size)
{
    return FixedText::bytes(a, size) == FixedText::bytes(b, size);
}

// The fields whose change needs a new login.
bool connectionChanged(const Halvo_DeviceInfo &before, const Halvo_DeviceInfo &after)
{
    // A port changed from 8000 to 8001 gives true; a new name or group alone gives false, and the
    // running login is kept.
    return !sameField(before.UserName, after.UserName, sizeof before.UserName) ||
           !sameField(before.Password, after.Password, sizeof before.Password) ||
           !sameField(before.Address, after.Address, sizeof before.Address) ||
           !sameField(before.CloudID, after.CloudID, sizeof before.CloudID) || before.LoginType != after.LoginType ||
           before.Port != after.Port;
}

// Reserves the first window that is idle in every respect tested; when all 256 are taken or
// absent, the device is simply added without one.
void openFirstFreeLiveWindow(int deviceId)
{
    CMessageCenter *center = CMessageCenter::Existing();
    if (!center)
        return;
    for (int i = 0; i < kLiveWindows; ++i) {
        PlayWindow *w = center->GetPlayWindow(i);
        if (!w || w->GetPlayType() != 0 || w->GetPreviewRequested() != 0 || w->GetDeviceId() != 0 ||
            w->GetAutoOpen() != 0)
            continue;
        // These values also mark the window as taken. With all windows free, a first new device
        // gets window 0; for the next one that window fails the preview test and window 1 is used.
        w->SetPreviewRequested(1);
        w->SetAutoOpen(1);
        w->SetDeviceId(deviceId);
        w->SetChannel(0);
        w->SetStreamType(1);
        return;
    }
}

} // namespace

void CDataCenter::SetDeviceCloser(DeviceCloser closer)
{
    std::lock_guard<std::mutex> lock(g_closerMutex);
    g_closer = std::move(closer);
}

// ----- lookups -----

Halvo_DeviceInfo *CDataCenter::GetDeviceInfo(int deviceId)
{
    // This and the lookups below return a pointer, not a copy, and hold no lock here once they
    // return. Code that runs beside the login threads uses the CopyDevice methods instead.
    return devices()->getDeviceByID(deviceId);
}

Halvo_DeviceInfo *CDataCenter::GetDeviceByName(const char *name)
{
    return devices()->getDeviceByName(name);
}

Halvo_DeviceInfo *CDataCenter::GetDeviceByNameAndID(const char *name, int deviceId)
{
    return devices()->getDeviceByNameAndID(name, deviceId);
}

// Takes the device's text key, unlike GetDeviceInfo, which takes the numeric ID.
Halvo_DeviceInfo *CDataCenter::GetDeviceByID(const char *key)
{
    return devices()->getDeviceByIDString(key);
}

Halvo_DeviceInfo *CDataCenter::GetDeviceByCloudID(const char *cloudId)
{
    return devices()->getDeviceByCloudID(cloudId);
}

Halvo_DeviceInfo *CDataCenter::GetKorvelDeviceByLoginHandle(int handle)
{
    return devices()->getKorvelDeviceByLoginHandle(handle);
}

Halvo_DeviceInfo *CDataCenter::GetDeviceByLoginHandle(int handle)
{
    return devices()->getDeviceByLoginHandle(handle);
}

Halvo_DeviceInfo *CDataCenter::GetDeviceByUpgradeHandle(int handle)
{
    return devices()->getDeviceByUpgradeHandle(handle);
}

Halvo_DeviceInfo *CDataCenter::GetDeviceByIndex(int index)
{
    return devices()->getDeviceByIndex(index);
}

int CDataCenter::GetDeviceCount()
{
    return devices()->getDeviceCount();
}

// Starts a walk that GetNextDevice continues. No position is passed between the two calls, so use
// GetDeviceIds where the loop body may remove devices.
Halvo_DeviceInfo *CDataCenter::GetFirstDevice()
{
    return devices()->getFirstDevice();
}

Halvo_DeviceInfo *CDataCenter::GetNextDevice()
{
    return devices()->getNextDevice();
}

Halvo_DeviceGroupInfo *CDataCenter::GetGroupInfo(int groupId)
{
    return devices()->getGroupByID(groupId);
}

Halvo_DeviceGroupInfo *CDataCenter::GetFirstGroup()
{
    return devices()->getFirstGroup();
}

Halvo_DeviceGroupInfo *CDataCenter::GetNextGroup()
{
    return devices()->getNextGroup();
}

int CDataCenter::ExportDevicesDB(const QString &folder)
{
    return devices()->exportDevicesTable(folder);
}

int CDataCenter::ImportDevicesDB(const QString &folder)
{
    return devices()->importDevicesTable(folder);
}

bool CDataCenter::SaveDevice(int deviceId)
{
    // Written from a copy under the store's lock: other threads change the
    // stored record meanwhile (a login's results, an address from the search).
    return devices()->saveDevice(deviceId);
}

int CDataCenter::CheckDeviceLimit()
{
    // Reaching the limit already counts as an error, because one more device would exceed it.
    // AddDevice does not ask this itself.
    return GetDeviceCount() >= kDeviceLimit ? HALVO_CLIENT_ERROR_DEVICE_LIMIT : 0;
}

// ----- rules -----

int CDataCenter::AddDevice(Halvo_DeviceInfo *device, uint8_t check)
{
    if (!device)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const QByteArray name = FixedText::bytes(device->Name);
    // With check at 0 the name and address tests are skipped, but the group must still exist.
    if (check && GetDeviceByName(name.constData())) {
        StoreSupport::errorLog(QStringLiteral("Add device failed: HALVO_CLIENT_ERROR_DEVICE_NAMEHASEXIST"));
        device->ID = -1;
        return HALVO_CLIENT_ERROR_DEVICE_NAMEHASEXIST;
    }
    const QByteArray address = FixedText::bytes(device->Address);
    if (!address.isEmpty() && check) {
        Halvo_DeviceInfo same;
        // A shared address is a duplicate only together with the port: if the record found uses
        // 8000, a new device on 8001 passes.
        if (CopyDeviceByAddress(address.constData(), &same) && same.Port == device->Port) {
            StoreSupport::errorLog(QStringLiteral("Add device failed: HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST"));
            device->ID = -1;
            return HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST;
        }
    }
    if (!GetGroupInfo(device->GroupID)) {
        StoreSupport::errorLog(QStringLiteral("Add device failed: HALVO_CLIENT_ERROR_GROUP_NOTEXIST"));
        return HALVO_CLIENT_ERROR_GROUP_NOTEXIST;
    }
    // The store gets the same pointer, and device->ID is read only after this call, for the login
    // queue, the window and the return value.
    if (!devices()->insertDevice(device, check != 0))
        return HALVO_CLIENT_ERROR_UNKNOWN;

    // The ping only picks the queue. A host that does not answer within 100 ms is still added, and
    // its login is queued for later.
    const bool answered = PingHost(address.constData(), kAddPingTimeoutMs);
    StoreSupport::errorLog(QStringLiteral("Add device succeed, ping result = %1")
                               .arg(answered ? QLatin1String("true") : QLatin1String("false")));
    if (CLogicMdl *r = router()) {
        if (answered)
            r->QueueLoginNow(device->ID);
        else
            r->QueueLoginLater(device->ID);
    }
    openFirstFreeLiveWindow(device->ID);
    return device->ID;
}

int CDataCenter::EditDevice(int deviceId, const Halvo_DeviceInfo *device)
{
    if (!device)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const QByteArray name = FixedText::bytes(device->Name);
    Halvo_DeviceInfo named;
    // The device may keep its own name; only a match with another ID is refused.
    if (CopyDeviceByName(name.constData(), &named) && named.ID != deviceId)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // Taken before the update, which replaces the stored values that connectionChanged has to
    // compare with.
    Halvo_DeviceInfo before;
    if (!CopyDeviceInfo(deviceId, &before))
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    // The ID argument wins over the one in the caller's record, which is const and stays
    // untouched.
    Halvo_DeviceInfo changed = *device;
    changed.ID = deviceId;
    if (!devices()->updateDevice(&changed))
        return HALVO_CLIENT_ERROR_DEVICE_OFFLINE;
    if (connectionChanged(before, changed)) {
        if (CLogicMdl *r = router())
            r->LogoutAndQueueLogin(deviceId);
    }
    CMessageCenter::NotifyClient(1, 1, deviceId, 0, 1, 0, 0, 0);
    return 0;
}

// Returns 0 or the logout's result when the device is gone. On an error, a timeout or a negative
// result the record stays.
int CDataCenter::RemoveDevice(int deviceId)
{
    // Copies, here and below: the login threads rewrite the stored records.
    Halvo_DeviceInfo device;
    if (!CopyDeviceInfo(deviceId, &device))
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    // Without a login handle there is no logout to wait for, so the data can go at once.
    if (device.LoginHandle <= 0) {
        ForgetDevice(deviceId);
        return 0;
    }
    // Permits and a result left over from an earlier removal must not end
    // this wait or decide it: drop them before the logout is asked for.
    m_removeSemaphore.tryAcquire(m_removeSemaphore.available());
    // Stays in place if the permit comes without a result being set; the removal then counts as
    // failed and the device is kept.
    SetLastRemoveResult(-1);
    // The calling thread blocks here for up to 5000 ms until the logout releases a permit.
    if (!closeDevice(deviceId) || !m_removeSemaphore.tryAcquire(1, kRemoveWaitMs))
        return HALVO_CLIENT_ERROR_TIMEOUT;
    const int result = GetLastRemoveResult();
    if (result >= 0)
        ForgetDevice(deviceId);
    return result;
}

bool CDataCenter::RemoveDeviceByID(const char *key)
{
    Halvo_DeviceInfo device;
    if (!CopyDeviceByKey(key, &device))
        return false;
    const int deviceId = device.ID;
    if (device.LoginHandle > 0) {
        m_removeSemaphore.tryAcquire(m_removeSemaphore.available());
        // Here the permit alone completes the removal; no result is read.
        if (!closeDevice(deviceId) || !m_removeSemaphore.tryAcquire(1, kRemoveWaitMs))
            return false;
    }
    ForgetDevice(deviceId);
    return true;
}

bool CDataCenter::RemoveAllDevice()
{
    // The IDs are fetched before the loop, so deletions do not disturb it. Each logged-in device
    // is waited for in turn: three logouts that never come hold the caller for about 15 seconds.
    for (const int deviceId : GetDeviceIds())
        RemoveDevice(deviceId);
    return true;
}

// Deletes the device's record only; ForgetDevice also clears the data that other stores and maps
// keep for it.
bool CDataCenter::DeleteDeviceRecord(int deviceId)
{
    return devices()->deleteDevice(deviceId);
}

// Runs once no logout is pending. Anything new that is kept per device ID has to be dropped here
// too, or it outlives the device.
void CDataCenter::ForgetDevice(int deviceId)
{
    DeleteDeviceRecord(deviceId);
    RemoveDeviceLoginStatus(deviceId);
    RemoveDeviceAlarmSettings(deviceId);
    CSelvaneManager::Instance()->removeDevice(deviceId);
    {
        // Each map has its own mutex, released before the next is taken, so no two of them are
        // held together here.
        QMutexLocker lock(&m_extMutex);
        m_extBlocks.remove(deviceId);
    }
    {
        QMutexLocker lock(&m_infoMutex);
        m_infoBlocks.remove(deviceId);
    }
    const QString device = QString::number(deviceId);
    QMutexLocker lock(&m_openStateMutex);
    for (auto it = m_openStates.begin(); it != m_openStates.end();) {
        // The ID is the part of the key before the first colon, compared as a whole: removing
        // device 1 leaves a key starting with 12: alone.
        if (it.key().section(QLatin1Char(':'), 0, 0) == device)
            it = m_openStates.erase(it);
        else
            ++it;
    }
}

int CDataCenter::AddGroup(Halvo_DeviceGroupInfo *group)
{
    if (!group)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const QByteArray name = FixedText::bytes(group->Name);
    // Group names are unique. A duplicate is reported both as the return value and in the caller's
    // record.
    if (devices()->getGroupByName(name.constData())) {
        group->ID = -1;
        return -1;
    }
    devices()->insertGroup(group);
    return group->ID;
}

bool CDataCenter::RemoveGroup(int groupId)
{
    return devices()->deleteGroup(groupId);
}
