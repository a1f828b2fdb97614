// Exports for the client's own user accounts, the login of a local or cloud
// account (which selects whose data the library loads), the update check and
// the fixed capability answers.
#include "CDataCenter.h"
#include "ClientResult.h"
#include "CloudAccount.h"
#include "FixedText.h"
#include "HalvoClient.h"
#include "LibraryGuard.h"
#include "LoginThrottle.h"
#include "Vaskel.h"
#include "store/CStoreDatabase.h"
#include "store/DeviceRecord.h"

#include <QDir>

#include <cstring>
#include <vector>

namespace {
constexpr int kCloudLoginId = 2;
constexpr int kAllRights = 65535;
constexpr int kVendorCap = 0x8F;
constexpr int kPlatformCap = 3;
constexpr int kUpdatePictures = 64;
constexpr const char *kProductText = "1";
constexpr const char *kBuildText = "2015-06-23-15";

CDataCenter *dc()
{
    return CDataCenter::Instance();
}

// Only the superuser, who edits users, is handed their passwords; any other
// login reads the users with an empty password field.
int CopyUser(const Halvo_UserInfo *from, Halvo_UserInfo *to)
{
    if (!from || !to)
        return 0;
    std::memcpy(to, from, sizeof *to);
    if (!dc()->LoggedInUserManagesUsers())
        std::memset(to->Password, 0, sizeof to->Password);
    return 1;
}

// A name is stored whole or not at all: a cut name would be another user.
bool NameFits(const char *name)
{
    return std::strlen(name) < sizeof(Halvo_UserInfo::Name);
}

bool IsCurrentLogin(const char *name, int accountType)
{
    Halvo_UserInfo current;
    dc()->getLoginInfo(&current);
    // The account type belongs to the identity: a cloud account and a local
    // user of the same name have different data.
    return FixedText::bytes(current.Name) == QByteArray(name) && current.AccountType == accountType;
}

// Creates the user's folder, makes the record the login record and loads the
// user's data. The folder comes first: a store that another thread opens as
// soon as the login record names the folder finds its database there.
void MakeUserFolder(const Halvo_UserInfo &user)
{
    const QString folder = CDataCenter::FolderForUser(FixedText::read(user.Name), user.AccountType);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
}

void LoginAndLoad(const Halvo_UserInfo &user)
{
    MakeUserFolder(user);
    dc()->SetLoginUser(user);
    dc()->StartLoad();
}

int CheckLocalLogin(const char *name, const char *password)
{
    const Halvo_UserInfo *user = dc()->GetUserByName(name);
    if (!user)
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    if (FixedText::bytes(user->Password) != QByteArray(password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    return HALVO_CLIENT_SUCCESS;
}

int LocalLogin(const char *name, const char *password)
{
    // Unknown names count as well, so the wait tells nothing about which
    // names exist.
    LoginThrottle::waitTurn(QByteArray(name));
    const int checked = CheckLocalLogin(name, password);
    LoginThrottle::noteResult(QByteArray(name), checked == HALVO_CLIENT_SUCCESS);
    if (checked != HALVO_CLIENT_SUCCESS)
        return checked;
    const Halvo_UserInfo *user = dc()->GetUserByName(name);
    if (!user)
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    if (!IsCurrentLogin(name, HALVO_USER_ACCOUNT_LOCAL)) {
        Halvo_UserInfo login = *user;
        login.AccountType = HALVO_USER_ACCOUNT_LOCAL;
        LoginAndLoad(login);
    }
    return HALVO_CLIENT_SUCCESS;
}

void AddCloudDevice(const KorvelCloudDeviceInfo &entry)
{
    Halvo_DeviceInfo d = DeviceRecord::makeDefault();
    d.IsCloudDevice = 1;
    FixedText::write(d.CloudID, FixedText::bytes(entry.DeviceID));
    FixedText::write(d.Name, FixedText::bytes(entry.Alias));
    FixedText::write(d.UserName, FixedText::bytes(entry.LoginName));
    FixedText::write(d.Password, FixedText::bytes(entry.LoginPsw));
    d.DeviceType = HalvoDevice_IPC;
    d.LoginType = HalvoLogin_CloudSerial;
    d.GroupID = 0;
    // A device listed twice is kept once; the duplicate's failure is not an
    // error of the login.
    dc()->AddDevice(&d, 1);
}

int CloudLogin(const char *name, const char *password, const char *server)
{
    if (!server)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    const int connected = CloudAccount::UseServer(server);
    if (connected <= 0)
        return TranslateCloudResult(connected);
    Halvo_UserInfo login;
    std::memset(&login, 0, sizeof login);
    login.ID = kCloudLoginId;
    FixedText::write(login.Name, QByteArray(name));
    FixedText::write(login.Password, QByteArray(password));
    login.AccountType = HALVO_USER_ACCOUNT_CLOUD;
    login.Type = 1;
    login.Right = kAllRights;
    dc()->SetLoginUser(login);
    std::vector<KorvelCloudDeviceInfo> devices;
    const int listed = CloudAccount::FetchDevices(name, password, devices);
    if (listed < 0)
        return TranslateCloudResult(listed);
    for (const KorvelCloudDeviceInfo &entry : devices)
        AddCloudDevice(entry);
    // A cloud account's stores keep nothing in the folder, so it is made
    // only once the account's device list has come.
    MakeUserFolder(login);
    dc()->StartLoad();
    return HALVO_CLIENT_SUCCESS;
}
int Login(const char *name, const char *password, int accountType, const char *server)
{
    switch (accountType) {
    case HALVO_USER_ACCOUNT_LOCAL:
        if (!name || !password)
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        return LocalLogin(name, password);
    case HALVO_USER_ACCOUNT_CLOUD:
        if (!name || !password)
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        return CloudLogin(name, password, server);
    case 2:
        return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
    default:
        return 0;
    }
}
} // namespace

extern "C" {

int Halvo_Client_GetFirstUser(Halvo_UserInfo *user)
{
    return user ? CopyUser(dc()->GetFirstUser(), user) : 0;
}

int Halvo_Client_GetNextUser(Halvo_UserInfo *user)
{
    return user ? CopyUser(dc()->GetNextUser(), user) : 0;
}

int Halvo_Client_AddUser(const char *name, const char *password, int rights)
{
    if (!name || !password || !NameFits(name))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (!dc()->LoggedInUserManagesUsers())
        return HALVO_CLIENT_ERROR_NO_PERMISSION;
    // A longer password would come back cut from the store, and the user
    // could never log in again.
    if (!CStoreDatabase::passwordKeptWhole(password))
        return HALVO_CLIENT_ERROR_PASSWORD;
    if (dc()->GetUserByName(name))
        return HALVO_CLIENT_ERROR_USER_NAMEHASEXIST;
    return dc()->AddUser(name, password, rights);
}

int Halvo_Client_RemoveUser(const char *name)
{
    if (!name)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (!dc()->LoggedInUserManagesUsers())
        return HALVO_CLIENT_ERROR_NO_PERMISSION;
    if (!dc()->GetUserByName(name))
        return HALVO_CLIENT_ERROR_USER_NOTEXIST;
    return dc()->RemoveUser(name) ? 1 : 0;
}

int Halvo_Client_EditUser(const char *name, const char *newName, const char *newPassword, int rights)
{
    if (!name || !newName || !newPassword || !NameFits(newName))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    if (!dc()->LoggedInUserManagesUsers())
        return HALVO_CLIENT_ERROR_NO_PERMISSION;
    if (!CStoreDatabase::passwordKeptWhole(newPassword))
        return HALVO_CLIENT_ERROR_PASSWORD;
    Halvo_UserInfo user;
    std::memset(&user, 0, sizeof user);
    FixedText::write(user.Name, QByteArray(newName));
    FixedText::write(user.Password, QByteArray(newPassword));
    user.Right = rights;
    return dc()->EditUser(name, &user);
}

int Halvo_Client_CheckUserExist(const char *name)
{
    return name && dc()->GetUserByName(name) ? 1 : 0;
}

int Halvo_Client_GetUserPower(int bit)
{
    return dc()->GetUserPower(bit);
}

int Halvo_Client_AddDeviceToUser(int, int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

int Halvo_Client_RemoveDeviceFromUser(int, int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

int Halvo_Client_GetLoginedUser(Halvo_UserInfo *user)
{
    if (!user)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    dc()->getLoginInfo(user);
    return 1;
}

int Halvo_Client_UserLogin(const char *name, const char *password, int accountType, const char *server)
{
    // A login loads the user's data on a thread of the data center, which
    // only UnInit stops.
    return LibraryGuard::WhenRunning([&] { return Login(name, password, accountType, server); });
}

int Halvo_Client_GetLoginWait(const char *name)
{
    if (!name)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return int(LoginThrottle::waitFor(QByteArray(name)).count());
}

int Halvo_Client_GetVendorCap(void)
{
    return kVendorCap;
}

int Halvo_Client_GetPlatformCap(void)
{
    return kPlatformCap;
}

int Halvo_Client_CheckAppUpdate(Halvo_UpdateInfo *info)
{
    if (!info)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    KorvelCloudUpdateInfo answer;
    std::memset(&answer, 0, sizeof answer);
    std::memcpy(answer.Version, info->Version, sizeof answer.Version);
    answer.Version[sizeof answer.Version - 1] = '\0';
    std::vector<KorvelCloudPicInfo> request(kUpdatePictures);
    std::memset(request.data(), 0, request.size() * sizeof(KorvelCloudPicInfo));
    FixedText::write(request[0].PicName, kProductText);
    FixedText::write(request[0].PicTime, kBuildText);
    const int r =
        CloudAccount::WithUpdateServer([&] { return KorvelCloudClient_TestUpdate(&answer, request.data(), 1); });
    if (r < 0)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    std::memcpy(info->DownPath, answer.DownPath, sizeof info->DownPath);
    std::memcpy(info->UpdateTip, answer.UpdateTip, sizeof info->UpdateTip);
    std::memcpy(info->Version, answer.Version, sizeof info->Version);
    return answer.Flag;
}

} // extern "C"
