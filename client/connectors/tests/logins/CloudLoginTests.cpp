// A cloud account against a loopback cloud server on the service's port:
// the login, its device list, the device changes that go to the server and
// how each answer of the cloud library reaches the client.
#include "LoginTestSupport.h"

#include "AppPaths.h"
#include "CloudWire.h"
#include "FakeCloudServer.h"
#include "FixedText.h"
#include "Vaskel.h"
#include "api/CAppThread.h"
#include "api/ClientSettingsKeys.h"
#include "api/CloudAccount.h"

#include <QDir>
#include <QSettings>

#include <cstring>

using namespace logintest;
using Behaviour = FakeCloudServer::Behaviour;
namespace MessageId = vaskel::MessageId;

namespace {

// Test programs run side by side and the service's port is fixed: each
// test gets loopback addresses of its own.
std::string OwnAddress(int block)
{
    // The third octet comes from the running test's name and lies between 20 and 219. block sets
    // the second, so one test can use several addresses: 7 for the account's server, 8 for the
    // update service, 9 where nobody listens. It needs a running test; googletest sets the test
    // info before it builds the fixture and its server member.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return "127." + std::to_string(block) + "." + std::to_string(std::hash<std::string>()(name) % 200 + 20) + ".1";
}

// times = 1 limits the script to a single request, so a case must script each operation anew. An
// id makes the answer carry that message id instead of the one fitting the request.
FakeCloudServer::Script Answering(int32_t result, std::optional<int32_t> id = std::nullopt)
{
    FakeCloudServer::Script s;
    s.result = result;
    s.messageId = id;
    s.times = 1;
    return s;
}

class CloudLogin : public LibraryFixture
{
protected:
    // Three of the four simulated devices are also registered under the account; the fourth is
    // left for tests that add one. The account stores the serials and the password of the
    // simulated devices, so the client can log in to them with what the cloud hands out.
    void SetUp() override
    {
        ASSERT_TRUE(server.listening()) << "the service's port is taken";
        server.addAccount("carol", "cloudpw");
        for (const char *address : {"127.0.5.51", "127.0.5.52", "127.0.5.53"}) {
            const devsim::Device d = SimDevice(address, "devpw");
            server.addDevice(
                "carol", {d.cloudSerial.toStdString(), ("cam " + d.address).toStdString(), "admin", "devpw", "", ""});
        }
        StartLibrary({SimDevice("127.0.5.51", "devpw"), SimDevice("127.0.5.52", "devpw"),
                      SimDevice("127.0.5.53", "devpw"), SimDevice("127.0.5.54", "devpw")});
        LogOutOnClose();
    }
    void LoginCarol()
    {
        // Read before the login: a load that ends during the call would otherwise be in the count
        // already, and WaitLoad would wait for another.
        const int loads = CDataCenter::Instance()->CompletedLoads();
        ASSERT_EQ(Halvo_Client_UserLogin("carol", "cloudpw", HALVO_USER_ACCOUNT_CLOUD, server.address().c_str()), 1);
        WaitLoad(loads);
    }
    // count passes in the room, 8 records, and the result is the number of devices. A negative
    // result becomes an empty list, which callers notice by its size.
    static std::vector<Halvo_DeviceInfo> Devices()
    {
        std::vector<Halvo_DeviceInfo> out(8);
        int count = int(out.size());
        const int n = Halvo_Client_GetLocalDeviceList(0, out.data(), &count);
        out.resize(size_t(std::max(n, 0)));
        return out;
    }
    std::vector<int32_t> RequestIds() const
    {
        std::vector<int32_t> ids;
        for (const auto &r : server.requests())
            ids.push_back(r.header.messageId);
        return ids;
    }
    // The key these tests give to AddDeviceByID: cloud serial and MAC address joined by an
    // underscore.
    static std::string Key(const char *address)
    {
        const devsim::Device d = SimDevice(address);
        return (d.cloudSerial + "_" + d.mac).toStdString();
    }

    // Built before SetUp runs, which then checks that it listens. The login export takes an
    // address but no port, so the server must sit on CloudAccount::kPort.
    FakeCloudServer server{OwnAddress(7), CloudAccount::kPort};
};

TEST_F(CloudLogin, AccountsDeviceListBecomesTheUsersDevices)
{
    LoginCarol();
    Halvo_UserInfo login;
    ASSERT_EQ(Halvo_Client_GetLoginedUser(&login), 1);
    EXPECT_EQ(login.ID, 2);
    EXPECT_EQ(login.AccountType, HALVO_USER_ACCOUNT_CLOUD);
    EXPECT_EQ(login.Right, 65535);
    // A successful login leaves the user's folder behind; the test of failed logins checks that a
    // refused one does not.
    EXPECT_TRUE(QDir(CDataCenter::FolderForUser("carol", HALVO_USER_ACCOUNT_CLOUD)).exists());

    const std::vector<Halvo_DeviceInfo> devices = Devices();
    ASSERT_EQ(devices.size(), 3u);
    for (const Halvo_DeviceInfo &d : devices) {
        EXPECT_EQ(d.LoginType, HalvoLogin_CloudSerial) << d.Name;
        EXPECT_EQ(d.GroupID, 0) << d.Name;
        EXPECT_EQ(d.IsCloudDevice, 1) << d.Name;
        EXPECT_EQ(QString(d.Name).left(4), "cam ");
        // The cloud's serial reaches the simulated device, which lets the
        // account's credentials in.
        EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(d.ID, 1))) << d.Name;
    }
}

