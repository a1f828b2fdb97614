/*
 * Drives the configure module one task at a time and checks what reaches the device, what is
 * answered, and what stays in the preset and tour cache of CDataCenter. A test builds an envelope
 * and queues it in the module; the module calls the connector, which records the call instead of
 * sending it, and the answers gather in a router that the test empties. The connector's settings
 * decide whether the simulated device accepts or refuses. No login module runs here, so the tests
 * set the device's login status and write the login replies themselves.
 */
#include "FixedText.h"
#include "IPinger.h"
#include "api/CDataCenter.h"
#include "api/PtzRecords.h"
#include "connectors/CConfigureMdl.h"
#include "connectors/CKorvelConnect.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Devices added by the test answer no ping, without any packet sent.
class SilentPinger : public IPinger
{
public:
    bool ping(const QString &, int) override { return false; }
};

// One PTZControl call as the connector received it, record bytes copied.
struct Call
{
    int login, command, channel;
    PtzParams params;
    bool hasRecord;
    std::vector<uint8_t> record;
    int length, flag;
};

// The maker's connector with PTZControl recorded instead of sent; the device
// fills byte 2 of a preset record so the cache shows the record as returned.
class RecordingConnect : public CKorvelConnect
{
public:
    bool PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t r1, int r2, int r3) override
    {
        // A missing parameter block is recorded as zeros. Whether a record came is noted
        // separately, because an absent record and an empty one would otherwise look alike.
        Call c{login, command, channel, params ? *params : PtzParams{}, r1 != 0, {}, r2, r3};
        if (r1) {
            auto *bytes = reinterpret_cast<uint8_t *>(r1);
            // The record's size tells what it is: a preset record has 68 bytes and gets the mark,
            // while a tour point has 69 and stays as sent.
            if (r2 == int(sizeof(PtzPresetEntry)))
                bytes[2] = 0x5A;
            // The bytes are copied because the buffer belongs to the caller and may be gone when
            // the test looks. The copy is made after the mark is set, so the recorded bytes
            // include 0x5A.
            c.record.assign(bytes, bytes + r2);
        }
        calls.push_back(c);
        // The call is recorded before this answer, so a refused command still shows up in calls.
        return accept;
    }
    int GetDevConfig(int login, int, int command, int channel, void *, int size, int *returned, bool) override
    {
        reads.push_back({login, command, channel, size});
        // The byte count follows the configured answer: a positive readResult reports the full
        // size asked for, 0 or a negative one reports 0 bytes.
        if (returned)
            *returned = readResult > 0 ? size : 0;
        return readResult;
    }
    std::vector<Call> calls;
    bool accept = true;
    struct Read
    {
        int login, command, channel, size;
    };
    std::vector<Read> reads;
    int readResult = 1;
};

// Builds a zeroed record with the channel in byte 0, the preset number in byte 1 and a mark in
// byte 2. Entry(3, 9, 0x33) starts with 3, 9, 0x33. The mark lets a test recognise this very
// record when it comes back out of the cache.
PtzPresetEntry Entry(int channel, int number, int extra = 0)
{
    PtzPresetEntry e;
    std::memset(&e, 0, sizeof e);
    e.bytes[0] = uint8_t(channel);
    e.bytes[1] = uint8_t(number);
    e.bytes[2] = uint8_t(extra);
    return e;
}

