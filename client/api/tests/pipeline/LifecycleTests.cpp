/*
 * Runs the library from start to shut-down through its public calls and checks what has to hold at
 * each stage. Halvo_Client_Init brings up the message center, the router and their threads, and
 * Halvo_Client_UnInit takes them down until CMessageCenter::Existing() returns null again. In
 * between, requests go through CAppThread::PostTask to a module, and the replies and notifications
 * come back through the center's inbox to the client callback. The center is shared by the whole
 * process, so a test that starts the library also has to shut it down.
 */
#include "CAppThread.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "ClientResult.h"
#include "DrawCallbackTable.h"
#include "HalvoClient.h"
#include "PipelineTestSupport.h"
#include "connectors/CConfigureHandle.h"
#include "media/CDecodeChannelManager.h"
#include "media/CNetManager.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <thread>

TEST(Lifecycle, RepeatedInitAndUnInitLeaveNoThreadBehind)
{
    // A sanitizer starts a helper thread with the first thread of the
    // process; let that happen before the count is taken.
    std::thread([] {}).join();
    // Each round is compared with this one count, so a single thread left behind in a round is
    // enough to fail.
    const int baseline = StableThreadCount();
    EventSink sink;
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, HalvoClientType_Torvin), 0) << "round " << round;
        // The dispatch thread, the router and its five queue modules run.
        EXPECT_GE(ProcessThreadCount(), baseline + 7) << "round " << round;
        // The ASSERT protects the later steps: without a center the round has nothing to shut
        // down.
        ASSERT_NE(CMessageCenter::Existing(), nullptr) << "round " << round;
        ASSERT_EQ(Halvo_Client_UnInit(), 0) << "round " << round;
        EXPECT_EQ(CMessageCenter::Existing(), nullptr) << "round " << round;
        EXPECT_EQ(SettledThreadCount(baseline), baseline) << "round " << round;
    }
    // The channel manager can still be reached after the last UnInit and reports its full number
    // of channels.
    EXPECT_EQ(CDecodeChannelManager::Instance()->channelCount(), 448);
}

// Shutting down is allowed with nothing running, and twice in a row. The last check makes sure
// that UnInit does not create a center merely to release it.
TEST(Lifecycle, UnInitWithoutInitReturnsZero)
{
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
    EXPECT_EQ(CMessageCenter::Existing(), nullptr);
}

TEST(Lifecycle, SecondInitOnlySwapsTheCallback)
{
    EventSink first, second;
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &first, HalvoClientType_Torvin), 0);
    const int threads = StableThreadCount();
    // Kept to show that the second Init goes on with the same router object, not with a new one
    // that happens to have as many threads.
    CLogicMdl *router = CMessageCenter::Existing()->GetLogicMdl();
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &second, HalvoClientType_Selvane), 0);
    EXPECT_EQ(ProcessThreadCount(), threads) << "no second dispatch thread";
    EXPECT_EQ(CMessageCenter::Existing()->GetLogicMdl(), router);
    EXPECT_EQ(CNetManager::Instance()->user(), &second);

    // Takes the full way through the dispatch thread. Once the second sink has the event, the
    // empty first sink proves that the callback was replaced and not added.
    TaskRecord note = MakeRecord(TaskCode::SubConnectionBack, TaskKind_Notify, 3);
    CMessageCenter::Existing()->PushResult(note);
    ASSERT_TRUE(second.WaitFor(1));
    EXPECT_TRUE(first.Events().empty());
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
}

TEST(Lifecycle, NoCallbackBeforeInitOrAfterUnInit)
{
    EventSink sink;
    CMessageCenter::NotifyClient(1, 3, 1, 0, 1, 0, 0, 0);
    EXPECT_EQ(CMessageCenter::Existing(), nullptr) << "a notification must not create the center";
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    CMessageCenter::NotifyClient(1, 3, 1, 0, 1, 0, 0, 0);
    // No wait is needed, because NotifyClient calls the callback before it returns.
    EXPECT_EQ(sink.Events().size(), 1u);
    // While the callback is cleared, events are lost, not queued.
    CMessageCenter::Existing()->SetClientCallback(nullptr, nullptr);
    CMessageCenter::NotifyClient(1, 3, 2, 0, 1, 0, 0, 0);
    CMessageCenter::Existing()->SetClientCallback(&EventSink::Callback, &sink);
    EXPECT_EQ(sink.Events().size(), 1u);
    ASSERT_EQ(Halvo_Client_UnInit(), 0);
    CMessageCenter::NotifyClient(1, 3, 3, 0, 1, 0, 0, 0);
    TaskRecord late = MakeRecord(TaskCode::LoginDevice, TaskKind_Request, 4);
    // Posting after shut-down still returns 0, so the return value does not tell a caller that the
    // request went nowhere. The Sequence that stays 0 does.
    EXPECT_EQ(CAppThread::PostTask(late), 0);
    EXPECT_EQ(late.Sequence, 0) << "nothing is tracked without a message center";
    EXPECT_EQ(sink.Events().size(), 1u);
}

