// Firmware upgrade in the configure module (task 272): a login of its own
// for the transfer, the device SDK's upgrade with its progress callback,
// and every step raised as notification 32. The state is kept per device.
#include "CConfigureMdl.h"

#include "FixedText.h"
#include "Pardix.h"
#include "api/CDataCenter.h"
#include "media/LiveDevices.h"

#include <QDebug>

#include <cstring>

namespace {

constexpr int kInfoSize = PARDIX_DEVICE_INFO_SIZE;
constexpr size_t kVendor10Word = 828;
constexpr int kMissingDeviceType = 100;

// The module the SDK's callbacks may still reach: a callback that comes
// after the module went finds none.
std::mutex g_liveMutex;
// Not owned, and only followed while g_liveMutex is held.
CConfigureMdl *g_live = nullptr;

} // namespace

// Unregistering waits for a callback that is under way, because the callback keeps the same mutex
// to its end. It must therefore happen before the module's members are torn down. A module that is
// no longer the registered one leaves its successor in place.
void CConfigureMdl::RegisterUpgradeTarget(bool live)
{
    std::lock_guard<std::mutex> lock(g_liveMutex);
    if (live)
        g_live = this;
    else if (g_live == this)
        g_live = nullptr;
}

// States used here: 0 for a refusal or failure, 1 done, 2 started, 4 progress in percent, with 3,
// 5 and 6 for the SDK's special reports. The handle is -1 when no transfer was started.
void CConfigureMdl::NotifyUpgrade(int deviceId, int type, int percent, int state, int error, int handle)
{
    TaskRecord n = TaskRecord::zeroed();
    n.Code = kUpgradeNotify;
    n.DeviceId = deviceId;
    n.Param1 = type;
    n.Param2 = percent;
    n.Param3 = state;
    n.Param4 = error;
    n.Value1 = handle;
    NotifyApp(n);
}

// Returns 0 on every path; success and failure reach the app only through NotifyUpgrade.
int CConfigureMdl::StartUpgrade(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    const int type = t.Param2;
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(t.DeviceId, device)) {
        NotifyUpgrade(t.DeviceId, kMissingDeviceType, 0, 0, 0, -1);
        return 0;
    }
    // The transfer makes its own login below, but is only tried on a device that the client is
    // already logged in to.
    if (device.LoginHandle < 1) {
        NotifyUpgrade(t.DeviceId, type, 0, 0, -1, -1);
        return 0;
    }
    uint8_t info[kInfoSize] = {};
    if (device.Vendor == 10)
        RecordField::setInt32(info, kInfoSize, kVendor10Word, 1000);
    int error = 0;
    const QByteArray address = FixedText::bytes(device.Address);
    const int login =
        Pardix_Login(address.constData(), uint16_t(device.Port), device.UserName, device.Password, info, &error, 1);
    if (login < 1) {
        NotifyUpgrade(t.DeviceId, type, 0, 0, -1, -1);
        return 0;
    }
    // UpgradeHandle holds the login of the upgrade, not the handle of the transfer.
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->ChangeDeviceInfo(t.DeviceId, [login](Halvo_DeviceInfo &d) { d.UpgradeHandle = login; });
    {
        // The entry must exist before the transfer starts, since a callback may arrive before the
        // start call returns and OnUpgradeProgress finds the device by this login.
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        m_upgrades[t.DeviceId] = Upgrade{type, 0, login};
    }
    // The payload need not end in a zero byte; strnlen stops at the array's end and QByteArray
    // adds the terminator.
    const QByteArray path = QByteArray(t.Payload, int(strnlen(t.Payload, sizeof t.Payload)));
    // A type other than 0, 1 or 2 starts nothing, leaves the handle at 0 and is reported as a
    // failed start.
    int handle = 0;
    if (type == 0 || type == 2)
        handle = Pardix_StartUpgrade(login, path.constData(), 0, &CConfigureMdl::UpgradeProgressCallback, this);
    else if (type == 1)
        handle = Pardix_StartUpgradeV2(login, path.constData(), 0, &CConfigureMdl::UpgradeProgressCallback, this);
    if (handle < 1) {
        // Read before EndUpgrade, whose logout is another SDK call and could replace the last
        // error.
        const int reason = Pardix_GetLastError();
        EndUpgrade(t.DeviceId);
        NotifyUpgrade(t.DeviceId, type, 0, 0, reason, -1);
        return 0;
    }
    NotifyUpgrade(t.DeviceId, type, 0, 2, -1, handle);
    return 0;
}

