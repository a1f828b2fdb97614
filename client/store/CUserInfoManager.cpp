/*
 * Keeps the client's user accounts in the Users table of users.db and a copy of them in memory,
 * from which lookups, password checks and right checks are answered. The constructor opens the
 * database but does not fill the map; readAllUsers does that. Changes go to the table first and
 * reach the map only when the statement succeeded. Lookups hand out pointers into the map, so
 * records taken out of it are kept in a retired list until the store is destroyed.
 */
#include "CUserInfoManager.h"

#include "CStoreDatabase.h"
#include "CipherKeys.h"
#include "FixedText.h"
#include "StoreLog.h"
#include "api/ClientSettingsKeys.h"

#include <QDebug>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <cstring>

namespace {

using Singleton = StoreSupport::StoreSingleton<CUserInfoManager, CUserStores::Users, false>;

// readAllUsers reads SELECT * by position, so the column order ID, Name, Password, Type, Right is
// part of the contract. UNIQUE on Name is what makes insertUser fail and updateUser return -2 for
// a name in use.
const QString kCreateUsers = QStringLiteral("CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) "
                                            "NOT NULL UNIQUE,Password VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER "
                                            "NOT NULL)");
const QString kInsertUser = QStringLiteral("INSERT INTO Users (Name,Password,Type,Right) VALUES (?,?,?,?)");

// A null string would be bound as SQL NULL, which the NOT NULL column rejects; an empty name is
// therefore bound as an empty string.
QVariant nameColumn(const char *field, size_t size)
{
    const QVariant text = CStoreDatabase::localText(field, size);
    return text.toString().isNull() ? QVariant(QStringLiteral("")) : text;
}

// Compares the local 8-bit bytes exactly, so case matters. A null name matches no user.
bool sameName(const Halvo_UserInfo &user, const char *name)
{
    return name && FixedText::bytes(user.Name) == QByteArray(name);
}

} // namespace

CUserInfoManager *CUserInfoManager::Instance()
{
    return Singleton::Instance();
}

CUserInfoManager *CUserInfoManager::Existing()
{
    return Singleton::Existing();
}

void CUserInfoManager::UnInstance()
{
    Singleton::UnInstance();
}

CUserInfoManager::CUserInfoManager()
{
    const QString path = CStoreDatabase::filePath(CStoreDatabase::usersFolder(), QStringLiteral("users.db"));
    m_db = std::make_unique<CStoreDatabase>(QStringLiteral("users"), path, QStringList{kCreateUsers});
    if (!m_db->isOpen())
        return;
    // Only the open that created the table goes on to add the super user; with an existing table
    // the accounts stay as they are.
    if (!m_db->created(0)) {
        qCDebug(lcStore) << "CUserInfoManager: Users table exists";
        return;
    }
    createSuperUser();
}

CUserInfoManager::~CUserInfoManager()
{
    QMutexLocker lock(&m_mutex);
    m_users.clear();
    m_retired.clear();
}

void CUserInfoManager::createSuperUser()
{
    bool ok = false;
    const QList<QVariantList> rows = m_db->select(QStringLiteral("SELECT * FROM Users WHERE Type=0"), {}, &ok);
    // A failed read counts like a super user that is already there: nothing is added when the
    // answer is unknown.
    if (!ok || !rows.isEmpty())
        return;
    const QSettings settings(CipherKeys::settingsFile(), QSettings::IniFormat);
    const QByteArray password = ClientSettings::kSuperUserPassword.read(settings).toLocal8Bit();
    // Writes the table only; the account appears in memory after the next readAllUsers.
    m_db->exec(kInsertUser, {ClientSettings::kSuperUserName.read(settings),
                             CStoreDatabase::userPasswordColumn(password.constData()), 0, kSuperUserRight});
}

// The caller holds m_mutex. The record itself does not move, so pointers given out earlier stay
// valid. The iterator is dead afterwards: a loop has to stop, as in deleteUser, or start again
// from begin(), as in readAllUsers.
void CUserInfoManager::retireLocked(UserMap::iterator it)
{
    m_retired.push_back(std::move(it->second));
    m_users.erase(it);
}

bool CUserInfoManager::readAllUsers()
{
    bool ok = false;
    const QList<QVariantList> rows = m_db->select(QStringLiteral("SELECT * FROM Users"), {}, &ok);
    // The table is read before the map is touched, so a failed read leaves the loaded users in
    // place.
    if (!ok)
        return false;
    QMutexLocker lock(&m_mutex);
    while (!m_users.empty())
        retireLocked(m_users.begin());
    for (const QVariantList &row : rows) {
        auto user = std::make_unique<Halvo_UserInfo>();
        // A password that does not decipher leaves its field as it was, so the zeroes make it an
        // empty string.
        std::memset(user.get(), 0, sizeof *user);
        user->ID = row.value(0).toInt();
        CStoreDatabase::readText(row.value(1), user->Name, sizeof user->Name);
        CStoreDatabase::readUserPassword(row.value(2), user->Password, sizeof user->Password);
        user->Type = row.value(3).toInt();
        user->Right = row.value(4).toInt();
        m_users[user->ID] = std::move(user);
    }
    return true;
}

