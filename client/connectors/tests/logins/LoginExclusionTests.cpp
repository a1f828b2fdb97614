// Logins of one device never overlap: a login asked for while another login
// of the same device is connecting is answered by that login's outcome.
#include "LoginTestSupport.h"

using namespace logintest;

namespace {

class LoginExclusion : public LibraryFixture
{
protected:
    void SetUp() override
    {
        devsim::Device slow = SimDevice("127.0.5.41");
        slow.faults.latencyMs = 600;
        StartLibrary({slow});
    }
    static int FleetId() { return devsim::Fleet::instance().findByAddress("127.0.5.41", 34567); }
};

TEST_F(LoginExclusion, RequestsDuringALoginUnderWayMakeNoSecondConnection)
{
    const struct
    {
        const char *name;
        int requests;
    } cases[] = {{"one request", 1}, {"three requests", 3}};
    for (const auto &c : cases) {
        const int id = Halvo_Client_AddDeviceByIP("127.0.5.41", 34567, "admin", "pw", HalvoVendor_Korvel, c.name, 0, 0,
                                                  HalvoDevice_IPC, 1);
        ASSERT_GT(id, 0) << c.name;
        // The relogin worker is connecting the slow device when the
        // requests come, as when a view asks for a device it just added.
        ASSERT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusConnecting)) << c.name;
        const int before = recorder.CountEvents(recorder.LoginEnded(id, 0, true));
        for (int i = 0; i < c.requests; ++i)
            Halvo_Client_DeviceLoginOrLogout(id, 1);
        // The worker's own login and one answer per request.
        ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 0, true), before + 1 + c.requests)) << c.name;
        ASSERT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn)) << c.name;
        const int handle = DeviceInfo(id).LoginHandle;
        EXPECT_GT(handle, 0) << c.name;
        EXPECT_EQ(devsim::Fleet::instance().sessions(FleetId()), 1) << c.name << ": one connection";
        // A second connection would still be writing its own handle.
        std::this_thread::sleep_for(700ms);
        EXPECT_EQ(DeviceInfo(id).LoginHandle, handle) << c.name << ": the record keeps its handle";
        EXPECT_EQ(devsim::Fleet::instance().sessions(FleetId()), 1) << c.name;
        EXPECT_EQ(Status(id), CLoginDeviceMdl::StatusLoggedIn) << c.name;

        LogOutOnClose();
        ASSERT_EQ(Halvo_Client_RemoveDevice(id), 1) << c.name;
        ASSERT_EQ(devsim::Fleet::instance().sessions(FleetId()), 0) << c.name;
    }
}

} // namespace
