// Wrappers of the capability, user, group and device exports.

#include "CGlobalLogic.h"

#include "FixedText.h"
#include "OperationLogEntry.h"

#include <vector>

namespace {

// Texts for the account, group and device calls go out in the local 8-bit encoding, not in UTF-8.
// When the returned array is used as a temporary, its constData is valid only until the end of
// that statement.
QByteArray local(const QString &text)
{
    return text.toLocal8Bit();
}

// Result arrays of one call are bounded, whatever count the library reports.
constexpr int GroupListCapacity = 128;
constexpr int DeviceListCapacity = 512;
constexpr int SearchCapacity = 1024;

int boundedCount(int result, int count, int capacity)
{
    // After an error the reported count means nothing, so it becomes 0. Otherwise it is held
    // within the array, so that the loops over it stay inside: with a capacity of 128, a count of
    // 200 gives 128 and -5 gives 0.
    if (result < 0)
        return 0;
    return std::clamp(count, 0, capacity);
}

} // namespace

int CGlobalLogic::getVendorCap()
{
    return m_env.api.GetVendorCap();
}

int CGlobalLogic::getPlatformCap()
{
    return m_env.api.GetPlatformCap();
}

int CGlobalLogic::userLogin(const QString &user, const QString &password, int accountType, const char *server)
{
    return m_env.api.UserLogin(local(user).constData(), local(password).constData(), accountType, server);
}

int CGlobalLogic::checkUserExist(const QString &name)
{
    return m_env.api.CheckUserExist(local(name).constData());
}

int CGlobalLogic::getLoginedUser(Halvo_UserInfo *out)
{
    return m_env.api.GetLoginedUser(out);
}

// Walks the library's user list and emits userAdded for each entry in the order delivered. The
// return value is 0 if there was no first user and 1 otherwise.
int CGlobalLogic::loadUsers()
{
    Halvo_UserInfo user{};
    if (m_env.api.GetFirstUser(&user) <= 0)
        return 0;
    do {
        emit userAdded(user);
        // The record is cleared before it is filled again, so nothing of the previous user remains
        // in a field the library leaves alone.
        user = Halvo_UserInfo{};
    } while (m_env.api.GetNextUser(&user) > 0);
    return 1;
}

int CGlobalLogic::addUser(const QString &name, const QString &password, int rights)
{
    const int result = m_env.api.AddUser(local(name).constData(), local(password).constData(), rights);
    // A positive result is the id of the new user. The record for the signal is built from the
    // arguments and not read back, so fields not set here stay zero.
    if (result > 0) {
        Halvo_UserInfo user{};
        user.ID = result;
        FixedText::write(user.Name, local(name));
        FixedText::write(user.Password, local(password));
        user.Type = 1;
        user.Right = rights;
        emit userAdded(user);
    }
    return result;
}

int CGlobalLogic::editUser(const QString &oldName, const QString &newName, const QString &password, int rights)
{
    return m_env.api.EditUser(local(oldName).constData(), local(newName).constData(), local(password).constData(),
                              rights);
}

int CGlobalLogic::getUserPower(int right)
{
    return m_env.api.GetUserPower(right);
}

bool CGlobalLogic::removeUser(const QString &name)
{
    // A user already gone is removed; a refusal or a failed store is not.
    const int result = m_env.api.RemoveUser(local(name).constData());
    return result > 0 || result == HALVO_CLIENT_ERROR_USER_NOTEXIST;
}

// The library ignores both values of these two; the name has no place there.
int CGlobalLogic::addDeviceToUser(const QString &, int device)
{
    return m_env.api.AddDeviceToUser(0, device);
}

int CGlobalLogic::removeDeviceFromUser(const QString &, int device)
{
    return m_env.api.RemoveDeviceFromUser(0, device);
}

bool CGlobalLogic::checkAppUpdate(Halvo_UpdateInfo *info)
{
    return m_env.api.CheckAppUpdate(info) > 0;
}

void CGlobalLogic::searchDevice(int timeoutMs, bool showAdded, int ipv6)
{
    std::vector<Halvo_LanDeviceInfo> records(SearchCapacity, Halvo_LanDeviceInfo{});
    // The count goes in as the capacity of the array and comes back as the number of records
    // found.
    int count = SearchCapacity;
    const int result = m_env.api.SearchDevice(records.data(), &count, uint8_t(showAdded ? 1 : 0), timeoutMs, ipv6);
    count = boundedCount(result, count, SearchCapacity);
    // The search has already returned at this point, so receivers get start, devices and end in
    // one run. After a failed search they still get start and end, with nothing between them, and
    // can finish their waiting state.
    emit searchDeviceStarted();
    for (int i = 0; i < count; ++i)
        emit searchedOneDevice(records[size_t(i)], ipv6);
    emit searchDeviceEnded();
}

int CGlobalLogic::getLanDeviceInfo(const QString &key, Halvo_LanDeviceInfo *out)
{
    if (!out)
        return -1;
    return m_env.api.GetLanDeviceInfo(local(key).constData(), out);
}

