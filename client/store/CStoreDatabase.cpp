/*
 * Holds the SQLite connections of one store, one for each thread that runs statements, and the
 * helpers that turn fixed-size text fields and passwords into column values and back. The
 * constructor opens the first connection; exec and select get theirs from connection(), which
 * opens one more when a new thread calls. All of them are registered in a shared State under its
 * mutex. The finished handlers of the threads reach that State only through a weak pointer, so a
 * thread may outlive the store.
 */
#include "CStoreDatabase.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "CWriteLogThread.h"
#include "DeviceCipher.h"
#include "FixedText.h"
#include "StringCipher.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <cstring>
#include <vector>

namespace {
// A read deciphers at most this many digits. The assertion ties it to the password limit: 31 bytes
// give 31 / 8 + 1 = 4 blocks of 8 bytes, 32 cipher bytes, 64 digits. A limit of 32 would need 5
// blocks, 80 digits, and would not compile.
constexpr int kMaxPasswordHexDigits = 64;
static_assert((CStoreDatabase::kMaxPasswordBytes / 8 + 1) * 8 * 2 == kMaxPasswordHexDigits,
              "the longest password kept whole fills the digits that a read deciphers");
} // namespace

// Shared by the store and, for the length of a call, by a finished handler. The name, path,
// statements and open result are written only while the store is constructed and are read without
// the mutex; alive, nextSuffix and connections are used under it.
struct CStoreDatabase::State
{
    QString name;
    QString path;
    QStringList creates;
    std::vector<bool> created;
    bool open = false;
    QString openError;

    QMutex mutex;
    bool alive = true;
    int nextSuffix = 1;
    struct ThreadConnection
    {
        QString name;
        QMetaObject::Connection finished;
    };
    QHash<QThread *, ThreadConnection> connections;

    // Opens a connection under connectionName on the calling thread and runs
    // the CREATE statements; returns the error text on failure.
    bool openConnection(const QString &connectionName, QString *error, std::vector<bool> *createdOut)
    {
        // On failure the connection name stays registered with QtSql. The caller removes it after
        // this returns, when the local handle is gone and nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path);
        // The programs share the files: a write of the other waits instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        for (const QString &statement : creates) {
            QSqlQuery query(db);
            const bool ok = query.exec(statement); // fails when the table exists: the normal case
            // One flag is added per statement, in the order of creates, so that created(index) can
            // look it up. Only the constructor asks for them: on a later connection the tables are
            // already there and the flags would say nothing.
            if (createdOut)
                createdOut->push_back(ok);
        }
        return true;
    }

    // The connection of a thread, dropped when the thread finishes (as long
    // as the database is still there).
    static ThreadConnection watch(const std::shared_ptr<State> &state, QThread *thread, const QString &name)
    {
        // A strong pointer in the handler would keep the State alive as long as the thread's
        // signal connection. With the weak one the handler does nothing once the store is gone.
        std::weak_ptr<State> weak = state;
        ThreadConnection entry{name, {}};
        entry.finished = QObject::connect(
            thread, &QThread::finished, thread,
            [weak, thread] {
                if (auto alive = weak.lock())
                    alive->dropConnection(thread);
            },
            Qt::DirectConnection);
        // The direct connection runs the handler on the thread that emits finished, which is the
        // thread that owns the database connection, and not later from an event loop.
        return entry;
    }

    void dropConnection(QThread *thread)
    {
        QMutexLocker lock(&mutex);
        const auto found = connections.find(thread);
        if (found == connections.end())
            return;
        // The name is copied first because erasing the entry invalidates the iterator. An absent
        // entry means that the store's destructor has already cleared the table.
        const QString connectionName = found->name;
        QObject::disconnect(found->finished);
        connections.erase(found);
        QSqlDatabase::removeDatabase(connectionName);
    }
};

CStoreDatabase::CStoreDatabase(const QString &name, const QString &path, const QStringList &createStatements,
                               const QString &logPattern)
    : m_state(std::make_shared<State>())
{
    m_state->name = name;
    m_state->path = path;
    m_state->creates = createStatements;
    m_state->open = m_state->openConnection(name, &m_state->openError, &m_state->created);
    if (!m_state->open) {
        QSqlDatabase::removeDatabase(name);
        const QByteArray text = m_state->openError.toLocal8Bit();
        // The client gets the address of the local text as a number, so the text must stay in
        // scope until the call has returned.
        CMessageCenter::NotifyClient(7, 0, 0, 0, 0, reinterpret_cast<intptr_t>(text.constData()), 0, 0);
        if (!logPattern.isEmpty())
            CWriteLogThread::Instance()->AppendLog(logPattern.arg(m_state->openError));
        return;
    }
    // The constructing thread is registered like the others, so connection() finds the plain name
    // for it and does not open a second one.
    QThread *thread = QThread::currentThread();
    const State::ThreadConnection entry = State::watch(m_state, thread, name);
    QMutexLocker lock(&m_state->mutex);
    m_state->connections.insert(thread, entry);
}

CStoreDatabase::~CStoreDatabase()
{
    // The lock is released at the end of this body, before m_state is dropped, so the mutex still
    // exists at that point. A handler that was waiting for it then finds no entry and returns.
    QMutexLocker lock(&m_state->mutex);
    m_state->alive = false;
    for (auto it = m_state->connections.begin(); it != m_state->connections.end(); ++it) {
        QObject::disconnect(it->finished);
        QSqlDatabase::removeDatabase(it->name);
    }
    m_state->connections.clear();
}