class ConfigurePtz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The silent pinger goes in before the devices are added, and the previous one is kept so
        // that TearDown can put it back for other tests in the same process.
        previousPinger = installPinger(std::make_shared<SilentPinger>());
        dc = CDataCenter::Instance();
        // A logged-in user and a finished load give the device store its root
        // group; the library is not started, so no login runs on its own.
        Halvo_UserInfo user;
        std::memset(&user, 0, sizeof user);
        FixedText::write(user.Name, "ptz");
        user.Right = 0xFFFF;
        dc->SetLoginUser(user);
        QDir().mkpath(dc->UserFolder());
        // The count is read before the load starts, so a load that finishes at once is still
        // noticed. The loop below gives it at most 500 times 10 ms, about 5 seconds.
        const int loads = dc->CompletedLoads();
        dc->StartLoad();
        for (int i = 0; i < 500 && dc->CompletedLoads() == loads; ++i)
            QThread::msleep(10);
        ASSERT_GT(dc->CompletedLoads(), loads) << "the load did not finish";
        // Ids are given in order; the cache key is checked with device 12.
        for (int i = 0; deviceId < 12; ++i) {
            Halvo_DeviceInfo d;
            std::memset(&d, 0, sizeof d);
            std::snprintf(d.Name, sizeof d.Name, "ptz-%d", i);
            std::snprintf(d.Address, sizeof d.Address, "127.0.3.%d", i + 1);
            d.Port = 34567;
            d.RefCount = 1;
            deviceId = dc->AddDevice(&d, 0);
            ASSERT_GT(deviceId, 0);
        }
        // The loop stops at the first id of 12 or more, so this check catches ids that skipped
        // past 12. The tests write the id out in cache keys such as "12:3", which also need two
        // digits to show that the id is printed in full.
        ASSERT_EQ(deviceId, 12);
        // The tests expect the handle 77 in each recorded call, and status 2 counts as logged in.
        // The module needs both: other tests take one of them away.
        dc->GetDeviceInfo(deviceId)->LoginHandle = 77;
        dc->SetDeviceLoginStatus(deviceId, 2);
        // The lookup ignores the device id and hands out the fixture's own connector. It holds a
        // pointer into this fixture, so it must not outlive the test.
        CConfigureMdl::SetConnectorLookup([this](int) -> ISocketInterFace * { return &connector; });
    }
    void TearDown() override
    {
        // The lookup is cleared first, while the connector it points to still exists. Dropping the
        // data center then lets the next SetUp count its device ids up to 12 again.
        CConfigureMdl::SetConnectorLookup({});
        CDataCenter::UnInstance();
        installPinger(previousPinger);
    }

    // The channel travels in Param1 and the command in Param2; p3, p4, v1 and v2 mean something
    // different for each code. Every envelope gets its own sequence number, and fields not set
    // here stay zero.
    TaskEnvelope Task(int code, int channel, int command, int p3, int p4, int v1, int v2)
    {
        TaskEnvelope e = TaskEnvelope::zeroed();
        e.Task.Code = code;
        e.Task.Kind = TaskKind_Request;
        e.Task.Sequence = ++sequence;
        e.Task.DeviceId = deviceId;
        e.Task.Param1 = channel;
        e.Task.Param2 = command;
        e.Task.Param3 = p3;
        e.Task.Param4 = p4;
        e.Task.Value1 = v1;
        e.Task.Value2 = v2;
        e.Source = Module_Monitor;
        e.Target = Module_Configure;
        return e;
    }

    // Runs the task; what the module sent back out, in order.
    std::vector<TaskEnvelope> Run(const TaskEnvelope &task)
    {
        module.Enqueue(task);
        // Exactly one queued task is handled, on the test's own thread, so the answers are
        // complete when Drain runs.
        EXPECT_TRUE(module.ProcessOne());
        return Drain();
    }
    std::vector<TaskEnvelope> Drain()
    {
        std::vector<TaskEnvelope> out;
        TaskEnvelope e;
        // The router is emptied completely, since an envelope left behind would be taken for an
        // answer to the next task.
        while (router.TakeFront(e))
            out.push_back(e);
        return out;
    }
    static int ReplyOf(const std::vector<TaskEnvelope> &out)
    {
        for (const auto &e : out)
            if (e.Task.Kind == TaskKind_Reply)
                return e.Task.Result;
        // 99 stands for "no reply at all". The tests expect 0 or -1, so a missing reply cannot
        // pass for either.
        return 99;
    }

    std::shared_ptr<IPinger> previousPinger;
    CDataCenter *dc = nullptr;
    int deviceId = 0;
    int sequence = 0;
    RecordingConnect connector;
    // The router is the module's parent and collects what the module sends out. It is declared
    // before the module because members are built in this order and destroyed in reverse, so the
    // router outlives the module that points to it.
    CProcessBase router{nullptr, true};
    CConfigureMdl module{&router};
};

