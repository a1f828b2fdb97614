/*
 * Takes face records from callers into a queue and has a single worker thread turn each into a
 * table row. The column list is built once, and the CREATE statement, the INSERT statement and the
 * bound values all depend on its order. A record travels from addAiFaceInfo through m_queue to
 * run, then to insertAiFaceInfo, which makes sure of the day's table first. The constructor starts
 * the worker even without a database, and the destructor has to stop and await it before the queue
 * and the database go.
 */
#include "CAiFaceInfoManager.h"

#include "CStoreDatabase.h"
#include "StoreLog.h"
#include "api/CDataCenter.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <mutex>

namespace {

using Singleton = StoreSupport::StoreSingleton<CAiFaceInfoManager, CUserStores::Other, true>;

// Guards both hooks below, which tests set on one thread while the worker reads them on another.
std::mutex g_seamMutex;
CAiFaceInfoManager::DateSource g_dateSource;
CAiFaceInfoManager::BeforeInsert g_beforeInsert;

QDate today()
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    // The date source runs with g_seamMutex held, so it must not call one of the set...ForTesting
    // methods: the mutex is not recursive.
    return g_dateSource ? g_dateSource() : QDate::currentDate();
}

CAiFaceInfoManager::BeforeInsert beforeInsertHook()
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    // Hands out a copy, so the worker calls the hook with the mutex already released and a hook
    // that blocks does not hold up the setters.
    return g_beforeInsert;
}

// Column names after ID, in table order, and their SQL types.
struct Columns
{
    QStringList names;
    QStringList types;
};

const Columns &faceColumns()
{
    // Built on first use and then shared; C++ makes the initialization of a local static
    // thread-safe. The list ends up with 5 + 13 + 12 + 136 + 1 = 167 columns.
    static const Columns columns = [] {
        Columns c;
        const auto add = [&](const QString &name, const char *type) {
            c.names << name;
            c.types << QLatin1String(type);
        };
        for (const char *name : {"CV_Rect_left", "CV_Rect_top", "CV_Rect_right", "CV_Rect_bottom"})
            add(QLatin1String(name), "INTEGER");
        add(QStringLiteral("CV_Rect_score"), "FLOAT");
        for (const char *name : {"points_count", "yaw", "pitch", "roll", "eye_dist", "FaceID", "CV_Attribute_glasses",
                                 "CV_Attribute_male", "CV_Attribute_smiling", "CV_Attribute_hat", "CV_Attribute_age",
                                 "CV_Attribute_glasses_count", "CV_Attribute_male_count"})
            add(QLatin1String(name), "INTEGER");
        for (int k = 1; k <= 6; ++k) {
            add(QStringLiteral("CV_Pointf_points_array_X_%1").arg(k), "FLOAT");
            add(QStringLiteral("CV_Pointf_points_array_Y_%1").arg(k), "FLOAT");
        }
        // X and Y alternate, so point k takes two neighbouring columns: X_1, Y_1, X_2, Y_2 and so
        // on.
        for (int k = 1; k <= 68; ++k) {
            add(QStringLiteral("CV_Pointf_points_wholearray_X_%1").arg(k), "FLOAT");
            add(QStringLiteral("CV_Pointf_points_wholearray_Y_%1").arg(k), "FLOAT");
        }
        add(QStringLiteral("score"), "FLOAT");
        return c;
    }();
    return columns;
}

// Values are bound by position, so this order has to follow faceColumns exactly. The two arrays
// are written flat, which fits only while they hold x, y pairs: 12 values for 6 points and 136 for
// 68.
QVariantList faceValues(const Halvo_AIFaceInfo_CV_Face &f)
{
    QVariantList v;
    v << f.CV_Rect_left << f.CV_Rect_top << f.CV_Rect_right << f.CV_Rect_bottom << double(f.CV_Rect_score);
    v << f.points_count << f.yaw << f.pitch << f.roll << f.eye_dist << f.FaceID << f.CV_Attribute_glasses
      << f.CV_Attribute_male << f.CV_Attribute_smiling << f.CV_Attribute_hat << f.CV_Attribute_age
      << f.CV_Attribute_glasses_count << f.CV_Attribute_male_count;
    for (const float point : f.points_array)
        v << double(point);
    for (const float point : f.points_wholearray)
        v << double(point);
    v << double(f.score);
    return v;
}

