// Parts of the device login module on their own: the two queues, what a
// login result does to a device's place in them, device messages and the
// address proposal.
#include "LoginTestSupport.h"

#include "FixedText.h"
#include "connectors/LoginQueues.h"

#include <QDateTime>

#include <cstring>

using namespace logintest;

namespace {

// Exercises the login module from the inside out: queue rules first, then result handling and
// message decoding, then two paths through a running library. The queue tests pass their own clock
// values to LoginQueues, so back-off is checked to the millisecond without sleeping. The
// LoginModule tests need the fixture's started library, its recorder and its pinger, because their
// answers arrive as events or notifications. Turn length and interface lister are set through
// static calls and outlive a test unless they are put back.
TEST(LoginQueues, DeviceWaitsAtMostOnceAndImmediateComesFirst)
{
    struct Op
    {
        char kind; // 'n' now, 'l' later, 'r' remove
        int id;
    };
    struct Case
    {
        const char *name;
        std::vector<Op> ops;
        // The queues as they stand after the operations, front first; they are compared before the
        // drain, which empties them.
        std::deque<int> now, later;
        std::vector<int> order;
    };
    // In the first case 1 and 2 are deferred, then queuing 1 now takes it out of the deferred
    // queue, leaving {1} and {2}. In the second, queuing 1 again moves it behind 2 instead of
    // keeping its old place.
    const Case cases[] = {
        {"deferred device queued now moves", {{'l', 1}, {'l', 2}, {'n', 1}}, {1}, {2}, {1, 2}},
        {"queued now twice stays once", {{'n', 1}, {'n', 2}, {'n', 1}}, {2, 1}, {}, {2, 1}},
        {"immediate device deferred moves back", {{'n', 1}, {'l', 1}}, {}, {1}, {1}},
        {"removed from both", {{'n', 1}, {'l', 2}, {'r', 1}, {'r', 2}}, {}, {}, {}},
        {"immediate before deferred", {{'l', 3}, {'n', 4}, {'l', 5}, {'n', 6}}, {4, 6}, {3, 5}, {4, 6, 3, 5}},
    };
    for (const Case &c : cases) {
        LoginQueues q;
        for (const Op &op : c.ops) {
            if (op.kind == 'n')
                q.PushNow(op.id);
            else if (op.kind == 'l')
                q.PushLater(op.id);
            else
                q.Remove(op.id);
        }
        EXPECT_EQ(q.Now(), c.now) << c.name;
        EXPECT_EQ(q.Later(), c.later) << c.name;
        std::vector<int> order;
        // TakeNext returns false once nothing is left, which ends the loop and makes the Empty
        // check below meaningful.
        for (int id; q.TakeNext(id);)
            order.push_back(id);
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_TRUE(q.Empty()) << c.name;
    }
}

// A device whose logins fail waits longer after each failure, up to a cap,
// and starts afresh once it has answered; one queued now does not wait.
TEST(LoginQueues, FailedDevicesBackOffUntilTheyAnswer)
{
    // The wait doubles from one turn: with 100 ms, 6 failures give 100 * 32 = 3200. The tenth
    // would give 51200 and is cut to 30000. The row with 40 failures checks that a very large
    // count still yields the cap and does not overflow.
    const struct
    {
        int failures;
        int64_t ms;
    } waits[] = {{1, 100}, {2, 200}, {3, 400}, {6, 3200}, {9, 25600}, {10, 30000}, {40, 30000}};
    for (const auto &w : waits)
        EXPECT_EQ(LoginQueues::BackoffMs(w.failures, 100), w.ms) << w.failures << " failures";
    // Doubling would give 5 * 2048 = 10240 ms; the cap of 300 turns makes it 1500.
    EXPECT_EQ(LoginQueues::BackoffMs(12, 5), 1500) << "the cap is counted in turns";

    LoginQueues q;
    int id = 0;
    // The first failure at time 1000 makes device 7 due at 1100. It waits as a deferred device, so
    // the batch of first logins stays empty.
    q.Retry(7, 100, 1000);
    EXPECT_TRUE(q.TakeFirstLogins(16).empty());
    EXPECT_EQ(q.MsUntilDue(1000), 100);
    EXPECT_FALSE(q.TakeNext(id, 1099)) << "not before its back-off";
    ASSERT_TRUE(q.TakeNext(id, 1100));
    EXPECT_EQ(id, 7);
    q.Retry(7, 100, 1100);
    EXPECT_EQ(q.MsUntilDue(1100), 200) << "the second failure waits twice as long";
    q.PushLater(8); // never failed: due at once, and not held up by 7
    ASSERT_TRUE(q.TakeNext(id, 1101));
    EXPECT_EQ(id, 8);
    // Device 7 was not due before 1300, yet queuing it now lets it be taken at 1101.
    q.PushNow(7);
    ASSERT_TRUE(q.TakeNext(id, 1101)) << "a login asked for now does not wait";
    EXPECT_EQ(id, 7);
    // Both devices have been taken, and -1 means that nothing is waiting.
    EXPECT_EQ(q.MsUntilDue(1101), -1);

    q.Retry(7, 100, 2000);
    q.Answered(7);
    // Without the answer in between, this would be at least the second failure in a row and wait
    // 200 ms or more.
    q.Retry(7, 100, 3000);
    EXPECT_EQ(q.MsUntilDue(3000), 100) << "an answer resets the back-off";
    q.Answered(7);
    q.PushNow(7);
    q.PushNow(9);
    EXPECT_EQ(q.TakeFirstLogins(16), (std::vector<int>{7, 9}));
}

// The relogin schedule: which results end the retries, which stop them for
// good and which retry through the deferred queue.
TEST(ReloginSchedule, EachResultDecidesTheDevicesNextTurn)
{
    using A = CLoginDeviceMdl::ReloginAction;
    // The sign does not decide: -2 ends the retries just as 1 and 100 do, while 0 is retried.
    const struct
    {
        int result;
        A action;
    } cases[] = {
        {100, A::Done},  {1, A::Done},    {-2, A::Done},   {-7, A::Stop},   {-8, A::Stop},    {-28, A::Stop},
        {0, A::Retry},   {-1, A::Retry},  {-3, A::Retry},  {-4, A::Retry},  {-5, A::Retry},   {-10, A::Retry},
        {-11, A::Retry}, {-15, A::Retry}, {-27, A::Retry}, {-40, A::Retry}, {-100, A::Retry},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CLoginDeviceMdl::ActionFor(c.result), c.action) << "result " << c.result;
}

TEST(ReloginSchedule, TurnIsScalableAndRestoresItsDefault)
{
    // The turn is shared by the whole process, so the test must finish with the negative value
    // that brings back 100 ms.
    CLoginDeviceMdl::SetTurnMs(3);
    EXPECT_EQ(CLoginDeviceMdl::TurnMs(), 3);
    CLoginDeviceMdl::SetTurnMs(-1);
    EXPECT_EQ(CLoginDeviceMdl::TurnMs(), 100);
}

TEST(DeviceMessage, AlarmTimeIsReadAsLocalTimeAndInvalidDatesGiveZero)
{
    // Words 4 to 6 hold year, month and day, and words 8 to 10 the time. The 99 in word 7 must not
    // affect the result. The expected value is built from local time too, so the test holds in any
    // time zone.
    const struct
    {
        const char *name;
        int32_t words[11];
        int64_t expected;
    } cases[] = {
        {"valid",
         {2, 0, 0, 1, 2026, 12, 21, 99, 10, 20, 30},
         QDateTime(QDate(2026, 12, 21), QTime(10, 20, 30)).toSecsSinceEpoch()},
        {"month 13", {2, 0, 0, 1, 2026, 13, 1, 0, 0, 0, 0}, 0},
        {"hour 25", {2, 0, 0, 1, 2026, 1, 1, 0, 25, 0, 0}, 0},
        {"all zero", {}, 0},
    };
    for (const auto &c : cases) {
        CLoginDeviceMdl::DeviceMessage m;
        std::memset(&m, 0, sizeof m);
        std::memcpy(m.Data, c.words, sizeof c.words);
        EXPECT_EQ(CLoginDeviceMdl::AlarmTime(m), c.expected) << c.name;
    }
}

class LoginModule : public LibraryFixture
{
protected:
    void SetUp() override { StartLibrary({SimDevice("127.0.5.41")}); }
};

TEST_F(LoginModule, DeviceMessageBecomesAlarmNotificationWithItsFirst256Bytes)
{
    const int id = AddByAddress("127.0.5.41");
    // The login must have succeeded first, since the message is matched to its device by the login
    // handle.
    ASSERT_TRUE(recorder.WaitEvents(recorder.LoginEnded(id, 1)));
    Halvo_DeviceInfo d;
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(id, &d), 1);
    // Longer than the 256 bytes that are kept, so the message has to be cut; the eleven words lie
    // within the kept part.
    char buffer[300];
    std::memset(buffer, 0x7f, sizeof buffer);
    const int32_t words[11] = {3, 0, 0, 1, 2026, 12, 21, 0, 8, 9, 10};
    std::memcpy(buffer, words, sizeof words);
    CLoginDeviceMdl::OnMessage(d.LoginHandle, 6, buffer, int(sizeof buffer), Module());
    CLoginDeviceMdl::OnMessage(d.LoginHandle + 1000, 6, buffer, int(sizeof buffer), Module());
    const int when = int(QDateTime(QDate(2026, 12, 21), QTime(8, 9, 10)).toSecsSinceEpoch());
    EXPECT_TRUE(recorder.WaitNote([&](const Recorder::Note &n) {
        return n.code == TaskCode::DeviceAlarm && n.deviceId == id && n.p1 == 3 && n.p2 == 6 && n.p3 == 1 &&
               n.value1 == when;
    }));
    EXPECT_EQ(Module()->PendingMessages(), 0u) << "a message of an unknown handle is dropped";
}