TEST_F(CloudLogin, AddEditAndRemoveGoToTheServerFirst)
{
    LoginCarol();
    const std::string key = Key("127.0.5.54");
    const int id = Halvo_Client_AddDeviceByID(key.c_str(), "admin", "devpw", HalvoVendor_Korvel, "porch", 0);
    ASSERT_GT(id, 0);
    // The server's list is checked right after the call, without waiting, so the export must not
    // return before the cloud server has handled the request.
    ASSERT_EQ(server.devices("carol").size(), 4u);
    EXPECT_EQ(server.devices("carol").back().alias, "porch");
    // A device added by its serial comes without an address, so the server gets the placeholder.
    EXPECT_EQ(server.devices("carol").back().ip, CloudAccount::PlaceholderAddress().toStdString());
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));

    Halvo_DeviceInfo d;
    // The whole record is read back first, so that the edit changes the name and the group alone.
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(id, &d), 1);
    FixedText::write(d.Name, QByteArray("back porch"));
    d.GroupID = 5;
    EXPECT_EQ(Halvo_Client_EditDevice(id, &d), 0);
    EXPECT_EQ(server.devices("carol").back().alias, "back porch");
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(id, &d), 1);
    EXPECT_EQ(d.GroupID, 0) << "a cloud account's devices stay in the default group";

    EXPECT_GE(Halvo_Client_RemoveDevice(id), 0);
    EXPECT_EQ(server.devices("carol").size(), 3u);
    EXPECT_EQ(Halvo_Client_GetDeviceInfo(id, &d), HALVO_CLIENT_ERROR_DEVICE_NOTEXIST);
    const std::vector<int32_t> ids = RequestIds();
    // The login's requests come earlier in the list; the last three must be the operations in call
    // order, with nothing in between.
    EXPECT_EQ(std::vector<int32_t>(ids.end() - 3, ids.end()),
              (std::vector<int32_t>{MessageId::AddDevice, MessageId::ChangeDevice, MessageId::DeleteDevice}));
}

// Every answer the cloud library gives a device operation, as the client
// sees it; a failed cloud call changes nothing locally.
TEST_F(CloudLogin, EveryCloudAnswerReachesTheClientTranslated)
{
    LoginCarol();
    struct Case
    {
        const char *name;
        FakeCloudServer::Script script;
        int client;
    };
    // Apart from the results for a missing account and a wrong password, the listed server results
    // end as the invalid parameter code, 0 included. An answer under another message id counts as
    // a failed connection even with result 1, and so does a connection closed early.
    const Case cases[] = {
        {"server -1: no account", Answering(-1), HALVO_CLIENT_ERROR_USER_NOTEXIST},
        {"server -2: password", Answering(-2), HALVO_CLIENT_ERROR_PASSWORD},
        {"server -3", Answering(-3), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"server -5", Answering(-5), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"server -7", Answering(-7), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"server -8", Answering(-8), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"server -9: no account", Answering(-9), HALVO_CLIENT_ERROR_USER_NOTEXIST},
        {"server -10", Answering(-10), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"server -101", Answering(-101), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"server 0", Answering(0), HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"another request's answer id", Answering(1, 5051), HALVO_CLIENT_ERROR_CONNECT_SERVER},
        {"closed early",
         [] {
             FakeCloudServer::Script s = FakeCloudServer::act(Behaviour::CloseEarly);
             s.times = 1;
             return s;
         }(),
         HALVO_CLIENT_ERROR_CONNECT_SERVER},
    };
    const std::string key = Key("127.0.5.54");
    const std::vector<Halvo_DeviceInfo> before = Devices();
    Halvo_DeviceInfo first = before.front();
    for (const Case &c : cases) {
        server.script(MessageId::AddDevice, c.script);
        // This device is not on the account, so the add would go through but for the script.
        EXPECT_EQ(Halvo_Client_AddDeviceByID(key.c_str(), "admin", "devpw", 0, "porch", 0), c.client) << c.name;
        server.script(MessageId::ChangeDevice, c.script);
        // A copy is edited so that first keeps the name the local list is compared with.
        Halvo_DeviceInfo edited = first;
        FixedText::write(edited.Name, QByteArray("renamed"));
        EXPECT_EQ(Halvo_Client_EditDevice(first.ID, &edited), c.client) << c.name;
        server.script(MessageId::DeleteDevice, c.script);
        EXPECT_EQ(Halvo_Client_RemoveDevice(first.ID), c.client) << c.name;

        const std::vector<Halvo_DeviceInfo> after = Devices();
        ASSERT_EQ(after.size(), before.size()) << c.name;
        EXPECT_STREQ(after.front().Name, first.Name) << c.name;
    }
    // The refused operations must leave the account on the server as it was, too.
    EXPECT_EQ(server.devices("carol").size(), 3u);

    // Nobody listening at the server's address.
    ASSERT_EQ(KorvelCloudClient_Init(OwnAddress(9).c_str(), CloudAccount::kPort, 5000), 1);
    EXPECT_EQ(Halvo_Client_AddDeviceByID(key.c_str(), "admin", "devpw", 0, "porch", 0),
              HALVO_CLIENT_ERROR_CONNECT_SERVER);
    EXPECT_EQ(Devices().size(), before.size());
}

