/*
 * Checks how notification records turn into the events a client sees. The fixture starts the
 * library with an EventSink as client callback and shuts it down after each test. Most tests build
 * a TaskRecord and pass it straight to CAppThread::DispatchNotify, so the sink can be read as soon
 * as the call returns. The last test pushes records into the message center's inbox instead, where
 * the library's own thread picks them up, and so has to wait for the events.
 */
#include "CAppThread.h"
#include "CMessageCenter.h"
#include "HalvoClient.h"
#include "PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cstring>
#include <mutex>

namespace {
// Stands for "a pointer to the record's Payload" in the expected events.
constexpr intptr_t kPayload = -12345;

// Shared between CaptureDebug and the test that reads it. Qt calls a message handler on whichever
// thread logs, so access goes through g_debugMutex.
QStringList g_debugLines;
std::mutex g_debugMutex;

void CaptureDebug(QtMsgType, const QMessageLogContext &, const QString &text)
{
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debugLines << text;
}

class DispatchTest : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, while TearDown still runs.
    void SetUp() override { ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, 0), 0); }
    void TearDown() override { Halvo_Client_UnInit(); }
    // Lives in the fixture, so it is destroyed only after TearDown has shut the library down and
    // can no longer be called.
    EventSink sink;
};
} // namespace

TEST_F(DispatchTest, NotificationsBecomeClientEventsWithTheirArguments)
{
    // The expected event lists category, code, p1, p2, p3, data, p4, p5. Inputs mostly differ from
    // each other so that a swapped field shows. For code 29 the device 7 becomes p1, Param1 = 1
    // becomes p2, Param2 = 5 becomes p3 and Value2 = 9 becomes data, while Param3 = 8 and Value1 =
    // 4 are dropped. For code 402 a negative Result gives p2 = Value1 and p3 = Result; otherwise
    // p3 is Param1 and data points to the payload.
    struct Case
    {
        const char *name;
        int code;
        int result, deviceId, p1, p2, p3, p4, v1, v2;
        ClientEvent expected;
    } cases[] = {
        // name, code, Result, DeviceId, Param1..4, Value1, Value2 -> event
        {"alarm", 5, 0, 7, 2, 3, 0, 0, 1700000000, 1, {8, 3, 7, 2, 1700000000, 1, 0, 0}},
        {"ptz move ended", 29, 0, 7, 1, 5, 8, 0, 4, 9, {3, 18, 7, 1, 5, 9, 0, 0}},
        {"monitor event 30", 30, 0, 7, 1, 5, 8, 0, 4, 9, {3, 19, 7, 1, 5, 9, 0, 0}},
        {"monitor event 31 (no Value2)", 31, 0, 7, 1, 5, 8, 0, 4, 9, {3, 20, 7, 1, 5, 0, 0, 0}},
        {"upgrade progress", 32, 0, 7, 1, 50, 3, -3, 12, 0, {4, 10, 7, 1, 50, 3, -3, 12}},
        {"sub-connection back", 37, 0, 7, 1, 2, 3, 4, 6, 9, {2, 4, 7, 6, 0, 0, 0, 0}},
        {"device log entry", 276, 0, 7, 3, 2, 1, 0, 4, 9, {1, 10, 7, 0, 3, kPayload, 0, 0}},
        {"device log ended", 277, 0, 7, 1, 2, 3, 0, 4, 9, {1, 11, 7, 1, 2, kPayload, 0, 0}},
        {"record query failed", 402, -4, 7, 5, 0, 0, 0, 2, 0, {1, 12, 7, 2, -4, 0, 0, 0}},
        {"record query failed (-1)", 402, -1, 7, 5, 0, 0, 0, 0, 0, {1, 12, 7, 0, -1, 0, 0, 0}},
        {"record file found", 402, 0, 7, 5, 0, 0, 0, 2, 0, {1, 12, 7, 0, 5, kPayload, 0, 0}},
        {"record file found (Result 3)", 402, 3, 7, 5, 0, 0, 0, 2, 0, {1, 12, 7, 0, 5, kPayload, 0, 0}},
    };
    for (const Case &c : cases) {
        TaskRecord n = MakeRecord(c.code, TaskKind_Notify, c.deviceId);
        n.Result = c.result;
        n.Param1 = c.p1;
        n.Param2 = c.p2;
        n.Param3 = c.p3;
        n.Param4 = c.p4;
        n.Value1 = c.v1;
        n.Value2 = c.v2;
        std::strcpy(n.Payload, "payload text");
        sink.Clear();
        CAppThread::DispatchNotify(n);
        const std::vector<ClientEvent> events = sink.Events();
        ASSERT_EQ(events.size(), 1u) << c.name;
        ClientEvent expected = c.expected;
        // The address is known only once n exists, so it is filled in for each case here.
        if (expected.data == kPayload)
            expected.data = reinterpret_cast<intptr_t>(n.Payload);
        EXPECT_EQ(events[0], expected) << c.name << ": got (" << events[0].category << "," << events[0].code << ", "
                                       << events[0].p1 << ", " << events[0].p2 << ", " << events[0].p3 << ", "
                                       << events[0].data << ", " << events[0].p4 << ", " << events[0].p5 << ")";
        // Only these cases carry a pointer in data; the others hold a plain number. The text can
        // be read because n is still in scope.
        if (expected.data == reinterpret_cast<intptr_t>(n.Payload)) {
            EXPECT_STREQ(reinterpret_cast<const char *>(events[0].data), "payload text") << c.name;
        }
    }
}

