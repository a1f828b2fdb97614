/*
 * Checks how CProcessBase queues, numbers, answers and stops. The tests before the last two start
 * no thread: they post from one module to another and step the queues by hand with ProcessOne or
 * TakeFront, so the outcome does not depend on timing. A request goes into the child's queue, the
 * result of its hook decides whether a reply lands in the parent's queue, and the parent pairs
 * that reply with the stored request by sequence number. The last two tests start a real thread
 * and learn through a mutex and a condition variable when its handler runs.
 */
#include "CProcessBase.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Starts from a zeroed envelope, so Sequence is 0 until a post assigns one; the tests on numbering
// rely on that. Source and Target are defaults that a test may overwrite.
TaskEnvelope MakeTask(int code, int kind, int deviceId = 0)
{
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task.Code = code;
    e.Task.Kind = kind;
    e.Task.DeviceId = deviceId;
    e.Source = Module_App;
    e.Target = Module_Monitor;
    return e;
}

// A module that records what reaches its handlers.
class RecordingModule : public CProcessBase
{
public:
    using CProcessBase::CProcessBase;

    // Keeps a reply next to the request it was matched with, so a test can check both sides of the
    // pairing.
    struct Response
    {
        TaskEnvelope reply;
        TaskEnvelope request;
    };
    std::vector<Response> responses;
    std::vector<TaskEnvelope> notifications;

protected:
    void HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request) override
    {
        responses.push_back({reply, request});
    }
    void HandleNotify(const TaskEnvelope &envelope) override { notifications.push_back(envelope); }
};

} // namespace

TEST(ProcessBase, RequestGetsOneReplyOnlyForNonZeroResult)
{
    struct Case
    {
        const char *name;
        int handlerResult;
        // A result of 0 means that no answer is sent. A failure has to be non-zero to reach the
        // sender: -4 travels back just as 1 does.
        bool replied;
    } cases[] = {{"declined (0)", 0, false}, {"success (1)", 1, true}, {"failure (-4)", -4, true}};
    for (const Case &c : cases) {
        RecordingModule parent(nullptr, false);
        RecordingModule child(&parent, false);
        child.SetRequestHook([&](CProcessBase &, const TaskEnvelope &) { return c.handlerResult; });

        TaskEnvelope request = MakeTask(152, TaskKind_Request, 7);
        // A source other than the helper's default shows that the reply is addressed from the
        // request: its Target is the request's Source, and the other way round.
        request.Source = Module_Logic;
        request.Target = Module_Monitor;
        request.Task.Param1 = 3;
        // PostTask writes the new sequence number into the caller's envelope, which is why request
        // can be compared with the reply further down.
        ASSERT_EQ(parent.PostTask(request, &child), 0) << c.name;
        EXPECT_GT(request.Task.Sequence, 0) << c.name;
        ASSERT_TRUE(child.ProcessOne()) << c.name;

        ASSERT_EQ(parent.QueuedCount(), c.replied ? 1u : 0u) << c.name;
        if (!c.replied)
            continue;
        ASSERT_TRUE(parent.ProcessOne()) << c.name;
        ASSERT_EQ(parent.responses.size(), 1u) << c.name;
        const TaskEnvelope &reply = parent.responses[0].reply;
        EXPECT_EQ(reply.Task.Kind, TaskKind_Reply) << c.name;
        EXPECT_EQ(reply.Task.Result, c.handlerResult) << c.name;
        EXPECT_EQ(reply.Source, Module_Monitor) << c.name;
        EXPECT_EQ(reply.Target, Module_Logic) << c.name;
        EXPECT_EQ(reply.Task.Param1, 3) << c.name;
        EXPECT_EQ(reply.Task.Sequence, request.Task.Sequence) << c.name;
        // The handler also gets the request as it was posted, still of kind TaskKind_Request and
        // for device 7.
        EXPECT_EQ(parent.responses[0].request.Task.DeviceId, 7) << c.name;
        EXPECT_EQ(parent.responses[0].request.Task.Kind, TaskKind_Request) << c.name;
        EXPECT_EQ(child.QueuedCount(), 0u) << c.name;
    }
}

