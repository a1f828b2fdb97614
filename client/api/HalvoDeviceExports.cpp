// Exports for the device list: groups, device records, adding devices by
// address, cloud key or UUID, editing and removing them (for a cloud account
// also on the cloud service), logging them in and out, and addresses.
#include "CAppThread.h"
#include "CDataCenter.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "CWriteLogThread.h"
#include "ClientResult.h"
#include "CloudAccount.h"
#include "DeviceKey.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "LibraryGuard.h"
#include "Vaskel.h"
#include "connectors/CConfigureHandle.h"
#include "connectors/CLoginDeviceMdl.h"
#include "connectors/HostNetwork.h"
#include "connectors/ISocketInterFace.h"
#include "media/CMonitorHandle.h"
#include "store/CStoreDatabase.h"
#include "store/DeviceRecord.h"

#include <cstring>

// Compares the sizes alone, so a field moved within either record would pass unnoticed; both
// layouts have to be changed together.
static_assert(sizeof(Halvo_AddressChange) == sizeof(LanAddressChange), "one address-change layout");

namespace {
CDataCenter *dc()
{
    return CDataCenter::Instance();
}

// A null on either side makes the copy a no-op. The whole record is copied, so the fixed text
// fields keep their terminators.
void CopyOut(const Halvo_DeviceInfo *from, Halvo_DeviceInfo *to)
{
    if (from && to)
        std::memcpy(to, from, sizeof *to);
}

// A text argument into a fixed field; null leaves the field as it is.
template <size_t N> void Put(char (&field)[N], const char *text)
{
    if (text)
        FixedText::write(field, QByteArray(text));
}

// A field of a caller's record into ours, cut and terminated like any text.
template <size_t N> void Take(char (&field)[N], const char (&from)[N])
{
    FixedText::write(field, FixedText::bytes(from));
}

// A local account keeps its devices' passwords in its store, which holds a
// limited length: a longer one would come back cut after a restart, and the
// device would no longer log in. A cloud account stores none.
bool StoredWhole(const char *password)
{
    return CDataCenter::AccountType() != HALVO_USER_ACCOUNT_LOCAL || CStoreDatabase::passwordKeptWhole(password);
}

void ErrorLog(const QString &line)
{
    CWriteLogThread::Instance()->AppendLog(line);
}

// Looks the module up without creating anything. The result is null while there is no message
// center or it has no logic module yet, so a caller has to test it.
CLogicMdl *Router()
{
    CMessageCenter *center = CMessageCenter::Existing();
    return center ? center->ExistingLogicMdl() : nullptr;
}

// Builds a notify task for the app thread and returns at once: the 1 says that the task was posted
// and tells nothing of its outcome. The object travels as a bare pointer and is not copied here,
// so it must stay alive until the task has been handled.
int PostNotify(int code, int deviceId, void *object)
{
    // Fields that are not set below reach the handler as zero.
    TaskRecord t = TaskRecord::zeroed();
    t.Code = code;
    t.Kind = TaskKind_Notify;
    t.DeviceId = deviceId;
    t.Object = reinterpret_cast<intptr_t>(object);
    CAppThread::PostTask(t);
    return 1;
}

// Shared path of the two config exports. The position is an index into the device store, not a
// device ID, and it shifts meaning when the list changes. A missing device, a device without a
// login and a vendor without a socket interface each end the call before anything is sent.
int DeviceConfig(int position, int command, void *buffer, int size, bool write)
{
    Halvo_DeviceInfo *device = dc()->GetDeviceByIndex(position);
    if (!device)
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    // Only a positive handle stands for a login; zero and negative values count as offline and
    // never reach the socket interface.
    if (device->LoginHandle <= 0)
        return HALVO_CLIENT_ERROR_DEVICE_OFFLINE;
    ISocketInterFace *socket = GetSocketInterFace(0, device->Vendor);
    if (!socket)
        return 0;
    if (write)
        return socket->SetDevConfig(device->LoginHandle, 0, command, -1, buffer, size, false);
    // The interface wants a place for this figure, but the export has no argument to pass it on,
    // so the caller gets the result code alone.
    int returned = 0;
    return socket->GetDevConfig(device->LoginHandle, 0, command, -1, buffer, size, &returned, false);
}
} // namespace

