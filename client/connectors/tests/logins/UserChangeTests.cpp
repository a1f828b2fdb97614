// Another user logs in while the login module is still logging in or
// retrying the previous user's devices: the previous user's work ends in
// that user's records, and the new user's records stay the new user's.
#include "DefaultUser.h"
#include "LoginTestSupport.h"

using namespace logintest;

namespace {

class UserChange : public LibraryFixture
{
protected:
    void SetUp() override
    {
        devsim::Device slow = SimDevice("127.0.5.61");
        slow.faults.latencyMs = 1500;
        StartLibrary({slow});
        ASSERT_GT(Halvo_Client_AddUser("bob", "bobpw", 0x3), 0);
    }
    void LogIn(const char *name, const char *password)
    {
        const int loads = CDataCenter::Instance()->CompletedLoads();
        ASSERT_EQ(Halvo_Client_UserLogin(name, password, HALVO_USER_ACCOUNT_LOCAL, nullptr), 1) << name;
        WaitLoad(loads);
    }
    static Halvo_DeviceInfo Info(int deviceId)
    {
        Halvo_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        EXPECT_EQ(Halvo_Client_GetDeviceInfo(deviceId, &d), 1) << "device " << deviceId;
        return d;
    }
    static int AddNamed(const char *address, const char *name)
    {
        return Halvo_Client_AddDeviceByIP(address, 34567, "admin", "pw", HalvoVendor_Korvel, name, 0, 0,
                                          HalvoDevice_IPC, 1);
    }
};

TEST_F(UserChange, ALoginUnderWayEndsInItsOwnUsersRecords)
{
    const int first = AddByAddress("127.0.5.61");
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitStatus(first, CLoginDeviceMdl::StatusConnecting)) << "the slow device's login is under way";

    LogIn("bob", "bobpw");
    // Bob's first device has the same ID in bob's own device list; nothing
    // answers at its address.
    const int bobs = AddNamed("127.0.5.99", "bob's camera");
    ASSERT_EQ(bobs, first) << "both users' first devices share an ID";
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(first, 1))) << "the slow device's login ends";
    // Time for a login that ended late to write what it brought.
    std::this_thread::sleep_for(100ms);

    const Halvo_DeviceInfo bob = Info(bobs);
    EXPECT_EQ(FixedText::read(bob.Name).toStdString(), "bob's camera");
    EXPECT_EQ(FixedText::read(bob.Address).toStdString(), "127.0.5.99");
    EXPECT_EQ(bob.LoginHandle, 0) << "the other user's connection is not bob's device's";

    LogIn(DefaultUser::kName, "admin");
    const Halvo_DeviceInfo admin = Info(first);
    EXPECT_EQ(FixedText::read(admin.Address).toStdString(), "127.0.5.61");
}

TEST_F(UserChange, SwitchingUsersWhileDevicesRetryKeepsEachUsersList)
{
    // Nothing answers at these addresses: the relogin worker retries them on
    // every turn, writing each attempt's result into their records.
    const char *adminAddresses[] = {"127.0.5.71", "127.0.5.72", "127.0.5.73"};
    std::vector<int> adminIds;
    for (const char *a : adminAddresses) {
        adminIds.push_back(AddByAddress(a));
        ASSERT_GT(adminIds.back(), 0) << a;
    }
    LogIn("bob", "bobpw");
    ASSERT_GT(AddNamed("127.0.5.81", "bob 1"), 0);

    for (int round = 0; round < 3; ++round) {
        for (const auto &[name, password, count] :
             {std::make_tuple(DefaultUser::kName, "admin", 3), std::make_tuple("bob", "bobpw", 1)}) {
            ASSERT_TRUE(recorder.WaitEvents(
                [](const Recorder::Event &e) { return e.category == 1 && e.code == 3 && e.a3 != 1; }, round * 2 + 2))
                << "logins are retried between the changes";
            LogIn(name, password);
            std::vector<Halvo_DeviceInfo> devices(8);
            int n = int(devices.size());
            ASSERT_EQ(Halvo_Client_GetLocalDeviceList(0, devices.data(), &n), count) << name << " round " << round;
            for (int i = 0; i < n; ++i) {
                const QString address = FixedText::read(devices[size_t(i)].Address);
                EXPECT_TRUE(address.startsWith(count == 3 ? "127.0.5.7" : "127.0.5.8"))
                    << name << " round " << round << ": " << address.toStdString();
            }
        }
    }
}

} // namespace