// The cases share one cache and run in order: 257 adds preset 6 to tour 2 and 258 takes it out
// again. The clearing with 259 concerns tour 7, so tour 2 still holds preset 9 at the end.
TEST_F(ConfigurePtz, EachTaskSendsItsBlockAndRecordAndKeepsTheCache)
{
    const QString key = "12:3";
    dc->AddPreset(key, Entry(3, 9, 0x33)); // cached preset 9, looked up by 257
    struct Case
    {
        const char *name;
        int code, command, p3, p4, v1, v2;
        PtzParams block;
        int length; // of the record; 0: none
        std::vector<uint8_t> head;
    };
    // A tour point record is the tour number followed by a preset record, 1 + 68 = 69 bytes. For
    // the cached preset 9 the head is 2, then 3, 9, 0x33 from the cache. For the uncached preset 6
    // only the number is filled in, giving 2, 0, 6, 0. For the stops, Value2 becomes a plain 1 in
    // the block, even when it arrives as 7.
    const Case cases[] = {
        {"253 add preset", 253, 17, 0, 0, 4, 0, {4, 2, 3, 0}, 68, {3, 0, 0x5A}},
        {"257 tour point of a cached preset", 257, 26, 2, 9, 0, 0, {0, 0, 0, 0}, 69, {2, 3, 9, 0x33}},
        {"257 tour point of an uncached preset", 257, 26, 2, 6, 0, 0, {0, 0, 0, 0}, 69, {2, 0, 6, 0}},
        {"258 remove tour point", 258, 27, 2, 6, 0, 0, {0, 0, 0, 0}, 69, {2, 0, 6, 0}},
        {"259 clear tour", 259, 30, 7, 0, 0, 0, {0, 2, 3, 0}, 4, {3, 0, 7, 0}},
        {"260 direction start", 260, 2, 5, 0, 0, 0, {5, 5, 0, 0}, 0, {}},
        {"260 direction stop", 260, 2, 5, 0, 0, 1, {5, 5, 0, 1}, 0, {}},
        {"261 lens stop", 261, 9, 3, 0, 0, 7, {0, 3, 0, 1}, 0, {}},
        {"262 preset call", 262, 19, 4, 0, 0, 0, {4, 1, 3, 0}, 0, {}},
    };
    for (const Case &c : cases) {
        connector.calls.clear();
        const auto out = Run(Task(c.code, 3, c.command, c.p3, c.p4, c.v1, c.v2));
        EXPECT_EQ(ReplyOf(out), 0) << c.name;
        ASSERT_EQ(connector.calls.size(), 1u) << c.name;
        const Call &call = connector.calls[0];
        EXPECT_EQ(call.login, 77) << c.name;
        EXPECT_EQ(call.command, c.command) << c.name;
        EXPECT_EQ(call.channel, 3) << c.name;
        EXPECT_EQ(std::memcmp(&call.params, &c.block, sizeof c.block), 0) << c.name;
        EXPECT_EQ(call.hasRecord, c.length != 0) << c.name;
        EXPECT_EQ(call.length, c.length) << c.name;
        EXPECT_EQ(call.flag, c.length ? 1 : 0) << c.name;
        // Only the leading bytes are listed in the table; the full length was checked above.
        for (std::size_t i = 0; i < c.head.size() && i < call.record.size(); ++i)
            EXPECT_EQ(call.record[i], c.head[i]) << c.name << " byte " << i;
        // Without a cached preset to copy, the rest of the record must be zero, so that no stray
        // memory goes to the device.
        if (c.code == 257 && c.p4 == 6) {
            for (std::size_t i = 3; i < call.record.size(); ++i)
                ASSERT_EQ(call.record[i], 0) << c.name << " byte " << i;
        }
    }
    // The cache as the tasks left it: the added preset as the device filled it,
    // tour 2 with preset 9 only (6 was added then removed), the tour state.
    const PtzPresetEntry *added = dc->FindPreset(key, 0);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->bytes[2], 0x5A);
    std::vector<int> tour;
    dc->GetTourPoints(key, 2, tour);
    EXPECT_EQ(tour, std::vector<int>{9});
    int state[4] = {};
    ASSERT_EQ(dc->GetTourState(key, state), 0);
    EXPECT_EQ(state[2], 12);
}

