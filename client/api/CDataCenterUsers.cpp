// The data center's user rules and its pass-throughs to the user store.
#include "CDataCenter.h"

#include "FixedText.h"
#include "store/CUserInfoManager.h"

#include <cstring>

namespace {

CUserInfoManager *users()
{
    return CUserInfoManager::Instance();
}

} // namespace

bool CDataCenter::LoadUsers()
{
    return users()->readAllUsers();
}

Halvo_UserInfo *CDataCenter::GetFirstUser()
{
    return users()->getFirstUser();
}

Halvo_UserInfo *CDataCenter::GetNextUser()
{
    return users()->getNextUser();
}

Halvo_UserInfo *CDataCenter::GetUserByName(const char *name)
{
    return users()->getUserByName(name);
}

int CDataCenter::AddUser(const char *name, const char *password, int rights)
{
    Halvo_UserInfo user;
    std::memset(&user, 0, sizeof user);
    FixedText::write(user.Name, name);
    FixedText::write(user.Password, password);
    user.Type = 1;
    user.Right = rights;
    return users()->insertUser(&user);
}

int CDataCenter::EditUser(const char *name, const Halvo_UserInfo *user)
{
    if (!user)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const Halvo_UserInfo *current = GetUserByName(name);
    if (!current)
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    const QByteArray newName = FixedText::bytes(user->Name);
    if (newName != QByteArray(name) && GetUserByName(newName.constData()))
        return HALVO_CLIENT_ERROR_USER_NAMEHASEXIST;
    return users()->updateUser(current->ID, user);
}

bool CDataCenter::RemoveUser(const char *name)
{
    return users()->deleteUser(name);
}

int CDataCenter::GetUserPower(int bit) const
{
    // Only the bits of the rights field are rights: another number answers
    // no right rather than the bit it would wrap onto.
    constexpr int kRightBits = 32;
    if (bit < 0 || bit >= kRightBits)
        return 0;
    Halvo_UserInfo login;
    getLoginInfo(&login);
    return int((uint32_t(login.Right) >> bit) & 1u);
}
