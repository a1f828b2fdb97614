#pragma once

#include "HalvoClient.h"

#include <QByteArray>
#include <QMutex>

#include <functional>
#include <map>
#include <memory>
#include <utility>

// The alarm settings of every stored device channel of the logged-in user,
// filled by the alarm-settings store after login. Keyed by device and
// channel. Records are copied in and out under locks, never handed out.
//
// Any thread may call.
class CAlarmSettingCache
{
public:
    static CAlarmSettingCache *Instance();

    // A record as the store makes it: DevID and Channel 0, Type = index,
    // Sound 1, ShowTime and RecordTime 20, IgnoredSecond 5, _nEndTime 86399,
    // everything else 0.
    static void NewRecord(AlarmTypeSettings &record);
    // The settings served for a channel that has none stored; the unnamed
    // field of each entry keeps what record held. soundOf gives the default
    // sound of a type.
    static void FillDefaults(AlarmTypeSettings &record, int deviceId, int channel,
                             const std::function<QByteArray(int)> &soundOf);

    // Copies the channel's record; false when none is cached.
    bool Read(int deviceId, int channel, AlarmTypeSettings &out) const;
    bool Contains(int deviceId, int channel) const;

    // Stores a channel's record: write puts the rows into the database (new:
    // whether the cache had no record yet) and the cache takes the record
    // only when it succeeded. Stores run one at a time, so two first stores
    // of one channel never write two sets of rows.
    bool Store(int deviceId, int channel, const AlarmTypeSettings &record,
               const std::function<bool(const AlarmTypeSettings &, bool isNew)> &write);

    // The loader's walk: recordFor gives the record of a channel, made from
    // the store's values when missing. Readers see none or all of it.
    using RecordFor = std::function<AlarmTypeSettings &(int deviceId, int channel)>;
    void Load(const std::function<void(const RecordFor &)> &walk);

    void Clear();

private:
    CAlarmSettingCache() = default;

    struct Entry
    {
        mutable QMutex mutex;
        AlarmTypeSettings record;
    };
    using Key = std::pair<int, int>;

    Entry *find(int deviceId, int channel) const;

    mutable QMutex m_mutex; // the map
    QMutex m_storeMutex;    // one store at a time
    std::map<Key, std::unique_ptr<Entry>> m_records;
};
