// The talk session's G.711 encoders and talk frames, and the control
// front's task codes, without a device.
#include "DevCtrlTestSupport.h"

#include "connectors/CConfigureHandle.h"
#include "connectors/CConfigureMdl.h"
#include "connectors/CDevControlMdl.h"
#include "connectors/CTalkSession.h"

#include <cstring>

using namespace devctrltest;

namespace {

// Expected bytes are the wire codes, after G.711's inversions: A-law is masked with 0x55 and
// mu-law fully complemented. Samples near zero therefore code as 0xD5 and 0xFF, and their negative
// neighbours as 0x55 and 0x7F, not as zero bytes.
TEST(TalkEncoders, CodesFollowG711)
{
    struct Case
    {
        int16_t sample;
        uint8_t alaw;
        uint8_t ulaw;
    };
    // Sample 1000 in A-law: its segment starts at 512 with steps of 32, (1000 - 512) / 32 = 15, so
    // 0x2F, and 0xFA with the sign bit and mask. In mu-law 1000 + 132 = 1132 is segment 3, step 1,
    // so 0x31, complemented 0xCE. Negative A-law edges belong to the lower step: -16 still codes
    // as 0x55, -17 as 0x54.
    const Case cases[] = {
        {0, 0xD5, 0xFF},      {3, 0xD5, 0xFF},    {-2, 0x55, 0x7F},    {-3, 0x55, 0x7F},  {32767, 0xAA, 0x80},
        {-32768, 0x2A, 0x00}, {1000, 0xFA, 0xCE}, {-1000, 0x7A, 0x4E}, {100, 0xD3, 0xF2}, {4096, 0x85, 0xAF},
        {-4096, 0x1A, 0x2F},  {-16, 0x55, 0x7D},  {-17, 0x54, 0x7D},
    };
    for (const Case &c : cases) {
        uint8_t a = 0, u = 0;
        int n = 0;
        EXPECT_EQ(CTalkSession::EncodeAlaw(&c.sample, &a, 2, &n), 1);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(CTalkSession::EncodeUlaw(&c.sample, &u, 2, &n), 1);
        EXPECT_EQ(a, c.alaw) << "A-law of " << c.sample;
        EXPECT_EQ(u, c.ulaw) << "mu-law of " << c.sample;
    }
}

TEST(TalkFrames, EachModeFramesABlockItsOwnWay)
{
    struct Case
    {
        const char *name;
        int mode;
        int length;
        uint8_t head[5]; // bytes 3 to 7
    };
    // Lengths are 8 header bytes plus payload: the 640-byte block is 320 samples, so G.711 gives
    // 320 + 8 and raw 640 + 8. The last two head bytes repeat the payload size, low byte first:
    // 0x40 0x01 is 320. Silent mode builds no frame and returns 0.
    const Case cases[] = {
        {"A-law", CTalkSession::ModeAlaw, 328, {0xFA, 0x0E, 0x02, 0x40, 0x01}},
        {"mu-law", CTalkSession::ModeUlaw, 328, {0xF0, 0x0A, 0x02, 0x40, 0x01}},
        {"raw", CTalkSession::ModeRaw8, 648, {0xF0, 0x07, 0x02, 0x80, 0x02}},
        {"raw too", CTalkSession::ModeRaw8Too, 648, {0xF0, 0x07, 0x02, 0x80, 0x02}},
        {"silent", CTalkSession::ModeSilent, 0, {0, 0, 0, 0, 0}},
    };
    CTalkSession session(QStringLiteral("1"), 1);
    for (const Case &c : cases) {
        uint8_t block[640];
        for (int i = 0; i < 640; ++i)
            block[i] = uint8_t(i);
        // Filled with 0xEE so that the zero bytes expected at the start must have been written by
        // BuildFrame.
        std::vector<uint8_t> out(CTalkSession::kSendBufferSize, 0xEE);
        session.SetTalkMode(c.mode);
        ASSERT_EQ(session.BuildFrame(block, sizeof block, out.data()), c.length) << c.name;
        if (c.length == 0)
            continue;
        EXPECT_EQ(out[0], 0) << c.name;
        EXPECT_EQ(out[1], 0) << c.name;
        EXPECT_EQ(out[2], 1) << c.name;
        EXPECT_EQ(std::memcmp(out.data() + 3, c.head, 5), 0) << c.name;
        if (c.mode == CTalkSession::ModeRaw8) {
            EXPECT_EQ(out[8], 128) << "raw bytes are shifted by 128";
            EXPECT_EQ(out[8 + 200], uint8_t(200 + 128));
        }
    }
}

TEST(TalkFrames, ABlockLargerThanTheSendBufferIsCut)
{
    CTalkSession session(QStringLiteral("1"), 1);
    std::vector<uint8_t> block(10000, 7);
    // The spare bytes behind the send buffer take an overrun inside the test's own memory. The
    // payload cannot imitate their 0xEE: 7 shifted for raw is 0x87, and the A-law code of sample
    // 0x0707 is 0xE9.
    std::vector<uint8_t> out(CTalkSession::kSendBufferSize + 16, 0xEE);
    for (const int mode : {int(CTalkSession::ModeRaw8), int(CTalkSession::ModeAlaw)}) {
        session.SetTalkMode(mode);
        const int n = session.BuildFrame(block.data(), int(block.size()), out.data());
        EXPECT_LE(n, CTalkSession::kSendBufferSize) << "mode " << mode;
        EXPECT_EQ(out[CTalkSession::kSendBufferSize], 0xEE) << "mode " << mode << " wrote past the send buffer";
    }
}

// The front's tasks as the modules receive them.
class ControlTasks : public logintest::LibraryFixture
{
protected:
    void SetUp() override { StartLibrary({}); }
    struct Seen
    {
        int code, device, p1, p2, p3, value1;
    };
    // The hook copies the compared fields into m_seen, where the tests read them after WaitSeen;
    // the return value is empty. It keeps pointers to the fixture's members, so the module must
    // not call it once the fixture is gone.
    std::vector<Seen> Record(CProcessBase *module)
    {
        std::vector<Seen> *seen = &m_seen;
        std::mutex *m = &m_mutex;
        module->SetRequestHook([seen, m](CProcessBase &, const TaskEnvelope &e) {
            std::lock_guard<std::mutex> lock(*m);
            const TaskRecord &t = e.Task;
            seen->push_back({t.Code, t.DeviceId, t.Param1, t.Param2, t.Param3, t.Value1});
            return -1;
        });
        return {};
    }
    // Polls 2000 times with 1 ms pauses and gives up the lock before sleeping, so that the hook
    // can append. More than n tasks satisfy it too; an exact count needs its own check.
    bool WaitSeen(size_t n)
    {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_seen.size() >= n)
                    return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    std::vector<Seen> m_seen;
    std::mutex m_mutex;
};

TEST_F(ControlTasks, PtzByDeviceChannelPostsTheTaskOfItsCommand)
{
    Record(Router()->ConfigureMdl());
    struct Case
    {
        int command, value;
        Seen task;
    };
    // Commands 19, 28 and 29 travel as task 262 with the command in Param2 and the value in both
    // Param3 and Value1. Command 3 becomes task 260, which carries neither the command nor its
    // value 7.
    const Case cases[] = {
        {19, 5, {262, 3, 1, 19, 5, 5}},
        {28, 2, {262, 3, 1, 28, 2, 2}},
        {29, 2, {262, 3, 1, 29, 2, 2}},
        {3, 7, {260, 3, 1, 0, 0, 0}},
    };
    for (const Case &c : cases)
        ASSERT_EQ(Halvo_Client_SendPTZCtrl(3, 1, c.command, c.value, 0), 1);
    ASSERT_TRUE(WaitSeen(std::size(cases)));
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Seen &s = m_seen[i], &e = cases[i].task;
        EXPECT_EQ(std::make_tuple(s.code, s.device, s.p1, s.p2, s.p3, s.value1),
                  std::make_tuple(e.code, e.device, e.p1, e.p2, e.p3, e.value1))
            << "command " << cases[i].command;
    }
}

