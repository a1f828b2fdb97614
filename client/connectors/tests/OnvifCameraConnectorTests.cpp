// The ONVIF connector over the real ONVIF library against the simulated ONVIF
// camera: every call crosses loopback HTTP, RTSP and WS-Discovery.
#include "DevSimFleet.h"
#include "OnvifCameraFleet.h"
#include "OnvifCameraServer.h"
#include "OnvifClient.h"
#include "VendorTestFleet.h"
#include "connectors/COnvifConnect.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <cstring>

#include <thread>

using namespace vendortest;
using namespace std::chrono_literals;

namespace {

constexpr const char *CameraAddress = "127.0.0.131";

struct Events
{
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> disconnects;
    // What the connector's alarm callback hears: the client's alarm type
    // and the record's channel, state and time.
    struct Alarm
    {
        int login, type, channel, status;
        qint64 time;
        int length;
    };
    std::vector<Alarm> alarms;
    static void onDisconnect(int32_t, int32_t login, void *user)
    {
        auto *e = static_cast<Events *>(user);
        std::lock_guard<std::mutex> lk(e->m);
        e->disconnects.push_back(login);
        e->cv.notify_all();
    }
    static void onAlarm(int32_t login, int32_t type, const char *buffer, int32_t length, void *user)
    {
        auto *e = static_cast<Events *>(user);
        int32_t w[11] = {};
        if (buffer && length >= int(sizeof w))
            std::memcpy(w, buffer, sizeof w);
        const qint64 at = QDateTime(QDate(w[4], w[5], w[6]), QTime(w[8], w[9], w[10])).toSecsSinceEpoch();
        std::lock_guard<std::mutex> lk(e->m);
        e->alarms.push_back({login, type, w[0], w[3], at, length});
        e->cv.notify_all();
    }
    bool wait(const std::function<bool()> &done, std::chrono::milliseconds t = 8000ms)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, done);
    }
};

class OnvifCameraConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        devsim::Device cam = simDevice("Porch", 1, devsim::KindIpc, CameraAddress, 80, 1, 0);
        cam.hostName = QStringLiteral("Porch camera");
        cam.alarmScript = {{100, 4, 0, 1}, {200, 0, 0, 1}};
        devsim::Fleet::instance().setTimeScale(0.1);
        devsim::Fleet::instance().setDevices({cam});
        m_id = devsim::Fleet::instance().devices().front().id;
        devsim::OnvifCameraFleet::instance().serveFleet();
        ASSERT_NE(server(), nullptr);
        m_connector = GetSocketInterFace(0, Onvif);
        ASSERT_NE(m_connector, nullptr);
    }
    void TearDown() override
    {
        ReleaseSocketInterFace(0, Onvif);
        devsim::OnvifCameraFleet::instance().stopAll();
        devsim::Fleet::instance().setTimeScale(1.0);
    }
    devsim::OnvifCameraServer *server() { return devsim::OnvifCameraFleet::instance().server(m_id); }
    devsim::Device device()
    {
        devsim::Device d;
        devsim::Fleet::instance().device(m_id, &d);
        return d;
    }
    int connect(const char *password, Halvo_DeviceInfo *out)
    {
        Halvo_DeviceInfo in = deviceInfo(CameraAddress, device().port, "admin", password);
        in.AnalogChan = 1;
        *out = in;
        return m_connector->ConnectDevice(in, out);
    }
    int m_id = 0;
    ISocketInterFace *m_connector = nullptr;
};

} // namespace

