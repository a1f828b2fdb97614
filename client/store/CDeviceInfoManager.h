#pragma once

#include "HalvoClient.h"
#include "StoreSupport.h"

#include <QMutexLocker>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CStoreDatabase;

// The devices and device groups of the logged-in user. A local account keeps
// them in the user folder's "devices.db" and mirrors both tables in memory; a
// cloud account keeps them in memory only. Callers check names, addresses and
// groups before they call.
//
// Any thread may call. The record addresses that the lookups return stay
// readable until the store is destroyed: removal and reloading take records
// out of the maps without freeing them. Statements run on the calling
// thread, outside the map locks; the first/next cursors are shared, so one
// thread walks at a time.
class CDeviceInfoManager
{
public:
    // Created on first use in the current user folder and account type.
    static CDeviceInfoManager *Instance();
    static CDeviceInfoManager *Existing();
    static void UnInstance();

    // nameIdentifies: the new row is found again by its name alone, else by
    // name and cloud serial. Writes the new ID into device.
    bool insertDevice(Halvo_DeviceInfo *device, bool nameIdentifies);
    // Replaces the stored device of device->ID; the stored holder count and
    // status block stay. Memory changes only when the row was written.
    bool updateDevice(const Halvo_DeviceInfo *device);
    // Writes the stored device of that ID to its row, from a copy taken under
    // the map lock while other threads may be changing the record; memory
    // stays as it is. false when there is no such device or the row was not
    // written.
    bool saveDevice(int id);
    bool deleteDevice(int id);
    bool insertGroup(Halvo_DeviceGroupInfo *group);
    bool updateGroup(int id, const Halvo_DeviceGroupInfo *group);
    bool deleteGroup(int id);
    bool readAllDevices();
    bool readAllGroups();

    // folder + "/devices.backup": one insert statement per row of Devices.
    int exportDevicesTable(const QString &folder);
    // Takes the rows of a backup file that insert into Devices with its own
    // columns; every value is bound. Rows whose ID exists are not inserted.
    int importDevicesTable(const QString &folder);

    Halvo_DeviceInfo *getDeviceByID(int id);
    Halvo_DeviceInfo *getDeviceByName(const char *name);
    Halvo_DeviceInfo *getDeviceByNameAndID(const char *name, int id);
    Halvo_DeviceInfo *getDeviceByAddress(const char *address);
    // key: cloud serial, "_", MAC.
    Halvo_DeviceInfo *getDeviceByIDString(const char *key);
    Halvo_DeviceInfo *getDeviceByCloudID(const char *cloudId);
    // Only the maker's own protocol families (vendor 0, 8 and 9).
    Halvo_DeviceInfo *getKorvelDeviceByLoginHandle(int handle);
    Halvo_DeviceInfo *getDeviceByLoginHandle(int handle);
    Halvo_DeviceInfo *getDeviceByUpgradeHandle(int handle);
    Halvo_DeviceInfo *getDeviceByIndex(int index);
    // Copies under the map lock, so the copy is whole while other threads
    // change the record: the device of that ID, at that position, or the
    // first whose login handle is handle (makerOnly: of the families 0, 8
    // and 9 only). false when there is none or out is null.
    bool copyDevice(int id, Halvo_DeviceInfo *out);
    bool copyDeviceAt(int index, Halvo_DeviceInfo *out);
    bool copyDeviceByLoginHandle(int handle, bool makerOnly, Halvo_DeviceInfo *out);
    // The device of that vendor whose login handle is handle: the handles of
    // different SDKs may be equal.
    bool copyDeviceByVendorHandle(int vendor, int handle, Halvo_DeviceInfo *out);
    // key: cloud serial, "_", MAC.
    bool copyDeviceByKey(const char *key, Halvo_DeviceInfo *out);
    // The first device at that address.
    bool copyDeviceByAddress(const char *address, Halvo_DeviceInfo *out);
    bool copyDeviceByName(const char *name, Halvo_DeviceInfo *out);
    // Runs change on the stored record of that ID under the map lock (memory
    // only; change must not call the store). false when there is no such
    // device.
    bool changeDevice(int id, const std::function<void(Halvo_DeviceInfo &)> &change);
    int getDeviceIndex(int id);
    int getDeviceCount();
    // The IDs of all devices in store order, taken under the map lock.
    std::vector<int> deviceIds();
    Halvo_DeviceGroupInfo *getGroupByID(int id);
    // The last group (ascending ID) of that name.
    Halvo_DeviceGroupInfo *getGroupByName(const char *name);

    Halvo_DeviceInfo *getFirstDevice();
    Halvo_DeviceInfo *getNextDevice();
    Halvo_DeviceGroupInfo *getFirstGroup();
    Halvo_DeviceGroupInfo *getNextGroup();

    // One row by ID into out: -1 for a null record, 0 for a cloud account, 1
    // otherwise.
    int reloadDevice(int id, Halvo_DeviceInfo *out);
    int reloadGroup(int id, Halvo_DeviceGroupInfo *out);

    // The database; null for a cloud account.
    CStoreDatabase *database() const { return m_db.get(); }

private:
    friend struct StoreSupport::StoreSingleton<CDeviceInfoManager, CUserStores::Devices, true>;
    CDeviceInfoManager();
    ~CDeviceInfoManager();

    static bool isCloud();
    template <typename Match> Halvo_DeviceInfo *findDevice(Match match);
    // *out = the record find() returns, looked up and copied under the map
    // lock; false when it returns none or out is null.
    template <typename Find> bool copyFound(Halvo_DeviceInfo *out, Find find);
    void addDeviceLocked(const Halvo_DeviceInfo &device, int refCount);
    void addDefaultGroupLocked();
    bool writeDeviceRow(const Halvo_DeviceInfo &device);

    using DeviceMap = std::map<int, std::unique_ptr<Halvo_DeviceInfo>>;
    using GroupMap = std::map<int, std::unique_ptr<Halvo_DeviceGroupInfo>>;

    std::unique_ptr<CStoreDatabase> m_db;
    // Held from the copy (or the caller's record) to the row write and, for
    // an update, to the memory change: rows are written in the order of the
    // records they come from, so an older copy never lands after a newer one.
    std::mutex m_rowMutex;
    // The standard recursive mutex rather than QRecursiveMutex, whose locking
    // happens inside QtCore where ThreadSanitizer cannot see it.
    std::recursive_mutex m_deviceMutex;
    DeviceMap m_devices;
    StoreSupport::MapCursor<DeviceMap> m_deviceCursor;
    std::vector<std::unique_ptr<Halvo_DeviceInfo>> m_retiredDevices;
    std::recursive_mutex m_groupMutex;
    GroupMap m_groups;
    StoreSupport::MapCursor<GroupMap> m_groupCursor;
    std::vector<std::unique_ptr<Halvo_DeviceGroupInfo>> m_retiredGroups;
};
