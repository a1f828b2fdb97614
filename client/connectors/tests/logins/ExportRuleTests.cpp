// The device, group and user exports' own rules, and what the library writes
// into its logs while it logs in with passwords.
#include "DefaultUser.h"
#include "LoginTestSupport.h"

#include "AppPaths.h"
#include "FixedText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstring>

using namespace logintest;

namespace {

// Calls the library's C interface directly and judges it by result codes and by the records read
// back through the same interface. SetUp runs afresh before each test and starts the library with
// two simulated devices, so a test adds the devices, groups and users it needs before checking
// them. Tables of cases drive much of the checking: a row holds the input and the expected result,
// and a loop runs the rows in order against shared state. The log test also collects debug output
// through a Qt message handler, then shuts the library down and searches the files it left behind.
class Exports : public LibraryFixture
{
protected:
    void SetUp() override { StartLibrary({SimDevice("127.0.5.61"), SimDevice("127.0.5.62")}); }
    static Halvo_DeviceInfo Info(int id)
    {
        // The record is zeroed first because a failed lookup is reported but does not end the
        // function, and the caller still gets a defined value.
        Halvo_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns a record.
        EXPECT_EQ(Halvo_Client_GetDeviceInfo(id, &d), 1) << "device " << id;
        return d;
    }
};

TEST_F(Exports, AddedDevicesTakeTheirLoginTypeAndName)
{
    struct Case
    {
        const char *name;
        std::function<int()> add;
        int loginType;
        const char *storedName;
        const char *storedUser; // a null user name takes the superuser's
    };
    // A null name is replaced by what identifies the device: the address, the UUID, or the part of
    // the key before the underscore, so "SER1_00:11:22:33:44:55" is stored as "SER1". An empty
    // name is not replaced and stays empty, as the SER2 row shows.
    const Case cases[] = {
        {"IPv4 address, null name and user",
         [] { return Halvo_Client_AddDeviceByIP("127.0.5.70", 34567, nullptr, "pw", 0, nullptr, 0, 0, 2, 1); },
         HalvoLogin_Address, "127.0.5.70", DefaultUser::kName},
        {"IPv6 address", [] { return Halvo_Client_AddDeviceByIP("::1", 34567, "admin", "pw", 0, "v6", 0, 0, 2, 1); },
         HalvoLogin_IPv6, "v6", "admin"},
        {"key, null name",
         [] { return Halvo_Client_AddDeviceByID("SER1_00:11:22:33:44:55", "admin", "pw", 0, nullptr, 0); },
         HalvoLogin_CloudSerial, "SER1", "admin"},
        {"key, empty name and null user",
         [] { return Halvo_Client_AddDeviceByID("SER2_00:11:22:33:44:56", nullptr, "pw", 0, "", 0); },
         HalvoLogin_CloudSerial, "", DefaultUser::kName},
        {"UUID", [] { return Halvo_Client_AddDeviceByUUID("UUID-1", "admin", "pw", 0, nullptr, 0); }, HalvoLogin_Uuid,
         "UUID-1", "admin"},
    };
    for (const Case &c : cases) {
        const int id = c.add();
        // Stops here on a refused add, since the result is used as the device id in the lookup
        // below.
        ASSERT_GT(id, 0) << c.name;
        const Halvo_DeviceInfo d = Info(id);
        EXPECT_EQ(d.LoginType, c.loginType) << c.name;
        EXPECT_STREQ(d.Name, c.storedName) << c.name;
        EXPECT_STREQ(d.UserName, c.storedUser) << c.name;
    }
}

TEST_F(Exports, MalformedKeysAndTextsAreRefusedBeforeAnythingIsStored)
{
    // Serial and MAC are tried at 32 characters in turn, with the other part short, so a refusal
    // can be put down to that one length.
    const std::string longPart(32, 'x');
    const struct
    {
        const char *name;
        std::string key;
    } keys[] = {{"no underscore", "SER100112233"},
                {"empty serial", "_00:11:22:33:44:55"},
                {"empty MAC", "SER1_"},
                {"serial of 32", longPart + "_00:11"},
                {"MAC of 32", "SER1_" + longPart}};
    for (const auto &k : keys)
        EXPECT_EQ(Halvo_Client_AddDeviceByID(k.key.c_str(), "admin", "pw", 0, "n", 0), HALVO_CLIENT_ERROR_INVALID_PARAM)
            << k.name;
    EXPECT_EQ(Halvo_Client_AddDeviceByID(nullptr, "admin", "pw", 0, "n", 0), HALVO_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Halvo_Client_AddDeviceByIP(nullptr, 1, "a", "b", 0, "n", 0, 0, 0, 1), HALVO_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Halvo_Client_AddDeviceByUUID(nullptr, "a", "b", 0, "n", 0), HALVO_CLIENT_ERROR_INVALID_PARAM);
    Halvo_DeviceInfo d;
    // The result 0 means there is no first device, which shows that none of the refused calls
    // above left a record.
    EXPECT_EQ(Halvo_Client_GetFirstDevice(&d, 0), 0) << "nothing was stored";
}

TEST_F(Exports, EditRefusesAnotherDevicesAddressAndKeepsItsOwn)
{
    const int a = AddByAddress("127.0.5.61");
    const int b = AddByAddress("127.0.5.62");
    Halvo_DeviceInfo edited = Info(a);
    // Info returns a copy, so this changes nothing in the store until EditDevice is called.
    FixedText::write(edited.Address, QByteArray("127.0.5.62"));
    EXPECT_EQ(Halvo_Client_EditDevice(a, &edited), HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST);
    EXPECT_STREQ(Info(a).Address, "127.0.5.61");
    // Read again because the copy still carries the refused address. The renamed record keeps its
    // own address, which must not count as a conflict with itself.
    edited = Info(a);
    FixedText::write(edited.Name, QByteArray("renamed"));
    EXPECT_EQ(Halvo_Client_EditDevice(a, &edited), 0);
    EXPECT_STREQ(Info(a).Name, "renamed");
    EXPECT_EQ(Halvo_Client_EditDevice(a, nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM);
    // An unknown id gives 0, the same as a successful edit, so a caller cannot tell the two apart
    // by the result.
    EXPECT_EQ(Halvo_Client_EditDevice(9999, &edited), 0) << "no such device";
    (void)b;
}

TEST_F(Exports, ListsCopyAtMostTheirCapacity)
{
    const int group = Halvo_Client_AddGroup("yard");
    ASSERT_GT(group, 0);
    // A duplicate name and a null name both give -1, not one of the named error codes.
    EXPECT_EQ(Halvo_Client_AddGroup("yard"), -1);
    EXPECT_EQ(Halvo_Client_AddGroup(nullptr), -1);
    for (int i = 0; i < 5; ++i) {
        const QByteArray address = "127.0.6." + QByteArray::number(10 + i);
        ASSERT_GT(Halvo_Client_AddDeviceByIP(address.constData(), 34567, "admin", "pw", 0, address.constData(), group,
                                             0, 2, 1),
                  0);
    }
    Halvo_DeviceInfo devices[5];
    // Five devices are in the group. A capacity of 2 yields the first 2, a capacity of 5 yields
    // all of them, and zero or negative capacities are refused with -1.
    const struct
    {
        int capacity;
        int result;
    } cases[] = {{2, 2}, {5, 5}, {0, -1}, {-3, -1}};
    for (const auto &c : cases) {
        // The count goes in as the capacity and comes back as the number of entries written, so
        // each row works on its own copy.
        int count = c.capacity;
        EXPECT_EQ(Halvo_Client_GetLocalDeviceList(group, devices, &count), c.result) << "capacity " << c.capacity;
        if (c.result > 0) {
            EXPECT_EQ(count, c.result);
            EXPECT_EQ(devices[0].GroupID, group);
        }
    }
    int count = 1;
    EXPECT_EQ(Halvo_Client_GetLocalDeviceList(group, nullptr, &count), -1);
    Halvo_DeviceGroupInfo groups[1];
    count = 1;
    EXPECT_EQ(Halvo_Client_GetGroupList(groups, &count), 1);
    EXPECT_EQ(count, 1);
    Halvo_DeviceGroupInfo g;
    EXPECT_EQ(Halvo_Client_GetGroupInfo(group, &g), 1);
    EXPECT_STREQ(g.Name, "yard");
    // An unknown group gives 0 rather than a negative error code.
    EXPECT_EQ(Halvo_Client_GetGroupInfo(4242, &g), 0);
    EXPECT_EQ(Halvo_Client_GetCloudDeviceList(0, 0), HALVO_CLIENT_ERROR_NOT_SUPPORTED);
    EXPECT_EQ(Halvo_Client_GetVendorCap(), 0x8F);
    EXPECT_EQ(Halvo_Client_GetPlatformCap(), 3);
}

TEST_F(Exports, UserRulesAndLocalLogin)
{
    struct Case
    {
        const char *name;
        std::function<int()> call;
        int result;
    };
    // The lambdas run in the loop further down, after bob has been added, which is why "add again"
    // is a duplicate. The rows share that state: the refused rename must leave bob in place for
    // the password row after it.
    const Case cases[] = {
        {"add again", [] { return Halvo_Client_AddUser("bob", "x", 0); }, HALVO_CLIENT_ERROR_USER_NAMEHASEXIST},
        {"add null", [] { return Halvo_Client_AddUser(nullptr, "x", 0); }, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"exists", [] { return Halvo_Client_CheckUserExist("bob"); }, 1},
        {"rename onto the superuser", [] { return Halvo_Client_EditUser("bob", DefaultUser::kName, "x", 0); },
         HALVO_CLIENT_ERROR_USER_NAMEHASEXIST},
        {"edit unknown", [] { return Halvo_Client_EditUser("eve", "eve", "x", 0); }, HALVO_CLIENT_ERROR_USER_NOTEXIST},
        {"edit null", [] { return Halvo_Client_EditUser("bob", nullptr, "x", 0); }, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"wrong password", [] { return Halvo_Client_UserLogin("bob", "nope", 0, nullptr); },
         HALVO_CLIENT_ERROR_PASSWORD},
        {"unknown user", [] { return Halvo_Client_UserLogin("eve", "x", 0, nullptr); },
         HALVO_CLIENT_ERROR_USER_NOTEXIST},
        {"remove unknown", [] { return Halvo_Client_RemoveUser("eve"); }, HALVO_CLIENT_ERROR_USER_NOTEXIST},
        {"remove null", [] { return Halvo_Client_RemoveUser(nullptr); }, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"not supported", [] { return Halvo_Client_AddDeviceToUser(1, 1); }, HALVO_CLIENT_ERROR_NOT_SUPPORTED},
    };
    ASSERT_GT(Halvo_Client_AddUser("bob", "bobpw", 0x3), 0) << "the store's result";
    for (const Case &c : cases)
        EXPECT_EQ(c.call(), c.result) << c.name;
    Halvo_UserInfo login;
    ASSERT_EQ(Halvo_Client_GetLoginedUser(&login), 1);
    EXPECT_STREQ(login.Name, DefaultUser::kName) << "failed logins leave the logged-in user";
    EXPECT_EQ(Halvo_Client_GetLoginedUser(nullptr), HALVO_CLIENT_ERROR_INVALID_PARAM);

    // The same user again loads nothing; another user loads its own data.
    const int loads = CDataCenter::Instance()->CompletedLoads();
    EXPECT_EQ(Halvo_Client_UserLogin(DefaultUser::kName, "admin", 0, nullptr), 1);
    // A load that should not happen can only be ruled out by giving it time to complete before the
    // counter is compared.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(CDataCenter::Instance()->CompletedLoads(), loads);
    EXPECT_EQ(Halvo_Client_UserLogin("bob", "bobpw", 0, nullptr), 1);
    WaitLoad(loads);
    EXPECT_TRUE(QDir(CDataCenter::FolderForUser("bob", HALVO_USER_ACCOUNT_LOCAL)).exists());
    // bob was added with 0x3, binary 11, so power 0 is granted and power 4 is not.
    EXPECT_EQ(Halvo_Client_GetUserPower(0), 1);
    EXPECT_EQ(Halvo_Client_GetUserPower(4), 0);

    std::vector<std::string> names;
    Halvo_UserInfo u;
    // The record is overwritten on each step, so the name is copied out before moving on; a result
    // of 0 ends the walk.
    for (int more = Halvo_Client_GetFirstUser(&u); more; more = Halvo_Client_GetNextUser(&u))
        names.push_back(u.Name);
    EXPECT_EQ(names, (std::vector<std::string>{DefaultUser::kName, "bob"}));
    EXPECT_EQ(Halvo_Client_GetFirstUser(nullptr), 0);
}

// Passwords of users, devices and cloud accounts reach no file the library
// writes besides the databases, which hold them as cipher text.
std::mutex g_debugMutex;
// Shared between the message handler and the test, so it is accessed under g_debugMutex.
QStringList g_debugLines;

// Qt calls the handler on whichever thread logs, hence the lock. It is a plain function pointer
// that cannot capture anything, so the lines go to a global.
void KeepDebugLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debugLines.append(text);
}

TEST_F(Exports, NoPasswordReachesALog)
{
    // Installed before the first password is used; the previous handler is kept so that it can be
    // put back afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(&KeepDebugLine);
    // Every password used in this test contains "Secret", which lets one search cover them all in
    // the debug lines.
    const char *devicePassword = "dev-Secret-61";
    devsim::Fleet::instance().update(devsim::Fleet::instance().findByAddress("127.0.5.61", 34567),
                                     [&](devsim::Device &d) { d.users[0].password = devicePassword; });
    const int ok = AddByAddress("127.0.5.61", devicePassword);
    const int refused = AddByAddress("127.0.5.62", "wrong-Secret-62");
    // Both logins must have ended before the shutdown, so that the accepted and the refused path
    // have each had their chance to log.
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(ok, 1)));
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(refused, HALVO_CLIENT_ERROR_PASSWORD)));
    ASSERT_GT(Halvo_Client_AddUser("mallory", "user-Secret-1", 1), 0);
    EXPECT_EQ(Halvo_Client_UserLogin("mallory", "user-Secret-2", 0, nullptr), HALVO_CLIENT_ERROR_PASSWORD);
    EXPECT_EQ(Halvo_Client_UserLogin("mallory", "cloud-Secret-3", 1, "127.0.9.250"), HALVO_CLIENT_ERROR_CONNECT_SERVER);
    // Comes before the handler is restored, so messages written during the shutdown are searched
    // too.
    Halvo_Client_UnInit(); // the error log is written out
    qInstallMessageHandler(previous);
    {
        std::lock_guard<std::mutex> lock(g_debugMutex);
        // Without captured lines the loop below would pass without having checked anything.
        EXPECT_GT(g_debugLines.size(), 0);
        for (const QString &line : std::as_const(g_debugLines))
            EXPECT_FALSE(line.contains(QLatin1String("Secret"))) << "debug output: " << line.toStdString();
    }

    int files = 0;
    for (QDirIterator it(AppPaths::dataRoot(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".db")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray text = f.readAll();
        ++files;
        // "user-Secret" is a shared beginning that matches both user passwords, the stored one and
        // the wrong one.
        for (const char *secret : {devicePassword, "wrong-Secret-62", "user-Secret", "cloud-Secret"})
            EXPECT_FALSE(text.contains(secret)) << secret << " in " << path.toStdString();
    }
    EXPECT_GT(files, 0) << "the logs were written";
}

} // namespace

