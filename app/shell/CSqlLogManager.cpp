#include "CSqlLogManager.h"

#include "FixedText.h"
#include "ShellLog.h"
#include "UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <cstring>
#include <limits>

namespace {

const char *const CreateOperateTable =
    "create table operateLogInfo(id INTEGER primary key AUTOINCREMENT,time DateTime,DeviceID int,ChannelID int,"
    "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char *const CreateAlarmTable =
    "create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,DeviceID int,ChannelID int,"
    "LogType int,SubLogType int, DeviceName varchar(64),Info varchar(256),Status int)";
const char *const InsertOperate =
    "INSERT INTO operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
    "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType, :DeviceName,:Info,:Status)";
const char *const InsertAlarm =
    "INSERT INTO alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType, DeviceName,Info,Status)VALUES "
    "(:time,:DeviceID,:ChannelID,:LogType,:SubLogType,:DeviceName,:Info,:Status)";

// Readers wait this long for the writer's commit, and the writer for a reader.
const char *const BusyTimeout = "QSQLITE_BUSY_TIMEOUT=5000";

// Rows an export reads per statement, so the writer is never held up for long.
constexpr int ExportChunk = 2000;
// Entries the writer takes from the queue per transaction: a storm is written
// in big transactions, which is what lets the writer keep up with it.
constexpr size_t WriteBatch = 4096;
// A writer that finds the queue full waits this long for room. The writer
// drains a full queue well within it; only a writer held up by another
// connection (or a failing disk) makes it run out, and then entries are
// dropped, counted and reported, instead of every caller waiting in turn.
constexpr int RoomWaitMs = 2000;

const char *tableOf(int logType)
{
    switch (logType) {
    case 0:
        return "operateLogInfo";
    case 1:
        return "alarmLogInfo";
    default:
        return nullptr;
    }
}

// Text of the time column: ISO 8601, local time, whole seconds, no zone.
QString timeText(const QDateTime &t)
{
    if (!t.isValid())
        return QString();
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QVariant timeOf(const Halvo_LogInfo &e)
{
    const QDate d(e.Year, e.Month, e.Day);
    const QTime t(e.Hour, e.Minute, e.Second);
    if (!d.isValid() || !t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second);
}

int digits(const QString &s, int from, int count, bool &ok)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = s.at(i);
        if (!c.isDigit()) {
            ok = false;
            return 0;
        }
        v = v * 10 + c.digitValue();
    }
    return v;
}

void fillTime(Halvo_LogInfo &e, const QString &text)
{
    if (text.size() < 19)
        return;
    bool ok = true;
    const int y = digits(text, 0, 4, ok), mo = digits(text, 5, 2, ok), d = digits(text, 8, 2, ok);
    const int h = digits(text, 11, 2, ok), mi = digits(text, 14, 2, ok), s = digits(text, 17, 2, ok);
    if (!ok)
        return;
    e.Year = y;
    e.Month = mo;
    e.Day = d;
    e.Hour = h;
    e.Minute = mi;
    e.Second = s;
}

// The first 64 bytes of a text column, cut at a character boundary.
void fill64(char *field, size_t fieldSize, const QVariant &column)
{
    const QByteArray utf8 = column.toString().toUtf8();
    const size_t n = FixedText::boundaryCut(utf8.constData(), size_t(utf8.size()), 64);
    FixedText::write(field, fieldSize, utf8.constData(), n);
}

// Columns every reader selects, in this order.
const char *const Columns = "id,time,DeviceID,ChannelID,LogType,SubLogType,DeviceName,Info,Status";

Halvo_LogInfo entryOf(const QSqlQuery &q, bool withDeviceName)
{
    Halvo_LogInfo e;
    std::memset(&e, 0, sizeof e);
    fillTime(e, q.value(1).toString());
    e.DeviceID = q.value(2).toInt();
    e.ChannelID = q.value(3).toInt();
    e.LogType = q.value(4).toInt();
    e.SubLogType = q.value(5).toInt();
    if (withDeviceName)
        fill64(e.DeviceName, sizeof e.DeviceName, q.value(6));
    fill64(e.Info, sizeof e.Info, q.value(7));
    e.AlarmState = q.value(8).toInt();
    return e;
}