TEST_F(ControlTasks, ControlExportsPostTheirTasks)
{
    Record(Router()->DevControlMdl());
    ASSERT_EQ(Halvo_Client_StartTalk(4), 1);
    ASSERT_EQ(Halvo_Client_StopTalk(4), 1);
    ASSERT_EQ(Halvo_Client_RebootDevice(5), 1);
    ASSERT_EQ(Halvo_Client_SycDeviceTime(6), 1);
    EXPECT_EQ(Halvo_Client_ClearDevLog("no such device"), 0) << "nothing is posted for an unknown name";
    EXPECT_EQ(Halvo_Client_ClearDevLog(nullptr), 0);
    ASSERT_TRUE(WaitSeen(4));
    // WaitSeen returns at the fourth task; the pause lets a surplus one, say from a refused
    // ClearDevLog, show up in the count.
    std::this_thread::sleep_for(20ms);
    std::lock_guard<std::mutex> lock(m_mutex);
    ASSERT_EQ(m_seen.size(), 4u);
    const int codes[][3] = {{352, 4, 2}, {353, 4, 0}, {355, 5, 0}, {356, 6, 0}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::make_tuple(m_seen[i].code, m_seen[i].device, m_seen[i].p1),
                  std::make_tuple(codes[i][0], codes[i][1], codes[i][2]))
            << "task " << i;
}

