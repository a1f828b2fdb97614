// What a change of user does to the device logins: the previous user's
// connections close, the login states start afresh, and a login asked for
// before the change is not run on the next user's device of that ID.
#include "DefaultUser.h"
#include "LoginTestSupport.h"

using namespace logintest;

namespace {

constexpr int kPort = 34567;

class UserSwitch : public LibraryFixture
{
protected:
    void SetUp() override
    {
        devsim::Device refusing = SimDevice("127.0.5.65", "elsewhere");
        refusing.maxFailures = 1000;
        StartLibrary({SimDevice("127.0.5.62"), SimDevice("127.0.5.63"), refusing});
        ASSERT_GT(Halvo_Client_AddUser("bob", "bobpw", 0x3), 0);
        LogOutOnClose();
    }
    void LogIn(const char *name, const char *password)
    {
        const int loads = CDataCenter::Instance()->CompletedLoads();
        ASSERT_EQ(Halvo_Client_UserLogin(name, password, HALVO_USER_ACCOUNT_LOCAL, nullptr), 1) << name;
        WaitLoad(loads);
    }
    static int Add(const char *address)
    {
        return Halvo_Client_AddDeviceByIP(address, kPort, "admin", "pw", HalvoVendor_Korvel, address, 0, 0,
                                          HalvoDevice_IPC, 1);
    }
    static int Sessions(const char *address)
    {
        return devsim::Fleet::instance().sessions(devsim::Fleet::instance().findByAddress(address, kPort));
    }
    static int WrongPasswords(const char *address)
    {
        devsim::Device d;
        EXPECT_TRUE(devsim::Fleet::instance().device(devsim::Fleet::instance().findByAddress(address, kPort), &d))
            << address;
        return d.users.isEmpty() ? -1 : d.users.front().failures;
    }
    static bool WaitSessions(const char *address, int count)
    {
        for (int i = 0; i < 2000 && Sessions(address) != count; ++i)
            std::this_thread::sleep_for(5ms);
        return Sessions(address) == count;
    }
};

TEST_F(UserSwitch, PreviousUsersDevicesAreLoggedOutAndTheNextUsersLogInOnTheirOwnAddresses)
{
    // Bob's first device is in bob's own list before admin's gets the same ID.
    LogIn("bob", "bobpw");
    const int bobs = Add("127.0.5.63");
    ASSERT_GT(bobs, 0);
    ASSERT_TRUE(WaitSessions("127.0.5.63", 1)) << "bob's device logs in";

    LogIn(DefaultUser::kName, "admin");
    EXPECT_TRUE(WaitSessions("127.0.5.63", 0)) << "bob's connection is closed when admin logs in";
    const int admins = Add("127.0.5.62");
    ASSERT_EQ(admins, bobs) << "both users' first devices share an ID";
    ASSERT_TRUE(WaitStatus(admins, CLoginDeviceMdl::StatusLoggedIn));
    ASSERT_EQ(Sessions("127.0.5.62"), 1);

    const int reported = recorder.CountEvents(recorder.LoginEnded(bobs, 1));
    LogIn("bob", "bobpw");
    EXPECT_TRUE(WaitSessions("127.0.5.62", 0)) << "admin's connection is closed when bob logs in";
    ASSERT_TRUE(WaitSessions("127.0.5.63", 1)) << "bob's device logs in on its own address";
    ASSERT_TRUE(WaitStatus(bobs, CLoginDeviceMdl::StatusLoggedIn));
    EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(bobs, 1), reported + 1)) << "bob's login is reported";
    const Halvo_DeviceInfo bob = DeviceInfo(bobs);
    EXPECT_EQ(FixedText::read(bob.Address).toStdString(), "127.0.5.63");
    EXPECT_GT(bob.LoginHandle, 0);
    EXPECT_EQ(Sessions("127.0.5.62"), 0);
}

TEST_F(UserSwitch, LoginAskedForBeforeTheChangeIsNotRunForTheNextUser)
{
    // Bob's only device refuses every login and counts each attempt.
    LogIn("bob", "bobpw");
    const int bobs = Add("127.0.5.65");
    ASSERT_GT(bobs, 0);
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(bobs, 0, true)));
    LogIn(DefaultUser::kName, "admin");
    ASSERT_EQ(Add("127.0.5.67"), bobs) << "admin's first device has the ID of bob's";

    // The login module takes admin's request and is held before handling it
    // until bob has logged in; then it handles the request as it came.
    std::mutex mutex;
    std::condition_variable changed;
    bool taken = false, released = false;
    const auto release = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    };
    // A failed check must not leave the module held.
    const std::unique_ptr<void, std::function<void(void *)>> releaseOnExit(&mutex, [&](void *) { release(); });
    Module()->SetRequestHook([&](CProcessBase &module, const TaskEnvelope &request) {
        std::unique_lock<std::mutex> lock(mutex);
        taken = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        module.SetRequestHook(nullptr);
        module.Enqueue(request);
        return 0;
    });
    Halvo_Client_DeviceLoginOrLogout(bobs, 1);
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return taken; }));
    }
    const int before = WrongPasswords("127.0.5.65");
    LogIn("bob", "bobpw");
    // Bob's device is tried once after his load.
    for (int i = 0; i < 1000 && WrongPasswords("127.0.5.65") == before; ++i)
        std::this_thread::sleep_for(5ms);
    const int attempts = WrongPasswords("127.0.5.65");
    ASSERT_EQ(attempts, before + 1);
    const int answered = recorder.CountEvents(recorder.LoginEnded(bobs, 0, true));
    release();
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(bobs, 0, true), answered + 1))
        << "the request from before the change is answered";
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(WrongPasswords("127.0.5.65"), attempts) << "admin's request did not reach bob's device";
}

} // namespace