// The filter of both readers as SQL over bound values: time to the second
// within [begin, end], the log type, and the sub type when one applies.
struct Filter
{
    QString begin;
    QString end;
    int logType = 0;
    bool bySubType = false;
    int subType = 0;

    QString where() const
    {
        QString w = QStringLiteral(" substr(time,1,19) >= :begin AND substr(time,1,19) <= :end AND LogType = :type");
        if (bySubType)
            w += QStringLiteral(" AND SubLogType = :sub");
        return w;
    }
    void bind(QSqlQuery &q) const
    {
        q.bindValue(QStringLiteral(":begin"), begin);
        q.bindValue(QStringLiteral(":end"), end);
        q.bindValue(QStringLiteral(":type"), logType);
        if (bySubType)
            q.bindValue(QStringLiteral(":sub"), subType);
    }
};

Filter makeFilter(const QDateTime &begin, const QDateTime &end, int logType)
{
    Filter f;
    // An invalid begin lets every row pass; an invalid end none ("" sorts first).
    f.begin = timeText(begin);
    f.end = timeText(end);
    f.logType = logType;
    return f;
}

// A connection of the calling thread, closed and removed when it goes.
class ReaderConnection
{
public:
    ReaderConnection(const QString &name, const QString &file) : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QString::fromLatin1(BusyTimeout) + QStringLiteral(";QSQLITE_OPEN_READONLY"));
        m_ok = QFileInfo::exists(file) && db.open();
    }
    ~ReaderConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
};

QMutex g_instanceMutex;
CSqlLogManager *g_instance = nullptr;
CSqlLogManager::UserSource g_userSource;

} // namespace

void CSqlLogManager::setLoginedUserSource(UserSource source)
{
    QMutexLocker lock(&g_instanceMutex);
    g_userSource = std::move(source);
}

CSqlLogManager *CSqlLogManager::Instance()
{
    QMutexLocker lock(&g_instanceMutex);
    if (!g_instance) {
        Options options;
        int type = -1;
        QString name;
        if (g_userSource && g_userSource(type, name))
            options.databaseFile = databaseFileFor(type, name);
        g_instance = new CSqlLogManager(options);
    }
    return g_instance;
}

void CSqlLogManager::UnInstance()
{
    CSqlLogManager *old = nullptr;
    {
        QMutexLocker lock(&g_instanceMutex);
        old = g_instance;
        g_instance = nullptr;
    }
    delete old;
}

QString CSqlLogManager::databaseFileFor(int accountType, const QString &userName)
{
    const QString folder = UserFolders::forUser(accountType, userName);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/logs.db");
}

CSqlLogManager::CSqlLogManager(const Options &options, QObject *parent) : QThread(parent), m_options(options)
{
    start(QThread::InheritPriority);
}

// The writer stops after the entries already queued, which the queue's bound
// keeps short; a running QThread must not be destroyed.
CSqlLogManager::~CSqlLogManager()
{
    stop();
}

void CSqlLogManager::stop()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_stop = true;
        m_work.notify_all();
        m_room.notify_all();
    }
    m_fence.wait(*this);
}

void CSqlLogManager::setState(State s)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_state = s;
    if (s == State::Failed || s == State::Stopped) {
        m_done += qint64(m_queue.size());
        m_queue.clear();
        m_room.notify_all();
        reportDrops(lock);
    }
    m_handled.notify_all();
}

CSqlLogManager::State CSqlLogManager::state() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_state;
}