TEST_F(OnvifCameraConnectorTest, LoginVideoPtzClockRebootAlarmsAndSearch)
{
    Halvo_DeviceInfo out;
    EXPECT_EQ(connect("bad", &out), -7) << "a wrong password is refused with the password code";
    EXPECT_EQ(out.LoginResult, -7);
    const int login = connect("pw", &out);
    ASSERT_GT(login, 0);
    EXPECT_EQ(out.LoginResult, 1);
    EXPECT_EQ(FixedText::read(out.CloudID), device().uuid);
    EXPECT_EQ(out.AnalogChan, 1);
    EXPECT_EQ(out.AlarmChan, 3);

    Events events;
    m_connector->SetCallback(CallbackDisconnect, reinterpret_cast<void *>(&Events::onDisconnect), &events);
    m_connector->SetCallback(CallbackAlarm, reinterpret_cast<void *>(&Events::onAlarm), &events);

    // Live video: H.264 access units at 25 pictures a second, starting at a key picture.
    Capture video;
    const int play = m_connector->ConnectChanel(login, 0, 0, 0, &Capture::onData, &video);
    ASSERT_GT(play, 0);
    ASSERT_TRUE(video.waitCount(10));
    const auto chunks = video.take();
    EXPECT_TRUE(hasKeyUnit(chunks.front().data));
    EXPECT_EQ(chunks.front().type, 250000);

    // A key frame is asked of the played profile as a synchronization point;
    // a channel the camera lacks is refused. ONVIF cannot clear a log.
    {
        const struct
        {
            int channel, stream;
            int result;
            const char *profile; // kept by the camera; null: nothing
        } cases[] = {{0, 0, 1, "Profile_0_0"}, {0, 1, 1, "Profile_0_1"}, {4, 0, 0, nullptr}};
        for (const auto &c : cases) {
            const int logged = int(device().log.size());
            EXPECT_EQ(m_connector->MakeKeyFrame(login, c.channel, c.stream), c.result) << c.channel << "/" << c.stream;
            const auto log = device().log;
            ASSERT_EQ(int(log.size()), logged + (c.profile ? 1 : 0)) << c.channel << "/" << c.stream;
            if (c.profile) {
                EXPECT_EQ(log.last().type, QStringLiteral("KeyFrame"));
                EXPECT_EQ(log.last().data, QLatin1String(c.profile));
            }
        }
        const int logged = int(device().log.size());
        EXPECT_FALSE(m_connector->ClearDeviceLog(login));
        EXPECT_EQ(int(device().log.size()), logged);
    }

    // PTZ: a move right and its stop, then a preset set and recalled.
    const auto before = server()->ptz().head(0);
    const PtzParams go{4, 4, 0, 0}, halt{4, 4, 0, 1};
    ASSERT_TRUE(m_connector->PTZControl(login, 3, 0, &go, 0, 0, 0));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(m_connector->PTZControl(login, 3, 0, &halt, 0, 0, 0));
    EXPECT_GT(server()->ptz().head(0).pan, before.pan);
    const PtzParams preset{5, 2, 3, 0};
    ASSERT_TRUE(m_connector->PTZControl(login, 17, 0, &preset, 0, 0, 0));
    ASSERT_EQ(server()->ptz().head(0).presets.size(), 1);
    EXPECT_EQ(server()->ptz().head(0).presets[0].name, QStringLiteral("5"));
    ASSERT_TRUE(m_connector->PTZControl(login, 19, 0, &preset, 0, 0, 0));

    // The clock: an hour off, set to ours, and read back through the camera's own answer.
    devsim::Fleet::instance().update(m_id, [](devsim::Device &d) { d.clockOffset = 3600; });
    ASSERT_TRUE(m_connector->SyncDeviceTime(login));
    EXPECT_LE(std::abs(device().clockOffset), 2);

    // Alarms from the camera's script reach the connector's alarm callback
    // as the client's motion (2) and external (1) alarms, with channel, state
    // and the time they came.
    const qint64 subscribedAt = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(m_connector->SetAlarmSubscribe(login, true));
    ASSERT_TRUE(events.wait([&] { return events.alarms.size() >= 2; }));
    {
        std::lock_guard<std::mutex> lk(events.m);
        const struct
        {
            int type, channel, status;
        } expected[] = {{2, 0, 1}, {1, 0, 1}};
        for (size_t i = 0; i < std::size(expected); ++i) {
            const Events::Alarm &a = events.alarms[i];
            EXPECT_EQ(a.login, login) << "alarm " << i;
            EXPECT_EQ(a.type, expected[i].type) << "alarm " << i;
            EXPECT_EQ(a.channel, expected[i].channel) << "alarm " << i;
            EXPECT_EQ(a.status, expected[i].status) << "alarm " << i;
            EXPECT_EQ(a.length, COnvifConnect::kAlarmRecordSize) << "alarm " << i;
            EXPECT_GE(a.time, subscribedAt - 1) << "alarm " << i;
            EXPECT_LE(a.time, QDateTime::currentSecsSinceEpoch() + 1) << "alarm " << i;
        }
    }
    ASSERT_TRUE(m_connector->SetAlarmSubscribe(login, false));

    // Search: the camera answers the probe with its address, port, MAC and name.
    Halvo_LanDeviceInfo lan[4] = {};
    int count = 4;
    ASSERT_TRUE(m_connector->SearchDevice(lan, 4, &count, 300));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(lan[0].IP, CameraAddress);
    EXPECT_EQ(lan[0].TcpPort, device().port);
    EXPECT_STREQ(lan[0].MAC, qPrintable(device().mac));
    EXPECT_STREQ(lan[0].HostName, "Porch camera");

    // A reboot drops the stream: the connector hears of it, and a new login works once the camera is back.
    ASSERT_TRUE(m_connector->RebootDevice(login));
    ASSERT_TRUE(events.wait([&] { return !events.disconnects.empty(); }));
    EXPECT_EQ(events.disconnects.front(), login);
    EXPECT_EQ(device().log.last().type, QStringLiteral("Reboot"));
    m_connector->DisconnectChanel(play, 0, 0);
    m_connector->DisconnectDevice(login);
    int again = 0;
    for (int i = 0; i < 100 && again <= 0; ++i) {
        std::this_thread::sleep_for(50ms);
        again = connect("pw", &out);
    }
    EXPECT_GT(again, 0) << "the camera is back after its reboot";
    if (again > 0)
        m_connector->DisconnectDevice(again);
}

