/*
 * Keeps alarm settings in memory as one separately locked record per device and channel. Load
 * fills the map in one pass, Store passes a record to the caller's write function before caching
 * it, and Read copies one out. FillDefaults works on the caller's record alone and leaves the map
 * untouched. Where locks nest, the order is store mutex, map mutex, entry mutex.
 */
#include "CAlarmSettingCache.h"

#include <algorithm>
#include <cstring>

CAlarmSettingCache *CAlarmSettingCache::Instance()
{
    static CAlarmSettingCache *cache = new CAlarmSettingCache; // lives to the end of the process
    return cache;
}

void CAlarmSettingCache::NewRecord(AlarmTypeSettings &record)
{
    std::memset(&record, 0, sizeof record);
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        AlarmTypeSetting &e = record.Entries[i];
        e.Type = i;
        e.Sound = 1;
        e.ShowTime = 20;
        e.RecordTime = 20;
        e.IgnoredSecond = 5;
        e._nEndTime = 86399;
    }
}

void CAlarmSettingCache::FillDefaults(AlarmTypeSettings &record, int deviceId, int channel,
                                      const std::function<QByteArray(int)> &soundOf)
{
    // Saved first because NewRecord zeroes the whole record. The caller's Reserved2 values must
    // therefore be initialised, though all else in the record is overwritten.
    int32_t carried[HALVO_ALARM_TYPES];
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i)
        carried[i] = record.Entries[i].Reserved2;
    NewRecord(record);
    record.DevID = deviceId;
    record.Channel = channel;
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        AlarmTypeSetting &e = record.Entries[i];
        e.Enable = 1;
        e.WndAlarmTip = 1;
        e.IgnoredSecond = 0;
        e.PTZParam = 1;
        e.Reserved2 = carried[i];
        const QByteArray sound = soundOf(i);
        // Copies at most one byte less than the field holds; the rest is still zero from
        // NewRecord, so the name stays terminated even when cut.
        std::memcpy(e.SoundFile, sound.constData(), std::min(size_t(sound.size()), sizeof e.SoundFile - 1));
    }
}

// Call with m_mutex held and keep it while using the result, since Clear frees the entries.
CAlarmSettingCache::Entry *CAlarmSettingCache::find(int deviceId, int channel) const
{
    const auto it = m_records.find({deviceId, channel});
    return it == m_records.end() ? nullptr : it->second.get();
}

bool CAlarmSettingCache::Read(int deviceId, int channel, AlarmTypeSettings &out) const
{
    QMutexLocker lock(&m_mutex);
    Entry *entry = find(deviceId, channel);
    if (!entry)
        return false;
    QMutexLocker copy(&entry->mutex);
    std::memcpy(&out, &entry->record, sizeof out);
    return true;
}

bool CAlarmSettingCache::Contains(int deviceId, int channel) const
{
    QMutexLocker lock(&m_mutex);
    return find(deviceId, channel) != nullptr;
}

bool CAlarmSettingCache::Store(int deviceId, int channel, const AlarmTypeSettings &record,
                               const std::function<bool(const AlarmTypeSettings &, bool)> &write)
{
    // Held across the check and the write, while m_mutex is free during write, so readers are not
    // held up by it. write must not call Store, as the mutex is not recursive.
    QMutexLocker one(&m_storeMutex);
    if (!write(record, !Contains(deviceId, channel)))
        return false;
    QMutexLocker lock(&m_mutex);
    std::unique_ptr<Entry> &slot = m_records[{deviceId, channel}];
    if (!slot)
        slot = std::make_unique<Entry>();
    QMutexLocker copy(&slot->mutex);
    slot->record = record;
    return true;
}

// The map stays locked for the whole walk, so walk must not call Read, Contains, Store or Clear,
// which would deadlock. Repeated calls for one channel return the same record, with defaults set
// only the first time. The references must not be used after walk returns.
void CAlarmSettingCache::Load(const std::function<void(const RecordFor &)> &walk)
{
    QMutexLocker lock(&m_mutex);
    walk([this](int deviceId, int channel) -> AlarmTypeSettings & {
        std::unique_ptr<Entry> &slot = m_records[{deviceId, channel}];
        if (!slot) {
            slot = std::make_unique<Entry>();
            NewRecord(slot->record);
            slot->record.DevID = deviceId;
            slot->record.Channel = channel;
        }
        return slot->record;
    });
}

void CAlarmSettingCache::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}
