#include "CStorageManager.h"

#include "CDataCenter.h"
#include "CRecordSettingManager.h"
#include "StoreLog.h"
#include "StoreSupport.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

namespace {

using Singleton = StoreSupport::StoreSingleton<CStorageManager, CUserStores::Storage, true>;

const QString kCreateManualRecord = QStringLiteral(
    "CREATE TABLE ManualRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT NULL,DevID INTEGER NOT NULL,"
    "Channel INTEGER NOT NULL,Date INTEGER NOT NULL,StartTime INTEGER NOT NULL,EndTime INTEGER NOT NULL,Type INTEGER "
    "NOT NULL,FileSize INTEGER NOT NULL,FileDriver VARCHAR(256) NOT NULL,FilePath VARCHAR(256) NOT NULL,Provider "
    "INTEGER NOT NULL)");
const QString kCreatePlan = QStringLiteral(
    "CREATE TABLE Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT,Enable INTEGER NOT NULL,DaysOfWeek INTEGER NOT NULL,"
    "Begin INTEGER NOT NULL,End INTEGER NOT NULL,bDaysWeek INTEGER NOT NULL,bMon INTEGER NOT NULL,bTue INTEGER NOT "
    "NULL,bWedn INTEGER NOT NULL,bThur INTEGER NOT NULL,bFri INTEGER NOT NULL,bSat INTEGER NOT NULL,bSun INTEGER NOT "
    "NULL)");

const QString kSelectByChannel =
    QStringLiteral("SELECT * FROM ManualRecord WHERE DevID=? AND Channel=? AND StartTime<=? AND EndTime>=?");
const QString kSelectByChannelType = kSelectByChannel + QStringLiteral(" AND Type=?");
const QString kSelectByWnd = QStringLiteral("SELECT * FROM ManualRecord WHERE Wnd=? AND StartTime<=? AND EndTime>=?");
const QString kSelectSpan = QStringLiteral(
    "SELECT StartTime,EndTime FROM ManualRecord WHERE DevID=? AND Channel=? AND StartTime=? AND EndTime>?");
const QString kInsertRecord = QStringLiteral(
    "INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,FileDriver,FilePath,Provider) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?)");
const QString kDeleteRecord = QStringLiteral("DELETE FROM ManualRecord WHERE FilePath=?");
const QString kSelectPath = QStringLiteral("SELECT FilePath FROM ManualRecord WHERE ID=?");
const QString kHoldsRecord = QStringLiteral("SELECT ID FROM ManualRecord WHERE FilePath=? LIMIT 1");
const QString kInsertPlan =
    QStringLiteral("INSERT INTO Plan (Wnd,Enable,DaysOfWeek,Begin,End,bDaysWeek,bMon,bTue,bWedn,"
                   "bThur,bFri,bSat,bSun) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
const QString kUpdatePlan = QStringLiteral("UPDATE Plan SET Enable=?,DaysOfWeek=?,Begin=?,End=?,bDaysWeek=?,bMon=?,"
                                           "bTue=?,bWedn=?,bThur=?,bFri=?,bSat=?,bSun=? WHERE Wnd=?");
const QString kSelectPlans = QStringLiteral("SELECT * FROM Plan");
const QString kSelectPlan = QStringLiteral("SELECT * FROM Plan WHERE Wnd=?");

constexpr int kRecordColumns = 12;
constexpr int kPlanColumns = 13;
constexpr int kRecycleBatch = 10;
constexpr int kMainProgramType = 4;

QString pathText(const QByteArray &path)
{
    return QString::fromLatin1(path);
}

QVariantList planValues(const Halvo_SelvaneInfo &p)
{
    return {p.Enable, p.DaysOfWeek, p.Begin, p.End,  p.bDaysWeek, p.bMon,
            p.bTue,   p.bWedn,      p.bThur, p.bFri, p.bSat,      p.bSun};
}

void planFromRow(const QVariantList &row, Halvo_SelvaneInfo &p)
{
    p.Enable = row[1].toBool() ? 1 : 0;
    p.DaysOfWeek = 1; // the stored value is not read
    p.Begin = int32_t(row[3].toLongLong());
    p.End = int32_t(row[4].toLongLong());
    uint8_t *flags[] = {&p.bDaysWeek, &p.bMon, &p.bTue, &p.bWedn, &p.bThur, &p.bFri, &p.bSat, &p.bSun};
    for (int i = 0; i < 8; ++i)
        *flags[i] = row[5 + i].toBool() ? 1 : 0;
}

} // namespace

CStorageManager *CStorageManager::Instance()
{
    return Singleton::Instance();
}

CStorageManager *CStorageManager::Existing()
{
    return Singleton::Existing();
}

void CStorageManager::UnInstance()
{
    Singleton::UnInstance();
}

const QStringList &CStorageManager::createStatements()
{
    static const QStringList statements{kCreateManualRecord, kCreatePlan};
    return statements;
}

CStorageManager::CStorageManager()
{
    const QString folder = CDataCenter::Instance()->UserFolder();
    if (folder.isEmpty())
        return; // no user logged in: nothing can be stored
    m_db = std::make_unique<CStoreDatabase>(
        QStringLiteral("storage"), CStoreDatabase::filePath(folder, QStringLiteral("storage.db")), createStatements());
}

int CStorageManager::queryEntries(const QString &sql, const QVariantList &values, QList<LocalRecordEntry> &list,
                                  bool existing)
{
    list.clear();
    if (!m_db)
        return 0;
    for (const QVariantList &row : m_db->select(sql, values)) {
        if (row.size() < kRecordColumns)
            continue;
        LocalRecordEntry e;
        e.ID = row[0].toLongLong();
        e.Wnd = uint8_t(row[1].toInt());
        e.DevID = row[2].toInt();
        e.Channel = uint8_t(row[3].toInt());
        e.StartTime = row[5].toLongLong();
        e.EndTime = row[6].toLongLong();
        e.Type = uint8_t(row[7].toInt());
        e.FileSize = row[8].toInt();
        e.FilePath = row[10].toString().toLatin1();
        e.Provider = row[11].toInt();
        if (existing && !QFile::exists(QString::fromLocal8Bit(e.FilePath)))
            continue;
        list.append(e);
    }
    return int(list.size());
}

int CStorageManager::queryManualRecords(int deviceId, int channel, int64_t begin, int64_t end,
                                        QList<LocalRecordEntry> &list, int type)
{
    QMutexLocker lock(&m_mutex);
    QVariantList values{deviceId, channel, qlonglong(end), qlonglong(begin)};
    if (type != 0)
        values << type;
    return queryEntries(type != 0 ? kSelectByChannelType : kSelectByChannel, values, list, true);
}

int CStorageManager::queryManualRecordsByWnd(int window, int64_t begin, int64_t end, QList<LocalRecordEntry> &list)
{
    QMutexLocker lock(&m_mutex);
    return queryEntries(kSelectByWnd, {window, qlonglong(end), qlonglong(begin)}, list, true);
}

QByteArray CStorageManager::queryManualRecordPath(int64_t id)
{
    QMutexLocker lock(&m_mutex);
    if (!m_db)
        return QByteArray();
    const QList<QVariantList> rows = m_db->select(kSelectPath, {qlonglong(id)});
    return rows.isEmpty() || rows.first().isEmpty() ? QByteArray() : rows.first()[0].toString().toLatin1();
}

bool CStorageManager::queryManualRecordSpans(int deviceId, int channel, int64_t start, int64_t *outStart,
                                             int64_t *outEnd)
{
    QMutexLocker lock(&m_mutex);
    if (!m_db)
        return false;
    const QList<QVariantList> rows = m_db->select(kSelectSpan, {deviceId, channel, qlonglong(start), qlonglong(start)});
    if (rows.isEmpty() || rows.first().size() < 2)
        return false;
    if (outStart)
        *outStart = rows.first()[0].toLongLong();
    if (outEnd)
        *outEnd = rows.first()[1].toLongLong();
    return true;
}

int CStorageManager::queryOldestFiles(QList<LocalRecordEntry> &list, const QStringList &disks)
{
    QMutexLocker lock(&m_mutex);
    QVariantList values;
    for (const QString &disk : disks) {
        if (!disk.trimmed().isEmpty())
            values << disk;
    }
    if (values.isEmpty()) {
        list.clear();
        return 0;
    }
    // Only placeholders are spliced in; the disk texts are bound.
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT * FROM ManualRecord WHERE FileDriver IN (%1) AND Type%2? ORDER BY ID "
                                       "ASC LIMIT %3")
                            .arg(marks.join(QLatin1Char(',')),
                                 CRecordSettingManager::clientType() == HalvoClientType_Selvane ? QStringLiteral("<>")
                                                                                                : QStringLiteral("="))
                            .arg(kRecycleBatch);
    values << kMainProgramType;
    return queryEntries(sql, values, list, false);
}

