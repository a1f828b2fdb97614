/*
 * Stores alarm settings as rows of the table Alarm, one row per alarm type of a device's channel,
 * and loads them back. Inserts and updates share writeRows, which binds one value list to either
 * statement, so both must name their parameters in the same order. Reads go by column position
 * through readEntry, either into a caller's record or, for all rows at once, into the
 * alarm-settings cache. Without a logged-in user there is no database: writes and the full load
 * then return false.
 */
#include "CAlarmManager.h"

#include "api/CAlarmSettingCache.h"
#include "api/CDataCenter.h"

#include <map>
#include <utility>

namespace {

using Singleton = StoreSupport::StoreSingleton<CAlarmManager, CUserStores::AlarmSettings, true>;

// readEntry and readAllAlarms rely on this column order because they use SELECT *: DevID is column
// 1, Channel 2, Type 3, and the settings run from Enable at 4 to PTZParam at 19. A new column
// belongs at the end.
const QString kCreateAlarm = QStringLiteral(
    "CREATE TABLE Alarm (ID INTEGER PRIMARY KEY AUTOINCREMENT,DevID INTEGER NOT NULL,Channel INTEGER NOT NULL,Type "
    "INTEGER NOT NULL,Enable INTEGER NOT NULL,Sound INTEGER NOT NULL,SoundFile VARCHAR(256) NOT NULL,MaxWnd INTEGER "
    "NOT "
    "NULL,WndAlarmTip INTEGER NOT NULL,CatchPicEnable INTEGER NOT NULL,CatchPicNum INTEGER NOT NULL,IgnoredSecond "
    "INTEGER NOT NULL,_nBeginTime INTEGER NOT NULL,_nEndTime INTEGER NOT NULL,RecordEnable INTEGER NOT NULL,RecordTime "
    "INTEGER NOT NULL,ShowVideo INTEGER NOT NULL,ShowTime INTEGER NOT NULL,PTZType INTEGER NOT NULL,PTZParam INTEGER "
    "NOT "
    "NULL)");

// The three key columns come last here so that the 16 settings and then DevID, Channel, Type fit
// the parameters of kUpdate too.
const QString kInsert = QStringLiteral(
    "INSERT INTO Alarm (Enable,Sound,SoundFile,MaxWnd,WndAlarmTip,CatchPicEnable,CatchPicNum,IgnoredSecond,"
    "_nBeginTime,_nEndTime,RecordEnable,RecordTime,ShowVideo,ShowTime,PTZType,PTZParam,DevID,Channel,Type) VALUES "
    "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
// Changes existing rows only: for a channel that has no rows it adds none.
const QString kUpdate = QStringLiteral(
    "UPDATE Alarm SET Enable=?,Sound=?,SoundFile=?,MaxWnd=?,WndAlarmTip=?,CatchPicEnable=?,CatchPicNum=?,"
    "IgnoredSecond=?,_nBeginTime=?,_nEndTime=?,RecordEnable=?,RecordTime=?,ShowVideo=?,ShowTime=?,PTZType=?,"
    "PTZParam=? WHERE DevID=? AND Channel=? AND Type=?");

// Columns Enable .. PTZParam in the order of kInsert and kUpdate.
QVariantList entryValues(const AlarmTypeSetting &e)
{
    QString sound = CStoreDatabase::localText(e.SoundFile, sizeof e.SoundFile).toString();
    if (sound.isNull())
        sound = QStringLiteral(""); // NOT NULL column
    return {int(e.Enable),    int(e.Sound),    sound,         int(e.MaxWnd), int(e.WndAlarmTip),  int(e.CatchPicEnable),
            e.CatchPicNum,    e.IgnoredSecond, e._nBeginTime, e._nEndTime,   int(e.RecordEnable), e.RecordTime,
            int(e.ShowVideo), e.ShowTime,      e.PTZType,     e.PTZParam};
}

// Columns 4 to 19 of a row of "Alarm"; Type and the unnamed field stay.
void readEntry(const QVariantList &row, AlarmTypeSetting &e)
{
    // Brings any non-zero number to 1, so a stored 5 reads as 1; a missing column gives an invalid
    // QVariant and thus 0.
    const auto flag = [&](int column) { return uint8_t(row.value(column).toLongLong() != 0 ? 1 : 0); };
    e.Enable = flag(4);
    e.Sound = flag(5);
    CStoreDatabase::readText(row.value(6), e.SoundFile, sizeof e.SoundFile);
    e.MaxWnd = flag(7);
    e.WndAlarmTip = flag(8);
    e.CatchPicEnable = flag(9);
    e.CatchPicNum = row.value(10).toInt();
    e.IgnoredSecond = row.value(11).toInt();
    e._nBeginTime = row.value(12).toInt();
    e._nEndTime = row.value(13).toInt();
    e.RecordEnable = flag(14);
    e.RecordTime = row.value(15).toInt();
    e.ShowVideo = flag(16);
    e.ShowTime = row.value(17).toInt();
    e.PTZType = row.value(18).toInt();
    e.PTZParam = row.value(19).toInt();
}

} // namespace

CAlarmManager *CAlarmManager::Instance()
{
    return Singleton::Instance();
}

CAlarmManager *CAlarmManager::Existing()
{
    return Singleton::Existing();
}

void CAlarmManager::UnInstance()
{
    Singleton::UnInstance();
}

CAlarmManager::CAlarmManager()
{
    const QString folder = CDataCenter::Instance()->UserFolder();
    if (folder.isEmpty())
        return; // no user logged in: nothing can be stored
    m_db = std::make_unique<CStoreDatabase>(QStringLiteral("alarmSetting"),
                                            CStoreDatabase::filePath(folder, QStringLiteral("alarmSetting.db")),
                                            QStringList{kCreateAlarm});
}

CAlarmManager::~CAlarmManager()
{
    // The cache mirrors this user's rows: it empties with the store, and the
    // next user's load fills it from that user's database.
    CAlarmSettingCache::Instance()->Clear();
}

bool CAlarmManager::writeRows(const AlarmTypeSettings &settings, const QString &sql, bool replaceRows)
{
    if (!m_db)
        return false;
    return StoreSupport::inTransaction(*m_db, [&] {
        // The old rows go in the same transaction as the new ones arrive, so no reader finds the
        // channel half replaced.
        if (replaceRows && !m_db->exec(QStringLiteral("DELETE FROM Alarm WHERE DevID=? AND Channel=?"),
                                       {settings.DevID, settings.Channel}))
            return false;
        for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
            QVariantList values = entryValues(settings.Entries[i]);
            // The type written is the index i, not the Type field of the entry. Entry 3 is stored
            // with Type 3 whatever the caller left in that field.
            values << settings.DevID << settings.Channel << i;
            if (!m_db->exec(sql, values))
                return false;
        }
        return true;
    });
}

