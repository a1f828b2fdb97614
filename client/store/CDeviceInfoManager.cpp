/*
 * Keeps the user's devices and groups in maps by ID and, for a local account, in the tables of
 * "devices.db"; every other account type lives in memory only. Inserts and updates reach the table
 * first and the maps only after success, while changeDevice alters memory alone and saveDevice
 * writes that state out. Lookups hand out raw pointers into the maps, so records that are removed
 * or replaced move to retired lists and live until the store is destroyed. Device and group maps
 * have a mutex each; m_rowMutex puts row updates in order and is taken before the device mutex.
 * The last part writes the device table to a backup file and reads it in again.
 */
#include "CDeviceInfoManager.h"

#include "CStoreDatabase.h"
#include "DeviceRecord.h"
#include "DevicesBackup.h"
#include "FixedText.h"
#include "StoreLog.h"
#include "api/CDataCenter.h"

#include <QDebug>
#include <QFile>
#include <QSqlQuery>
#include <QTextStream>

#include <cstring>
#include <map>

namespace {

using Singleton = StoreSupport::StoreSingleton<CDeviceInfoManager, CUserStores::Devices, true>;

// readDeviceRow takes SELECT * rows by position, 0 for ID up to 15 for AlarmInputChan, so this
// order, kDeviceColumns and that method have to change together.
const QString kCreateDevices = QStringLiteral(
    "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,Name VARCHAR(64) NOT "
    "NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT "
    "NULL,Password VARCHAR(64),AnalogChan INTEGER,DigitalChan INTEGER,AlarmChan INTEGER,DeviceType INTEGER,LoginType "
    "INTEGER NOT NULL,Vendor INTEGER,AlarmInputChan INTEGER)");
const QString kCreateGroups =
    QStringLiteral("CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL)");

// The columns of Devices in table order; the backup and its import use
// exactly these.
const QStringList kDeviceColumns = {QStringLiteral("ID"),          QStringLiteral("GroupID"),
                                    QStringLiteral("Name"),        QStringLiteral("Address"),
                                    QStringLiteral("Port"),        QStringLiteral("CloudID"),
                                    QStringLiteral("MAC"),         QStringLiteral("UserName"),
                                    QStringLiteral("Password"),    QStringLiteral("AnalogChan"),
                                    QStringLiteral("DigitalChan"), QStringLiteral("AlarmChan"),
                                    QStringLiteral("DeviceType"),  QStringLiteral("LoginType"),
                                    QStringLiteral("Vendor"),      QStringLiteral("AlarmInputChan")};
const QString kDevicesTable = QStringLiteral("Devices");
const QString kBackupFile = QStringLiteral("/devices.backup");
const char kDefaultGroupName[] = "Default Group";

// Fifteen parameters in the order of deviceValues; kUpdateDevice takes the same fifteen and then
// the ID for its WHERE clause.
const QString kInsertDevice = QStringLiteral(
    "INSERT INTO Devices (GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,AnalogChan,DigitalChan,AlarmChan,"
    "DeviceType,LoginType,Vendor,AlarmInputChan) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString kUpdateDevice = QStringLiteral(
    "UPDATE Devices SET GroupID=?,Name=?,Address=?,Port=?,CloudID=?,MAC=?,UserName=?,Password=?,AnalogChan=?,"
    "DigitalChan=?,AlarmChan=?,DeviceType=?,LoginType=?,Vendor=?,AlarmInputChan=? WHERE ID=?");

// A text column never holds NULL for an empty field (Name is NOT NULL).
QVariant textValue(const QVariant &text)
{
    // An invalid QVariant and a null string both give a null QString here, so either is stored as
    // an empty text.
    return text.toString().isNull() ? QVariant(QStringLiteral("")) : text;
}
QVariant localColumn(const char *field, size_t size)
{
    return textValue(CStoreDatabase::localText(field, size));
}
QVariant latin1Column(const char *field, size_t size)
{
    return textValue(CStoreDatabase::latin1Text(field, size));
}

// Values of the stored columns after ID, in table order.
QVariantList deviceValues(const Halvo_DeviceInfo &d)
{
    // The password is written by devicePasswordColumn and read by readDevicePassword; the two have
    // to stay a matching pair, or stored passwords no longer read back.
    return {d.GroupID,
            localColumn(d.Name, sizeof d.Name),
            latin1Column(d.Address, sizeof d.Address),
            d.Port,
            latin1Column(d.CloudID, sizeof d.CloudID),
            latin1Column(d.MAC, sizeof d.MAC),
            localColumn(d.UserName, sizeof d.UserName),
            CStoreDatabase::devicePasswordColumn(d.Password),
            d.AnalogChan,
            d.DigitalChan,
            d.AlarmChan,
            d.DeviceType,
            d.LoginType,
            d.Vendor,
            d.AlarmInputChan};
}

// A row of "SELECT * FROM Devices" into a zeroed record.
void readDeviceRow(const QVariantList &row, Halvo_DeviceInfo &d)
{
    std::memset(&d, 0, sizeof d);
    // A row with fewer than 16 columns leaves the record zeroed, ID included, rather than indexing
    // past the end of the list.
    if (row.size() < kDeviceColumns.size())
        return;
    d.ID = row[0].toInt();
    d.GroupID = row[1].toInt();
    CStoreDatabase::readText(row[2], d.Name, sizeof d.Name);
    CStoreDatabase::readLatin1(row[3], d.Address, sizeof d.Address);
    d.Port = row[4].toInt();
    CStoreDatabase::readLatin1(row[5], d.CloudID, sizeof d.CloudID);
    CStoreDatabase::readLatin1(row[6], d.MAC, sizeof d.MAC);
    CStoreDatabase::readText(row[7], d.UserName, sizeof d.UserName);
    CStoreDatabase::readDevicePassword(row[8], d.Password, sizeof d.Password);
    d.AnalogChan = row[9].toInt();
    d.DigitalChan = row[10].toInt();
    d.AlarmChan = row[11].toInt();
    d.DeviceType = row[12].toInt();
    d.LoginType = row[13].toInt();
    d.Vendor = row[14].toInt();
    d.AlarmInputChan = row[15].toInt();
}

bool sameText(const char *field, size_t size, const char *text)
{
    // The comparison is by exact bytes, upper and lower case apart. A null text matches nothing;
    // without that test it would become an empty QByteArray, which equals an empty field.
    return text && FixedText::bytes(field, size) == QByteArray(text);
}

} // namespace