const QString &CStoreDatabase::name() const
{
    return m_state->name;
}

const QString &CStoreDatabase::path() const
{
    return m_state->path;
}

bool CStoreDatabase::isOpen() const
{
    return m_state->open;
}

QString CStoreDatabase::openError() const
{
    return m_state->openError;
}

bool CStoreDatabase::created(int index) const
{
    return index >= 0 && size_t(index) < m_state->created.size() && m_state->created[size_t(index)];
}

QSqlDatabase CStoreDatabase::connection()
{
    if (!m_state->open)
        return QSqlDatabase();
    QThread *thread = QThread::currentThread();
    QMutexLocker lock(&m_state->mutex);
    if (!m_state->alive)
        return QSqlDatabase();
    const auto found = m_state->connections.find(thread);
    // The false keeps QtSql from opening the connection by itself; it was opened when it was
    // registered.
    if (found != m_state->connections.end())
        return QSqlDatabase::database(found->name, false);

    // Suffixes are not reused, even after a failed open. For the store "users" the first extra
    // thread gets users_1 and the next users_2. A failed open is not remembered, so the thread's
    // next call tries again under a new name.
    const QString connectionName = m_state->name + QStringLiteral("_") + QString::number(m_state->nextSuffix++);
    if (!m_state->openConnection(connectionName, nullptr, nullptr)) {
        QSqlDatabase::removeDatabase(connectionName);
        return QSqlDatabase();
    }
    m_state->connections.insert(thread, State::watch(m_state, thread, connectionName));
    return QSqlDatabase::database(connectionName, false);
}

bool CStoreDatabase::exec(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = connection();
    if (!db.isValid())
        return false;
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return false;
    // Values are bound by position, so their order must be that of the question marks in the
    // statement.
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec();
}

QList<QVariantList> CStoreDatabase::select(const QString &sql, const QVariantList &values, bool *ok)
{
    QList<QVariantList> rows;
    // Stays false until the statement has run, which lets a caller tell a failed read from an
    // empty table; both return an empty list.
    if (ok)
        *ok = false;
    QSqlDatabase db = connection();
    if (!db.isValid())
        return rows;
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return rows;
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec())
        return rows;
    if (ok)
        *ok = true;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

int CStoreDatabase::selectHighestId(const QString &sql, const QVariantList &values)
{
    // Starting at 0 makes a failed select, no rows and values below zero all give 0, so callers
    // can take 0 as "no id". Rows with 3, 7 and 5 in the first column give 7.
    int highest = 0;
    for (const QVariantList &row : select(sql, values)) {
        if (!row.isEmpty())
            highest = qMax(highest, row.first().toInt());
    }
    return highest;
}

QVariant CStoreDatabase::localText(const char *field, size_t size)
{
    return QString::fromLocal8Bit(FixedText::bytes(field, size));
}

QVariant CStoreDatabase::latin1Text(const char *field, size_t size)
{
    return QString::fromLatin1(FixedText::bytes(field, size));
}

void CStoreDatabase::readText(const QVariant &column, char *field, size_t size)
{
    FixedText::write(field, size, column.toString().toLocal8Bit());
}

void CStoreDatabase::readLatin1(const QVariant &column, char *field, size_t size)
{
    FixedText::write(field, size, column.toString().toLatin1());
}

QVariant CStoreDatabase::devicePasswordColumn(const char *password)
{
    char hex[512] = {};
    EncryptString(password, hex, 1);
    return QString::fromLatin1(hex);
}

bool CStoreDatabase::passwordKeptWhole(const char *password)
{
    // A null password counts as kept whole. With the limit of 31 bytes, 31 passes and 32 is
    // refused.
    return !password || std::strlen(password) <= kMaxPasswordBytes;
}

void CStoreDatabase::readDevicePassword(const QVariant &column, char *field, size_t size)
{
    // Shorter texts pass unchanged; of an 80-digit text only the first 64 digits, 32 cipher bytes,
    // are deciphered.
    const QByteArray hex = column.toString().toLatin1().left(kMaxPasswordHexDigits);
    DecryptString(hex.constData(), field, size, 1);
}

QVariant CStoreDatabase::userPasswordColumn(const char *password)
{
    char hex[512] = {};
    EncryptUserPassword(password, hex);
    return QString::fromLatin1(hex);
}

void CStoreDatabase::readUserPassword(const QVariant &column, char *field, size_t size)
{
    const QByteArray hex = column.toString().toLatin1().left(kMaxPasswordHexDigits);
    DecryptUserPassword(hex.constData(), field, size);
}

QString CStoreDatabase::usersFolder()
{
    const QString folder = CDataCenter::UsersFolder();
    // Makes missing parent folders too and leaves an existing folder alone. It has to run before a
    // store opens its file here, because SQLite creates a missing file but not its folder.
    QDir().mkpath(folder);
    return folder;
}

QString CStoreDatabase::filePath(const QString &folder, const QString &fileName)
{
    return QStringLiteral("%1/%2").arg(folder, fileName);
}
