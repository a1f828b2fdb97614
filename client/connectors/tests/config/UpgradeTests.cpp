// Firmware upgrade through the exports against the simulated maker's
// devices: one device through every state to done, failures of the start,
// the file and the transfer, and a batch with failing, unknown and offline
// members that still reaches its end; the upgrade's own login ends with it.
#include "ConfigTestSupport.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>

using namespace configtest;

namespace {

// One upgrade event as the client gets it. State 2 opens an upgrade, 4 reports the transfer, 1 is
// success and 0 failure; device -1 stands for the whole batch.
struct Step
{
    int device, type, percent, state, error;
    intptr_t handle;
};

class UpgradeEvents
{
public:
    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t a4, intptr_t a5,
                         void *user)
    {
        auto *self = static_cast<UpgradeEvents *>(user);
        if (category != 4 || code != 10)
            return;
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // In this event `data` and `a4` carry plain numbers, the state and the error, and not
        // pointers.
        self->m_steps.push_back({a1, a2, a3, int(data), int(a4), a5});
        self->m_changed.notify_all();
    }
    // Waits until a step of the device (-1: the batch's end) has that state.
    bool WaitState(int device, int state, std::chrono::milliseconds timeout = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            for (const Step &s : m_steps)
                if (s.device == device && s.state == state)
                    return true;
            return false;
        });
    }
    std::vector<Step> Of(int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Step> out;
        for (const Step &s : m_steps)
            if (s.device == device)
                out.push_back(s);
        return out;
    }
    // Gives each device once, in the order of its first step, the batch's end (-1) included.
    std::vector<int> FirstSeenOrder()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out;
        for (const Step &s : m_steps)
            if (std::find(out.begin(), out.end(), s.device) == out.end())
                out.push_back(s.device);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Step> m_steps;
};

