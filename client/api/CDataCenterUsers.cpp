// The data center's user rules and its pass-throughs to the user store.
#include "CDataCenter.h"

#include "FixedText.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QFileInfo>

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
    const bool renamed = newName != QByteArray(name);
    if (renamed && GetUserByName(newName.constData()))
        return HALVO_CLIENT_ERROR_USER_NAMEHASEXIST;
    const int id = current->ID;
    const int type = current->Type;

    // A renamed user keeps its data: its folder takes the new name first, and
    // a folder already there (another user's, or left behind) is never merged.
    const QString oldFolder = FolderForUser(QString::fromLocal8Bit(name), HALVO_USER_ACCOUNT_LOCAL);
    const QString newFolder = FolderForUser(QString::fromLocal8Bit(newName), HALVO_USER_ACCOUNT_LOCAL);
    const bool moveFolder = renamed && oldFolder != newFolder && QFileInfo(oldFolder).isDir();
    if (renamed && oldFolder != newFolder && (newFolder.isEmpty() || QFileInfo::exists(newFolder)))
        return HALVO_CLIENT_ERROR_USER_NAMEHASEXIST;
    if (moveFolder && !QDir().rename(oldFolder, newFolder))
        return HALVO_CLIENT_ERROR_UNKNOWN;
    const int result = users()->updateUser(id, user);
    if (result <= 0) {
        if (moveFolder)
            QDir().rename(newFolder, oldFolder);
        return result;
    }

    // The logged-in user's new name, password and rights are in force at once.
    Halvo_UserInfo login;
    getLoginInfo(&login);
    if (login.AccountType == HALVO_USER_ACCOUNT_LOCAL && login.ID == id && FixedText::bytes(login.Name) == name) {
        std::memcpy(login.Name, user->Name, sizeof login.Name);
        std::memcpy(login.Password, user->Password, sizeof login.Password);
        login.Right = user->Right;
        login.Type = type;
        SetLoginUser(login);
        if (moveFolder)
            StartLoad(); // the stores of the old path were let go
    }
    return result;
}

bool CDataCenter::LoggedInUserManagesUsers() const
{
    Halvo_UserInfo login;
    getLoginInfo(&login);
    return login.Name[0] && login.AccountType == HALVO_USER_ACCOUNT_LOCAL && login.Type == 0;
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