CDeviceInfoManager *CDeviceInfoManager::Instance()
{
    return Singleton::Instance();
}

CDeviceInfoManager *CDeviceInfoManager::Existing()
{
    return Singleton::Existing();
}

void CDeviceInfoManager::UnInstance()
{
    Singleton::UnInstance();
}

bool CDeviceInfoManager::isCloud()
{
    // Asked anew at every call, so the answer follows the data center's account type and is not
    // fixed when the store is made.
    return CDataCenter::AccountType() != HALVO_USER_ACCOUNT_LOCAL;
}

CDeviceInfoManager::CDeviceInfoManager()
{
    if (isCloud()) {
        // There is no table to load groups from here, so the default group is added at once. A
        // local account gets it from readAllGroups.
        QMutexLocker lock(&m_groupMutex);
        addDefaultGroupLocked();
        return;
    }
    const QString folder = CDataCenter::Instance()->UserFolder();
    if (folder.isEmpty())
        return; // no user logged in: nothing can be stored
    const QString path = CStoreDatabase::filePath(folder, QStringLiteral("devices.db"));
    qCDebug(lcStore) << "CDeviceInfoManager::CreateTable  TablePath:" << path;
    m_db = std::make_unique<CStoreDatabase>(QStringLiteral("devices"), path, QStringList{kCreateDevices, kCreateGroups},
                                            QStringLiteral("database devices open failed, last error = %1"));
}

CDeviceInfoManager::~CDeviceInfoManager()
{
    // The status blocks are freed one by one while their records still exist; clearing the lists
    // first would lose the way to them. Pointers from the lookups end here as well.
    auto freeBlocks = [](Halvo_DeviceInfo &d) { DeviceRecord::freeStatusBlock(d); };
    {
        QMutexLocker lock(&m_deviceMutex);
        for (auto &entry : m_devices)
            freeBlocks(*entry.second);
        for (auto &retired : m_retiredDevices)
            freeBlocks(*retired);
        m_devices.clear();
        m_retiredDevices.clear();
    }
    QMutexLocker lock(&m_groupMutex);
    m_groups.clear();
    m_retiredGroups.clear();
}