extern "C" {

// The count goes in as the room in the array and comes out as the number of groups copied. With
// room for 2 and 5 groups stored, 2 are copied and both count and result are 2, so a full array
// may mean that there are more.
int Halvo_Client_GetGroupList(Halvo_DeviceGroupInfo *groups, int *count)
{
    if (!groups || !count || *count <= 0)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const int capacity = *count;
    int n = 0;
    // The walk uses the store's own group cursor, so nothing else may step that cursor while the
    // loop runs.
    for (Halvo_DeviceGroupInfo *g = dc()->GetFirstGroup(); g && n < capacity; g = dc()->GetNextGroup())
        std::memcpy(&groups[n++], g, sizeof *g);
    *count = n;
    return n;
}

int Halvo_Client_AddGroup(const char *name)
{
    if (!name)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Halvo_DeviceGroupInfo group;
    // Apart from the name, the store receives zeros, not leftover stack contents.
    std::memset(&group, 0, sizeof group);
    FixedText::write(group.Name, QByteArray(name));
    return dc()->AddGroup(&group);
}

int Halvo_Client_EditGroup(int, int)
{
    return 0;
}

int Halvo_Client_RemoveGroup(int groupId)
{
    return dc()->RemoveGroup(groupId) ? 1 : 0;
}

int Halvo_Client_RemoveGroupByName(const char *)
{
    return 0;
}

int Halvo_Client_GetGroupInfo(int groupId, Halvo_DeviceGroupInfo *group)
{
    const Halvo_DeviceGroupInfo *g = dc()->GetGroupInfo(groupId);
    if (!g || !group)
        return 0;
    std::memcpy(group, g, sizeof *group);
    return 1;
}

// Copies the devices whose group matches exactly, with count used as room and result as in the
// group list. The index runs over all devices while n counts the matches: with room for 2 and
// stored groups 1, 0, 1, 1, asking for group 1 copies indexes 0 and 2 and stops before index 3.
// The first index without a device ends the list.
int Halvo_Client_GetLocalDeviceList(int groupId, Halvo_DeviceInfo *devices, int *count)
{
    if (!devices || !count || *count <= 0) {
        ErrorLog(QStringLiteral("Halvo_Client_GetLocalDeviceList failed, invalid param"));
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    }
    const int capacity = *count;
    int n = 0;
    // By index: the store's cursor belongs to the first/next exports.
    for (int i = 0; n < capacity; ++i) {
        const Halvo_DeviceInfo *d = dc()->GetDeviceByIndex(i);
        if (!d)
            break;
        if (d->GroupID == groupId)
            CopyOut(d, &devices[n++]);
    }
    *count = n;
    return n;
}

int Halvo_Client_GetCloudDeviceList(int, int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

// A null output record gives the same not-exist code as an unknown ID.
int Halvo_Client_GetDeviceInfo(int deviceId, Halvo_DeviceInfo *device)
{
    // A whole copy: the login module changes the record on its own threads.
    return device && dc()->CopyDeviceInfo(deviceId, device) ? 1 : HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
}

int Halvo_Client_GetDeviceByID(const char *key, Halvo_DeviceInfo *device)
{
    return key && device && dc()->CopyDeviceByKey(key, device) ? 1 : 0;
}

int Halvo_Client_GetDeviceByCloudID(const char *cloudId, Halvo_DeviceInfo *device)
{
    const Halvo_DeviceInfo *d = cloudId ? dc()->GetDeviceByCloudID(cloudId) : nullptr;
    if (!d || !device)
        return 0;
    CopyOut(d, device);
    return 1;
}

int Halvo_Client_GetFirstDevice(Halvo_DeviceInfo *device, int)
{
    // Starts the walk that Halvo_Client_GetNextDevice goes on with. There is one cursor in the
    // store, so two callers walking at once would skip each other's devices.
    const Halvo_DeviceInfo *d = dc()->GetFirstDevice();
    if (!d || !device)
        return 0;
    CopyOut(d, device);
    return 1;
}

int Halvo_Client_GetNextDevice(Halvo_DeviceInfo *device, int)
{
    // The cursor moves before the output record is tested, so a call with null still uses up a
    // device. A result of 0 with a valid record means the end of the list.
    const Halvo_DeviceInfo *d = dc()->GetNextDevice();
    if (!d || !device)
        return 0;
    CopyOut(d, device);
    return 1;
}

int Halvo_Client_ExportDevicesDB(const char *folder)
{
    // The folder is read in the system's 8-bit encoding, unlike the capture and download folders,
    // which arrive as UTF-8. A null folder gives -1.
    return folder ? dc()->ExportDevicesDB(QString::fromLocal8Bit(folder)) : -1;
}

int Halvo_Client_ImportDevicesDB(const char *folder)
{
    return folder ? dc()->ImportDevicesDB(QString::fromLocal8Bit(folder)) : -1;
}

int Halvo_Client_RemoveDeviceByID(const char *key)
{
    return key && dc()->RemoveDeviceByID(key) ? 1 : 0;
}

int Halvo_Client_RemoveAllDevice(void)
{
    dc()->RemoveAllDevice();
    return 1;
}

int Halvo_Client_DevGetConfig(int position, int command, void *buffer, int size)
{
    if (!buffer)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return DeviceConfig(position, command, buffer, size, false);
}

int Halvo_Client_DevSetConfig(int position, int command, void *buffer, int size)
{
    return DeviceConfig(position, command, buffer, size, true);
}

// Checks the limit, the address and the password before it builds a record, so a refused call
// changes nothing in the store. The record starts from the defaults, takes the arguments, and gets
// its MAC and cloud ID from the LAN search results if the address is found there.
int Halvo_Client_AddDeviceByIP(const char *address, int port, const char *userName, const char *password, int vendor,
                               const char *name, int groupId, int analogChannels, int deviceType, uint8_t check)
{
    // Zero means that there is room for another device; any other value is already the error code
    // for the caller.
    if (const int limit = dc()->CheckDeviceLimit())
        return limit;
    if (!address)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (!StoredWhole(password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    Halvo_DeviceInfo d = DeviceRecord::makeDefault();
    Put(d.Name, name ? name : address);
    Put(d.UserName, userName);
    Put(d.Password, password);
    // A colon is taken as the mark of an IPv6 address. The text must therefore not carry a port
    // behind a colon, or an IPv4 address would get the IPv6 login type; the port has its own
    // argument.
    d.LoginType = std::strchr(address, ':') ? HalvoLogin_IPv6 : HalvoLogin_Address;
    d.Port = port;
    d.Vendor = vendor;
    // For other vendors the two arguments are ignored and the defaults stay in place.
    if (vendor == HalvoVendor_Onvif) {
        d.AnalogChan = analogChannels;
        d.DeviceType = deviceType;
    }
    Put(d.Address, address);
    d.GroupID = groupId;
    Halvo_LanDeviceInfo lan;
    std::memset(&lan, 0, sizeof lan);
    // The check flag picks the lookup and is passed on to AddDevice as well. Only a result of 1
    // means that the entry was filled; otherwise MAC and cloud ID keep their defaults.
    const int found = check ? dc()->FindLanDeviceByIP(address, &lan) : dc()->TakeLanDeviceByIP(address, &lan);
    if (found == 1) {
        FixedText::write(d.MAC, FixedText::bytes(lan.MAC));
        FixedText::write(d.CloudID, FixedText::bytes(lan.SerialNo));
    }
    return dc()->AddDevice(&d, check);
}

// The key is split into serial and MAC, and the serial becomes the cloud ID. For a cloud account
// the service has to accept the device first. After that the LAN search results decide whether the
// device is reached through the cloud serial or by its local address.
int Halvo_Client_AddDeviceByID(const char *key, const char *userName, const char *password, int vendor,
                               const char *name, int groupId)
{
    if (const int limit = dc()->CheckDeviceLimit())
        return limit;
    QByteArray serial, mac;
    if (!DeviceKey::Split(key, serial, mac))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (!StoredWhole(password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    Halvo_DeviceInfo d = DeviceRecord::makeDefault();
    // Without a name the serial serves as one, so the device does not show up nameless.
    Put(d.Name, name ? name : serial.constData());
    FixedText::write(d.CloudID, serial);
    Put(d.UserName, userName);
    Put(d.Password, password);
    d.LoginType = HalvoLogin_CloudSerial;
    d.Vendor = vendor;
    // The service is asked before the local store is touched, so a refusal leaves no local device
    // behind. At this point the record holds no address, port, MAC or group from this call, only
    // names, password, serial and vendor.
    if (CloudAccount::IsLoggedIn()) {
        const int r = CloudAccount::AddDevice(d);
        if (r <= 0)
            return TranslateCloudResult(r);
    }
    Halvo_LanDeviceInfo lan;
    std::memset(&lan, 0, sizeof lan);
    // A device seen on the local network gets that address and port, and its login type changes
    // from cloud serial to search-known.
    if (dc()->GetLanDeviceInfo(key, &lan) == 1) {
        FixedText::write(d.Address, FixedText::bytes(lan.IP));
        d.Port = lan.TcpPort;
        // The MAC is the part split from the key, not the one in the LAN entry.
        FixedText::write(d.MAC, mac);
        d.LoginType = HalvoLogin_SearchKnown;
    }
    d.GroupID = groupId;
    return dc()->AddDevice(&d, 1);
}

// Keeps the UUID in the cloud ID field and marks it by the login type, which is how later code
// tells the two apart. The cloud service is not called even when an account is logged in, and the
// unnamed vendor argument is ignored, so the default vendor stays.
int Halvo_Client_AddDeviceByUUID(const char *uuid, const char *userName, const char *password, int, const char *name,
                                 int groupId)
{
    if (const int limit = dc()->CheckDeviceLimit())
        return limit;
    if (!uuid)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (!StoredWhole(password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    Halvo_DeviceInfo d = DeviceRecord::makeDefault();
    Put(d.Name, name ? name : uuid);
    Put(d.CloudID, uuid);
    Put(d.UserName, userName);
    Put(d.Password, password);
    d.LoginType = HalvoLogin_Uuid;
    d.GroupID = groupId;
    return dc()->AddDevice(&d, 1);
}

// Overlays the editable fields on a copy of the stored record. Whatever is not taken from the
// caller, such as the MAC, the device type and the login handle, keeps its stored value. An
// unknown ID gives 0.
int Halvo_Client_EditDevice(int deviceId, const Halvo_DeviceInfo *device)
{
    if (!device)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // A copy taken under the store's lock: the login thread changes the
    // stored record meanwhile.
    Halvo_DeviceInfo current;
    if (!dc()->CopyDeviceInfo(deviceId, &current))
        return 0;
    const QByteArray newAddress = FixedText::bytes(device->Address);
    // An unchanged address skips the search. For a new one, a match with the device's own ID is no
    // conflict; only another device at that address refuses the edit.
    if (newAddress != FixedText::bytes(current.Address)) {
        Halvo_DeviceInfo other;
        if (dc()->CopyDeviceByAddress(newAddress.constData(), &other) && other.ID != deviceId)
            return HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST;
    }
    // The stored copy stays untouched beside the edited one, because the cloud call below still
    // needs the old cloud ID.
    Halvo_DeviceInfo edited = current;
    Take(edited.UserName, device->UserName);
    Take(edited.Password, device->Password);
    Take(edited.Name, device->Name);
    Take(edited.Address, device->Address);
    edited.LoginType = device->LoginType;
    Take(edited.CloudID, device->CloudID);
    // Tests our copy of the password, which Take has terminated; the caller's field might fill its
    // array to the last byte.
    if (!StoredWhole(edited.Password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    edited.Port = device->Port;
    edited.GroupID = device->GroupID;
    edited.Vendor = device->Vendor;
    // A device added by UUID was never reported to the service by its add export, so its edit
    // stays local too.
    if (CloudAccount::IsLoggedIn() && edited.LoginType != HalvoLogin_Uuid) {
        // Overrides the caller's group for both the service and the local store.
        edited.GroupID = 0;
        // The service finds the device by the cloud ID it had before the edit, as the edit may
        // replace that ID. A refusal returns here, with the store unchanged.
        const int r = CloudAccount::ChangeDevice(FixedText::bytes(current.CloudID), edited);
        if (r <= 0)
            return TranslateCloudResult(r);
    }
    return dc()->EditDevice(deviceId, &edited);
}

// Changes user name, password and name of the device found by key. All three texts are required: a
// null one ends the call with 0 and does not mean that the field should stay as it is.
int Halvo_Client_EditDeviceByID(const char *key, const char *userName, const char *password, const char *name, int)
{
    if (!key || !userName || !password || !name)
        return 0;
    if (!StoredWhole(password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    Halvo_DeviceInfo edited;
    if (!dc()->CopyDeviceByKey(key, &edited))
        return 0;
    Put(edited.UserName, userName);
    Put(edited.Password, password);
    Put(edited.Name, name);
    dc()->EditDevice(edited.ID, &edited);
    return 1;
}

// For a cloud account the service deletes the device first. If it refuses, the local record stays,
// so the list still shows the device and the removal can be repeated.
int Halvo_Client_RemoveDevice(int deviceId)
{
    if (CloudAccount::IsLoggedIn()) {
        Halvo_DeviceInfo d;
        if (!dc()->CopyDeviceInfo(deviceId, &d))
            return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
        const int r = CloudAccount::DeleteDevice(FixedText::bytes(d.CloudID));
        if (r <= 0)
            return TranslateCloudResult(r);
    }
    return dc()->RemoveDevice(deviceId);
}

// The 1 says that the request was handed over, not that the device is now logged in or out. The
// running flag behind WhenRunning is set by Halvo_Client_Init and cleared by Halvo_Client_UnInit.
int Halvo_Client_DeviceLoginOrLogout(int deviceId, uint8_t login)
{
    return LibraryGuard::WhenRunning([&] {
        if (login)
            CMonitorHandle::Instance()->LoginDevice(deviceId);
        else
            CMonitorHandle::Instance()->LogoutDevice(deviceId);
        return 1;
    });
}

int Halvo_Client_SearchDevice(Halvo_LanDeviceInfo *entries, int *count, uint8_t includeKnown, int timeoutMs, int mode)
{
    return LibraryGuard::WhenRunning([&] {
        // Whatever the search reports is not returned; the 0 says only that the call was made.
        CConfigureHandle::Instance()->SearchDevice(entries, count, includeKnown != 0, true, timeoutMs, mode);
        return 0;
    });
}

int Halvo_Client_GetLanDeviceInfo(const char *key, Halvo_LanDeviceInfo *entry)
{
    if (!key || !entry)
        return 0;
    // Other result codes of the lookup are folded into 0, whereas the address change below passes
    // them on.
    return dc()->GetLanDeviceInfo(key, entry) == 1 ? 1 : 0;
}

// Starts from the LAN entry found for the key, lays the new values over it and sends the result. A
// device that is not in the search results cannot be changed this way, and the lookup's own code
// is returned.
int Halvo_Client_ModifyIPWithoutLogin(const char *key, const char *ip, int port, const char *mask, const char *gateway,
                                      const char *userName, const char *password)
{
    return LibraryGuard::WhenRunning([&] {
        LanAddressChange change{};
        const int found = dc()->GetLanDeviceInfo(key, &change.Lan);
        if (found != 1)
            return found;
        // Put skips null, so a null address, mask or gateway keeps the value the device reported
        // in the search.
        Put(change.Lan.IP, ip);
        Put(change.Lan.Mask, mask);
        Put(change.Lan.Gateway, gateway);
        // The port has no such way to say unchanged: it replaces the found one whatever its value.
        change.Lan.TcpPort = port;
        Put(change.UserName, userName);
        Put(change.Password, password);
        FixedText::write(change.HostMac, HostNetwork::FirstMac());
        change.Flag = 1;
        const int result = CConfigureHandle::Instance()->ModifyIPWithoutLogin(&change);
        // The search results take over the new values only after a positive result, so a failed
        // change leaves the entry with the address at which the device still answers.
        if (result > 0)
            dc()->UpdateLanDevice(key, &change.Lan);
        return result;
    });
}

// The work runs later through the app thread, and the caller's record goes along as a pointer. It
// must stay valid after this export has returned.
int Halvo_Client_GetAutoGetAddress(int deviceId, Halvo_AddressChange *change)
{
    return LibraryGuard::WhenRunning([&] { return PostNotify(CLoginDeviceMdl::kAutoAddress, deviceId, change); });
}

int Halvo_Client_ModifyDeviceIP(int deviceId, Halvo_AddressChange *change)
{
    // The same rule holds here: the record must outlive the call, and 1 means posted, not changed.
    return LibraryGuard::WhenRunning([&] { return PostNotify(CLoginDeviceMdl::kChangeAddress, deviceId, change); });
}

// Acts on the running logic module and gives 0 if there is none yet. Halvo_Client_SetAutoModifyIP
// goes to the data center instead and does not need that module.
int Halvo_Client_EnableAutoModDeviceIP(uint8_t enable)
{
    CLogicMdl *router = Router();
    if (!router)
        return 0;
    router->EnableAutoModifyIp(enable != 0);
    return 1;
}

int Halvo_Client_SetAutoModifyIP(uint8_t enable)
{
    dc()->SetAutoModifyIP(enable);
    return 1;
}

int Halvo_Client_TestIP(int)
{
    return 0;
}

} // extern "C"