QString insertStatement(const QString &table)
{
    const Columns &c = faceColumns();
    QStringList marks;
    for (qsizetype i = 0; i < c.names.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, c.names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

CAiFaceInfoManager *CAiFaceInfoManager::Instance()
{
    return Singleton::Instance();
}

CAiFaceInfoManager *CAiFaceInfoManager::Existing()
{
    return Singleton::Existing();
}

void CAiFaceInfoManager::UnInstance()
{
    Singleton::UnInstance();
}

void CAiFaceInfoManager::setDateSourceForTesting(DateSource source)
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    g_dateSource = std::move(source);
}

void CAiFaceInfoManager::setBeforeInsertForTesting(BeforeInsert hook)
{
    std::lock_guard<std::mutex> lock(g_seamMutex);
    g_beforeInsert = std::move(hook);
}

QString CAiFaceInfoManager::tableName(const QDate &day)
{
    // Month and day are not padded: 5 March 2024 gives "aifce_2024_3_5". A change of form would
    // split a day's faces over two tables.
    return QStringLiteral("aifce_%1_%2_%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString CAiFaceInfoManager::createStatement(const QString &table)
{
    const Columns &c = faceColumns();
    QStringList columns{QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (qsizetype i = 0; i < c.names.size(); ++i)
        columns << c.names.at(i) + QLatin1Char(' ') + c.types.at(i) + QStringLiteral(" NOT NULL");
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QLatin1Char(',')));
}

CAiFaceInfoManager::CAiFaceInfoManager()
{
    const QString folder = CDataCenter::Instance()->UserFolder();
    if (!folder.isEmpty()) {
        const QDate day = today();
        // The CREATE statement of the day of opening runs with every
        // connection; the table of a later day is made by its first write.
        m_db = std::make_unique<CStoreDatabase>(QStringLiteral("aiface"),
                                                CStoreDatabase::filePath(folder, QStringLiteral("aiface.db")),
                                                QStringList{createStatement(tableName(day))});
        // Without an open database m_tableDay stays a null date, which equals no real day, so a
        // first write would still try the CREATE.
        if (m_db->isOpen())
            m_tableDay = day;
    }
    start();
}

CAiFaceInfoManager::~CAiFaceInfoManager()
{
    {
        // The flag is set under the queue mutex so that it cannot fall between the worker's test
        // of the condition and its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop.store(true);
        m_queued.notify_all();
    }
    m_fence.wait(*this); // a running QThread must not be destroyed
    m_queue.clear();
    m_db.reset();
}

QString CAiFaceInfoManager::databasePath() const
{
    return m_db ? m_db->path() : QString();
}

int CAiFaceInfoManager::addAiFaceInfo(const Halvo_AIFaceInfo_CV_Face &face)
{
    // Copied before the lock is taken, which keeps the allocation out of the time other threads
    // wait.
    auto copy = std::make_unique<Halvo_AIFaceInfo_CV_Face>(face);
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(std::move(copy));
    m_queued.notify_one();
    return 1;
}

void CAiFaceInfoManager::ensureDayTable(const QDate &day, const QString &table)
{
    // Held during the CREATE as well, so a second writer cannot insert into a table that is still
    // being made.
    std::lock_guard<std::mutex> lock(m_dayMutex);
    if (day == m_tableDay)
        return;
    m_db->exec(createStatement(table)); // fails when the table exists: the normal case
    m_tableDay = day;
}

int CAiFaceInfoManager::insertAiFaceInfo(const Halvo_AIFaceInfo_CV_Face &face)
{
    // The date is read once; around midnight a second reading could name another day than the one
    // ensureDayTable has noted.
    const QDate day = today();
    const QString table = tableName(day);
    QString error = QStringLiteral("database not open");
    if (m_db && m_db->isOpen()) {
        ensureDayTable(day, table);
        QSqlDatabase connection = m_db->connection();
        QSqlQuery query(connection);
        if (connection.isValid() && query.prepare(insertStatement(table))) {
            for (const QVariant &value : faceValues(face))
                query.addBindValue(value);
            if (query.exec())
                return 1;
        }
        error = query.lastError().text();
    }
    qCDebug(lcStore) << "CAiFaceInfoManager::insertAiFaceInfo" << error;
    return 0;
}

void CAiFaceInfoManager::run()
{
    for (;;) {
        std::unique_ptr<Halvo_AIFaceInfo_CV_Face> face;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queued.wait(lock, [this] { return !m_queue.empty() || m_stop.load(); });
            // Tested before the queue is touched, so a stop wins over faces still waiting. The
            // lock ends with this block, and callers can queue more while the row is written.
            if (m_stop.load())
                break;
            face = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (const BeforeInsert hook = beforeInsertHook())
            hook();
        insertAiFaceInfo(*face);
    }
    m_fence.markFinished();
}
