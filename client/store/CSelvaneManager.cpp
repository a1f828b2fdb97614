#include "CSelvaneManager.h"

#include "AppPaths.h"
#include "CDataCenter.h"
#include "CMyThread.h"
#include "CRecordSettingManager.h"
#include "ClientSettingsKeys.h"
#include "DeviceCipher.h"
#include "StoreLog.h"
#include "StoreSupport.h"

#include <QDebug>
#include <QSettings>
#include <QThread>

#include <chrono>
#include <cstring>
#include <optional>

namespace {

using Singleton = StoreSupport::StoreSingleton<CSelvaneManager, CUserStores::Schedule, true>;

QString periodColumns(const char *pattern)
{
    QStringList columns;
    for (int i = 0; i < HALVO_SELVANE_PERIODS; ++i) {
        for (const char *name : {"RecordType", "StartTime", "EndTime"})
            columns << QString::fromLatin1(pattern).arg(QLatin1String(name)).arg(i);
    }
    return columns.join(QLatin1Char(','));
}

const QString kCreateDevices = QStringLiteral(
    "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID INTEGER NOT NULL,Name VARCHAR(64) NOT NULL,"
    "Address VARCHAR(64),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT NULL,"
    "Password VARCHAR(64),RecordChannel INTEGER NOT NULL,ChannelName VARCHAR(64),StreamType INTEGER,DeviceType "
    "INTEGER,LoginType INTEGER NOT NULL,VendorType INTEGER,RecordLen INTEGER,AlarmRecordLen INTEGER)");
const QString kCreateTime =
    QStringLiteral("CREATE TABLE Time (ID INTEGER PRIMARY KEY AUTOINCREMENT,DeviceID INTEGER NOT "
                   "NULL,Channel INTEGER NOT NULL,WeekDay INTEGER NOT NULL,PeriodNum INTEGER NOT "
                   "NULL,%1)")
        .arg(periodColumns("%1_%2 INTEGER NOT NULL"));

const QString kSelectDevices = QStringLiteral("SELECT * FROM Devices");
const QString kSelectDeviceById = QStringLiteral("SELECT * FROM Devices WHERE ID=?");
const QString kInsertDevice = QStringLiteral(
    "INSERT INTO Devices (DeviceID,Name,Address,Port,CloudID,MAC,UserName,Password,RecordChannel,ChannelName,"
    "StreamType,DeviceType,LoginType,VendorType,RecordLen,AlarmRecordLen) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString kSelectSlotIds = QStringLiteral("SELECT ID FROM Devices WHERE DeviceID=? AND RecordChannel=?");
const QString kUpdateDevice = QStringLiteral(
    "UPDATE Devices SET Name=?,Address=?,Port=?,CloudID=?,MAC=?,UserName=?,Password=?,ChannelName=?,StreamType=?,"
    "DeviceType=?,LoginType=?,VendorType=?,RecordLen=?,AlarmRecordLen=?,DeviceID=?,RecordChannel=? WHERE ID=?");
const QString kSelectDevicesOf = QStringLiteral("SELECT ID FROM Devices WHERE DeviceID=?");
const QString kSelectTimeDay = QStringLiteral("SELECT * FROM Time WHERE DeviceID=? AND Channel=? AND WeekDay=?");
const QString kSelectTimes = QStringLiteral("SELECT * FROM Time");
const QString kInsertTime =
    QStringLiteral("INSERT INTO Time (DeviceID,Channel,WeekDay,PeriodNum,%1) VALUES (?,?,?,?%2)")
        .arg(periodColumns("%1_%2"), QString(",?").repeated(3 * HALVO_SELVANE_PERIODS));
const QString kUpdateTime =
    QStringLiteral("UPDATE Time SET PeriodNum=?,%1 WHERE DeviceID=? AND Channel=? AND WeekDay=?")
        .arg(periodColumns("%1_%2=?"));
const QString kDeleteTimes = QStringLiteral("DELETE FROM Time WHERE DeviceID=? AND Channel=?");

const QString kSelectFailed = QStringLiteral("database insert device failed, select* from devices");
constexpr int kDeviceColumns = 17;
constexpr int kTimeColumns = 23;
constexpr auto kRunLoopIdle = std::chrono::milliseconds(200);

// A text column never holds NULL for an empty field (Name is NOT NULL).
QVariant notNull(const QVariant &text)
{
    return text.toString().isNull() ? QVariant(QStringLiteral("")) : text;
}

QVariant passwordColumn(const char *password)
{
    char cipher[256] = {};
    if (!password || !EncryptString(password, cipher, 1))
        cipher[0] = '\0';
    return QString::fromLatin1(cipher);
}

// Columns after ID for the insert, in table order.
QVariantList deviceColumns(const Halvo_SelvaneDeviceInfo &d)
{
    return {d.DeviceID,
            notNull(CStoreDatabase::localText(d.Name, sizeof d.Name)),
            notNull(CStoreDatabase::latin1Text(d.Address, sizeof d.Address)),
            d.Port,
            notNull(CStoreDatabase::latin1Text(d.CloudID, sizeof d.CloudID)),
            notNull(CStoreDatabase::latin1Text(d.MAC, sizeof d.MAC)),
            notNull(CStoreDatabase::localText(d.UserName, sizeof d.UserName)),
            passwordColumn(d.Password),
            d.RecordChannel,
            notNull(CStoreDatabase::localText(d.ChannelName, sizeof d.ChannelName)),
            d.StreamType,
            d.DeviceType,
            d.LoginType,
            d.VendorType,
            d.RecordLen,
            d.AlarmRecordLen};
}

Halvo_SelvaneDeviceInfo deviceFromRow(const QVariantList &row)
{
    Halvo_SelvaneDeviceInfo d;
    std::memset(&d, 0, sizeof d);
    if (row.size() < kDeviceColumns)
        return d;
    d.ID = row[0].toInt();
    d.DeviceID = row[1].toInt();
    CStoreDatabase::readText(row[2], d.Name, sizeof d.Name);
    CStoreDatabase::readLatin1(row[3], d.Address, sizeof d.Address);
    d.Port = row[4].toInt();
    CStoreDatabase::readLatin1(row[5], d.CloudID, sizeof d.CloudID);
    CStoreDatabase::readLatin1(row[6], d.MAC, sizeof d.MAC);
    CStoreDatabase::readText(row[7], d.UserName, sizeof d.UserName);
    CStoreDatabase::readLatin1(row[8], d.Password, sizeof d.Password); // the cipher text as stored
    d.RecordChannel = row[9].toInt();
    CStoreDatabase::readText(row[10], d.ChannelName, sizeof d.ChannelName);
    d.StreamType = row[11].toInt();
    d.DeviceType = row[12].toInt();
    d.LoginType = row[13].toInt();
    d.VendorType = row[14].toInt();
    d.RecordLen = row[15].toInt();
    d.AlarmRecordLen = row[16].toInt();
    return d;
}

void dayFromRow(const QVariantList &row, SelvaneDayPlan &day)
{
    day.PeriodNum = row[4].toInt();
    for (int i = 0; i < HALVO_SELVANE_PERIODS; ++i) {
        day.Periods[i].RecordType = row[5 + 3 * i].toInt();
        day.Periods[i].StartTime = row[6 + 3 * i].toInt();
        day.Periods[i].EndTime = row[7 + 3 * i].toInt();
    }
}

QVariantList periodValues(const SelvaneDayPlan &day)
{
    QVariantList values;
    for (const SelvanePeriod &p : day.Periods)
        values << p.RecordType << p.StartTime << p.EndTime;
    return values;
}

QString timeKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

} // namespace

CSelvaneManager *CSelvaneManager::Instance()
{
    return Singleton::Instance();
}

CSelvaneManager *CSelvaneManager::Existing()
{
    return Singleton::Existing();
}

void CSelvaneManager::UnInstance()
{
    Singleton::UnInstance();
}

const QStringList &CSelvaneManager::createStatements()
{
    static const QStringList statements{kCreateDevices, kCreateTime};
    return statements;
}

CSelvaneManager::CSelvaneManager() : m_watcher(std::make_unique<CMyThread>())
{
    m_watcher->setCallback(&CSelvaneManager::watcherStep, this);
    const QString folder = CDataCenter::Instance()->UserFolder();
    QStringList creates;
    if (CDataCenter::AccountType() == HALVO_USER_ACCOUNT_LOCAL) {
        creates = createStatements();
    } else {
        for (int i = 0; i < 2; ++i)
            StoreSupport::errorLog(QStringLiteral("Create selvane table failed, account type is not Account_Local"));
    }
    if (folder.isEmpty())
        return; // no user logged in: nothing can be stored
    m_db = std::make_unique<CStoreDatabase>(QStringLiteral("selvane"),
                                            CStoreDatabase::filePath(folder, QStringLiteral("selvane.db")), creates,
                                            QStringLiteral("database selvane open failed, last error = %1"));
}

CSelvaneManager::~CSelvaneManager()
{
    // Neither the run loop nor the watcher may outlive what they work on.
    stop();
    stopWatcher();
    m_watcher->waitFinished();
    {
        QMutexLocker lock(&m_slotMutex);
        m_slots.clear();
    }
    QMutexLocker lock(&m_timeMutex);
    m_times.clear();
}

// ----- slots -----

bool CSelvaneManager::readAllDevices()
{
    {
        QMutexLocker lock(&m_slotMutex);
        m_slots.clear();
    }
    const int type = CRecordSettingManager::clientType();
    if (type != HalvoClientType_Torvin && type != HalvoClientType_Selvane)
        return true;
    qCDebug(lcStore) << "CSelvaneManager::readAllDevices"
                     << (type == HalvoClientType_Torvin ? "HalvoClientType_Torvin" : "HalvoClientType_Selvane")
                     << "Begin";
    bool ok = false;
    const QList<QVariantList> rows = m_db ? m_db->select(kSelectDevices, {}, &ok) : QList<QVariantList>();
    if (!ok) {
        StoreSupport::errorLog(kSelectFailed);
        return true;
    }
    for (qsizetype i = 0; i < rows.size() && i < HALVO_SELVANE_SLOTS; ++i) {
        const Halvo_SelvaneDeviceInfo d = deviceFromRow(rows[i]);
        if (type == HalvoClientType_Selvane)
            qCDebug(lcStore) << d.Address << d.DeviceID << d.RecordChannel;
        QMutexLocker lock(&m_slotMutex);
        m_slots[d.ID] = std::make_unique<Halvo_SelvaneDeviceInfo>(d);
    }
    return true;
}

bool CSelvaneManager::insertDevice(Halvo_SelvaneDeviceInfo *device)
{
    if (!device || !m_db)
        return false;
    bool ok = false;
    const QList<QVariantList> existing = m_db->select(kSelectDeviceById, {device->ID}, &ok);
    if (!ok) {
        StoreSupport::errorLog(kSelectFailed);
        qCDebug(lcStore) << "CSelvaneManager::insertDevice select failed";
        return false;
    }
    if (!existing.isEmpty()) {
        qCDebug(lcStore) << "CSelvaneManager::insertDevice"
                         << (device->DeviceID < 1 || device->RecordChannel < 0 ? "empty slot" : "change slot")
                         << device->ID;
        return updateDevice(*device);
    }
    const bool inserted = m_db->exec(kInsertDevice, deviceColumns(*device));
    StoreSupport::errorLog(QStringLiteral("database insert device, result = %1").arg(inserted ? 1 : 0));
    if (!inserted) {
        qCDebug(lcStore) << "CSelvaneManager::insertDevice insert failed";
        return false;
    }
    bool selected = false;
    int id = 0;
    for (const QVariantList &row : m_db->select(kSelectSlotIds, {device->DeviceID, device->RecordChannel}, &selected))
        id = qMax(id, row.value(0).toInt());
    if (!selected) {
        StoreSupport::errorLog(
            QStringLiteral(
                "database insert device failed, select* from devices, device name = %1 ,deviceid=%2 ,channel=%3")
                .arg(QString::fromLocal8Bit(device->Name))
                .arg(device->DeviceID)
                .arg(device->RecordChannel));
    }
    if (id > 0) {
        device->ID = id;
        QMutexLocker lock(&m_slotMutex);
        m_slots[id] = std::make_unique<Halvo_SelvaneDeviceInfo>(*device);
    }
    return true;
}

bool CSelvaneManager::updateDevice(const Halvo_SelvaneDeviceInfo &device)
{
    if (!m_db)
        return false;
    QVariantList values = deviceColumns(device);
    // The update names the columns after Name first, DeviceID and RecordChannel last.
    const QVariant deviceId = values.takeFirst();
    const QVariant channel = values.takeAt(7);
    values << deviceId << channel << device.ID;
    if (!m_db->exec(kUpdateDevice, values)) {
        qCDebug(lcStore) << "CSelvaneManager::updateDevice failed" << device.ID;
        StoreSupport::errorLog(kSelectFailed);
        return false;
    }
    QMutexLocker lock(&m_slotMutex);
    auto &slot = m_slots[device.ID];
    if (!slot)
        slot = std::make_unique<Halvo_SelvaneDeviceInfo>();
    *slot = device;
    return true;
}

bool CSelvaneManager::removeDevice(int deviceId)
{
    QList<QPair<int, int>> owned;
    {
        QMutexLocker lock(&m_slotMutex);
        for (const auto &entry : m_slots) {
            if (entry.second->DeviceID == deviceId)
                owned.append({entry.first, entry.second->RecordChannel});
        }
    }
    for (const auto &[slotId, channel] : owned) {
        Halvo_SelvaneDeviceInfo emptied;
        std::memset(&emptied, 0, sizeof emptied);
        emptied.ID = slotId;
        emptied.DeviceID = -1;
        emptied.RecordChannel = -1;
        insertDevice(&emptied);
        deleteTimes(deviceId, channel);
    }
    readAllDevices();
    return true;
}

bool CSelvaneManager::isDeviceInPlan(int deviceId, int mode)
{
    if (mode == 0) {
        bool ok = false;
        const bool found = m_db && !m_db->select(kSelectDevicesOf, {deviceId}, &ok).isEmpty();
        if (!ok)
            StoreSupport::errorLog(kSelectFailed);
        return found;
    }
    if (mode != 1)
        return false;
    QMutexLocker lock(&m_slotMutex);
    for (const auto &entry : m_slots) {
        if (entry.second->DeviceID == deviceId)
            return true;
    }
    return false;
}

int CSelvaneManager::getPlanEntryID(int deviceId, int channel, int mode)
{
    if (mode == 0) {
        bool ok = false;
        const QList<QVariantList> rows =
            m_db ? m_db->select(kSelectSlotIds, {deviceId, channel}, &ok) : QList<QVariantList>();
        if (!ok)
            StoreSupport::errorLog(kSelectFailed);
        return rows.isEmpty() ? 0 : rows.first().value(0).toInt();
    }
    if (mode != 1)
        return 0;
    QMutexLocker lock(&m_slotMutex);
    for (const auto &entry : m_slots) {
        if (entry.second->DeviceID == deviceId && entry.second->RecordChannel == channel)
            return entry.first;
    }
    return 0;
}

bool CSelvaneManager::isStreamTypeSet(int deviceId, int channel)
{
    QMutexLocker lock(&m_slotMutex);
    bool sub = false;
    for (const auto &entry : m_slots) {
        if (entry.second->DeviceID == deviceId && entry.second->RecordChannel == channel)
            sub = entry.second->StreamType > 0;
    }
    return sub;
}

int CSelvaneManager::getAllDevices(Halvo_SelvaneDeviceInfo *buffer, int capacity)
{
    if (!buffer)
        return 0;
    const int room = qMin(capacity, HALVO_SELVANE_SLOTS);
    int copied = 0;
    QMutexLocker lock(&m_slotMutex);
    for (const auto &entry : m_slots) {
        if (copied >= room)
            break;
        if (entry.second->DeviceID > 0)
            buffer[copied++] = *entry.second;
    }
    return copied;
}

// ----- weekly periods -----

bool CSelvaneManager::writeTimeRow(bool update, const Halvo_SelvaneTimeInfo &time, int day)
{
    const QVariantList key{time.DeviceID, time.Channel, day};
    const QVariantList values = QVariantList{time.Days[day].PeriodNum} + periodValues(time.Days[day]);
    return m_db && m_db->exec(update ? kUpdateTime : kInsertTime, update ? values + key : key + values);
}

bool CSelvaneManager::saveTime(const Halvo_SelvaneTimeInfo &time)
{
    bool all = true;
    for (int d = 0; d < 7; ++d) {
        bool ok = false;
        const bool found = m_db && !m_db->select(kSelectTimeDay, {time.DeviceID, time.Channel, d}, &ok).isEmpty() && ok;
        if (!ok)
            qCDebug(lcStore) << "CSelvaneManager::saveTime select failed";
        if (found) {
            all = updateTimes(time, d) && all;
            continue;
        }
        const bool inserted = writeTimeRow(false, time, d);
        StoreSupport::errorLog(QStringLiteral("database insert device, result = %1").arg(inserted ? 1 : 0));
        all = inserted && all;
    }
    return all;
}

bool CSelvaneManager::updateTimes(const Halvo_SelvaneTimeInfo &time, int weekday)
{
    if (weekday < -1 || weekday > 6)
        return false;
    const int first = weekday < 0 ? 0 : weekday;
    const int last = weekday < 0 ? 6 : weekday;
    bool all = true;
    for (int d = first; d <= last; ++d) {
        if (!writeTimeRow(true, time, d)) {
            all = false;
            qCDebug(lcStore) << "CSelvaneManager::updateTimes failed" << time.DeviceID << time.Channel << d;
            StoreSupport::errorLog(QStringLiteral("database insert Time, result = 0"));
        }
    }
    return all;
}

bool CSelvaneManager::deleteTimes(int deviceId, int channel)
{
    if (m_db)
        m_db->exec(kDeleteTimes, {deviceId, channel});
    return true;
}

bool CSelvaneManager::readAllTimes()
{
    QMutexLocker lock(&m_timeMutex);
    bool ok = false;
    const QList<QVariantList> rows = m_db ? m_db->select(kSelectTimes, {}, &ok) : QList<QVariantList>();
    if (!ok)
        return false;
    for (const QVariantList &row : rows) {
        if (row.size() < kTimeColumns)
            continue;
        const int day = row[3].toInt();
        if (day < 0 || day > 6)
            continue;
        const int deviceId = row[1].toInt(), channel = row[2].toInt();
        auto &entry = m_times[timeKey(deviceId, channel)];
        if (!entry) {
            entry = std::make_unique<Halvo_SelvaneTimeInfo>();
            std::memset(entry.get(), 0, sizeof *entry);
        }
        entry->DeviceID = deviceId;
        entry->Channel = channel;
        dayFromRow(row, entry->Days[day]);
    }
    return true;
}

bool CSelvaneManager::getTimes(Halvo_SelvaneTimeInfo *out, int deviceId, int channel, int mode)
{
    if (!out)
        return false;
    if (mode == 0) {
        bool result = false;
        for (int d = 0; d < 7; ++d) {
            bool ok = false;
            const QList<QVariantList> rows =
                m_db ? m_db->select(kSelectTimeDay, {deviceId, channel, d}, &ok) : QList<QVariantList>();
            if (!ok) {
                result = false;
                continue;
            }
            if (rows.isEmpty() || rows.first().size() < kTimeColumns)
                continue;
            out->DeviceID = deviceId;
            out->Channel = channel;
            dayFromRow(rows.first(), out->Days[d]);
            result = true;
        }
        return result;
    }
    if (mode != 1)
        return false;
    QMutexLocker lock(&m_timeMutex);
    for (const auto &entry : m_times) {
        if (entry.second->DeviceID == deviceId && entry.second->Channel == channel) {
            *out = *entry.second;
            return true;
        }
    }
    return false;
}

// ----- deferred writes -----

int CSelvaneManager::readSelvaneType()
{
    const QSettings settings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    return ClientSettings::kSelvaneType.read(settings);
}

void CSelvaneManager::writeSelvaneType(int value)
{
    QSettings settings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    ClientSettings::kSelvaneType.write(settings, value);
}

void CSelvaneManager::queueDevice(const Halvo_SelvaneDeviceInfo &device)
{
    QMutexLocker lock(&m_deviceQueueMutex);
    m_deviceQueue.append(device);
}

void CSelvaneManager::queueTime(const Halvo_SelvaneTimeInfo &time)
{
    QMutexLocker lock(&m_timeQueueMutex);
    m_timeQueue.append(time);
}

void CSelvaneManager::start()
{
    if (isRunning())
        return;
    if (m_thread) {
        m_fence.wait(*m_thread);
        delete m_thread;
    }
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = false;
    }
    m_thread = QThread::create([this] {
        runLoop();
        m_fence.markFinished();
    });
    m_thread->start();
}