// The caller holds m_deviceMutex. The store keeps its own copy under the record's ID and sets the
// holder count itself, whatever the caller's record says.
void CDeviceInfoManager::addDeviceLocked(const Halvo_DeviceInfo &device, int refCount)
{
    auto copy = std::make_unique<Halvo_DeviceInfo>(device);
    copy->RefCount = refCount;
    copy->Released = 0;
    DeviceRecord::ensureStatusBlock(copy.get());
    auto &slot = m_devices[copy->ID];
    // A record already stored under this ID is retired, not destroyed, because a lookup may have
    // handed out its address. With a new ID the slot is empty and nothing is retired.
    if (slot)
        m_retiredDevices.push_back(std::move(slot));
    slot = std::move(copy);
}

// The caller holds m_groupMutex. The zeroed record gives the group ID 0, the same as its key. The
// assignment destroys a group already at 0 instead of retiring it, so both callers come with an
// empty map.
void CDeviceInfoManager::addDefaultGroupLocked()
{
    auto group = std::make_unique<Halvo_DeviceGroupInfo>();
    std::memset(group.get(), 0, sizeof *group);
    FixedText::write(group->Name, kDefaultGroupName);
    m_groups[0] = std::move(group);
}

// ----- devices -----

bool CDeviceInfoManager::insertDevice(Halvo_DeviceInfo *device, bool nameIdentifies)
{
    if (!device)
        return false;
    StoreSupport::errorLog(QStringLiteral("database insert device, type = %1").arg(CDataCenter::AccountType()));
    if (isCloud()) {
        QMutexLocker lock(&m_deviceMutex);
        // Starts at the count plus one and climbs past IDs in use: with devices 1 and 3 it starts
        // at 3, finds it taken and settles on 4.
        int id = int(m_devices.size()) + 1;
        while (m_devices.count(id))
            ++id;
        device->ID = id;
        addDeviceLocked(*device, 1);
        return true;
    }
    if (!m_db)
        return false;
    int id = 0;
    // The insert does not report the new ID, so it is looked up within the same transaction.
    // Memory and the caller's record stay as they were unless both steps succeed.
    const bool stored = StoreSupport::inTransaction(*m_db, [&] {
        const bool inserted = m_db->exec(kInsertDevice, deviceValues(*device));
        StoreSupport::errorLog(
            QStringLiteral("account local: database insert device, result = %1").arg(inserted ? 1 : 0));
        if (!inserted)
            return false;
        // Converted just as deviceValues does it, so the WHERE clause compares with the very text
        // that was stored.
        const QVariant name = localColumn(device->Name, sizeof device->Name);
        bool ok = false;
        const QList<QVariantList> rows =
            nameIdentifies ? m_db->select(QStringLiteral("SELECT * FROM Devices WHERE Name=?"), {name}, &ok)
                           : m_db->select(QStringLiteral("SELECT * FROM Devices WHERE Name=? AND CloudID=?"),
                                          {name, latin1Column(device->CloudID, sizeof device->CloudID)}, &ok);
        if (!ok) {
            StoreSupport::errorLog(
                QStringLiteral("account local: database insert device failed, select* from devices, device name = %1")
                    .arg(name.toString()));
            return false;
        }
        // Several rows may share the name. AUTOINCREMENT gives the newest row the highest ID, so
        // of rows 4 and 9 the new one is 9.
        for (const QVariantList &row : rows)
            id = qMax(id, row.value(0).toInt());
        return id > 0;
    });
    if (!stored)
        return false;
    // Set before the copy is made, since addDeviceLocked files the record under its ID. The count
    // of 1 stands for the inserting caller; records from a reload start at 0.
    device->ID = id;
    QMutexLocker lock(&m_deviceMutex);
    addDeviceLocked(*device, 1);
    return true;
}

bool CDeviceInfoManager::writeDeviceRow(const Halvo_DeviceInfo &device)
{
    // Without a table there is nothing to write, and true lets updateDevice carry on to the change
    // in memory.
    if (isCloud())
        return true;
    QVariantList values = deviceValues(device);
    values.append(device.ID);
    return m_db && m_db->exec(kUpdateDevice, values);
}

bool CDeviceInfoManager::saveDevice(int id)
{
    // Held from the copy to the end of the write. Otherwise a thread with an older copy could
    // write last and put old values back in the row. The device mutex is taken only for the copy,
    // so lookups do not wait for the database.
    std::lock_guard<std::mutex> rows(m_rowMutex);
    Halvo_DeviceInfo copy;
    return copyDevice(id, &copy) && writeDeviceRow(copy);
}

