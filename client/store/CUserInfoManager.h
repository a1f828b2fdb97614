#pragma once

#include "HalvoClient.h"
#include "StoreSupport.h"

#include <QMutexLocker>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CStoreDatabase;

// The local user accounts of the installation, in "users.db" of the users
// folder (shared by every local account) and mirrored in memory. Used before
// any login: the data center checks local logins against it. The run that
// creates the table also creates the superuser account.
//
// Any thread may call; statements run on the calling thread outside the map
// lock. Record addresses stay readable until the store is destroyed.
class CUserInfoManager
{
public:
    static CUserInfoManager *Instance();
    static CUserInfoManager *Existing();
    static void UnInstance();

    static constexpr int32_t kSuperUserRight = 0xFFFF;

    bool readAllUsers();
    // The new user's ID, or 0 when nothing was stored (a name that exists).
    int insertUser(Halvo_UserInfo *user);
    // 1 updated; 0 written but the user was not in memory; -2 another user
    // has the name; -1 any other failure. Type never changes.
    int updateUser(int id, const Halvo_UserInfo *user);
    bool deleteUser(const char *name);
    bool deleteUserByID(int id);
    Halvo_UserInfo *getUserByName(const char *name);
    Halvo_UserInfo *getUserByID(int id);
    Halvo_UserInfo *getFirstUser();
    Halvo_UserInfo *getNextUser();
    // -8 no such user, 1 the password matches, -7 otherwise.
    int checkPassword(const char *name, const char *password);
    // -8 no such user, else Right & mask (as a signed 16-bit number).
    int checkRight(const char *name, int mask);

    CStoreDatabase *database() const { return m_db.get(); }

private:
    friend struct StoreSupport::StoreSingleton<CUserInfoManager, CUserStores::Users, false>;
    CUserInfoManager();
    ~CUserInfoManager();

    void createSuperUser();
    void retireLocked(std::map<int, std::unique_ptr<Halvo_UserInfo>>::iterator it);

    using UserMap = std::map<int, std::unique_ptr<Halvo_UserInfo>>;
    std::unique_ptr<CStoreDatabase> m_db;
    // The standard recursive mutex rather than QRecursiveMutex, whose locking
    // happens inside QtCore where ThreadSanitizer cannot see it.
    std::recursive_mutex m_mutex;
    UserMap m_users;
    StoreSupport::MapCursor<UserMap> m_cursor;
    std::vector<std::unique_ptr<Halvo_UserInfo>> m_retired;
};