int CSqlLogManager::addLog(Halvo_LogInfo entry)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool first = m_firstEntry;
    m_firstEntry = false;
    const auto isClosed = [this] { return m_state == State::Failed || m_state == State::Stopped || m_stop; };
    const bool closed = isClosed();
    if (first && closed) {
        // The first entry is taken even when the log could not be opened:
        // its writer relies on that. It is dropped.
        ++m_accepted;
        ++m_done;
        return 1;
    }
    if (closed) {
        ++m_refused; // refused, not dropped: the log is not taking entries
        return -1;
    }
    const size_t capacity = size_t(std::max(1, m_options.queueCapacity));
    if (m_queue.size() >= capacity) {
        // Back-pressure: the caller waits for the writer to make room. While
        // the writer is held up, later callers are refused at once.
        if (m_writerHeldUp)
            return refuse();
        const bool room = m_room.wait_for(lock, std::chrono::milliseconds(RoomWaitMs),
                                          [&] { return m_queue.size() < capacity || isClosed(); });
        if (!room) {
            m_writerHeldUp = true;
            return refuse();
        }
        if (isClosed()) {
            ++m_refused;
            return -1;
        }
    }
    m_queue.push_back(entry);
    ++m_accepted;
    m_maxDepth = std::max(m_maxDepth, int(m_queue.size()));
    m_work.notify_one();
    return 1;
}

int CSqlLogManager::refuse()
{
    ++m_refused;
    ++m_droppedUnreported;
    return -1;
}

// One line per run of drops, at the first room after it or at the stop.
void CSqlLogManager::reportDrops(std::unique_lock<std::mutex> &lock)
{
    const qint64 dropped = m_droppedUnreported;
    m_droppedUnreported = 0;
    if (dropped <= 0)
        return;
    lock.unlock();
    qCWarning(lcShell, "CSqlLogManager: %lld log entries were dropped while the writer was held up",
              static_cast<long long>(dropped));
    lock.lock();
}

void CSqlLogManager::setLogSavingDays(int days)
{
    m_logSavingDays.store(days);
}
int CSqlLogManager::logSavingDays() const
{
    return m_logSavingDays.load();
}

bool CSqlLogManager::isOpen() const
{
    return state() == State::Open;
}

int CSqlLogManager::queueDepth() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return int(m_queue.size());
}

int CSqlLogManager::maxQueueDepth() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_maxDepth;
}

qint64 CSqlLogManager::insertedCount() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_inserted;
}

qint64 CSqlLogManager::failedCount() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_failed;
}

qint64 CSqlLogManager::refusedCount() const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_refused;
}

bool CSqlLogManager::waitUntilReady(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_handled.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_state != State::Opening; });
    return m_state == State::Open;
}

bool CSqlLogManager::waitUntilHandled(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const qint64 target = m_accepted;
    return m_handled.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done >= target; });
}

bool CSqlLogManager::openDatabase()
{
    if (m_options.databaseFile.isEmpty())
        return false;
    const QString folder = QFileInfo(m_options.databaseFile).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_options.connectionName);
    db.setDatabaseName(m_options.databaseFile);
    db.setConnectOptions(QString::fromLatin1(BusyTimeout));
    if (!db.open())
        return false;
    // Existing tables make these fail, which is expected.
    QSqlQuery(db).exec(QString::fromLatin1(CreateOperateTable));
    QSqlQuery(db).exec(QString::fromLatin1(CreateAlarmTable));
    return true;
}