// Preset 0 is placed in two tours to show that a removal reaches each tour that uses it, while the
// device gets one command only. Codes 254 and 255 must behave alike, so the preset and its tour
// points are put back for each.
TEST_F(ConfigurePtz, RemovingAPresetSendsOnceAndDropsItFromListAndTours)
{
    const QString key = "12:1";
    for (int code : {254, 255}) {
        dc->AddPreset(key, Entry(1, 0));
        PtzTourPoint point;
        std::memset(&point, 0, sizeof point);
        point.preset = Entry(1, 0);
        for (int tourNo : {1, 4}) {
            point.tourNumber = uint8_t(tourNo);
            dc->AddTourPoint(key, point);
        }
        connector.calls.clear();
        EXPECT_EQ(ReplyOf(Run(Task(code, 1, 18, 0, 0, 0, 0))), 0) << code;
        EXPECT_EQ(connector.calls.size(), 1u) << code;
        EXPECT_EQ(dc->FindPreset(key, 0), nullptr) << code;
        for (int tourNo : {1, 4}) {
            std::vector<int> left;
            dc->GetTourPoints(key, tourNo, left);
            EXPECT_TRUE(left.empty()) << code << " tour " << tourNo;
        }
    }
}

TEST_F(ConfigurePtz, RefusalsAndMissingLoginsAnswerMinusOneAndLeaveTheCache)
{
    // From here on the device is reachable and logged in but says no, which separates a refusal
    // from the missing logins tested further down.
    connector.accept = false;
    // A refused start still reports the direction, with result -1.
    auto out = Run(Task(260, 2, 2, 5, 0, 0, 0));
    EXPECT_EQ(ReplyOf(out), -1);
    int notes = 0;
    for (const auto &e : out)
        if (e.Task.Kind == TaskKind_Notify && e.Task.Code == 29) {
            ++notes;
            EXPECT_EQ(e.Task.DeviceId, 12);
            EXPECT_EQ(e.Task.Param1, 2);
            EXPECT_EQ(e.Task.Param2, 2);
            EXPECT_EQ(e.Task.Result, -1);
            EXPECT_EQ(e.Target, Module_App);
        }
    EXPECT_EQ(notes, 1);
    // A refused stop is not reported.
    out = Run(Task(260, 2, 2, 5, 0, 0, 1));
    EXPECT_EQ(ReplyOf(out), -1);
    // The single envelope is the reply itself; a refused start sends the notification for the
    // application in addition.
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(ReplyOf(Run(Task(253, 2, 17, 0, 0, 4, 0))), -1);
    EXPECT_EQ(dc->FindPreset("12:2", 0), nullptr) << "a refused preset is not cached";

    connector.accept = true;
    // The refused commands above were recorded too. Clearing them lets the last check prove that
    // none of the following tasks reached the connector.
    connector.calls.clear();
    EXPECT_EQ(ReplyOf(Run(Task(256, 2, 18, 0, 0, 0, 0))), -1) << "256";
    EXPECT_EQ(ReplyOf(Run(Task(300, 2, 18, 0, 0, 0, 0))), -1) << "a code without handler";
    TaskEnvelope missing = Task(253, 2, 17, 0, 0, 0, 0);
    missing.Task.DeviceId = 999;
    EXPECT_EQ(ReplyOf(Run(missing)), -1) << "missing device";
    // The login status is still 2 here, so the missing handle alone must be enough to stop the
    // command.
    dc->GetDeviceInfo(deviceId)->LoginHandle = 0;
    EXPECT_EQ(ReplyOf(Run(Task(261, 2, 9, 3, 0, 0, 0))), -1) << "no login handle";
    EXPECT_TRUE(connector.calls.empty());
}

