#pragma once

#include "NumberedStore.h"
#include "TaskRecord.h"
#include "ThreadExitFence.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A module thread of the request pipeline: a queue of envelopes that any
// thread may post to, handled one at a time on the module's own thread.
class CProcessBase : public QThread
{
public:
    // The parent is the router for every module and null for the router
    // itself; only the router sets the direct flag.
    CProcessBase(CProcessBase *parent, bool direct);
    // Waits for the thread without limit when it still runs (after a
    // StopThread whose wait timed out): a running QThread must not be
    // destroyed.
    ~CProcessBase() override;

    // Sends to the target (default: the parent); -1 when there is neither.
    // A request gets this module's next sequence id and is remembered until
    // its reply comes back.
    int PostTask(TaskEnvelope &envelope, CProcessBase *target = nullptr);
    // Appends a copy to this module's queue and wakes its thread.
    void Enqueue(const TaskEnvelope &envelope);

    static void MakeReply(const TaskEnvelope &request, TaskEnvelope &reply, int result);
    // Posts the reply of a request with its result.
    void PostReply(const TaskEnvelope &request, int result);
    // Posts a copy of task as a notification for the application side.
    void PostToApp(const TaskRecord &task, ModuleId source);

    int StorePendingTask(const TaskEnvelope &envelope);
    int TakePendingTask(int id, TaskEnvelope &out);

    virtual void Start(int priority);
    // Sets the stop flag and waits up to timeoutMs (-1: the default bound of
    // 5000 ms); when the wait times out the thread is asked to exit and left
    // to finish its handler.
    virtual void StopThread(int timeoutMs);
    // Waits without limit for the thread to end; owners call it before they
    // delete a module whose StopThread timed out inside a long handler.
    void WaitFinished();

    // Runs one queued envelope on the calling thread; false when the queue
    // was empty. The run loop calls it; tests call it to step a module.
    bool ProcessOne();
    // Takes the front envelope without handling it; false when empty.
    bool TakeFront(TaskEnvelope &out);
    std::size_t QueuedCount() const;
    bool IsStopRequested() const { return m_stop.load(std::memory_order_acquire); }

    // Lets a test answer this module's requests in place of its own handler.
    using RequestHook = std::function<int(CProcessBase &module, const TaskEnvelope &request)>;
    void SetRequestHook(RequestHook hook);

    // The bound that StopThread(-1) stands for; tests shorten it.
    static int EffectiveStopTimeout(int timeoutMs);
    static void SetDefaultStopTimeout(int timeoutMs);

    CProcessBase *ParentModule() const { return m_parent; }

protected:
    void run() override;
    virtual void HandleDirect(const TaskEnvelope &envelope);
    virtual int HandleRequest(const TaskEnvelope &envelope);
    virtual void HandleNotify(const TaskEnvelope &envelope);
    virtual void HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request);

    // Handles an envelope by its kind: a request through the hook or
    // HandleRequest (a non-zero result goes back to the parent as the reply),
    // a reply with its stored request, a notification.
    void HandleByKind(const TaskEnvelope &envelope, const RequestHook &hook);

private:
    CProcessBase *const m_parent;
    const bool m_direct;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<TaskEnvelope> m_queue;
    RequestHook m_hook;

    NumberedStore<TaskEnvelope> m_sent; // by sequence id
    NumberedStore<TaskEnvelope> m_pending;

    ThreadExitFence m_fence;

    static std::atomic<int> s_defaultStopTimeoutMs;
};