// Makes receivers rebuild their list: first clear, then each group followed directly by its own
// devices, so that a group is announced before anything that belongs to it. The return value is 0
// whatever could be read.
int CGlobalLogic::loadLocalDevices()
{
    emit clearAddedDevice();
    std::vector<Halvo_DeviceGroupInfo> groups(GroupListCapacity);
    int groupCount = GroupListCapacity;
    const int listed = getGroupList(groups.data(), &groupCount);
    groupCount = boundedCount(listed, groupCount, GroupListCapacity);
    for (int g = 0; g < groupCount; ++g) {
        emit groupAdded(groups[size_t(g)]);
        // Each group gets a fresh, zeroed array, so records of the group before cannot show
        // through.
        std::vector<Halvo_DeviceInfo> devices(DeviceListCapacity);
        int count = DeviceListCapacity;
        const int result = m_env.api.GetLocalDeviceList(groups[size_t(g)].ID, devices.data(), &count);
        // A group whose devices cannot be read counts as empty, and the loop goes on with the next
        // one.
        count = boundedCount(result, count, DeviceListCapacity);
        for (int d = 0; d < count; ++d)
            emit deviceAdded(devices[size_t(d)]);
    }
    return 0;
}

// The count works both ways: the caller sets it to the room in the array, as loadLocalDevices does
// with 128, and the library replaces it. A null pointer gives -1 before the library is called.
int CGlobalLogic::getGroupList(Halvo_DeviceGroupInfo *groups, int *count)
{
    if (!groups || !count)
        return -1;
    return m_env.api.GetGroupList(groups, count);
}

int CGlobalLogic::getGroupInfo(int group, Halvo_DeviceGroupInfo *out)
{
    if (!out)
        return -1;
    return m_env.api.GetGroupInfo(group, out);
}

int CGlobalLogic::addGroup(const QString &name)
{
    const int result = m_env.api.AddGroup(local(name).constData());
    // The positive result is the id of the new group, and the signal's record is filled from it
    // and the name alone.
    if (result > 0) {
        Halvo_DeviceGroupInfo group{};
        group.ID = result;
        FixedText::write(group.Name, local(name));
        emit groupAdded(group);
    }
    return result;
}

int CGlobalLogic::editGroup(int a, int b)
{
    return m_env.api.EditGroup(a, b);
}

int CGlobalLogic::removeGroup(int group)
{
    const int result = m_env.api.RemoveGroup(group);
    if (result <= 0)
        return result;
    std::vector<Halvo_DeviceInfo> devices(DeviceListCapacity);
    int count = DeviceListCapacity;
    const int listed = m_env.api.GetLocalDeviceList(group, devices.data(), &count);
    count = boundedCount(listed, count, DeviceListCapacity);
    // Going through removeDevice gives each listed device its log entry and its deviceRemoved
    // signal before groupRemoved is sent. A device that fails does not stop the loop, and the
    // group's own result is what the caller gets.
    for (int d = 0; d < count; ++d)
        removeDevice(devices[size_t(d)].ID);
    emit groupRemoved(group);
    return result;
}

int CGlobalLogic::removeGroupByName(const QString &name)
{
    return m_env.api.RemoveGroupByName(local(name).constData());
}

int CGlobalLogic::getLocalDeviceList(int group, Halvo_DeviceInfo *devices, int *count)
{
    return m_env.api.GetLocalDeviceList(group, devices, count);
}

int CGlobalLogic::getCloudDeviceList(int a, int b)
{
    return m_env.api.GetCloudDeviceList(a, b);
}

// Returns -1 for a null record. addDevice, removeDevice and writeDeviceLog all read through here
// and treat a result of zero or less as no record.
int CGlobalLogic::getDeviceInfo(int device, Halvo_DeviceInfo *out)
{
    if (!out)
        return -1;
    return m_env.api.GetDeviceInfo(device, out);
}

int CGlobalLogic::getDeviceByID(const QString &id, Halvo_DeviceInfo *out)
{
    if (!out)
        return -1;
    return m_env.api.GetDeviceByID(local(id).constData(), out);
}

int CGlobalLogic::getDeviceByCloudID(const QString &cloudId, Halvo_DeviceInfo *out)
{
    if (!out)
        return -1;
    return m_env.api.GetDeviceByCloudID(local(cloudId).constData(), out);
}

int CGlobalLogic::getFirstDevice(Halvo_DeviceInfo *out, int value)
{
    return m_env.api.GetFirstDevice(out, value);
}

int CGlobalLogic::getNextDevice(Halvo_DeviceInfo *out, int value)
{
    return m_env.api.GetNextDevice(out, value);
}