bool CDeviceInfoManager::updateDevice(const Halvo_DeviceInfo *device)
{
    if (!device)
        return false;
    const int id = device->ID; // an ID never changes once the record is stored
    bool isStored = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
        const auto found = m_devices.find(id);
        if (found == m_devices.end())
            return false;
        // Compares addresses, not contents: a caller may pass the stored record it got from a
        // lookup and changed in place, or a copy of its own. The first only needs its row written,
        // the second must also be brought into memory.
        isStored = found->second.get() == device;
    }
    // The stored record itself is read only under the lock.
    if (isStored)
        return saveDevice(id);
    // Taken only after the saveDevice branch, which locks this non-recursive mutex itself. Row
    // mutex first, device mutex second is the order in saveDevice too; the reverse order could
    // deadlock.
    std::lock_guard<std::mutex> rows(m_rowMutex);
    if (!writeDeviceRow(*device))
        return false; // the stored record stays as the table has it
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    // Searched again because the device mutex was free during the write and the device may have
    // been deleted or replaced meanwhile.
    const auto found = m_devices.find(id);
    if (found == m_devices.end())
        return false;
    Halvo_DeviceInfo &stored = *found->second;
    // Taken before the memcpy, which overwrites the whole record, including the fields put back
    // below.
    const Halvo_DeviceInfo kept = stored;
    std::memcpy(&stored, device, sizeof stored);
    // The holders, the status block and the connections belong to the stored
    // record; a copy written back does not change them, so a login that ends
    // while an edit or an address change is being written keeps its handles.
    stored.RefCount = kept.RefCount;
    stored.StatusInfo = kept.StatusInfo;
    stored.Released = kept.Released;
    stored.LoginHandle = kept.LoginHandle;
    stored.AuxLoginHandle = kept.AuxLoginHandle;
    stored.AlarmLoginHandle = kept.AlarmLoginHandle;
    stored.UpgradeHandle = kept.UpgradeHandle;
    return true;
}

bool CDeviceInfoManager::deleteDevice(int id)
{
    {
        QMutexLocker lock(&m_deviceMutex);
        const auto found = m_devices.find(id);
        if (found != m_devices.end()) {
            DeviceRecord::release(*found->second);
            // Moving the unique_ptr leaves the record at its address, so a pointer handed out
            // earlier still points to a live record, no longer found by ID.
            m_retiredDevices.push_back(std::move(found->second));
            m_devices.erase(found);
        }
    }
    // Done after the device mutex is released, so lookups do not wait for the statement. An ID
    // that is not in the map still has its row deleted, and the result is true either way.
    if (!isCloud() && m_db)
        m_db->exec(QStringLiteral("DELETE FROM Devices WHERE ID=?"), {id});
    return true;
}

bool CDeviceInfoManager::readAllDevices()
{
    // Stays false when no SELECT runs, so a cloud account or a store without a database reports
    // failure and keeps its devices as they are.
    bool ok = false;
    const QList<QVariantList> rows =
        m_db && !isCloud() ? m_db->select(QStringLiteral("SELECT * FROM Devices"), {}, &ok) : QList<QVariantList>();
    if (!ok) {
        StoreSupport::errorLog(QStringLiteral("read all devices from db failed, select* from devices error"));
        return false;
    }
    QMutexLocker lock(&m_deviceMutex);
    // The connections of devices already logged in outlive a reload (each
    // login of the user reloads): their login status stays with the data
    // center, and a record read back without its handles would count as
    // logged in with no connection to use.
    std::map<int, const Halvo_DeviceInfo *> previous;
    // The map previous holds plain pointers into the old records. They stay usable below because
    // the records only move to the retired list.
    for (auto &entry : m_devices) {
        previous[entry.first] = entry.second.get();
        m_retiredDevices.push_back(std::move(entry.second));
    }
    m_devices.clear();
    StoreSupport::errorLog(QStringLiteral("real all devices from db, query size = %1").arg(-1));
    for (const QVariantList &row : rows) {
        Halvo_DeviceInfo device;
        readDeviceRow(row, device);
        const auto before = previous.find(device.ID);
        // A device that is new in the table has no earlier record and keeps the zero handles from
        // readDeviceRow.
        if (before != previous.end()) {
            device.LoginHandle = before->second->LoginHandle;
            device.AuxLoginHandle = before->second->AuxLoginHandle;
            device.AlarmLoginHandle = before->second->AlarmLoginHandle;
        }
        // Nobody holds a record fresh from the table, hence the count of 0. An earlier record's
        // count is not carried over.
        addDeviceLocked(device, 0);
    }
    return true;
}