TEST_F(CloudLogin, FailedLoginsAnswerTheirCodeAndLoadNoFolder)
{
    const std::string silent = OwnAddress(9);
    struct Case
    {
        const char *name;
        const char *user;
        const char *password;
        int accountType;
        const char *server;
        int result;
    };
    // Account type 2 is recognised but not supported and has its own code, while the unknown type
    // 7 gives a plain 0. A missing server address is refused as a bad argument, not as a failed
    // connection.
    const Case cases[] = {
        {"wrong password", "carol", "nope", HALVO_USER_ACCOUNT_CLOUD, server.address().c_str(),
         HALVO_CLIENT_ERROR_PASSWORD},
        {"unknown account", "dave", "pw", HALVO_USER_ACCOUNT_CLOUD, server.address().c_str(),
         HALVO_CLIENT_ERROR_USER_NOTEXIST},
        {"no server given", "carol", "cloudpw", HALVO_USER_ACCOUNT_CLOUD, nullptr, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"nobody listening", "carol", "cloudpw", HALVO_USER_ACCOUNT_CLOUD, silent.c_str(),
         HALVO_CLIENT_ERROR_CONNECT_SERVER},
        {"account type 2", "carol", "cloudpw", 2, server.address().c_str(), HALVO_CLIENT_ERROR_NOT_SUPPORTED},
        {"unknown account type", "carol", "cloudpw", 7, server.address().c_str(), 0},
    };
    for (const Case &c : cases) {
        const int loads = CDataCenter::Instance()->CompletedLoads();
        EXPECT_EQ(Halvo_Client_UserLogin(c.user, c.password, c.accountType, c.server), c.result) << c.name;
        EXPECT_FALSE(QDir(CDataCenter::FolderForUser(c.user, HALVO_USER_ACCOUNT_CLOUD)).exists()) << c.name;
        EXPECT_EQ(CDataCenter::Instance()->CompletedLoads(), loads) << c.name;
    }
}

TEST_F(CloudLogin, UpdateCheckAsksTheUpdateServiceAndLeavesTheAccountsServer)
{
    LoginCarol();
    // A second server can listen on the same fixed port because its address differs from the
    // account server's.
    FakeCloudServer updates{OwnAddress(8), CloudAccount::kPort};
    ASSERT_TRUE(updates.listening());
    FakeCloudServer::UpdateOffer offer;
    offer.offered = true;
    offer.version = "2.0.1";
    offer.downPath = "/pub/torvin-2.0.1";
    offer.tip = "faster;smaller";
    updates.setUpdate(offer);
    QSettings settings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    ClientSettings::kUpdateServer.write(settings, QString::fromStdString(updates.address()));
    // The address must be in the settings file before the update check looks up its server.
    settings.sync();

    Halvo_UpdateInfo info;
    std::memset(&info, 0, sizeof info);
    // Version goes in as the client's own version and comes back as the offered one, so it must be
    // set before the call.
    std::strcpy(info.Version, "1.0.0");
    EXPECT_EQ(Halvo_Client_CheckAppUpdate(&info), 1);
    EXPECT_STREQ(info.Version, "2.0.1");
    EXPECT_STREQ(info.DownPath, "/pub/torvin-2.0.1");
    // The tip is searched for one of its words, so its exact form is left open here.
    EXPECT_NE(std::string(info.UpdateTip).find("faster"), std::string::npos);
    EXPECT_EQ(Halvo_Client_CheckAppUpdate(nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM);

    // The account's next change still goes to its own server.
    const size_t before = server.requests().size();
    const std::string key = Key("127.0.5.54");
    EXPECT_GT(Halvo_Client_AddDeviceByID(key.c_str(), "admin", "devpw", 0, "porch", 0), 0);
    // Exactly one more request: the add causes no new login or list query on the account's server.
    EXPECT_EQ(server.requests().size(), before + 1);
}

} // namespace