TEST(ProcessBase, ReplyWithUnknownOrUsedSequenceIsDropped)
{
    RecordingModule parent(nullptr, false);
    RecordingModule child(&parent, false);
    child.SetRequestHook([](CProcessBase &, const TaskEnvelope &) { return 1; });
    TaskEnvelope request = MakeTask(152, TaskKind_Request);
    parent.PostTask(request, &child);
    child.ProcessOne();
    TaskEnvelope reply;
    // Taking the reply out by hand instead of processing it leaves the request tracked, so the
    // same reply can be fed in twice below.
    ASSERT_TRUE(parent.TakeFront(reply));

    parent.Enqueue(reply);
    parent.Enqueue(reply); // the same reply again: its request is gone now
    TaskEnvelope stranger = reply;
    // Just one request was posted, so 999 matches nothing that the parent tracks.
    stranger.Task.Sequence = 999;
    parent.Enqueue(stranger);
    // Drains the queue. Of the three replies only the first still finds its request.
    while (parent.ProcessOne()) {
    }
    ASSERT_EQ(parent.responses.size(), 1u);
    EXPECT_EQ(parent.responses[0].reply.Task.Sequence, request.Task.Sequence);
}

TEST(ProcessBase, SequenceIdsStartAtOneAndNotificationsAreNotTracked)
{
    RecordingModule parent(nullptr, false);
    RecordingModule child(&parent, false);
    TaskEnvelope first = MakeTask(152, TaskKind_Request);
    TaskEnvelope note = MakeTask(168, TaskKind_Notify);
    TaskEnvelope second = MakeTask(153, TaskKind_Request);
    parent.PostTask(first, &child);
    parent.PostTask(note, &child);
    parent.PostTask(second, &child);
    // Numbers go to requests alone: the notification posted between them stays at 0 and uses none
    // up, so the second request gets 2 and not 3.
    EXPECT_EQ(first.Task.Sequence, 1);
    EXPECT_EQ(note.Task.Sequence, 0);
    EXPECT_EQ(second.Task.Sequence, 2);
    // Queue order is posting order.
    TaskEnvelope out;
    std::vector<int> codes;
    while (child.TakeFront(out))
        codes.push_back(out.Task.Code);
    EXPECT_EQ(codes, (std::vector<int>{152, 168, 153}));
}

TEST(ProcessBase, PostTaskWithoutParentOrTargetFails)
{
    CProcessBase orphan(nullptr, false);
    CProcessBase other(nullptr, false);
    TaskEnvelope request = MakeTask(152, TaskKind_Request);
    // Without a target argument the post goes to the parent. This module has none, so the call
    // gives -1 and nothing is queued or numbered.
    EXPECT_EQ(orphan.PostTask(request), -1);
    EXPECT_EQ(orphan.QueuedCount(), 0u);
    EXPECT_EQ(other.QueuedCount(), 0u);
    EXPECT_EQ(request.Task.Sequence, 0) << "a failed post must not track the request";

    CProcessBase child(&other, false);
    EXPECT_EQ(child.PostTask(request), 0) << "defaults to the parent";
    EXPECT_EQ(other.QueuedCount(), 1u);
}

TEST(ProcessBase, PendingTaskIsTakenOnce)
{
    CProcessBase module(nullptr, false);
    TaskEnvelope task = MakeTask(263, TaskKind_Request, 11);
    // Storing the same task twice makes two entries with ids of their own, counted from 1.
    const int id = module.StorePendingTask(task);
    const int next = module.StorePendingTask(task);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(next, 2);
    TaskEnvelope out = TaskEnvelope::zeroed();
    EXPECT_EQ(module.TakePendingTask(id, out), 0);
    EXPECT_EQ(out.Task.DeviceId, 11);
    // Taking an entry removes it, so a second try with id 1 gives -1, as does 77, which was never
    // handed out. The entry with id 2 is not affected.
    EXPECT_EQ(module.TakePendingTask(id, out), -1);
    EXPECT_EQ(module.TakePendingTask(77, out), -1);
    EXPECT_EQ(module.TakePendingTask(next, out), 0);
}