// Walks the map and stops at the first match, with the match function running under the lock. The
// lock ends on return, so the record can change while the caller reads it; the copy methods avoid
// that.
template <typename Match> Halvo_DeviceInfo *CDeviceInfoManager::findDevice(Match match)
{
    QMutexLocker lock(&m_deviceMutex);
    for (auto &entry : m_devices) {
        if (match(*entry.second))
            return entry.second.get();
    }
    return nullptr;
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByID(int id)
{
    QMutexLocker lock(&m_deviceMutex);
    const auto found = m_devices.find(id);
    return found == m_devices.end() ? nullptr : found->second.get();
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByName(const char *name)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return sameText(d.Name, sizeof d.Name, name); });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByNameAndID(const char *name, int id)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return d.ID == id && sameText(d.Name, sizeof d.Name, name); });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByAddress(const char *address)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return sameText(d.Address, sizeof d.Address, address); });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByIDString(const char *key)
{
    if (!key)
        return nullptr;
    const QByteArray text(key);
    // The key has the form "<CloudID>_<MAC>" and may have at most 35 characters in all.
    if (text.size() >= 36)
        return nullptr;
    // The first underscore divides the key: "A1_B2_C3" gives "A1" and "B2_C3". A key with no
    // underscore, or one that begins with it, finds nothing.
    const qsizetype cut = text.indexOf('_');
    if (cut <= 0)
        return nullptr;
    const QByteArray serial = text.left(cut);
    const QByteArray mac = text.mid(cut + 1);
    // Each part may have up to 31 characters, and an empty second part is refused, as it would
    // otherwise match devices whose MAC is empty.
    if (mac.isEmpty() || serial.size() > 31 || mac.size() > 31)
        return nullptr;
    return findDevice([&](const Halvo_DeviceInfo &d) {
        return FixedText::bytes(d.CloudID) == serial && FixedText::bytes(d.MAC) == mac;
    });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByCloudID(const char *cloudId)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return sameText(d.CloudID, sizeof d.CloudID, cloudId); });
}

namespace {
bool isKorvelWithHandle(const Halvo_DeviceInfo &d, int handle)
{
    return d.LoginHandle == handle && (d.Vendor == HalvoVendor_Korvel || d.Vendor == HalvoVendor_KorvelVariant8 ||
                                       d.Vendor == HalvoVendor_KorvelVariant9);
}
} // namespace

Halvo_DeviceInfo *CDeviceInfoManager::getKorvelDeviceByLoginHandle(int handle)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return isKorvelWithHandle(d, handle); });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByLoginHandle(int handle)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return d.LoginHandle == handle; });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByUpgradeHandle(int handle)
{
    return findDevice([&](const Halvo_DeviceInfo &d) { return d.UpgradeHandle == handle; });
}

Halvo_DeviceInfo *CDeviceInfoManager::getDeviceByIndex(int index)
{
    if (index < 0)
        return nullptr;
    QMutexLocker lock(&m_deviceMutex);
    // Tested under the same lock as the step below, because std::next past the end is undefined.
    // The index is a position in the map, so an insert or a delete can shift it to another device.
    if (size_t(index) >= m_devices.size())
        return nullptr;
    return std::next(m_devices.begin(), index)->second.get();
}

bool CDeviceInfoManager::copyDevice(int id, Halvo_DeviceInfo *out)
{
    // The assignment copies StatusInfo and the handles as they stand; the status block still
    // belongs to the stored record, so the holder of a copy must not free it.
    return out && changeDevice(id, [out](Halvo_DeviceInfo &d) { *out = d; });
}

bool CDeviceInfoManager::copyDeviceAt(int index, Halvo_DeviceInfo *out)
{
    if (!out || index < 0)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    if (size_t(index) >= m_devices.size())
        return false;
    *out = *std::next(m_devices.begin(), index)->second;
    return true;
}

template <typename Find> bool CDeviceInfoManager::copyFound(Halvo_DeviceInfo *out, Find find)
{
    if (!out)
        return false;
    // Kept from the search to the end of the copy, so the record cannot change in between. The
    // search locks the same mutex again on this thread, which works only because it is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const Halvo_DeviceInfo *found = find();
    if (!found)
        return false;
    *out = *found;
    return true;
}