TEST(Lifecycle, RequestsTravelTheWholePipelineInPostingOrder)
{
    EventSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    // The hook has to be in place before the first request is posted, or early logins would be
    // handled without it.
    CLogicMdl *router = CMessageCenter::Existing()->GetLogicMdl();
    // The login module answers each login with a notification and a reply.
    router->Module(Module_LoginDevice)->SetRequestHook([](CProcessBase &module, const TaskEnvelope &request) {
        TaskEnvelope note = TaskEnvelope::zeroed();
        note.Task.Code = TaskCode::PtzMoveEnded;
        note.Task.Kind = TaskKind_Notify;
        note.Task.DeviceId = request.Task.DeviceId;
        note.Source = Module_LoginDevice;
        note.Target = Module_App;
        // Posted before the hook returns, so the notification gets ahead of the reply that is made
        // from the return value.
        module.PostTask(note);
        // The returned number becomes the Result of the reply and carries the device id, so each
        // reply can be matched to its request: device 3 gives -103.
        return -100 - request.Task.DeviceId;
    });

    constexpr int kRequests = 40;
    for (int i = 0; i < kRequests; ++i) {
        TaskRecord login = MakeRecord(TaskCode::LoginDevice, TaskKind_Request, i);
        ASSERT_EQ(CAppThread::PostTask(login), 0);
        // PostTask writes the number into the caller's record. A new center counts from 1, so
        // request 0 gets 1.
        EXPECT_EQ(login.Sequence, i + 1);
    }
    ASSERT_TRUE(sink.WaitFor(2 * kRequests));
    const std::vector<ClientEvent> events = sink.Events();
    ASSERT_EQ(events.size(), 2u * kRequests);
    // Each request fills two neighbouring slots. Request 3 has its notification in events[6] as
    // {3, 18, 3, ...} and its reply in events[7] with p3 = -103.
    for (int i = 0; i < kRequests; ++i) {
        EXPECT_EQ(events[2 * i], (ClientEvent{3, 18, i, 0, 0, 0, 0, 0})) << "notification of request " << i;
        EXPECT_EQ(events[2 * i + 1], (ClientEvent{1, 3, i, 0, -100 - i, 0, 0, 0})) << "reply of request " << i;
    }
    TaskRecord gone;
    EXPECT_EQ(CMessageCenter::Existing()->TakeTrackedRequest(1, gone), -1) << "the reply consumed its request";
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
}

TEST(Lifecycle, RepliesWithoutTrackedRequestRaiseNothing)
{
    EventSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    CMessageCenter *center = CMessageCenter::Existing();
    TaskRecord login = MakeRecord(TaskCode::LoginDevice, TaskKind_Request, 5);
    center->TrackRequest(login);
    // Copied only after TrackRequest has written the Sequence into login, because the reply finds
    // its request by that number.
    TaskRecord reply = login;
    reply.Kind = TaskKind_Reply;
    reply.Result = 1;
    TaskRecord stranger = reply;
    // Only one request is tracked, so this number belongs to none and the reply has to be dropped.
    stranger.Sequence = 4242;
    center->PushResult(stranger);
    center->PushResult(reply);
    center->PushResult(reply); // already taken by the first
    // A marker after them: once it arrives, the three replies were dispatched.
    TaskRecord marker = MakeRecord(TaskCode::SubConnectionBack, TaskKind_Notify);
    center->PushResult(marker);
    // Four records were pushed but two events are expected: the first matching reply and the
    // marker.
    ASSERT_TRUE(sink.WaitFor(2));
    const std::vector<ClientEvent> events = sink.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (ClientEvent{1, 3, 5, 0, 1, 0, 0, 0}));
    EXPECT_EQ(events[1].category, 2);
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
}

TEST(Lifecycle, RegisterAllCallbackKeepsDrawSlotsApart)
{
    int a = 0, b = 0, c = 0;
    // The addresses only have to differ from each other. The test compares them and does not call
    // them.
    void *fa = &a, *fb = &b, *fc = &c;
    EXPECT_EQ(Halvo_Client_RegisterAllCallback(0, 1, fa, &a), 1);
    // Same index as the call before but another type, so it must not replace fa in draw slot 1.
    EXPECT_EQ(Halvo_Client_RegisterAllCallback(3, 1, fb, &b), 1);
    EXPECT_EQ(Halvo_Client_RegisterAllCallback(1, 1, fc, &c), 1);
    EXPECT_EQ(Halvo_Client_RegisterAllCallback(2, 1, fc, &c), 1);
    // Index 4 and index -1 below also return 1, yet the port checks show that neither can be
    // reached through a port.
    EXPECT_EQ(Halvo_Client_RegisterAllCallback(0, 4, fb, &b), 1);
    EXPECT_EQ(Halvo_Client_RegisterAllCallback(0, -1, fb, &b), 1);

    const DrawCallbackTable &table = DrawCallbackTable::Instance();
    struct Case
    {
        int port;
        void *callback;
    } ports[] = {{0, nullptr}, {63, nullptr}, {64, fa}, {127, fa}, {128, nullptr}, {255, nullptr}, {256, nullptr}};
    // Each draw slot serves 64 ports: 64 / 64 and 127 / 64 both give slot 1, which holds fa, while
    // 63 falls in slot 0 and 128 in slot 2, which are empty. Port 256 would be slot 4 and finds
    // nothing.
    for (const Case &p : ports) {
        EXPECT_EQ(table.DrawEntryForPort(p.port).callback, p.callback) << "port " << p.port;
    }
    EXPECT_EQ(table.DrawEntry(1).user, &a);
    EXPECT_EQ(table.OtherEntry(1).callback, fc);
}