namespace {

TEST_F(Exports, AddressChangeWithoutLoginGoesToTheFoundDevice)
{
    const devsim::Device sim = SimDevice("127.0.5.62");
    Halvo_LanDeviceInfo entry;
    const QByteArray key = StoreSearchEntry(sim, entry);
    // The fleet id is taken before the change, because a search by the old address would no longer
    // find the device once it has moved.
    const int fleetId = devsim::Fleet::instance().findByAddress("127.0.5.62", 34567);

    const struct
    {
        const char *name;
        const char *key;
        const char *password;
        int result;
        const char *address;
    } cases[] = {
        {"unknown key", "SN0_00:00:00:00:00:00", "pw", 0, "127.0.5.62"},
        {"wrong password", key.constData(), "nope", HALVO_CLIENT_ERROR_PASSWORD, "127.0.5.62"},
        {"changed", key.constData(), "pw", 1, "127.0.5.72"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Halvo_Client_ModifyIPWithoutLogin(c.key, "127.0.5.72", 34567, "255.255.255.0", "127.0.5.1", "admin",
                                                    c.password),
                  c.result)
            << c.name;
        // The address is checked in two places, on the simulated device and in the stored search
        // entry, so a change that reached just one of them fails. The entry is still found under
        // the same key after the move.
        devsim::Device now;
        ASSERT_TRUE(devsim::Fleet::instance().device(fleetId, &now));
        EXPECT_EQ(now.address, QString(c.address)) << c.name;
        Halvo_LanDeviceInfo stored;
        ASSERT_EQ(Halvo_Client_GetLanDeviceInfo(key.constData(), &stored), 1) << c.name;
        EXPECT_STREQ(stored.IP, c.address) << c.name;
    }
}

} // namespace