bool CDeviceInfoManager::copyDeviceByLoginHandle(int handle, bool makerOnly, Halvo_DeviceInfo *out)
{
    return copyFound(out, [&] {
        // With makerOnly the vendor has to be one of the three Korvel values as well; otherwise
        // the first device with that login handle is taken.
        return findDevice([&](const Halvo_DeviceInfo &d) {
            return makerOnly ? isKorvelWithHandle(d, handle) : d.LoginHandle == handle;
        });
    });
}

bool CDeviceInfoManager::copyDeviceByVendorHandle(int vendor, int handle, Halvo_DeviceInfo *out)
{
    return copyFound(out, [&] {
        return findDevice([&](const Halvo_DeviceInfo &d) { return d.LoginHandle == handle && d.Vendor == vendor; });
    });
}

bool CDeviceInfoManager::copyDeviceByKey(const char *key, Halvo_DeviceInfo *out)
{
    return copyFound(out, [&] { return getDeviceByIDString(key); });
}

bool CDeviceInfoManager::copyDeviceByAddress(const char *address, Halvo_DeviceInfo *out)
{
    return copyFound(out, [&] { return getDeviceByAddress(address); });
}

bool CDeviceInfoManager::copyDeviceByName(const char *name, Halvo_DeviceInfo *out)
{
    return copyFound(out, [&] { return getDeviceByName(name); });
}

bool CDeviceInfoManager::changeDevice(int id, const std::function<void(Halvo_DeviceInfo &)> &change)
{
    std::lock_guard<std::recursive_mutex> lock(m_deviceMutex);
    const auto found = m_devices.find(id);
    if (found == m_devices.end())
        return false;
    // Runs under the device mutex and changes memory only; saveDevice has to follow if the row
    // should change. The function must not call saveDevice or updateDevice itself, since that
    // would take the row mutex after the device mutex. It must not keep the reference either.
    change(*found->second);
    return true;
}

int CDeviceInfoManager::getDeviceIndex(int id)
{
    QMutexLocker lock(&m_deviceMutex);
    const auto found = m_devices.find(id);
    // The counterpart of getDeviceByIndex: the second entry of the map gives 1, an unknown ID
    // gives -1. It holds only until the map changes.
    return found == m_devices.end() ? -1 : int(std::distance(m_devices.begin(), found));
}

int CDeviceInfoManager::getDeviceCount()
{
    QMutexLocker lock(&m_deviceMutex);
    return int(m_devices.size());
}

std::vector<int> CDeviceInfoManager::deviceIds()
{
    // A snapshot, so a caller can go through the devices without keeping the lock. A device may be
    // gone by the time its ID is used, and copyDevice then returns false.
    std::vector<int> ids;
    QMutexLocker lock(&m_deviceMutex);
    ids.reserve(m_devices.size());
    for (const auto &entry : m_devices)
        ids.push_back(entry.first);
    return ids;
}

Halvo_DeviceInfo *CDeviceInfoManager::getFirstDevice()
{
    QMutexLocker lock(&m_deviceMutex);
    StoreSupport::errorLog(QStringLiteral("Get first device info, device count = %1").arg(m_devices.size()));
    // The store has one device cursor for all callers: a new walk restarts it, and two walks at
    // the same time disturb each other. deviceIds gives each caller a list of its own.
    const auto it = m_deviceCursor.first(m_devices);
    return it == m_devices.end() ? nullptr : it->second.get();
}

Halvo_DeviceInfo *CDeviceInfoManager::getNextDevice()
{
    QMutexLocker lock(&m_deviceMutex);
    // Continues the walk begun by getFirstDevice and gives null at its end.
    const auto it = m_deviceCursor.next(m_devices);
    return it == m_devices.end() ? nullptr : it->second.get();
}

int CDeviceInfoManager::reloadDevice(int id, Halvo_DeviceInfo *out)
{
    // Returns -1 without a target, 0 for a cloud account with the target untouched, and 1
    // otherwise.
    if (!out)
        return -1;
    if (isCloud())
        return 0;
    if (m_db) {
        const QList<QVariantList> rows = m_db->select(QStringLiteral("SELECT * FROM Devices WHERE ID=?"), {id});
        // The target gets the table's values alone, with zero handles and no status block, and the
        // record in memory does not change. If no row is found the target stays as it was, still
        // with the result 1.
        if (!rows.isEmpty())
            readDeviceRow(rows.first(), *out);
    }
    return 1;
}

