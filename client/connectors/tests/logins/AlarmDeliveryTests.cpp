// Alarms of the simulated fleet through the login module, the dispatch thread
// and the alarm handle to the client callback.
#include "LoginTestSupport.h"

#include "OnvifCameraFleet.h"
#include "media/CAlarmHandle.h"

#include <QDateTime>

using namespace logintest;

namespace {

struct AlarmEvent
{
    int category, type, device, channel, time;
    intptr_t value;
};

// The client callback's alarm events (category 8), in arrival order.
struct AlarmSink
{
    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t p4, intptr_t p5,
                         void *user)
    {
        auto *self = static_cast<AlarmSink *>(user);
        if (self->forward)
            Recorder::Callback(category, code, a1, a2, a3, data, p4, p5, self->forward);
        if (category != 8)
            return;
        std::lock_guard<std::mutex> lock(self->mutex);
        self->events.push_back({category, code, a1, a2, a3, data});
        self->changed.notify_all();
    }
    bool WaitCount(size_t n, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return events.size() >= n; });
    }
    std::vector<AlarmEvent> Events()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<AlarmEvent> events;
    Recorder *forward = nullptr; // also hears every event
};

class AlarmDelivery : public LibraryFixture
{
};

} // namespace

TEST_F(AlarmDelivery, ScriptedAlarmsReachTheCallbackInOrderWithChannelValueAndTime)
{
    devsim::Device d = SimDevice("127.0.5.41");
    d.analog = 4;
    // A begin and an end of two alarms (the maker's motion and video loss
    // events), then a burst of 30 external alarms at 300 a second.
    d.alarmScript = {{100, 4, 0, 1}, {110, 5, 3, 1}, {120, 4, 0, 0}, {130, 5, 3, 0}, {150, 1, 2, 7, 30, 300}};
    StartLibrary({d});
    AlarmSink sink;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int id = AddByAddress("127.0.5.41");
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    // A second Init only replaces the callback: from here on the sink sees
    // every event.
    ASSERT_EQ(Halvo_Client_Init(0, &AlarmSink::Callback, &sink, HalvoClientType_Torvin), 0);

    ASSERT_TRUE(sink.WaitCount(34)) << "got " << sink.Events().size();
    const std::vector<AlarmEvent> got = sink.Events();
    struct Expected
    {
        int type, channel;
        intptr_t value;
    };
    std::vector<Expected> expected = {{2, 0, 1}, {0, 3, 1}, {2, 0, 0}, {0, 3, 0}};
    for (int k = 0; k < 30; ++k)
        expected.push_back({1, 2, 7});
    ASSERT_EQ(got.size(), expected.size());
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << "alarm " << i;
        EXPECT_EQ(got[i].device, id) << "alarm " << i;
        EXPECT_EQ(got[i].channel, expected[i].channel) << "alarm " << i;
        EXPECT_EQ(got[i].value, expected[i].value) << "alarm " << i << ": the alarm value is the data argument";
        EXPECT_GE(got[i].time, before - 1) << "alarm " << i;
        EXPECT_LE(got[i].time, after + 1) << "alarm " << i;
    }
}

TEST_F(AlarmDelivery, NotificationsBecomeEventsInOrderAndOnlyAlarmsDo)
{
    StartLibrary({});
    AlarmSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &AlarmSink::Callback, &sink, HalvoClientType_Torvin), 0);
    TaskRecord first = TaskRecord::zeroed();
    first.Code = TaskCode::DeviceAlarm;
    first.Kind = TaskKind_Notify;
    first.DeviceId = 12;
    first.Param1 = 3;
    first.Param2 = 9;
    first.Param3 = 5;
    first.Value1 = 1700000000;
    TaskRecord other = first;
    other.Code = TaskCode::VideoOpened; // not an alarm: dropped
    TaskRecord second = first;
    second.Param1 = 4;
    second.Param3 = 0;
    CAlarmHandle *handle = CAlarmHandle::Instance();
    handle->AddAlarmMessage(first);
    handle->AddAlarmMessage(other);
    handle->AddAlarmMessage(second);
    ASSERT_TRUE(sink.WaitCount(2));
    std::this_thread::sleep_for(100ms);
    const std::vector<AlarmEvent> got = sink.Events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].channel, 3);
    EXPECT_EQ(got[1].channel, 4);
    for (const AlarmEvent &e : got) {
        EXPECT_EQ(e.type, 9);
        EXPECT_EQ(e.device, 12);
        EXPECT_EQ(e.time, 1700000000);
    }
    EXPECT_EQ(got[0].value, 5);
    EXPECT_EQ(got[1].value, 0);
}