TEST_F(OnvifCameraConnectorTest, ARebootIsNoticedThroughTheAlarmSubscriptionWithoutAStream)
{
    // The camera is down for two seconds, longer than a pull waits.
    devsim::Fleet::instance().setTimeScale(1.0);
    Halvo_DeviceInfo out;
    const int login = connect("pw", &out);
    ASSERT_GT(login, 0);
    Events events;
    m_connector->SetCallback(CallbackDisconnect, reinterpret_cast<void *>(&Events::onDisconnect), &events);
    ASSERT_TRUE(m_connector->SetAlarmSubscribe(login, true));
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard<std::mutex> lk(events.m);
        EXPECT_TRUE(events.disconnects.empty()) << "a camera that answers its pulls is not reported";
    }
    ASSERT_TRUE(m_connector->RebootDevice(login));
    ASSERT_TRUE(events.wait([&] { return !events.disconnects.empty(); }, 6000ms));
    std::this_thread::sleep_for(500ms);
    {
        std::lock_guard<std::mutex> lk(events.m);
        EXPECT_EQ(events.disconnects, std::vector<int>{login}) << "reported once";
    }
    m_connector->DisconnectDevice(login);
}

// The camera has one video channel and three alarm inputs: the last input,
// numbered above the channel count, reaches the connector as that input.
TEST_F(OnvifCameraConnectorTest, AnAlarmInputAboveTheChannelCountIsDelivered)
{
    devsim::Fleet::instance().update(m_id, [](devsim::Device &d) { d.alarmScript = {{100, 0, 2, 1}}; });
    Halvo_DeviceInfo out;
    const int login = connect("pw", &out);
    ASSERT_GT(login, 0);
    EXPECT_EQ(out.AlarmChan, 3);
    Events events;
    m_connector->SetCallback(CallbackAlarm, reinterpret_cast<void *>(&Events::onAlarm), &events);
    ASSERT_TRUE(m_connector->SetAlarmSubscribe(login, true));
    EXPECT_TRUE(events.wait([&] {
        return std::any_of(events.alarms.begin(), events.alarms.end(),
                           [](const Events::Alarm &a) { return a.type == 1 && a.channel == 2 && a.status == 1; });
    })) << "the third input's alarm";
    ASSERT_TRUE(m_connector->SetAlarmSubscribe(login, false));
    m_connector->DisconnectDevice(login);
}