int CGlobalLogic::addDevice(int group, int loginType, const QString &address, int port, const QString &idText,
                            const QString &user, const QString &password, const QString &name, int a, int b, int c,
                            int d)
{
    const QByteArray u = local(user), p = local(password), n = local(name), id = local(idText);
    int result;
    // The login type decides which identifier counts: these three use address and port, while UUID
    // and all remaining types use idText. The values b, c and d reach the library on the address
    // path only.
    if (loginType == HalvoLogin_Address || loginType == HalvoLogin_IPv6 || loginType == HalvoLogin_SearchKnown)
        result = m_env.api.AddDeviceByIP(local(address).constData(), port, u.constData(), p.constData(), a,
                                         n.constData(), group, b, c, uint8_t(d));
    else if (loginType == HalvoLogin_Uuid)
        result = m_env.api.AddDeviceByUUID(id.constData(), u.constData(), p.constData(), a, n.constData(), group);
    else
        result = m_env.api.AddDeviceByID(id.constData(), u.constData(), p.constData(), a, n.constData(), group);
    if (result > 0) {
        Halvo_DeviceInfo device{};
        // The record is read back so that the signal carries what the library holds, not the raw
        // arguments. If the read fails, its result is returned and no signal is sent, so a value
        // of zero or less can also come from this step.
        const int read = getDeviceInfo(result, &device);
        if (read <= 0)
            return read;
        emit deviceAdded(device);
    }
    return result;
}

int CGlobalLogic::editDevice(int device, const Halvo_DeviceInfo *record)
{
    // This comes before the edit and is not undone if the edit fails.
    stopPreviewAll(device);
    return m_env.api.EditDevice(device, record);
}

int CGlobalLogic::editDeviceByID(const QString &id, const QString &user, const QString &password, const QString &name,
                                 int value)
{
    return m_env.api.EditDeviceByID(local(id).constData(), local(user).constData(), local(password).constData(),
                                    local(name).constData(), value);
}

int CGlobalLogic::removeDevice(int device)
{
    // Name and record have to be fetched before the removal, because the log entry and the signal
    // need them afterwards. A device that cannot be read is not removed, and the read's result is
    // returned.
    Halvo_DeviceInfo record{};
    const int read = getDeviceInfo(device, &record);
    if (read <= 0)
        return read;
    const int result = m_env.api.RemoveDevice(device);
    // Zero counts as success here, whereas removeGroup needs a result above zero.
    if (result >= 0) {
        writeLog(OperationLogEntry::removeDevice(now(), device, FixedText::read(record.Name)));
        emit deviceRemoved(record);
    }
    return result;
}

int CGlobalLogic::removeDeviceByID(const QString &id)
{
    return m_env.api.RemoveDeviceByID(local(id).constData());
}

int CGlobalLogic::removeAllDevice()
{
    return m_env.api.RemoveAllDevice();
}

int CGlobalLogic::exportDevicesDB(const QString &path)
{
    return m_env.api.ExportDevicesDB(local(path).constData());
}

int CGlobalLogic::importDevicesDB(const QString &path)
{
    return m_env.api.ImportDevicesDB(local(path).constData());
}

int CGlobalLogic::devGetConfig(int position, int command, void *buffer, int size)
{
    return m_env.api.DevGetConfig(position, command, buffer, size);
}

int CGlobalLogic::devSetConfig(int position, int command, void *buffer, int size)
{
    return m_env.api.DevSetConfig(position, command, buffer, size);
}

bool CGlobalLogic::deviceLogin(int device)
{
    // The second argument selects the direction: 1 logs in and 0, used by deviceLogout, logs out.
    return m_env.api.DeviceLoginOrLogout(device, 1) != 0;
}

bool CGlobalLogic::deviceLogout(int device)
{
    return m_env.api.DeviceLoginOrLogout(device, 0) != 0;
}

int CGlobalLogic::enableAutoModDeviceIP(bool enable)
{
    return m_env.api.EnableAutoModDeviceIP(enable ? 1 : 0);
}

int CGlobalLogic::setAutoModifyIP(bool enable)
{
    return m_env.api.SetAutoModifyIP(enable ? 1 : 0);
}

int CGlobalLogic::getAutoGetAddress(int device, Halvo_AddressChange *change)
{
    return m_env.api.GetAutoGetAddress(device, change);
}

int CGlobalLogic::modifyDeviceIP(int device, Halvo_AddressChange *change)
{
    return m_env.api.ModifyDeviceIP(device, change);
}

int CGlobalLogic::modifyIPWithoutLogin(const QString &key, const QString &address, int port, const QString &mask,
                                       const QString &gateway, const QString &userName, const QString &password)
{
    return m_env.api.ModifyIPWithoutLogin(local(key).constData(), local(address).constData(), port,
                                          local(mask).constData(), local(gateway).constData(),
                                          local(userName).constData(), local(password).constData());
}

int CGlobalLogic::testIP(int value)
{
    return m_env.api.TestIP(value);
}

void CGlobalLogic::writeDeviceLog(int device)
{
    Halvo_DeviceInfo record{};
    // The entry carries the device's name, so a device without a readable record leaves no entry.
    if (getDeviceInfo(device, &record) > 0)
        writeLog(OperationLogEntry::deviceNote(now(), device, FixedText::read(record.Name)));
}