int CUserInfoManager::insertUser(Halvo_UserInfo *user)
{
    if (!user)
        return 0;
    const QVariant name = nameColumn(user->Name, sizeof user->Name);
    if (!m_db->exec(kInsertUser, {name, CStoreDatabase::userPasswordColumn(user->Password), user->Type, user->Right}))
        return 0;
    // The new ID is read back by name, bound exactly as it was inserted; UNIQUE allows only one
    // such row.
    const int id = m_db->selectHighestId(QStringLiteral("SELECT * FROM Users WHERE Name=?"), {name});
    if (id <= 0)
        return 0;
    user->ID = id;
    user->AccountType = HALVO_USER_ACCOUNT_LOCAL;
    QMutexLocker lock(&m_mutex);
    auto &slot = m_users[id];
    // The slot can be filled already when readAllUsers ran on another thread between the insert
    // and this lock.
    if (slot)
        m_retired.push_back(std::move(slot));
    slot = std::make_unique<Halvo_UserInfo>(*user);
    return id;
}

// Returns 1 when the user was also in memory, 0 when the statement ran but the map had no entry,
// -2 when the name is taken and -1 on other failures. It runs its own query instead of m_db->exec
// because it needs the error of the failed statement.
int CUserInfoManager::updateUser(int id, const Halvo_UserInfo *user)
{
    if (!user)
        return -1;
    QSqlDatabase connection = m_db->connection();
    if (!connection.isValid())
        return -1;
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("UPDATE Users SET Name=?,Password=?,Right=? WHERE ID=?"));
    query.addBindValue(nameColumn(user->Name, sizeof user->Name));
    query.addBindValue(CStoreDatabase::userPasswordColumn(user->Password));
    query.addBindValue(user->Right);
    query.addBindValue(id);
    if (!query.exec()) {
        // Newer SQLite words a broken uniqueness differently from the old
        // "column Name is not unique"; the constraint code says it in both.
        const QSqlError error = query.lastError();
        // 2067 is SQLite's extended code for a broken UNIQUE constraint: 19 + 8 * 256. The two
        // text checks cover a driver that reports another code.
        const bool nameTaken = error.nativeErrorCode() == QLatin1String("2067") ||
                               error.databaseText().contains(QLatin1String("Users.Name")) ||
                               error.databaseText().contains(QLatin1String("column Name is not unique"));
        return nameTaken ? -2 : -1;
    }
    QMutexLocker lock(&m_mutex);
    const auto found = m_users.find(id);
    if (found != m_users.end()) {
        // The UPDATE does not write Type, so the value in memory is kept as well, whatever the
        // caller's struct holds. The record is overwritten in place, and pointers already given
        // out see the new values.
        const int32_t type = found->second->Type;
        std::memcpy(found->second.get(), user, sizeof *user);
        found->second->ID = id;
        found->second->Type = type;
        return 1;
    }
    auto copy = std::make_unique<Halvo_UserInfo>(*user);
    copy->ID = id;
    copy->Type = 1;
    m_users[id] = std::move(copy);
    return 0;
}

bool CUserInfoManager::deleteUser(const char *name)
{
    // A DELETE that matches no row still succeeds, so true means that the statement ran, not that
    // a user was removed.
    if (!name || !m_db->exec(QStringLiteral("DELETE FROM Users WHERE Name=?"), {QString::fromLocal8Bit(name)}))
        return false;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (sameName(*it->second, name)) {
            retireLocked(it);
            break;
        }
    }
    return true;
}

bool CUserInfoManager::deleteUserByID(int id)
{
    if (!m_db->exec(QStringLiteral("DELETE FROM Users WHERE ID=?"), {id}))
        return false;
    QMutexLocker lock(&m_mutex);
    const auto found = m_users.find(id);
    if (found != m_users.end())
        retireLocked(found);
    return true;
}

Halvo_UserInfo *CUserInfoManager::getUserByName(const char *name)
{
    QMutexLocker lock(&m_mutex);
    // Goes through the whole map; if two entries carry the name, the later one in map order is
    // returned.
    Halvo_UserInfo *last = nullptr;
    for (auto &entry : m_users) {
        if (sameName(*entry.second, name))
            last = entry.second.get();
    }
    return last;
}

Halvo_UserInfo *CUserInfoManager::getUserByID(int id)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_users.find(id);
    return found == m_users.end() ? nullptr : found->second.get();
}

// Starts a walk that getNextUser continues; null means an empty map here and the end of the walk
// there. The position is kept in m_cursor, not by the caller.
Halvo_UserInfo *CUserInfoManager::getFirstUser()
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_cursor.first(m_users);
    return it == m_users.end() ? nullptr : it->second.get();
}

Halvo_UserInfo *CUserInfoManager::getNextUser()
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_cursor.next(m_users);
    return it == m_users.end() ? nullptr : it->second.get();
}

int CUserInfoManager::checkPassword(const char *name, const char *password)
{
    // Held over the lookup and the comparison, so updateUser cannot overwrite the record in
    // between. getUserByName locks again on the same thread, so this mutex has to be recursive. A
    // null password gives the password error.
    QMutexLocker lock(&m_mutex);
    const Halvo_UserInfo *user = getUserByName(name);
    if (!user)
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    return password && FixedText::bytes(user->Password) == QByteArray(password) ? HALVO_CLIENT_SUCCESS
                                                                                : HALVO_CLIENT_ERROR_PASSWORD;
}

int CUserInfoManager::checkRight(const char *name, int mask)
{
    QMutexLocker lock(&m_mutex);
    const Halvo_UserInfo *user = getUserByName(name);
    if (!user)
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    // Returns the bits of the mask that the user has, 0 for none: Right 6 with mask 4 gives 4. The
    // mask is cut to 16 bits and sign-extended, so 0x8000 becomes 0xFFFF8000 and tests bits 15 to
    // 31.
    return user->Right & int(int16_t(mask));
}
