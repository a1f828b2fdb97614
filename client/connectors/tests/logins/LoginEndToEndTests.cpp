// Device logins through the exports against the simulated fleet: adding by
// address and by cloud serial, refusals and their retries, alarms, a device
// that goes offline and comes back, the link check and removal.
#include "LoginTestSupport.h"
#include <QDateTime>

#include "FixedText.h"
#include "Pardix.h"
#include "api/CAppThread.h"

#include <algorithm>
#include <thread>

using namespace logintest;

namespace {

class DeviceLogins : public LibraryFixture
{
protected:
    void SetUp() override
    {
        StartLibrary({SimDevice("127.0.5.31"), SimDevice("127.0.5.32"), SimDevice("127.0.5.33"),
                      SimDevice("127.0.5.34"), SimDevice("127.0.5.35")});
    }
    static int FleetId(const char *address) { return devsim::Fleet::instance().findByAddress(address, 34567); }
    static TaskRecord LogoutNote(int deviceId, int handle)
    {
        TaskRecord logout = TaskRecord::zeroed();
        logout.Code = TaskCode::LogoutDevice;
        logout.Kind = TaskKind_Notify;
        logout.DeviceId = deviceId;
        logout.Value1 = handle;
        return logout;
    }
    static Halvo_DeviceInfo Info(int deviceId)
    {
        Halvo_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        Halvo_Client_GetDeviceInfo(deviceId, &d);
        return d;
    }
};

TEST_F(DeviceLogins, DeviceAddedByAddressOrCloudSerialIsLoggedInAndReported)
{
    const int byAddress = AddByAddress("127.0.5.31");
    ASSERT_GT(byAddress, 0);
    const QByteArray key = "CLOUD532_" + SimDevice("127.0.5.32").mac.toLatin1();
    const int bySerial = Halvo_Client_AddDeviceByID(key.constData(), "admin", "pw", HalvoVendor_Korvel, "by serial", 0);
    ASSERT_GT(bySerial, 0);

    for (const int id : {byAddress, bySerial}) {
        EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1))) << "device " << id;
        EXPECT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn)) << "device " << id;
        const Halvo_DeviceInfo d = Info(id);
        EXPECT_GT(d.LoginHandle, 0) << "device " << id;
        EXPECT_EQ(d.AnalogChan, 2) << "the login reads the device's channels";
    }
    EXPECT_EQ(Info(bySerial).LoginType, HalvoLogin_CloudSerial);
    EXPECT_EQ(devsim::Fleet::instance().sessions(FleetId("127.0.5.31")), 1);
    EXPECT_EQ(devsim::Fleet::instance().sessions(FleetId("127.0.5.32")), 1);
}

// How the relogin worker treats each kind of refusal: refusals for good
// stop after one attempt, every other failure retries through the deferred
// queue until the device lets the client in.
TEST_F(DeviceLogins, RefusedLoginsRetryOrStopByTheirResult)
{
    struct Case
    {
        const char *name;
        const char *address;
        std::function<void(devsim::Device &)> fault;
        int result;
        bool retried;
    };
    const Case cases[] = {
        {"wrong password", "127.0.5.31", [](devsim::Device &d) { d.users[0].password = "other"; },
         HALVO_CLIENT_ERROR_PASSWORD, false},
        {"black list", "127.0.5.32", [](devsim::Device &d) { d.blacklisted = true; }, HALVO_CLIENT_ERROR_USER_BLACKLIST,
         false},
        {"unknown user", "127.0.5.33", [](devsim::Device &d) { d.users[0].name = "root"; },
         HALVO_CLIENT_ERROR_USER_NOTEXIST, false},
        {"offline", "127.0.5.34", [](devsim::Device &d) { d.faults.online = false; }, HALVO_CLIENT_ERROR_DEVICE_OFFLINE,
         true},
        // No login handle, so no login, whatever the sign of the SDK's code.
        {"refused with a positive code", "127.0.5.35", [](devsim::Device &d) { d.faults.refuseLogin = 5; },
         HALVO_CLIENT_ERROR_UNKNOWN, true},
    };
    std::vector<int> ids;
    for (const Case &c : cases) {
        devsim::Fleet::instance().update(FleetId(c.address), c.fault);
        ids.push_back(AddByAddress(c.address));
        ASSERT_GT(ids.back(), 0) << c.name;
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        // A retried device is attempted again and again; others once.
        ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(ids[i], 0, true), c.retried ? 5 : 1)) << c.name;
    }
    std::this_thread::sleep_for(100ms); // twenty turns of the worker
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const int attempts = recorder.CountEvents(recorder.LoginEnded(ids[i], 0, true));
        EXPECT_EQ(recorder.CountEvents(recorder.LoginEnded(ids[i], c.result)), attempts) << c.name;
        if (c.retried) {
            EXPECT_GE(attempts, 5) << c.name;
        } else {
            EXPECT_EQ(attempts, 1) << c.name;
            const std::deque<int> later = Module()->Queues().Later();
            EXPECT_EQ(std::count(later.begin(), later.end(), ids[i]), 0) << c.name << " stays out of the queues";
        }
    }
    // The retried device gets in as soon as it is back.
    devsim::Fleet::instance().setOnline(FleetId("127.0.5.34"), true);
    EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(ids[3], 1)));
}