bool CAlarmManager::insertAlarm(const AlarmTypeSettings &settings)
{
    return writeRows(settings, kInsert, true);
}

bool CAlarmManager::updateAlarm(const AlarmTypeSettings &settings)
{
    return writeRows(settings, kUpdate, false);
}

bool CAlarmManager::deleteDeviceAlarms(int deviceId)
{
    // Touches the table alone; what the cache holds for the device stays until it is changed
    // elsewhere. The same holds for deleteChannelAlarms.
    return m_db && m_db->exec(QStringLiteral("DELETE FROM Alarm WHERE DevID=?"), {deviceId});
}

bool CAlarmManager::deleteChannelAlarms(int deviceId, int channel)
{
    return m_db && m_db->exec(QStringLiteral("DELETE FROM Alarm WHERE DevID=? AND Channel=?"), {deviceId, channel});
}

bool CAlarmManager::readChannelAlarms(int deviceId, int channel, AlarmTypeSettings &out)
{
    // The result is true even with no database or no rows, so it does not tell whether anything
    // was found. A caller that needs to know must clear the record first and look at what was
    // filled in.
    if (!m_db)
        return true;
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        bool ok = false;
        const QList<QVariantList> rows = m_db->select(
            QStringLiteral("SELECT * FROM Alarm WHERE DevID=? AND Channel=? AND Type=?"), {deviceId, channel, i}, &ok);
        // A type with no row, or whose SELECT failed, keeps what the caller had in that entry.
        // DevID and Channel are set only once some row is found.
        if (!ok || rows.isEmpty())
            continue;
        out.DevID = deviceId;
        out.Channel = channel;
        out.Entries[i].Type = i;
        readEntry(rows.first(), out.Entries[i]);
    }
    return true;
}

bool CAlarmManager::readAllAlarms()
{
    if (!m_db)
        return false;
    bool ok = false;
    // All rows are fetched before the cache's Load is called, so no statement runs inside the
    // load.
    const QList<QVariantList> rows = m_db->select(QStringLiteral("SELECT * FROM Alarm"), {}, &ok);
    if (!ok)
        return false;
    CAlarmSettingCache::Instance()->Load([&](const CAlarmSettingCache::RecordFor &recordFor) {
        for (const QVariantList &row : rows) {
            AlarmTypeSettings &record = recordFor(row.value(1).toInt(), row.value(2).toInt());
            const int type = row.value(3).toInt();
            // Type comes from the file and becomes an array index, so a value outside 0 to
            // HALVO_ALARM_TYPES - 1 has to be passed over.
            if (type < 0 || type >= HALVO_ALARM_TYPES)
                continue;
            readEntry(row, record.Entries[type]);
        }
    });
    return true;
}