void CSqlLogManager::writeBatch(std::vector<Halvo_LogInfo> &batch)
{
    QSqlDatabase db = QSqlDatabase::database(m_options.connectionName, false);
    QSqlQuery operate(db), alarm(db);
    // Each statement is prepared once per batch; a table that cannot take
    // inserts fails only its own entries.
    const bool operateReady = operate.prepare(QString::fromLatin1(InsertOperate));
    const bool alarmReady = alarm.prepare(QString::fromLatin1(InsertAlarm));
    const bool inTransaction = db.transaction();
    qint64 inserted = 0, failed = 0;
    for (const Halvo_LogInfo &e : batch) {
        if (e.LogType != 0 && e.LogType != 1)
            continue; // neither table takes it
        if (!(e.LogType == 0 ? operateReady : alarmReady)) {
            ++failed;
            continue;
        }
        QSqlQuery &q = e.LogType == 0 ? operate : alarm;
        q.bindValue(QStringLiteral(":time"), timeOf(e));
        q.bindValue(QStringLiteral(":DeviceID"), e.DeviceID);
        q.bindValue(QStringLiteral(":ChannelID"), e.ChannelID);
        q.bindValue(QStringLiteral(":LogType"), e.LogType);
        q.bindValue(QStringLiteral(":SubLogType"), e.SubLogType);
        // The device's name when the entry was written, so that the log still
        // names a device removed since; NULL as before when there is none.
        const QString deviceName = FixedText::read(e.DeviceName);
        q.bindValue(QStringLiteral(":DeviceName"),
                    deviceName.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(deviceName));
        q.bindValue(QStringLiteral(":Info"), e.LogType == 0 ? FixedText::read(e.Info) : QString(""));
        q.bindValue(QStringLiteral(":Status"), e.LogType == 0 ? 0 : e.AlarmState);
        if (q.exec()) {
            ++inserted;
        } else {
            // One bad entry must not stop the log: note it and go on.
            ++failed;
            qCWarning(lcShell, "CSqlLogManager: insert failed: %s", qPrintable(q.lastError().text()));
        }
    }
    if (inTransaction && !db.commit()) {
        qCWarning(lcShell, "CSqlLogManager: commit failed: %s", qPrintable(db.lastError().text()));
        db.rollback();
        failed += inserted;
        inserted = 0;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_inserted += inserted;
    m_failed += failed;
    m_done += qint64(batch.size());
    m_handled.notify_all();
    if (m_writerHeldUp) {
        m_writerHeldUp = false;
        reportDrops(lock);
    }
}

void CSqlLogManager::run()
{
    if (!openDatabase()) {
        setState(State::Failed);
        QSqlDatabase::removeDatabase(m_options.connectionName);
        m_fence.markFinished();
        return;
    }
    setState(State::Open);
    std::vector<Halvo_LogInfo> batch;
    batch.reserve(WriteBatch);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_queue.empty() && !m_stop)
                m_work.wait_for(lock, std::chrono::milliseconds(200));
            if (m_queue.empty() && m_stop)
                break;
            while (!m_queue.empty() && batch.size() < WriteBatch) {
                batch.push_back(m_queue.front());
                m_queue.pop_front();
            }
            m_room.notify_all();
        }
        writeBatch(batch);
        batch.clear();
    }
    {
        QSqlDatabase db = QSqlDatabase::database(m_options.connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_options.connectionName);
    setState(State::Stopped);
    m_fence.markFinished();
}