// ----- groups -----

bool CDeviceInfoManager::insertGroup(Halvo_DeviceGroupInfo *group)
{
    if (!group)
        return false;
    if (isCloud()) {
        QMutexLocker lock(&m_groupMutex);
        // The default group counts too: with only group 0 present the search starts at 2, so the
        // first group added gets ID 2.
        int id = int(m_groups.size()) + 1;
        while (m_groups.count(id))
            ++id;
        group->ID = id;
        m_groups[id] = std::make_unique<Halvo_DeviceGroupInfo>(*group);
        return true;
    }
    if (!m_db)
        return false;
    const QVariant name = localColumn(group->Name, sizeof group->Name);
    int id = 0;
    const bool stored = StoreSupport::inTransaction(*m_db, [&] {
        if (!m_db->exec(QStringLiteral("INSERT INTO Groups (Name) VALUES (?)"), {name}))
            return false;
        // The same search as in insertDevice: among groups of equal name the highest ID is the row
        // just inserted.
        id = m_db->selectHighestId(QStringLiteral("SELECT * FROM Groups WHERE Name=?"), {name});
        return id > 0;
    });
    if (!stored)
        return false;
    group->ID = id;
    QMutexLocker lock(&m_groupMutex);
    // A group already held under this ID is retired, since getGroupByID may have handed out its
    // address.
    auto &slot = m_groups[id];
    if (slot)
        m_retiredGroups.push_back(std::move(slot));
    slot = std::make_unique<Halvo_DeviceGroupInfo>(*group);
    return true;
}

bool CDeviceInfoManager::updateGroup(int id, const Halvo_DeviceGroupInfo *group)
{
    // Only tests that the group exists; the lock is released again before the statement runs,
    // which is why the group is looked up once more below.
    if (!group || !getGroupByID(id))
        return false;
    if (!isCloud() && (!m_db || !m_db->exec(QStringLiteral("UPDATE Groups SET Name=? WHERE ID=?"),
                                            {localColumn(group->Name, sizeof group->Name), id})))
        return false;
    QMutexLocker lock(&m_groupMutex);
    const auto found = m_groups.find(id);
    if (found == m_groups.end())
        return false;
    std::memcpy(found->second.get(), group, sizeof *group);
    // The memcpy also brings in the caller's ID, which may differ. A record passed with ID 0 for
    // group 5 must still say 5, in line with its key.
    found->second->ID = id;
    return true;
}

bool CDeviceInfoManager::deleteGroup(int id)
{
    {
        QMutexLocker lock(&m_groupMutex);
        const auto found = m_groups.find(id);
        if (found == m_groups.end())
            return false;
        // Unlike deleteDevice, an unknown ID gives false and no statement runs. Devices of the
        // group keep their GroupID, as nothing here changes them.
        m_retiredGroups.push_back(std::move(found->second));
        m_groups.erase(found);
    }
    if (!isCloud() && m_db)
        m_db->exec(QStringLiteral("DELETE FROM Groups WHERE ID=?"), {id});
    return true;
}

bool CDeviceInfoManager::readAllGroups()
{
    bool ok = false;
    const QList<QVariantList> rows =
        m_db && !isCloud() ? m_db->select(QStringLiteral("SELECT * FROM Groups"), {}, &ok) : QList<QVariantList>();
    if (!ok) {
        StoreSupport::errorLog(QStringLiteral("read all groups from db failed, select* from groups err"));
        return false;
    }
    QMutexLocker lock(&m_groupMutex);
    // The old groups are retired only once the SELECT has succeeded, so a failed read leaves the
    // groups in place.
    for (auto &entry : m_groups)
        m_retiredGroups.push_back(std::move(entry.second));
    m_groups.clear();
    // The default group has no row of its own, so each reload has to add it again. AUTOINCREMENT
    // starts at 1, which leaves ID 0 free for it.
    addDefaultGroupLocked();
    for (const QVariantList &row : rows) {
        auto group = std::make_unique<Halvo_DeviceGroupInfo>();
        std::memset(group.get(), 0, sizeof *group);
        group->ID = row.value(0).toInt();
        CStoreDatabase::readText(row.value(1), group->Name, sizeof group->Name);
        m_groups[group->ID] = std::move(group);
    }
    return true;
}

Halvo_DeviceGroupInfo *CDeviceInfoManager::getGroupByID(int id)
{
    QMutexLocker lock(&m_groupMutex);
    const auto found = m_groups.find(id);
    return found == m_groups.end() ? nullptr : found->second.get();
}

