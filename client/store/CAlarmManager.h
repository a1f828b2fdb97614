#pragma once

#include "HalvoClient.h"
#include "StoreSupport.h"

#include <QObject>

#include <memory>

// The logged-in user's alarm settings in "alarmSetting.db": one row per
// device, channel and alarm type. The store keeps nothing in memory; the
// alarm-settings cache serves every read and the store only writes rows and
// fills the cache.
//
// Any thread may call; statements run on the calling thread.
class CAlarmManager : public QObject
{
public:
    static CAlarmManager *Instance();
    static CAlarmManager *Existing();
    static void UnInstance();

    // Writes the 11 rows of the record's channel in one transaction, in place
    // of any rows the channel had: a channel never has two sets of rows.
    bool insertAlarm(const AlarmTypeSettings &settings);
    // Rewrites the 11 rows of the record's channel in one transaction.
    bool updateAlarm(const AlarmTypeSettings &settings);
    bool deleteDeviceAlarms(int deviceId);
    bool deleteChannelAlarms(int deviceId, int channel);
    bool readChannelAlarms(int deviceId, int channel, AlarmTypeSettings &out);
    // Fills the cache from every row; false (cache untouched) when the rows
    // cannot be read.
    bool readAllAlarms();

    CStoreDatabase *database() const { return m_db.get(); }

private:
    friend struct StoreSupport::StoreSingleton<CAlarmManager, CUserStores::AlarmSettings, true>;
    CAlarmManager();
    ~CAlarmManager() override;

    bool writeRows(const AlarmTypeSettings &settings, const QString &sql, bool replaceRows);

    std::unique_ptr<CStoreDatabase> m_db;
};