TEST_F(DispatchTest, CodesWithoutActionRaiseNothing)
{
    for (int code : {9, 13, 14, 33, 0, 39, 100, 101, 999}) {
        TaskRecord n = MakeRecord(code, TaskKind_Notify, 7);
        sink.Clear();
        CAppThread::DispatchNotify(n);
        EXPECT_TRUE(sink.Events().empty()) << "code " << code;
    }
}

TEST_F(DispatchTest, UpgradeProgressOfNoDeviceWritesTheDebugLine)
{
    // The handler applies to the whole process, so the previous one is put back before the first
    // ASSERT, which could leave the test early.
    QtMessageHandler previous = qInstallMessageHandler(&CaptureDebug);
    TaskRecord n = MakeRecord(32, TaskKind_Notify, -1);
    n.Param1 = 2;
    n.Param2 = 100;
    n.Param3 = 0;
    n.Value1 = -1;
    CAppThread::DispatchNotify(n);
    qInstallMessageHandler(previous);
    const std::vector<ClientEvent> events = sink.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (ClientEvent{4, 10, -1, 2, 100, 0, 0, -1}));
    std::lock_guard<std::mutex> lock(g_debugMutex);
    // QStringList::contains compares whole lines, so the three spaces inside the text count.
    EXPECT_TRUE(g_debugLines.contains("LOT_Notify_UpdateDeviceUpgradeProgress   lDeviceID = -1"))
        << g_debugLines.join("|").toStdString();
}

TEST_F(DispatchTest, InboxEntriesReachTheClientInOrder)
{
    CMessageCenter *center = CMessageCenter::Existing();
    constexpr int kCount = 100;
    for (int i = 0; i < kCount; ++i) {
        // Odd entries use code 29 and arrive as category 3, even ones use code 37 and arrive as
        // category 2. The device id is the index, so p1 shows the position in which each was
        // pushed.
        TaskRecord n = MakeRecord(i % 2 ? 29 : 37, TaskKind_Notify, i);
        center->PushResult(n);
    }
    ASSERT_TRUE(sink.WaitFor(kCount));
    const std::vector<ClientEvent> events = sink.Events();
    ASSERT_EQ(events.size(), std::size_t(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(events[i].p1, i) << "entry " << i;
        EXPECT_EQ(events[i].category, i % 2 ? 3 : 2) << "entry " << i;
    }
}