// A device that does not answer is not hammered: each retry waits twice as
// long as the one before, and once the device has answered a later failure
// starts again from one turn.
TEST_F(DeviceLogins, AnOfflineDeviceIsRetriedLessAndLessOftenAndAfreshOnceItAnswered)
{
    constexpr int turnMs = 20;
    CLoginDeviceMdl::SetTurnMs(turnMs);
    devsim::Fleet::instance().setOnline(FleetId("127.0.5.34"), false);
    const int id = AddByAddress("127.0.5.34");
    ASSERT_GT(id, 0);
    const auto offline = recorder.LoginEnded(id, HALVO_CLIENT_ERROR_DEVICE_OFFLINE);
    ASSERT_TRUE(recorder.WaitEvents(offline, 6));
    const auto times = recorder.Times(offline);
    // One turn after the first failure, doubling after each further one; the
    // gaps from the third failure on are long enough to measure against the
    // event delivery's own delays.
    const struct
    {
        int failure;
        int waitMs;
    } waits[] = {{3, 4 * turnMs}, {4, 8 * turnMs}, {5, 16 * turnMs}};
    for (const auto &w : waits) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(times[size_t(w.failure)] -
                                                                               times[size_t(w.failure - 1)]);
        EXPECT_GE(gap.count(), w.waitMs * 3 / 4) << "after failure " << w.failure;
    }

    devsim::Fleet::instance().setOnline(FleetId("127.0.5.34"), true);
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    ASSERT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn));
    const int handle = Info(id).LoginHandle;
    devsim::Fleet::instance().setOnline(FleetId("127.0.5.34"), false);
    ASSERT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusDisconnected));
    TaskRecord logout = LogoutNote(id, handle);
    CAppThread::PostTask(logout);
    ASSERT_TRUE(recorder.WaitEvents(offline, 8));
    const auto again = recorder.Times(offline);
    const auto firstGap = std::chrono::duration_cast<std::chrono::milliseconds>(again[7] - again[6]);
    EXPECT_LT(firstGap.count(), 32 * turnMs) << "the back-off started afresh after the device answered";
}

// Devices logged in for the first time do not wait a turn each: a slow
// fleet comes online in about one device's login time, not one turn each.
TEST_F(DeviceLogins, FirstLoginsRunAtOnceWithoutWaitingTurns)
{
    constexpr int latencyMs = 400;
    CLoginDeviceMdl::SetTurnMs(2000);
    const char *addresses[] = {"127.0.5.31", "127.0.5.32", "127.0.5.33", "127.0.5.34", "127.0.5.35"};
    for (const char *a : addresses)
        devsim::Fleet::instance().update(FleetId(a), [](devsim::Device &d) { d.faults.latencyMs = latencyMs; });
    std::vector<int> ids;
    for (const char *a : addresses)
        ids.push_back(AddByAddress(a));
    std::vector<std::chrono::steady_clock::time_point> ends;
    for (const int id : ids) {
        ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1), 1, 30s)) << "device " << id;
        ends.push_back(recorder.Times(recorder.LoginEnded(id, 1)).front());
    }
    const auto [first, last] = std::minmax_element(ends.begin(), ends.end());
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(*last - *first);
    // One after the other they would end at least four login times apart.
    EXPECT_LT(span.count(), 2 * latencyMs) << "the logins overlapped";
}