void CSqlLogManager::queryLogs(int pageSize, const QDateTime &begin, const QDateTime &end, int logType, int subType,
                               int /*unused*/, int move)
{
    std::vector<Halvo_LogInfo> rows;
    int index = 0, count = 0, firstId = 0, lastId = 0;
    {
        QMutexLocker pageLock(&m_pageMutex);
        // Paging step.
        if (logType != m_currentTable) {
            m_currentTable = logType;
            m_pageIndex = 0;
            std::fill(m_firstId.begin(), m_firstId.end(), 0);
            std::fill(m_lastId.begin(), m_lastId.end(), 0);
        } else if (move == 0) {
            m_pageIndex = 0;
            std::fill(m_firstId.begin(), m_firstId.end(), 0);
            std::fill(m_lastId.begin(), m_lastId.end(), 0);
        } else if (move == 2) {
            ++m_pageIndex;
            if (size_t(m_pageIndex) >= m_firstId.size()) {
                m_firstId.resize(size_t(m_pageIndex) + 1, 0);
                m_lastId.resize(size_t(m_pageIndex) + 1, 0);
            }
            m_firstId[size_t(m_pageIndex)] = m_firstId[size_t(m_pageIndex) - 1];
            m_lastId[size_t(m_pageIndex)] = m_lastId[size_t(m_pageIndex) - 1];
        } else if (move == 1 && m_pageIndex > 0) {
            // From the first page there is no page before: it stays.
            m_firstId[size_t(m_pageIndex)] = 0;
            m_lastId[size_t(m_pageIndex)] = 0;
            --m_pageIndex;
        }
        const size_t page = size_t(m_pageIndex);
        index = m_pageIndex;

        const char *table = tableOf(logType);
        if (table && isOpen()) {
            ReaderConnection conn(m_options.connectionName + QStringLiteral("_r%1").arg(++m_readerSerial),
                                  m_options.databaseFile);
            if (conn.ok()) {
                Filter f = makeFilter(begin, end, logType);
                f.bySubType = subType != 0 && logType != 1;
                f.subType = subType;
                QString sql =
                    QStringLiteral("select %1 from %2 where").arg(QLatin1String(Columns), QLatin1String(table));
                if (move == 2)
                    sql += QStringLiteral(" id > :from AND");
                else if (move == 1)
                    sql += QStringLiteral(" id >= :from AND");
                sql += f.where() + QStringLiteral(" order by id limit :limit");
                QSqlQuery q(conn.db());
                q.setForwardOnly(true);
                bool ok = q.prepare(sql);
                if (ok) {
                    f.bind(q);
                    if (move == 2)
                        q.bindValue(QStringLiteral(":from"), m_lastId[page]);
                    else if (move == 1)
                        q.bindValue(QStringLiteral(":from"), m_firstId[page]);
                    q.bindValue(QStringLiteral(":limit"), std::max(0, pageSize));
                    ok = q.exec();
                }
                if (ok) {
                    while (q.next()) {
                        const int id = q.value(0).toInt();
                        if (rows.empty())
                            m_firstId[page] = id;
                        m_lastId[page] = id;
                        rows.push_back(entryOf(q, true));
                    }
                    count = int(rows.size());
                    // A full page counts one more when any row at all follows
                    // it: the page takes that as "a next page exists".
                    if (int(rows.size()) >= pageSize) {
                        QSqlQuery more(conn.db());
                        more.prepare(
                            QStringLiteral("select 1 from %1 where id > :after limit 1").arg(QLatin1String(table)));
                        more.bindValue(QStringLiteral(":after"), rows.empty()
                                                                     ? qint64(std::numeric_limits<qint64>::min())
                                                                     : qint64(m_lastId[page]));
                        if (more.exec() && more.next())
                            ++count;
                    }
                }
            }
        }
        firstId = m_firstId[page];
        lastId = m_lastId[page];
    }
    for (const Halvo_LogInfo &e : rows)
        emit queryLogInfoResult(e);
    emit getQueryLogInfoNumResult(index, count, firstId, lastId);
}

void CSqlLogManager::exportLogs(const QDateTime &begin, const QDateTime &end, int logType, int subType, int /*unused*/)
{
    const char *table = tableOf(logType);
    if (!table || !isOpen()) {
        emit emitCloseExcel();
        return;
    }
    ReaderConnection conn(m_options.connectionName + QStringLiteral("_r%1").arg(++m_readerSerial),
                          m_options.databaseFile);
    if (!conn.ok()) {
        emit emitCloseExcel();
        return;
    }
    Filter f = makeFilter(begin, end, logType);
    // The export's sub type applies to both tables; alarm rows hold it one lower.
    f.bySubType = subType != 0;
    f.subType = logType == 1 ? subType - 1 : subType;
    const QString sql = QStringLiteral("select %1 from %2 where id > :after AND%3 order by id limit %4")
                            .arg(QLatin1String(Columns), QLatin1String(table), f.where())
                            .arg(ExportChunk);
    // Read in chunks so no statement keeps the writer waiting for long.
    qint64 after = std::numeric_limits<qint64>::min();
    int number = 0;
    bool created = false;
    std::vector<Halvo_LogInfo> chunk;
    chunk.reserve(ExportChunk);
    for (;;) {
        chunk.clear();
        {
            QSqlQuery q(conn.db());
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                break;
            f.bind(q);
            q.bindValue(QStringLiteral(":after"), after);
            if (!q.exec())
                break;
            while (q.next()) {
                after = q.value(0).toLongLong();
                chunk.push_back(entryOf(q, subType != 0));
            }
        }
        if (!created) {
            created = true;
            emit emitCreateExcel();
        }
        for (const Halvo_LogInfo &e : chunk)
            emit emitGetBackupLogInfo(e, ++number);
        if (chunk.size() < size_t(ExportChunk))
            break;
    }
    emit emitCloseExcel();
}