TEST_F(ConfigurePtz, PresetCallOfADeviceNotLoggedInWaitsForTheLogin)
{
    dc->SetDeviceLoginStatus(deviceId, 0);
    auto out = Run(Task(262, 1, 19, 4, 0, 0, 0));
    // The login request is the only envelope. The preset call gets no reply yet, because the
    // module keeps it until the login is answered.
    ASSERT_EQ(out.size(), 1u);
    const TaskEnvelope login = out[0];
    EXPECT_EQ(login.Task.Code, 202);
    EXPECT_EQ(login.Task.Kind, TaskKind_Request);
    EXPECT_EQ(login.Target, Module_LoginDevice);
    EXPECT_EQ(login.Task.DeviceId, 12);
    EXPECT_TRUE(connector.calls.empty()) << "nothing is sent before the login";

    // The status is set before the reply is delivered, as a finished login would leave it. The
    // reply's result is 0 here and 1 in the decoder test, and the waiting task runs in both.
    dc->SetDeviceLoginStatus(deviceId, 2);
    TaskEnvelope reply;
    CProcessBase::MakeReply(login, reply, 0);
    module.Enqueue(reply);
    ASSERT_TRUE(module.ProcessOne());
    out = Drain();
    ASSERT_EQ(connector.calls.size(), 1u);
    EXPECT_EQ(connector.calls[0].command, 19);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Task.Kind, TaskKind_Reply);
    EXPECT_EQ(out[0].Task.Code, 262);
    EXPECT_EQ(out[0].Task.Result, 0);
    // The pending task is gone: a second login reply runs nothing.
    module.Enqueue(reply);
    ASSERT_TRUE(module.ProcessOne());
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(connector.calls.size(), 1u);
}

// The decoder-state read logs a device in first when its login was never
// tried, then reads the state record of the asked channel and answers
// whether it came.
TEST_F(ConfigurePtz, DecoderStateReadLogsInFirstAndAnswersTheRead)
{
    struct Case
    {
        const char *name;
        int status; // the device's login status when the task comes
        int read;   // the device's answer to the read
        int answer;
    };
    // Only a positive answer counts as a read: 52 gives 0, while 0 and -1 both give -1. Status 0
    // takes the way through the login, status 2 reads at once.
    const Case cases[] = {
        {"never tried, read taken", 0, 52, 0},
        {"never tried, read refused", 0, -1, -1},
        {"logged in, read taken", 2, 52, 0},
        {"logged in, nothing read", 2, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connector.reads.clear();
        // The answer is set before the task runs, because a logged-in device is read within Run
        // itself.
        connector.readResult = c.read;
        dc->SetDeviceLoginStatus(deviceId, c.status);
        auto out = Run(Task(285, 5, 0, 0, 0, 0, 0));
        // One envelope comes out either way: the login request for status 0, the finished reply
        // for status 2. After the branch below, out holds the reply in both cases, so the checks
        // that follow are shared.
        ASSERT_EQ(out.size(), 1u);
        if (c.status == 0) {
            const TaskEnvelope login = out[0];
            EXPECT_EQ(login.Task.Code, 202);
            EXPECT_EQ(login.Target, Module_LoginDevice);
            EXPECT_TRUE(connector.reads.empty()) << "nothing is read before the login";
            dc->SetDeviceLoginStatus(deviceId, 2);
            TaskEnvelope reply;
            CProcessBase::MakeReply(login, reply, 1);
            module.Enqueue(reply);
            ASSERT_TRUE(module.ProcessOne());
            out = Drain();
            ASSERT_EQ(out.size(), 1u);
        }
        EXPECT_EQ(out[0].Task.Kind, TaskKind_Reply);
        EXPECT_EQ(out[0].Task.Code, 285);
        EXPECT_EQ(out[0].Task.Result, c.answer);
        // Exactly one read shows that the way through the login does not repeat it.
        ASSERT_EQ(connector.reads.size(), 1u);
        EXPECT_EQ(connector.reads[0].login, 77);
        // The constant has its top bit set and does not fit a signed int, so it is cast to the
        // value that the connector's int parameter carries.
        EXPECT_EQ(connector.reads[0].command, int(0x8000019B));
        EXPECT_EQ(connector.reads[0].channel, 5);
        EXPECT_EQ(connector.reads[0].size, 52);
    }
}

} // namespace