TEST_F(DeviceLogins, AlarmsOfTheDeviceArriveAsNotifications)
{
    const int id = AddByAddress("127.0.5.31");
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    devsim::Fleet::instance().raiseAlarm(FleetId("127.0.5.31"), 1, 1, 1);
    EXPECT_TRUE(recorder.WaitNote([&](const Recorder::Note &n) {
        return n.code == TaskCode::DeviceAlarm && n.deviceId == id && n.p1 == 1 && n.p2 == 1 && n.p3 == 1 &&
               n.value1 >= before - 1 && n.value1 <= QDateTime::currentSecsSinceEpoch() + 1;
    })) << "notification 2 with the channel, the alarm type, the alarm state and the alarm time";
}

TEST_F(DeviceLogins, DeviceThatGoesOfflineIsReportedAndLoggedInAgainWhenBack)
{
    const int id = AddByAddress("127.0.5.31");
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    const int handle = Info(id).LoginHandle;
    // A connection that no device of the client holds.
    uint8_t info[PARDIX_DEVICE_INFO_SIZE] = {};
    int error = 0;
    const int foreign = Pardix_Login("127.0.5.31", 34567, "admin", "pw", info, &error, 0);
    ASSERT_GT(foreign, 0);

    devsim::Fleet::instance().setOnline(FleetId("127.0.5.31"), false);
    EXPECT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusDisconnected));
    EXPECT_TRUE(recorder.WaitNote([&](const Recorder::Note &n) {
        return n.code == TaskCode::DeviceStatus && n.deviceId == id && n.value1 == handle;
    }));
    EXPECT_TRUE(recorder.WaitNote([&](const Recorder::Note &n) {
        return n.code == TaskCode::VideoEvent35 && n.value1 == foreign;
    })) << "the unknown handle is reported on its own";

    // The live-view handle answers the offline report with the logout of
    // the lost connection (posted here too, so the test does not depend on
    // the windows the handle knows; a second logout of a lost handle does
    // nothing).
    TaskRecord logout = LogoutNote(id, handle);
    CAppThread::PostTask(logout);
    EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, HALVO_CLIENT_ERROR_DEVICE_OFFLINE), 3))
        << "retried while it is away";
    EXPECT_EQ(Info(id).LoginHandle, 0);

    devsim::Fleet::instance().setOnline(FleetId("127.0.5.31"), true);
    EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1), 2));
    EXPECT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn));
    EXPECT_GT(Info(id).LoginHandle, 0);
    Pardix_Logout(foreign);
}

TEST_F(DeviceLogins, LinkCheckQueuesEveryDeviceByItsPing)
{
    pinger->Answer({QStringLiteral("127.0.5.31")});
    const int answering = AddByAddress("127.0.5.31");
    const int silent = AddByAddress("127.0.5.32");
    const QByteArray key = "CLOUD533_" + SimDevice("127.0.5.33").mac.toLatin1();
    const int cloud = Halvo_Client_AddDeviceByID(key.constData(), "admin", "pw", HalvoVendor_Korvel, "cloud", 0);
    for (const int id : {answering, silent, cloud})
        ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1))) << id;
    Halvo_Client_DeviceLoginOrLogout(answering, 0);
    ASSERT_TRUE(WaitStatus(answering, CLoginDeviceMdl::StatusLoggedOut));

    const size_t asked = pinger->Asked().size();
    Module()->StartLinkCheck();
    ASSERT_TRUE(Module()->WaitLinkCheck(5000));
    std::vector<QString> hosts;
    const std::vector<TablePinger::Ask> all = pinger->Asked();
    for (const auto &a : std::vector<TablePinger::Ask>(all.begin() + long(asked), all.end())) {
        EXPECT_EQ(a.timeoutMs, 200) << a.host.toStdString();
        hosts.push_back(a.host);
    }
    EXPECT_EQ(hosts, (std::vector<QString>{"127.0.5.31", "127.0.5.32"})) << "the device without address is not pinged";
    EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(answering, 1), 2)) << "logged in again by the link check";
}

