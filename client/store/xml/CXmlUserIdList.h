#pragma once

#include "UserIdEntry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// A numbered list of user names (root "Userinfo") with the next number to
// hand out, ordered by ascending UserID.
//
// No lock: the owner serialises access.
class CXmlUserIdList
{
public:
    // UserIDs are written as unsigned numbers and ordered as such.
    struct UnsignedOrder
    {
        bool operator()(int32_t a, int32_t b) const { return uint32_t(a) < uint32_t(b); }
    };
    using UserMap = std::map<int32_t, UserIdEntry, UnsignedOrder>;

    // 0, or -101, -102 (the list is unchanged), -201, -401, -402.
    int loadFile(const char *path);
    int saveFile(const char *path) const;

    // Compared without regard to letter case.
    bool hasUserName(const char *name) const;
    // The assigned UserID, or -1 when the name exists. A number that an
    // entry holds already is passed over, so no entry is replaced.
    int addUser(const UserIdEntry &entry);
    // The first entry whose name is equal, letter case included.
    int removeUserByName(const char *name);
    int removeUserById(int32_t userId);
    int clearUsers();
    int firstUser(UserIdEntry *out);
    // With remove set, the entry returned last is removed first.
    int nextUser(UserIdEntry *out, bool remove);
    int copyFrom(const CXmlUserIdList *other);
    std::unique_ptr<CXmlUserIdList> clone() const;

    int32_t nextUserId() const { return m_nextId; }
    const UserMap &users() const { return m_users; }

private:
    int entryAt(UserMap::const_iterator at, UserIdEntry *out);

    UserMap m_users;
    std::optional<int32_t> m_cursor; // the UserID of the entry returned last
    int32_t m_nextId = 1;
};
