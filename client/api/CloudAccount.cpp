/*
 * Runs the device operations of a cloud account: each one fills the cloud library's fixed-size
 * record from the client's own data, adds the logged-in account's name and password, and makes its
 * exchange under one process-wide lock. UseServer points the library at the account's server and
 * remembers the address. WithUpdateServer borrows the same library for the update service and
 * needs that remembered address to switch back. The placeholder and update addresses are read from
 * the data root's settings file at each call.
 */
#include "CloudAccount.h"

#include "AppPaths.h"
#include "CDataCenter.h"
#include "ClientSettingsKeys.h"
#include "FixedText.h"
#include "Vaskel.h"

#include <QSettings>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {
// The library's server is process-wide; an update check switches it for the
// length of its exchange, so every call runs under one lock.
std::mutex g_cloudMutex;
// The last server whose Init answered above 0, written and read under g_cloudMutex. While it is
// empty, WithUpdateServer has no server to return to and leaves the library on the update service.
QByteArray g_cloudServer;

struct Credentials
{
    QByteArray name;
    QByteArray password;
};

Credentials Account()
{
    Halvo_UserInfo login;
    CDataCenter::Instance()->getLoginInfo(&login);
    return {FixedText::bytes(login.Name), FixedText::bytes(login.Password)};
}

QSettings AppSettings()
{
    return QSettings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
}
} // namespace

bool CloudAccount::IsLoggedIn()
{
    return CDataCenter::AccountType() == HALVO_USER_ACCOUNT_CLOUD;
}

int CloudAccount::UseServer(const char *server)
{
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    const int r = KorvelCloudClient_Init(server, kPort, kTimeoutMs);
    if (r > 0)
        g_cloudServer = server;
    return r;
}

// The exchange runs with g_cloudMutex held, and std::mutex is not recursive, so it must not call
// UseServer, AddDevice or another function here that takes the lock.
int CloudAccount::WithUpdateServer(const std::function<int()> &exchange)
{
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    const QByteArray update = UpdateServer().toLocal8Bit();
    KorvelCloudClient_Init(update.constData(), kPort, kTimeoutMs);
    const int r = exchange();
    if (!g_cloudServer.isEmpty())
        KorvelCloudClient_Init(g_cloudServer.constData(), kPort, kTimeoutMs);
    return r;
}

QString CloudAccount::PlaceholderAddress()
{
    return ClientSettings::kCloudPlaceholderAddress.read(AppSettings());
}

QString CloudAccount::UpdateServer()
{
    return ClientSettings::kUpdateServer.read(AppSettings());
}

int CloudAccount::AddDevice(const Halvo_DeviceInfo &d)
{
    KorvelCloudAddDeviceInfo r;
    // Clears the whole record, padding included, so that fields not written below reach the
    // library as zeros instead of stack contents.
    std::memset(&r, 0, sizeof r);
    // Devmac carries the cloud serial; the device's own MAC field is not sent.
    FixedText::write(r.Devmac, FixedText::bytes(d.CloudID));
    FixedText::write(r.Devname, FixedText::bytes(d.Name));
    FixedText::write(r.Devip, PlaceholderAddress().toLocal8Bit());
    FixedText::write(r.devPort, QByteArray::number(d.Port));
    FixedText::write(r.loginName, FixedText::bytes(d.UserName));
    FixedText::write(r.loginPsw, FixedText::bytes(d.Password));
    // The login is read before the lock is taken, so the data center is not called while
    // g_cloudMutex is held.
    const Credentials a = Account();
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    return KorvelCloudClient_AddDevice(r, a.name.constData(), a.password.constData());
}

// The record to change is chosen by cloudId alone; edited.CloudID is not consulted, and only name,
// user name and password are taken from edited.
int CloudAccount::ChangeDevice(const QByteArray &cloudId, const Halvo_DeviceInfo &edited)
{
    KorvelCloudDeviceInfo r;
    std::memset(&r, 0, sizeof r);
    FixedText::write(r.DeviceID, cloudId);
    FixedText::write(r.Alias, FixedText::bytes(edited.Name));
    FixedText::write(r.LoginName, FixedText::bytes(edited.UserName));
    FixedText::write(r.LoginPsw, FixedText::bytes(edited.Password));
    const Credentials a = Account();
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    return KorvelCloudClient_ChangeDevInfo(&r, a.name.constData(), a.password.constData());
}

int CloudAccount::DeleteDevice(const QByteArray &serial)
{
    const Credentials a = Account();
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    return KorvelCloudClient_DeleteDevice(serial.constData(), a.name.constData(), a.password.constData());
}

int CloudAccount::FetchDevices(const char *name, const char *password, std::vector<KorvelCloudDeviceInfo> &out)
{
    // The library call is given no capacity, so the buffer must have room for the library's
    // maximum from the start.
    std::vector<KorvelCloudDeviceInfo> buffer(KORVEL_CLOUD_MAX_DEVICES);
    std::memset(buffer.data(), 0, buffer.size() * sizeof(KorvelCloudDeviceInfo));
    std::lock_guard<std::mutex> lock(g_cloudMutex);
    const int n = KorvelCloudClient_GetDeviceByUserName(buffer.data(), name, password);
    // The copy is capped but the returned n is not: an answer of 120 would put 100 entries in out
    // and still return 120, so loops should use out.size(). With 0 or a negative answer out keeps
    // its old contents.
    if (n > 0)
        out.assign(buffer.begin(), buffer.begin() + std::min(n, int(KORVEL_CLOUD_MAX_DEVICES)));
    return n;
}