TEST_F(DeviceLogins, RemovalWaitsForTheLogout)
{
    const int id = AddByAddress("127.0.5.31");
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    // As the live-view handle does once the device's windows are closed,
    // a little later on another thread.
    std::thread closer;
    CDataCenter::SetDeviceCloser([&closer](int deviceId) {
        closer = std::thread([deviceId] {
            std::this_thread::sleep_for(50ms);
            TaskRecord logout = LogoutNote(deviceId, -1);
            CAppThread::PostTask(logout);
        });
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Halvo_Client_RemoveDevice(id), 1) << "the logout's result";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    closer.join();
    EXPECT_EQ(devsim::Fleet::instance().sessions(FleetId("127.0.5.31")), 0) << "logged out before the removal ended";
    Halvo_DeviceInfo gone;
    EXPECT_EQ(Halvo_Client_GetDeviceInfo(id, &gone), HALVO_CLIENT_ERROR_DEVICE_NOTEXIST);
    EXPECT_EQ(Status(id), CLoginDeviceMdl::StatusNone);
}

TEST_F(DeviceLogins, LoginOfALoggedInDeviceAnswersAtOnce)
{
    const int id = AddByAddress("127.0.5.31");
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    const int attempts = recorder.CountEvents(recorder.LoginEnded(id, 0, true));
    Halvo_Client_DeviceLoginOrLogout(id, 1);
    // The reply to request 202 carries 1 and no new connection is made.
    EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1), attempts + 1));
    EXPECT_EQ(devsim::Fleet::instance().sessions(FleetId("127.0.5.31")), 1);
}

} // namespace

namespace {

// A device whose address the search saw twice is moved to a free address of
// this computer's network before its login, only with the correction on.
TEST_F(DeviceLogins, AddressCorrectionMovesAConflictingDeviceOnlyWhenSwitchedOn)
{
    const struct
    {
        const char *name;
        bool on;
        const char *address;
    } cases[] = {{"switched off", false, "127.0.5.33"}, {"switched on", true, "127.0.5.12"}};
    for (const auto &c : cases) {
        const devsim::Device sim = SimDevice("127.0.5.33");
        const int fleetId = FleetId("127.0.5.33");
        ASSERT_GT(fleetId, 0) << c.name;
        Halvo_LanDeviceInfo entry;
        StoreSearchEntry(sim, entry);
        // Another device that the search saw at the same address.
        FixedText::write(entry.SerialNo, QByteArray("ZOTHER"));
        FixedText::write(entry.MAC, QByteArray("02:00:00:00:00:99"));
        CDataCenter::Instance()->UpdateLanDevice("ZOTHER_02:00:00:00:00:99", &entry);
        pinger->Answer({QStringLiteral("127.0.5.11")});
        ASSERT_EQ(Halvo_Client_EnableAutoModDeviceIP(c.on ? 1 : 0), 1);

        const int id = AddByAddress("127.0.5.33");
        ASSERT_GT(id, 0) << c.name;
        EXPECT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1))) << c.name;
        devsim::Device now;
        ASSERT_TRUE(devsim::Fleet::instance().device(fleetId, &now));
        EXPECT_EQ(now.address, QString(c.address)) << c.name;
        EXPECT_STREQ(Info(id).Address, c.address) << c.name;
        if (c.on) {
            EXPECT_EQ(now.gateway, QString("127.0.5.1")) << c.name;
            EXPECT_EQ(now.mask, QString("255.255.255.0")) << c.name;
        }
        for (const auto &a : pinger->Asked())
            EXPECT_TRUE(a.host.startsWith("127.0.5.")) << "pinged " << a.host.toStdString();
        CDataCenter::SetDeviceCloser([](int deviceId) {
            TaskRecord logout = LogoutNote(deviceId, -1);
            CAppThread::PostTask(logout);
        });
        EXPECT_GE(Halvo_Client_RemoveDevice(id), 0) << c.name;
    }
}

} // namespace