bool CStorageManager::insertManualRecord(const LocalRecordEntry &entry, const QStringList &disks)
{
    QMutexLocker lock(&m_mutex);
    if (!m_db)
        return false;
    const QDate date = QDateTime::fromSecsSinceEpoch(entry.StartTime).date();
    const int dateValue = date.year() * 10000 + date.month() * 100 + date.day();
    // A file on no configured disk has an empty (never NULL) driver.
    const QString driver =
        CRecordSettingManager::diskHolding(QString::fromLocal8Bit(entry.FilePath), disks) + QStringLiteral("");
    const bool ok = m_db->exec(kInsertRecord, {entry.Wnd, entry.DevID, entry.Channel, dateValue,
                                               qlonglong(entry.StartTime), qlonglong(entry.EndTime), entry.Type,
                                               entry.FileSize, driver, pathText(entry.FilePath), entry.Provider});
    if (!ok)
        qCDebug(lcStore) << "CStorageManager::insertManualRecord failed" << entry.FilePath;
    return ok;
}

bool CStorageManager::holdsManualRecord(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    if (!m_db)
        return true;
    bool ok = false;
    const QList<QVariantList> rows = m_db->select(kHoldsRecord, {pathText(path)}, &ok);
    return !ok || !rows.isEmpty();
}