// Takes the entry out under the lock and works on a copy. A second call for the same device finds
// nothing, so the login is not closed twice, and no SDK call is made with m_upgradeMutex held.
void CConfigureMdl::EndUpgrade(int deviceId)
{
    Upgrade u;
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        const auto it = m_upgrades.find(deviceId);
        if (it == m_upgrades.end())
            return;
        u = it->second;
        m_upgrades.erase(it);
    }
    if (u.handleToClose > 0)
        Pardix_CloseUpgrade(u.handleToClose);
    // The upgrade's own login ends with it.
    if (u.login > 0)
        Pardix_Logout(u.login);
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->ChangeDeviceInfo(deviceId, [&u](Halvo_DeviceInfo &d) {
            // Cleared only if it is still this upgrade's login; a later upgrade may have stored
            // its own.
            if (d.UpgradeHandle == u.login)
                d.UpgradeHandle = 0;
        });
}

// The user pointer is compared with g_live before it is followed, as the module may be gone. The
// order of locks is g_liveMutex first, then m_upgradeMutex; taking them the other way round
// elsewhere could deadlock.
void CConfigureMdl::UpgradeProgressCallback(int login, int upgrade, int total, int sent, void *user)
{
    std::lock_guard<std::mutex> live(g_liveMutex);
    if (!user || user != g_live || login <= 0)
        return;
    static_cast<CConfigureMdl *>(user)->OnUpgradeProgress(login, upgrade, total, sent);
}

// Maps the SDK login back to a device, then turns the SDK state and the two counters into one
// notification. Negative counters, and a total of 0, are codes and not sizes.
void CConfigureMdl::OnUpgradeProgress(int login, int upgrade, int total, int sent)
{
    int deviceId = 0;
    int type = 0;
    {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        for (const auto &[id, u] : m_upgrades)
            if (u.login == login) {
                deviceId = id;
                type = u.type;
            }
    }
    if (deviceId == 0)
        return;
    const int sdkState = Pardix_GetUpgradeState(upgrade);
    qDebug().noquote() << QString::asprintf("Upgrade  nStatus:%d   lUpgradechannel:%d  nTotalSize:%d  nSendSize:%d",
                                            sdkState, upgrade, total, sent);
    const auto report = [&](int percent, int state, int error) {
        NotifyUpgrade(deviceId, type, percent, state, error, upgrade);
    };
    // EndUpgrade closes the transfer only when this value is above 0, so it has to be set first.
    // The entry is looked up again because the lock was released in between.
    const auto setClose = [&](int value) {
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        const auto it = m_upgrades.find(deviceId);
        if (it != m_upgrades.end())
            it->second.handleToClose = value;
    };
    if (sdkState == PARDIX_UPGRADE_DONE) {
        report(100, 1, 0);
        setClose(upgrade);
        EndUpgrade(deviceId);
        return;
    }
    if (sdkState == PARDIX_UPGRADE_FAILED) {
        if (sent == -2) {
            report(0, 0, 0);
            return;
        }
        if (total == 0)
            qDebug().noquote() << QString::asprintf("Upgrade Failed :%d", sent);
        // With a total of 0, sent carries the error code; otherwise no code is known and 0 is
        // sent.
        report(0, 0, total == 0 ? sent : 0);
        setClose(upgrade);
        EndUpgrade(deviceId);
        return;
    }
    if (sdkState != PARDIX_UPGRADE_RUNNING || total < -2)
        return;
    // The order of these tests matters: once the codes -1, -2 and 0 are dealt with, total is
    // positive and can be divided by. 25,000,000 of 50,000,000 bytes is then reported as 50 with
    // state 4.
    if (sent == -1) {
        report(100, 6, 0);
    } else if (sent == -2) {
        report(0, 0, 0);
    } else if (total == -1) {
        report(sent, 5, 0);
    } else if (total == -2) {
        report(sent, 3, 0);
    } else if (total == 0) {
        qDebug().noquote() << QString::asprintf("Upgrade Failed :%d", sent);
        report(0, 0, sent);
        setClose(upgrade);
        EndUpgrade(deviceId);
    } else {
        // In 64 bits: sent x 100 leaves 32 bits above about 21 MB.
        report(int(int64_t(sent) * 100 / total), 4, 0);
    }
}