TEST(ProcessBase, StopWithoutLimitMeansFiveSeconds)
{
    // Here -1 marks that no limit was given. 0 is a limit of its own and is not replaced by the
    // default.
    EXPECT_EQ(CProcessBase::EffectiveStopTimeout(-1), 5000);
    EXPECT_EQ(CProcessBase::EffectiveStopTimeout(250), 250);
    EXPECT_EQ(CProcessBase::EffectiveStopTimeout(0), 0);
}

// Holds a handler inside its work and checks that StopThread comes back at its time limit instead
// of waiting for the handler to end.
TEST(ProcessBase, StopIsBoundedWhileAHandlerRunsLong)
{
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool release = false;

    CProcessBase parent(nullptr, false);
    CProcessBase module(&parent, false);
    module.SetRequestHook([&](CProcessBase &, const TaskEnvelope &) {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cv.notify_all();
        // The wait gives up the mutex while it blocks, so the test can lock it to read entered and
        // later to set release.
        cv.wait(lock, [&] { return release; });
        return 0;
    });
    module.Start(7);
    TaskEnvelope request = MakeTask(152, TaskKind_Request);
    parent.PostTask(request, &module);
    {
        // The stop is timed only once the handler is known to be inside; an earlier stop might end
        // the thread before it took the task.
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return entered; }));
    }

    // The default belongs to the class and not to one module, so it is lowered just for this stop
    // and set back to -1 before the checks, where later tests would otherwise inherit it.
    CProcessBase::SetDefaultStopTimeout(300);
    QElapsedTimer timer;
    timer.start();
    module.StopThread(-1);
    const qint64 elapsed = timer.elapsed();
    CProcessBase::SetDefaultStopTimeout(-1);
    // The 300 ms limit has to show in the measured time: 250 leaves some room for timer slack, and
    // 2000 stays well below the usual 5000 ms.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 2000);
    EXPECT_TRUE(module.isRunning()) << "the handler is still inside its work";

    {
        // The handler uses mutex, cv and release by reference, so it has to be let go and waited
        // for before these locals are destroyed.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    cv.notify_all();
    module.WaitFinished();
    EXPECT_FALSE(module.isRunning());
}

TEST(ProcessBase, RunningModuleIsWokenByAPost)
{
    // A post must not wait for the idle wait to run out: 50 hops in a row
    // would take at least half a second with a bare 10 ms sleep.
    std::mutex mutex;
    std::condition_variable cv;
    int handled = 0;
    CProcessBase parent(nullptr, false);
    CProcessBase module(&parent, false);
    module.SetRequestHook([&](CProcessBase &, const TaskEnvelope &) {
        std::lock_guard<std::mutex> lock(mutex);
        ++handled;
        cv.notify_all();
        return 0;
    });
    module.Start(7);
    QThread::msleep(30); // let the module go idle
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 50; ++i) {
        TaskEnvelope request = MakeTask(152, TaskKind_Request);
        parent.PostTask(request, &module);
        std::unique_lock<std::mutex> lock(mutex);
        // Waiting for each post before making the next one forces 50 separate wake-ups. Posted in
        // one go, a single wake-up could serve them all.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(2), [&] { return handled == i + 1; }));
        lock.unlock();
        QThread::usleep(200); // back to its wait
    }
    // 50 idle waits of 10 ms would take 500 ms, while the pauses of 200 microseconds add up to
    // about 10 ms, so a limit of 400 tells the two apart.
    EXPECT_LT(timer.elapsed(), 400);
    module.StopThread(-1);
}
