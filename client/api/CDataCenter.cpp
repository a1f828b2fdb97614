/*
 * Creates and destroys the one data center and keeps the run-time state that modules share: login
 * states, channel states, record flags, tour states, device blocks, decoder splits and the last
 * alarm logs. Each kind of state has its own mutex, and the getters copy values out under it, so
 * no caller keeps a reference into a map. The instance pointer is atomic for quick lookups, while
 * a separate mutex serialises creation and deletion. On destruction the paths are saved and the
 * loader is stopped before the stores it fills are released.
 */
#include "CDataCenter.h"

#include "CMyThread.h"
#include "CWriteLogThread.h"
#include "ClientHelpers.h"
#include "DrawCallbackTable.h"
#include "store/CUserStores.h"
#include "store/xml/CXmlModelSet.h"

#include <cstring>
#include <mutex>

namespace {

// Not recursive: code that runs while it is held may call Instance only when the pointer is
// already set, since that path takes no lock.
std::mutex g_instanceMutex;
std::atomic<CDataCenter *> g_instance{nullptr};

} // namespace

CDataCenter *CDataCenter::Instance()
{
    if (CDataCenter *existing = g_instance.load(std::memory_order_acquire))
        return existing;
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Checked again under the lock, because another thread may have created the object between the
    // first load and the lock.
    if (!g_instance.load(std::memory_order_relaxed)) {
        auto *center = new CDataCenter;
        // The release store pairs with the acquire loads, so a thread that sees the pointer also
        // sees the constructed object. It also lets a nested Instance call return early instead of
        // locking the mutex this thread holds.
        g_instance.store(center, std::memory_order_release);
        // After publishing: loading the users may ask for the data center.
        center->LoadUsersAtStart();
    }
    return g_instance.load(std::memory_order_relaxed);
}

CDataCenter *CDataCenter::Existing()
{
    return g_instance.load(std::memory_order_acquire);
}

void CDataCenter::UnInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    CDataCenter *center = g_instance.load(std::memory_order_relaxed);
    if (!center)
        return;
    // Stores released by the destructor may still ask for the data center.
    delete center;
    // Cleared only after the delete: with a null pointer, an Instance call made during destruction
    // would try to lock the mutex already held here.
    g_instance.store(nullptr, std::memory_order_release);
}

// The cursor starts at the end, so GetNextChannelRecordFlag answers -1 until a walk has been
// started. It relies on m_recordFlags being declared before it.
CDataCenter::CDataCenter()
    : m_recordFlagCursor(m_recordFlags.constEnd()), m_loader(std::make_unique<CMyThread>()),
      m_xmlModels(std::make_unique<CXmlModelSet>())
{
    CWriteLogThread::Instance();
    m_loader->setCallback(&CDataCenter::LoadAllThread, this);
}

CDataCenter::~CDataCenter()
{
    // Runs first, while the stores released further down still exist.
    SavePaths();
    FreePresets();
    FreeTours();
    StopLoadAndWait(); // the loader must not outlive us
    CWriteLogThread::UnInstance();
    CUserStores::releaseAll();
    // The draw callbacks live as long as the data center: a later start must
    // not call back into a client that registered them before.
    DrawCallbackTable &draw = DrawCallbackTable::Instance();
    // Kind 0 is cleared slot by slot; for kinds 1 and 2 only slot 0 is cleared.
    for (int slot = 0; slot < DrawCallbackTable::kDrawSlots; ++slot)
        draw.Register(0, slot, nullptr, nullptr);
    draw.Register(1, 0, nullptr, nullptr);
    draw.Register(2, 0, nullptr, nullptr);
}

// ----- login status -----

int CDataCenter::GetDeviceLoginStatus(int deviceId) const
{
    QMutexLocker lock(&m_loginStatusMutex);
    // An unknown device reads as 0, the same as one whose status was set to 0.
    return m_loginStatus.value(deviceId, 0);
}

void CDataCenter::SetDeviceLoginStatus(int deviceId, int status)
{
    QMutexLocker lock(&m_loginStatusMutex);
    m_loginStatus.insert(deviceId, status);
}

void CDataCenter::RemoveDeviceLoginStatus(int deviceId)
{
    QMutexLocker lock(&m_loginStatusMutex);
    m_loginStatus.remove(deviceId);
}