// Several cloud codes share one client code, positive values pass unchanged, and -1 turns into 0.
// Zero and the negative codes without a meaning of their own, such as -7 and -8 between two known
// groups, become -1.
TEST(Lifecycle, CloudCodesBecomeClientCodes)
{
    struct Case
    {
        int cloud;
        int client;
    } cases[] = {{-30, -5}, {-11, -5}, {-10, -5}, {-9, -5},  {-6, -5}, {-5, -5},  {-4, -5}, {-3, -5},
                 {-2, -5},  {-22, -7}, {-21, -8}, {-12, -4}, {-1, 0},  {-40, -1}, {-7, -1}, {-8, -1},
                 {-13, -1}, {-20, -1}, {-23, -1}, {-31, -1}, {0, -1},  {1, 1},    {5, 5}};
    for (const Case &c : cases)
        EXPECT_EQ(TranslateCloudResult(c.cloud), c.client) << "cloud code " << c.cloud;
}

namespace {
QStringList g_shutdownLines;
void CaptureShutdown(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_shutdownLines << text;
}
} // namespace

TEST(Lifecycle, ShutDownReleasesInItsOrder)
{
    EventSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    g_shutdownLines.clear();
    // Installed after Init, so that only lines from the shut-down are collected, and removed
    // before the checks.
    QtMessageHandler previous = qInstallMessageHandler(&CaptureShutdown);
    Halvo_Client_UnInit();
    qInstallMessageHandler(previous);

    const char *expected[] = {
        "CMessageCenter::Release before",
        "StopThread() before",
        "StopAllThread() before",
        "m_recordMdl->stopRecordThread() before",
        "m_monitorMdl->StopThread() before",
        " m_logDevMdl->StopThread before",
        "m_cfgMdl->StopThread() before",
        "m_devCtrlMdl->StopThread() before",
        "  m_playbackMdl->StopThread() before",
        "  m_playbackMdl->StopThread() after",
        "SAFE_DELETE(m_monitorMdl) before",
        "SAFE_DELETE(m_logDevMdl) before",
        "SAFE_DELETE(m_cfgMdl) before",
        "SAFE_DELETE(m_devCtrlMdl) before",
        "SAFE_DELETE(m_playbackMdl) before",
        "CMonitorHandle::UnInstance before",
        "CPlaybackHandle::UnInstance before",
        "CAlarmHandle::UnInstance before",
        "CConfigureHandle::UnInstance before",
        "CDataCenter::UnInstance before",
        "CDataCenter::UnInstance after",
        "~CAppThread after",
    };
    // Each step is searched for behind the line that matched the step before. Other lines may lie
    // in between, but a step that was logged too early is not found. Comparing the end of the line
    // allows for a prefix such as a time stamp.
    int from = 0;
    for (const char *step : expected) {
        int found = -1;
        for (int i = from; i < g_shutdownLines.size() && found < 0; ++i)
            if (g_shutdownLines[i].endsWith(QString::fromUtf8(step)))
                found = i;
        ASSERT_GE(found, 0) << "step \"" << step << "\" missing or out of order in:\n"
                            << g_shutdownLines.join("\n").toStdString();
        from = found + 1;
    }
    // The router's steps carry the time stamp in front.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} StopThread\\(\\) before$")
                    .match(g_shutdownLines.filter("StopThread() before").value(0))
                    .hasMatch());
}

TEST(Lifecycle, UnInitWaitsForARunningDeviceSearch)
{
    EventSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    // Marks a search as running before UnInit is called, so that the shut-down has something to
    // wait for.
    CConfigureHandle::Instance()->SetSearchIdle(false);
    // A second thread has to end the search, because the test thread is blocked inside UnInit
    // until then.
    std::thread search([] {
        QThread::msleep(150);
        CConfigureHandle::Instance()->SetSearchIdle(true);
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
    const qint64 elapsed = timer.elapsed();
    search.join();
    // The search thread may begin its 150 ms sleep shortly before the timer starts, so slightly
    // less is accepted.
    EXPECT_GE(elapsed, 140) << "the pipeline must outlive the search";
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(CMessageCenter::Existing(), nullptr);
}