// The configure module's notifications as client events of category 4: the
// notification's fields are 11, 12, 13 and 14 in Param1 to Param4 and 0x1000
// in Object.
TEST_F(ControlTasks, ConfigureNotificationsBecomeCategoryFourEvents)
{
    EventLog events;
    CMessageCenter::Instance()->SetClientCallback(&EventLog::Callback, &events);
    struct Case
    {
        int notification, code;
        intptr_t a2, a3, data, a4, a5;
    };
    // Distinct field values show which parameter lands where. Notification 21 puts Param3 (13) in
    // a2, Param1 (11) in a3 and Param2 (12) in a5 and drops Object; 22 has a fixed -1 in a2. The
    // codes don't follow the numbers: 25 gives 3, between 18 and 19.
    const Case cases[] = {
        {16, 0, 11, 12, 0x1000, 13, 14}, {17, 1, 11, 12, 13, 0, 0},    {18, 2, 11, 12, 0x1000, 0, 13},
        {25, 3, 11, 12, 0x1000, 0, 13},  {19, 4, 0, 11, 0x1000, 0, 0}, {20, 5, 0, 11, 0x1000, 0, 0},
        {21, 6, 13, 11, 0, 0, 12},       {22, 7, -1, 11, 0, 0, 0},     {23, 8, 11, 12, 0, 0, 13},
        {24, 9, 11, 12, 0, 0, 13},
    };
    for (const Case &c : cases) {
        TaskRecord n = TaskRecord::zeroed();
        n.Code = c.notification;
        n.Kind = TaskKind_Notify;
        n.DeviceId = 7;
        n.Param1 = 11;
        n.Param2 = 12;
        n.Param3 = 13;
        n.Param4 = 14;
        n.Object = 0x1000;
        // Bit rates come in a record of their own that the front frees after
        // the event.
        const bool bitRates = c.notification == 18 || c.notification == 25;
        // The marker 0x1000 cannot be freed, so these two get a heap array. Ownership goes with
        // the notification; the test must not delete it.
        if (bitRates)
            n.Object = reinterpret_cast<intptr_t>(new uint8_t[128]());
        CConfigureHandle::Instance()->HandleNotify(n);
        EventLog::Event e{};
        ASSERT_TRUE(events.Next(4, c.code, 7, e, 1s)) << "notification " << c.notification;
        // The bit rate record may be freed by now, so its address is compared and its contents are
        // not read.
        EXPECT_EQ(std::make_tuple(intptr_t(e.a2), intptr_t(e.a3), e.data, e.a4, e.a5),
                  std::make_tuple(c.a2, c.a3, bitRates ? n.Object : c.data, c.a4, c.a5))
            << "notification " << c.notification;
    }
    CMessageCenter::Instance()->SetClientCallback(&logintest::Recorder::Callback, &recorder);
}

TEST_F(ControlTasks, OneSessionPerDevice)
{
    CDevControlMdl *control = Router()->DevControlMdl();
    CConfigureMdl *configure = Router()->ConfigureMdl();
    // The device number and its text are one key: id 7 without a name and the name "7" with id 0
    // share a session.
    EXPECT_EQ(control->FindOrCreateSession(QString(), 7), control->FindOrCreateSession(QString(), 7));
    EXPECT_NE(control->FindOrCreateSession(QString(), 7), control->FindOrCreateSession(QString(), 8));
    EXPECT_EQ(control->FindOrCreateSession(QStringLiteral("7"), 0), control->FindOrCreateSession(QString(), 7));
    EXPECT_EQ(control->SessionCount(), 2u);
    EXPECT_EQ(configure->GetOrCreateSession(QString(), 7), configure->GetOrCreateSession(QString(), 7));
    configure->GetOrCreateSession(QString(), 8);
    EXPECT_EQ(configure->SessionCount(), 2u);
}

} // namespace