bool CStorageManager::removeManualRecord(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    if (m_db)
        m_db->exec(kDeleteRecord, {pathText(path)});
    return true;
}

void CStorageManager::RemoveFile()
{
    const QStringList disks = CRecordSettingManager::Instance()->disksCopy();
    QList<LocalRecordEntry> oldest;
    queryOldestFiles(oldest, disks);
    for (const LocalRecordEntry &e : oldest) {
        const QString path = QString::fromLocal8Bit(e.FilePath);
        // A row naming a file outside the record folders is never acted on.
        if (!CRecordSettingManager::isInsideRecordFolders(path, disks))
            continue;
        if (QFile::exists(path)) {
            if (!QFile::remove(path))
                continue;
            qCDebug(lcStore) << "RemoveFile()"
                             << "Files is Exists." << path;
        } else {
            qCDebug(lcStore) << "RemoveFile()"
                             << "Files is not Exists." << path;
        }
        removeManualRecord(e.FilePath);
    }
}

bool CStorageManager::insertPlan(const Halvo_SelvaneInfo &plan)
{
    return m_db && m_db->exec(kInsertPlan, QVariantList{plan.Wnd} + planValues(plan));
}

bool CStorageManager::updatePlan(const Halvo_SelvaneInfo &plan)
{
    return m_db && m_db->exec(kUpdatePlan, planValues(plan) + QVariantList{plan.Wnd});
}

bool CStorageManager::readPlan(int window, Halvo_SelvaneInfo *out)
{
    bool ok = false;
    const QList<QVariantList> rows = m_db ? m_db->select(kSelectPlan, {window}, &ok) : QList<QVariantList>();
    if (ok && out && !rows.isEmpty() && rows.first().size() >= kPlanColumns) {
        out->Wnd = window;
        planFromRow(rows.first(), *out);
    }
    return ok;
}

bool CStorageManager::readAllPlans()
{
    bool ok = false;
    const QList<QVariantList> rows = m_db ? m_db->select(kSelectPlans, {}, &ok) : QList<QVariantList>();
    if (!ok)
        return false;
    CRecordSettingManager *settings = CRecordSettingManager::Instance();
    QMutexLocker lock(&settings->mutex());
    for (const QVariantList &row : rows) {
        if (row.size() < kPlanColumns)
            continue;
        SelvaneInfoHolder *holder = settings->holder(row[0].toInt(), true);
        Halvo_SelvaneInfo info = holder->get();
        planFromRow(row, info);
        holder->set(info);
    }
    return true;
}