QMap<int, int> CDataCenter::TakeDeviceLoginStatuses()
{
    QMutexLocker lock(&m_loginStatusMutex);
    QMap<int, int> taken;
    // Swapping under the lock empties the map in one step: a status set at the same moment lands
    // either in the taken map or in the new one and is not lost.
    taken.swap(m_loginStatus);
    return taken;
}

// ----- channel open state and record flag -----

QString CDataCenter::ChannelStreamKey(int deviceId, int channel, int streamType)
{
    // Device 12, channel 3, stream 1 gives "12:3:1". ResetChannelOpenStates relies on the device
    // ID being the first part.
    return QStringLiteral("%1:%2:%3").arg(deviceId).arg(channel).arg(streamType);
}

QString CDataCenter::ChannelKey(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

bool CDataCenter::GetChannelOpenState(const QString &key, ChannelOpenState &out) const
{
    QMutexLocker lock(&m_openStateMutex);
    const auto found = m_openStates.constFind(key);
    // When the key is unknown, out keeps what the caller had in it.
    if (found == m_openStates.constEnd())
        return false;
    out = *found;
    return true;
}

void CDataCenter::SetChannelOpenState(const QString &key, int open, int value)
{
    QMutexLocker lock(&m_openStateMutex);
    m_openStates.insert(key, ChannelOpenState{open, value});
}

void CDataCenter::ResetChannelOpenStates(int deviceId, int open, int value)
{
    const QString device = QString::number(deviceId);
    QMutexLocker lock(&m_openStateMutex);
    for (auto it = m_openStates.begin(); it != m_openStates.end(); ++it) {
        // Compares the whole first part of the key, so device 1 does not match "12:3:1". Only
        // entries that already exist change; none are added.
        if (it.key().section(QLatin1Char(':'), 0, 0) == device)
            *it = ChannelOpenState{open, value};
    }
}

uint8_t CDataCenter::GetChannelRecordFlag(const QString &key) const
{
    QMutexLocker lock(&m_recordFlagMutex);
    return m_recordFlags.value(key, 0);
}

int CDataCenter::SetChannelRecordFlag(const QString &key, uint8_t flag)
{
    QMutexLocker lock(&m_recordFlagMutex);
    m_recordFlags.insert(key, flag);
    // A walk in progress ends here: the next GetNextChannelRecordFlag returns -1 and the caller
    // has to start again.
    m_recordFlagCursor = m_recordFlags.constEnd(); // an insert may move entries
    return 0;
}

// Starts a walk in key order. The cursor belongs to the data center, not to the caller, so two
// walks at the same time would advance each other.
int CDataCenter::GetFirstChannelRecordFlag(QString &key, uint8_t &flag)
{
    QMutexLocker lock(&m_recordFlagMutex);
    m_recordFlagCursor = m_recordFlags.constBegin();
    if (m_recordFlagCursor == m_recordFlags.constEnd())
        return -1;
    key = m_recordFlagCursor.key();
    flag = m_recordFlagCursor.value();
    return 0;
}

int CDataCenter::GetNextChannelRecordFlag(QString &key, uint8_t &flag)
{
    QMutexLocker lock(&m_recordFlagMutex);
    // The first test keeps a cursor at the end from being incremented. With two entries, First
    // gives one, Next the other, and further calls return -1.
    if (m_recordFlagCursor == m_recordFlags.constEnd() || ++m_recordFlagCursor == m_recordFlags.constEnd())
        return -1;
    key = m_recordFlagCursor.key();
    flag = m_recordFlagCursor.value();
    return 0;
}

// ----- tour state -----

int CDataCenter::GetTourState(const QString &key, int out[4]) const
{
    QMutexLocker lock(&m_tourStateMutex);
    const auto found = m_tourStates.constFind(key);
    if (found == m_tourStates.constEnd())
        return -1;
    // Writes four ints, so out needs room for all of them; on -1 it is left untouched.
    std::copy(found->begin(), found->end(), out);
    return 0;
}

int CDataCenter::SetTourState(const QString &key, const int state[4])
{
    QMutexLocker lock(&m_tourStateMutex);
    m_tourStates.insert(key, std::array<int, 4>{state[0], state[1], state[2], state[3]});
    return 0;
}

// ----- device blocks -----

namespace {

// Copies size bytes from block and replaces an earlier block of the device, so the caller may free
// its buffer afterwards but must supply the full size.
int storeBlock(QMutex &mutex, QMap<int, QByteArray> &map, int deviceId, const void *block, int size)
{
    if (!block)
        return -1;
    QMutexLocker lock(&mutex);
    map.insert(deviceId, QByteArray(static_cast<const char *>(block), size));
    return 0;
}

// Copies as many bytes as were stored, and out carries no size: it needs 2304 bytes for an info
// block and 1092 for an extension block.
int copyBlock(QMutex &mutex, const QMap<int, QByteArray> &map, int deviceId, void *out)
{
    QMutexLocker lock(&mutex);
    const auto found = map.constFind(deviceId);
    if (!out || found == map.constEnd())
        return -1;
    std::memcpy(out, found->constData(), size_t(found->size()));
    return 0;
}

} // namespace

int CDataCenter::SetDeviceInfoBlock(int deviceId, const void *block)
{
    return storeBlock(m_infoMutex, m_infoBlocks, deviceId, block, kDeviceInfoBlockSize);
}

int CDataCenter::GetDeviceInfoBlock(int deviceId, void *out) const
{
    return copyBlock(m_infoMutex, m_infoBlocks, deviceId, out);
}

int CDataCenter::SetDeviceExtBlock(int deviceId, const void *block)
{
    return storeBlock(m_extMutex, m_extBlocks, deviceId, block, kDeviceExtBlockSize);
}

int CDataCenter::GetDeviceExtBlock(int deviceId, void *out) const
{
    return copyBlock(m_extMutex, m_extBlocks, deviceId, out);
}

int CDataCenter::GetDeviceExtBlockHead(int deviceId, void *out16) const
{
    QMutexLocker lock(&m_extMutex);
    const auto found = m_extBlocks.constFind(deviceId);
    if (!out16 || found == m_extBlocks.constEnd())
        return -1;
    // The block's first four bytes act as a count or flag that must be positive; then bytes 4 to
    // 19 are copied out. memcpy avoids any alignment demand on the byte array.
    int32_t first = 0;
    std::memcpy(&first, found->constData(), sizeof first);
    if (first <= 0)
        return -1;
    std::memcpy(out16, found->constData() + sizeof first, 16);
    return 0;
}

// ----- decoder split -----

void CDataCenter::SetDecoderSplit(int deviceId, int split)
{
    QMutexLocker lock(&m_decoderSplitMutex);
    m_decoderSplit.insert(deviceId, split);
}

int CDataCenter::GetDecoderSplit(int deviceId) const
{
    // The split stays stored but is reported only at login status 2. This lookup takes and frees
    // its own lock first, so the two mutexes are not held together.
    if (GetDeviceLoginStatus(deviceId) != 2)
        return 0;
    QMutexLocker lock(&m_decoderSplitMutex);
    return m_decoderSplit.value(deviceId, 0);
}

// ----- alarm-log filter -----

namespace {

int64_t logTime(const Halvo_LogInfo &log)
{
    return FieldsToTime(TimeFields{log.Year, log.Month, log.Day, 0, log.Hour, log.Minute, log.Second});
}

} // namespace

int CDataCenter::FilterAlarmLog(Halvo_LogInfo log)
{
    if (log.SubLogType != 3 && log.SubLogType != 4)
        return 0;
    // The device ID is the slot index, so IDs outside 0 to 35 are not kept.
    if (log.DeviceID < 0 || log.DeviceID >= kLogSlots)
        return 0;
    QMutexLocker lock(&m_logSlotMutex);
    Halvo_LogInfo &slot = m_logSlots[log.DeviceID];
    const int64_t apart = logTime(log) - logTime(slot);
    // A repeat does not refresh the slot, so time counts from the kept log. With one kept at
    // 10:00:00, the same alarm at 10:20:00 (1200 apart) is skipped and one at 10:31:00 (1860)
    // replaces it; exactly 1800 does not. The negative test covers logs dated earlier than the
    // kept one.
    if (slot.DeviceID != log.DeviceID || slot.SubLogType != log.SubLogType || slot.AlarmState != log.AlarmState ||
        apart > 1800 || apart < -1800 || log.Status == 1)
        slot = log;
    return 0;
}

Halvo_LogInfo CDataCenter::LogSlot(int slot) const
{
    QMutexLocker lock(&m_logSlotMutex);
    // Returns a copy; a slot number out of range gives an empty record instead of an error.
    return slot >= 0 && slot < kLogSlots ? m_logSlots[slot] : Halvo_LogInfo{};
}