bool CSelvaneManager::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void CSelvaneManager::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_stop = true;
    }
    m_stopWake.notify_all();
    if (!m_thread)
        return;
    // The loop wakes at once; a statement in progress is let finish, since
    // a running thread cannot be destroyed.
    if (!m_fence.wait(*m_thread, QDeadlineTimer(2000)))
        m_fence.wait(*m_thread);
    delete m_thread;
    m_thread = nullptr;
}

void CSelvaneManager::runLoop()
{
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            if (m_stop)
                break;
        }
        const int flag = readSelvaneType();
        std::optional<Halvo_SelvaneDeviceInfo> device;
        std::optional<Halvo_SelvaneTimeInfo> time;
        if (flag == 0) {
            QMutexLocker lock(&m_deviceQueueMutex);
            if (!m_deviceQueue.isEmpty())
                device = m_deviceQueue.takeFirst();
        }
        if (!device && flag == 0) {
            QMutexLocker lock(&m_timeQueueMutex);
            if (!m_timeQueue.isEmpty())
                time = m_timeQueue.takeFirst();
        }
        if (device) {
            insertDevice(&*device);
            if (device->ID == HALVO_SELVANE_SLOTS)
                writeSelvaneType(1);
            continue;
        }
        if (time) {
            saveTime(*time);
            writeSelvaneType(3);
            continue;
        }
        std::unique_lock<std::mutex> lock(m_stopMutex);
        m_stopWake.wait_for(lock, kRunLoopIdle, [this] { return m_stop; });
    }
}

void CSelvaneManager::startWatcher()
{
    m_watcher->waitFinished();
    m_watcher->start(QThread::InheritPriority);
}

void CSelvaneManager::stopWatcher()
{
    if (!m_watcher->waitFinished(QDeadlineTimer(1000)))
        m_watcher->waitFinished();
}

int32_t CSelvaneManager::watcherStep(void *self)
{
    auto *store = static_cast<CSelvaneManager *>(self);
    const int flag = readSelvaneType();
    const int type = CRecordSettingManager::clientType();
    if (type == HalvoClientType_Torvin) {
        if (flag < 0 || flag > 3)
            writeSelvaneType(0);
    } else if (type == HalvoClientType_Selvane) {
        if (flag == 1) {
            store->readAllDevices();
            writeSelvaneType(4);
        } else if (flag == 3) {
            store->readAllTimes();
            writeSelvaneType(4);
        } else if (flag == 4) {
            writeSelvaneType(0);
        }
    }
    return 0;
}