Halvo_DeviceGroupInfo *CDeviceInfoManager::getGroupByName(const char *name)
{
    QMutexLocker lock(&m_groupMutex);
    Halvo_DeviceGroupInfo *last = nullptr;
    // Goes through the whole map and keeps the last match, whereas the device lookups return the
    // first.
    for (auto &entry : m_groups) {
        if (sameText(entry.second->Name, sizeof entry.second->Name, name))
            last = entry.second.get();
    }
    return last;
}

Halvo_DeviceGroupInfo *CDeviceInfoManager::getFirstGroup()
{
    QMutexLocker lock(&m_groupMutex);
    // Groups have a single shared cursor as well, apart from the device cursor, so walks over
    // devices and groups can be mixed.
    const auto it = m_groupCursor.first(m_groups);
    return it == m_groups.end() ? nullptr : it->second.get();
}

Halvo_DeviceGroupInfo *CDeviceInfoManager::getNextGroup()
{
    QMutexLocker lock(&m_groupMutex);
    const auto it = m_groupCursor.next(m_groups);
    return it == m_groups.end() ? nullptr : it->second.get();
}

int CDeviceInfoManager::reloadGroup(int id, Halvo_DeviceGroupInfo *out)
{
    // The results are those of reloadDevice: -1, 0 or 1, where 1 does not promise that a row was
    // found.
    if (!out)
        return -1;
    if (isCloud())
        return 0;
    if (m_db) {
        const QList<QVariantList> rows = m_db->select(QStringLiteral("SELECT * FROM Groups WHERE ID=?"), {id});
        if (!rows.isEmpty()) {
            // Cleared only when there is a row, so a missing group leaves the target unchanged.
            std::memset(out, 0, sizeof *out);
            out->ID = rows.first().value(0).toInt();
            CStoreDatabase::readText(rows.first().value(1), out->Name, sizeof out->Name);
        }
    }
    return 1;
}

// ----- backup -----

int CDeviceInfoManager::exportDevicesTable(const QString &folder)
{
    // The rows are gathered before the file is opened and cut to zero length. Without a database
    // the list is empty and an empty file is written.
    QStringList lines;
    if (m_db) {
        for (const QVariantList &row : m_db->select(QStringLiteral("SELECT * FROM Devices ORDER BY ID")))
            lines.append(DevicesBackup::formatLine(kDevicesTable, kDeviceColumns, row));
    }
    QFile file(folder + kBackupFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    for (const QString &line : lines) {
        // The local 8-bit encoding has to match fromLocal8Bit in the import, or names outside
        // ASCII come back changed.
        file.write(line.toLocal8Bit());
        file.write("\n");
    }
    file.close();
    return 0;
}

int CDeviceInfoManager::importDevicesTable(const QString &folder)
{
    QFile file(folder + kBackupFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return -1;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        // The line feed has to go first: in a line that ends in "\r\n" the carriage return is the
        // last byte only after that.
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        DevicesBackup::Line line;
        // A line that cannot be parsed or names another table is passed over, and the import goes
        // on with the next.
        if (!DevicesBackup::parseLine(QString::fromLocal8Bit(bytes), line) || line.table != kDevicesTable)
            continue;
        // Only the store's own columns, each once, spelled as the store
        // spells them; the statement text never holds text from the file.
        QStringList columns;
        for (const QString &column : line.columns) {
            const qsizetype known = kDeviceColumns.indexOf(column);
            // A single unknown or repeated column empties the list, which makes the test below
            // drop the whole line rather than store part of it.
            if (known < 0 || columns.contains(kDeviceColumns[known])) {
                columns.clear();
                break;
            }
            columns.append(kDeviceColumns[known]);
        }
        if (columns.isEmpty() || !m_db)
            continue;
        // Three columns give "?,?,?," and, with the last comma cut off, "?,?,?". The list is known
        // not to be empty here.
        const QString placeholders = QStringLiteral("?,").repeated(int(columns.size())).chopped(1);
        // The ID is among the columns, so a line whose ID is already in the table fails on the
        // primary key and leaves the existing device alone; the loop then goes on.
        m_db->exec(
            QStringLiteral("INSERT INTO Devices (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), placeholders),
            line.values);
    }
    // Only the table has changed; imported devices appear in memory with the next readAllDevices.
    // The result is 0 even if no line was stored.
    return 0;
}