class Upgrades : public ConfigFixture
{
protected:
    void SetUp() override
    {
        QList<devsim::Device> fleet;
        // Device 6 is never upgraded: the others' logins are compared with its.
        for (int i = 1; i <= 6; ++i)
            fleet.append(logintest::SimDevice(QStringLiteral("127.0.7.5%1").arg(i)));
        fleet[1].faults.forcedErrors.insert(QStringLiteral("upgrade"), -11300);
        fleet[2].faults.forcedErrors.insert(QStringLiteral("upgradewrite"), -11200);
        Start(fleet);
        // Takes the place of the callback set by Start and does not pass events on, so the base
        // fixture's Read and Write would find no answers here.
        CMessageCenter::Instance()->SetClientCallback(&UpgradeEvents::Callback, &steps);
        for (int i = 1; i <= 6; ++i)
            ids.push_back(AddLoggedIn(QStringLiteral("127.0.7.5%1").arg(i)));
        // The fleet has no device at this address, so it is added directly: AddLoggedIn would wait
        // for a login that cannot happen.
        offline = Halvo_Client_AddDeviceByIP("127.0.7.59", 34567, "admin", "pw", HalvoVendor_Korvel, "offline", 0, 0,
                                             HalvoDevice_IPC, 0);
        // The size is chosen for the percent calculation: 104857600 bytes times 100 is
        // 10485760000, well beyond 32 bits.
        firmware = Firmware(QStringLiteral("V5.01.R02"), 100 * 1024 * 1024);
    }
    // A firmware file of that size (sparse: the device reads its size).
    static QByteArray Firmware(const QString &name, qint64 size)
    {
        // The name matters as well as the size: after the upgrade the device must report the file
        // name without ".bin" as its firmware.
        const QString path = QDir(AppPaths::dataRoot()).filePath(name + QStringLiteral(".bin"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_TRUE(f.resize(size));
        return path.toUtf8();
    }
    // Takes the last digit of the address, from 1 to 6, so ids[0] corresponds to Sessions(1).
    int Sessions(int i) { return devsim::Fleet::instance().sessions(Sim(QStringLiteral("127.0.7.5%1").arg(i))); }
    // Once the upgrades ended, every device holds only the client's own
    // logins, as many as the device that was never upgraded.
    void ExpectOnlyTheClientsLogins()
    {
        for (int i = 1; i <= 5; ++i) {
            // The logout may come after the last upgrade event, so each device gets up to 300
            // tries of 10 ms, about three seconds, to match.
            for (int k = 0; k < 300 && Sessions(i) != Sessions(6); ++k)
                std::this_thread::sleep_for(10ms);
            EXPECT_EQ(Sessions(i), Sessions(6)) << "device " << i;
        }
    }

    UpgradeEvents steps;
    std::vector<int> ids;
    int offline = 0;
    QByteArray firmware;
};

} // namespace

TEST_F(Upgrades, OneDeviceThroughEveryStateToDone)
{
    ASSERT_EQ(Halvo_Client_StartDeviceUpgrade(ids[0], firmware.constData(), 0, 0), 1);
    // State 1 is the last step of a successful upgrade, so the copy taken next holds the whole
    // sequence.
    ASSERT_TRUE(steps.WaitState(ids[0], 1));
    const auto got = steps.Of(ids[0]);
    ASSERT_GE(got.size(), 5u);
    EXPECT_EQ(got.front().state, 2);
    EXPECT_EQ(got.front().error, -1);
    const intptr_t handle = got.front().handle;
    EXPECT_GT(handle, 0);
    std::vector<int> states, percents;
    for (const Step &s : got) {
        EXPECT_EQ(s.type, 0);
        EXPECT_EQ(s.handle, handle);
        states.push_back(s.state);
        if (s.state == 4)
            percents.push_back(s.percent);
    }
    // The start, eight transfer reports, three steps of the device and the end. The percents are
    // cut, not rounded: three eighths are 37.5 and give 37.
    EXPECT_EQ(states, (std::vector<int>{2, 4, 4, 4, 4, 4, 4, 4, 4, 3, 5, 6, 1}));
    // 100 MB: the percent of each eighth, not a 32-bit overflow.
    EXPECT_EQ(percents, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
    // Index 9 is the first step after the start and the eight transfer reports. From there
    // `percent` holds a byte count, which the client must not show as a percentage.
    EXPECT_EQ(got[9].percent, 100 * 1024 * 1024) << "the device's steps carry the bytes taken";
    EXPECT_EQ(got.back().percent, 100);
    EXPECT_EQ(got.back().error, 0);
    EXPECT_EQ(SimRecord(Sim(QStringLiteral("127.0.7.51"))).firmware, QStringLiteral("V5.01.R02"));
    // The upgrade's login is closed once it ended.
    ExpectOnlyTheClientsLogins();
    EXPECT_EQ(DeviceInfo(ids[0]).UpgradeHandle, 0);
}

// Each case uses a device of its own, because the steps of earlier cases stay in the list and
// would mix with the new ones.
TEST_F(Upgrades, FailuresEndInStateZero)
{
    const QByteArray empty = Firmware(QStringLiteral("empty"), 0);
    const QByteArray missing = QDir(AppPaths::dataRoot()).filePath(QStringLiteral("missing.bin")).toUtf8();
    struct Case
    {
        const char *name;
        int device;
        QByteArray path;
        int type, error, endType;
        bool started;
    };
    // `started` tells whether state 2 comes before the failure. Bad files are noticed only after
    // the start, while a refused start, a missing login or an unknown device gives state 0 at
    // once. The unknown device reports type 100 instead of the one asked for.
    const Case cases[] = {
        {"refused start", ids[1], firmware, 0, -11300, 0, false},
        {"transfer breaks", ids[2], firmware, 1, -11200, 1, true},
        {"empty file", ids[3], empty, 2, PARDIX_E_UPGRADE_FILE, 2, true},
        {"missing file", ids[4], missing, 0, PARDIX_E_UPGRADE_FILE, 0, true},
        {"not logged in", offline, firmware, 0, -1, 0, false},
        {"unknown device", 9999, firmware, 0, 0, 100, false},
    };
    for (const Case &c : cases) {
        // The call returns 1 even for an unknown device or a missing file; such failures arrive as
        // events. Only arguments that cannot be taken at all, as at the end of this test, give -1
        // directly.
        ASSERT_EQ(Halvo_Client_StartDeviceUpgrade(c.device, c.path.constData(), 0, c.type), 1) << c.name;
        ASSERT_TRUE(steps.WaitState(c.device, 0)) << c.name;
        const auto got = steps.Of(c.device);
        EXPECT_EQ(got.front().state, c.started ? 2 : 0) << c.name;
        EXPECT_EQ(got.back().state, 0) << c.name;
        EXPECT_EQ(got.back().error, c.error) << c.name;
        EXPECT_EQ(got.back().type, c.endType) << c.name;
    }
    // An upgrade type the device has no call for does not start.
    ASSERT_EQ(Halvo_Client_StartDeviceUpgrade(ids[0], firmware.constData(), 0, 5), 1);
    ASSERT_TRUE(steps.WaitState(ids[0], 0));
    EXPECT_EQ(steps.Of(ids[0]).size(), 1u);
    ExpectOnlyTheClientsLogins();
    // Paths that do not fit are refused, not cut.
    const QByteArray tooLong(600, 'p');
    EXPECT_EQ(Halvo_Client_StartDeviceUpgrade(ids[0], tooLong.constData(), 0, 0), -1);
    EXPECT_EQ(Halvo_Client_StartDeviceUpgrade(ids[0], nullptr, 0, 0), -1);
    EXPECT_EQ(Halvo_Client_StartDeviceBatchUpgrade(firmware.constData(), 0, nullptr, 2), -1);
}

// Mixes good members with four that fail in different ways and puts a good one last, so the batch
// has to go on after each failure to reach it.
TEST_F(Upgrades, ABatchReachesItsEndPastEveryFailure)
{
    const int members[] = {ids[0], ids[1], 9999, offline, ids[2], ids[3]};
    ASSERT_EQ(Halvo_Client_StartDeviceBatchUpgrade(firmware.constData(), 0, members, int(std::size(members))), 1);
    // The longer timeout covers the whole batch, not a single device.
    ASSERT_TRUE(steps.WaitState(-1, 0, 60s)) << "the batch's end";
    EXPECT_EQ(steps.FirstSeenOrder(), (std::vector<int>{ids[0], ids[1], 9999, offline, ids[2], ids[3], -1}));
    struct End
    {
        int device, state, type;
    };
    // The last step of each member. The batch runs with type 2 throughout, except for the unknown
    // device, which again reports 100.
    const End ends[] = {{ids[0], 1, 2},  {ids[1], 0, 2}, {9999, 0, 100},
                        {offline, 0, 2}, {ids[2], 0, 2}, {ids[3], 1, 2}};
    for (const End &e : ends) {
        const auto got = steps.Of(e.device);
        ASSERT_FALSE(got.empty()) << e.device;
        EXPECT_EQ(got.back().state, e.state) << e.device;
        EXPECT_EQ(got.back().type, e.type) << e.device;
    }
    const auto end = steps.Of(-1);
    ASSERT_EQ(end.size(), 1u);
    // The closing step has error 0 although four members failed, so their results must be read
    // from their own steps. It also has state 0, as a failure does; the device -1 and handle -1
    // set it apart.
    EXPECT_EQ(std::make_tuple(end[0].type, end[0].percent, end[0].error, end[0].handle), std::make_tuple(2, 0, 0, -1));
    ExpectOnlyTheClientsLogins();
}