// The address proposal in this computer's network: the first address after
// its own that gives no answer.
TEST_F(LoginModule, AutomaticAddressProposesTheFirstSilentAddress)
{
    struct Case
    {
        const char *name;
        QList<HostNetwork::Interface> interfaces;
        QSet<QString> answering;
        // 1 when a silent address was found, 0 when every candidate answered, -1 when no interface
        // is usable.
        int found;
        const char *ip;
    };
    HostNetwork::Interface lan;
    lan.up = true;
    lan.mac = QStringLiteral("02:00:00:00:00:20");
    // The unset address comes first, so the proposal has to skip it and work from the second one.
    lan.ipv4 = {{QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0")},
                {QStringLiteral("127.0.5.250"), QStringLiteral("255.255.255.0")}};
    HostNetwork::Interface down = lan;
    down.up = false;
    HostNetwork::Interface loopbackOnly = lan;
    loopbackOnly.ipv4 = {{QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}};
    const Case cases[] = {
        {"two taken", {lan}, {"127.0.5.251", "127.0.5.252"}, 1, "127.0.5.253"},
        {"all taken", {lan}, {"127.0.5.251", "127.0.5.252", "127.0.5.253", "127.0.5.254"}, 0, "127.0.5.251"},
        {"no interface up", {down}, {}, -1, ""},
        {"only the loopback address", {loopbackOnly}, {}, -1, ""},
    };
    for (const Case &c : cases) {
        HostNetwork::SetLister([&c] { return c.interfaces; });
        // This also ends the pinger's initial state, in which every host answers and no address
        // could be silent.
        pinger->Answer(c.answering);
        Halvo_AddressChange change;
        std::memset(&change, 0, sizeof change);
        FixedText::write(change.Lan.MAC, QByteArray("00:12:41:00:05:41"));
        const auto sameAnswer = [&](const Recorder::Event &e) {
            return e.category == 1 && e.code == 15 && e.a1 == 7 && e.a3 == c.found;
        };
        const int answered = recorder.CountEvents(sameAnswer);
        // Waiting on the count of all such events lets a wrong result fail at the next check at
        // once instead of running into the timeout. Counts are relative because two cases share
        // the result -1.
        const int before =
            recorder.CountEvents([](const Recorder::Event &e) { return e.category == 1 && e.code == 15; });
        ASSERT_EQ(Halvo_Client_GetAutoGetAddress(7, &change), 1) << c.name;
        ASSERT_TRUE(
            recorder.WaitEvents([](const Recorder::Event &e) { return e.category == 1 && e.code == 15; }, before + 1))
            << c.name;
        EXPECT_EQ(recorder.CountEvents(sameAnswer), answered + 1) << c.name;
        if (c.found >= 0) {
            EXPECT_EQ(FixedText::read(change.Lan.IP), QString(c.ip)) << c.name;
            EXPECT_EQ(FixedText::read(change.Lan.Gateway), QString("127.0.5.1")) << c.name;
            EXPECT_EQ(FixedText::read(change.Lan.Mask), QString("255.255.255.0")) << c.name;
            EXPECT_EQ(FixedText::read(change.HostMac), QString("02:00:00:00:00:20")) << c.name;
        }
        EXPECT_EQ(FixedText::read(change.Lan.MAC), QString("00:12:41:00:05:41"))
            << c.name << ": the device's MAC stays";
        // The pinger's list is not cleared between cases, so this covers the pings of the earlier
        // ones too.
        for (const auto &a : pinger->Asked())
            EXPECT_TRUE(a.host.startsWith("127.")) << "pinged " << a.host.toStdString();
    }
}

} // namespace