TEST_F(AlarmDelivery, StopIsBoundedAndDropsWhatIsQueued)
{
    StartLibrary({});
    AlarmSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &AlarmSink::Callback, &sink, HalvoClientType_Torvin), 0);
    CAlarmHandle *handle = CAlarmHandle::Instance();
    const auto start = std::chrono::steady_clock::now();
    handle->StopThread(-1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms) << "an idle handle wakes for its stop at once";
    TaskRecord n = TaskRecord::zeroed();
    n.Code = TaskCode::DeviceAlarm;
    n.Kind = TaskKind_Notify;
    handle->AddAlarmMessage(n);
    CAlarmHandle::UnInstance();
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(sink.Events().empty()) << "a queued notification is discarded with the handle";
}

TEST_F(AlarmDelivery, AlarmsOfASimulatedOnvifCameraReachTheCallbackWithChannelTypeAndTime)
{
    devsim::Device cam = SimDevice("127.0.5.43");
    cam.vendor = 1;
    cam.port = 80;
    cam.analog = 2;
    // Motion on the second channel begins, a digital input on the first
    // begins, the motion ends (the camera's event service reports each).
    cam.alarmScript = {{300, 4, 1, 1}, {350, 0, 0, 1}, {400, 4, 1, 0}};
    // A device of the maker logged in as well: its SDK's handles count
    // apart from the ONVIF library's, so both may be equal.
    StartLibrary({SimDevice("127.0.5.44"), cam});
    devsim::OnvifCameraFleet::instance().serveFleet();
    devsim::Device served;
    ASSERT_TRUE(devsim::Fleet::instance().device(
        devsim::Fleet::instance().findByAddress(QStringLiteral("127.0.5.43"), 80), &served));
    // The camera's script starts with the subscription of the login: the
    // sink hears every event from before the device is added.
    AlarmSink sink;
    sink.forward = &recorder;
    ASSERT_EQ(Halvo_Client_Init(0, &AlarmSink::Callback, &sink, HalvoClientType_Torvin), 0);
    const int maker = AddByAddress("127.0.5.44");
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(maker, 1)));
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const int id = Halvo_Client_AddDeviceByIP("127.0.5.43", served.port, "admin", "pw", HalvoVendor_Onvif, "porch", 0,
                                              0, HalvoDevice_IPC, 1);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));

    ASSERT_TRUE(sink.WaitCount(3)) << "got " << sink.Events().size();
    std::this_thread::sleep_for(200ms);
    const std::vector<AlarmEvent> got = sink.Events();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const struct
    {
        int type, channel;
        intptr_t value;
    } expected[] = {{2, 1, 1}, {1, 0, 1}, {2, 1, 0}};
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << "alarm " << i;
        EXPECT_EQ(got[i].device, id) << "alarm " << i;
        EXPECT_EQ(got[i].channel, expected[i].channel) << "alarm " << i;
        EXPECT_EQ(got[i].value, expected[i].value) << "alarm " << i;
        EXPECT_GE(got[i].time, before - 1) << "alarm " << i;
        EXPECT_LE(got[i].time, after + 1) << "alarm " << i;
    }
}
