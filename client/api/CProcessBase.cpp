/*
 * Runs a module thread around one queue of envelopes. PostTask and Enqueue add copies from
 * whichever thread calls them; run takes them off one at a time through ProcessOne, which hands
 * them to HandleDirect or, by kind, to the request, reply and notification handlers. m_queueMutex
 * guards the queue and the hook and is released before a handler runs. A request waits in m_sent
 * under its sequence id until a reply with that id takes it out again. Stopping is a flag plus a
 * wake-up, followed by a wait on the fence.
 */
#include "CProcessBase.h"

namespace {
constexpr int kStopBoundMs = 5000;
} // namespace

std::atomic<int> CProcessBase::s_defaultStopTimeoutMs{kStopBoundMs};

CProcessBase::CProcessBase(CProcessBase *parent, bool direct) : m_parent(parent), m_direct(direct) {}

CProcessBase::~CProcessBase()
{
    m_stop.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Notifying under the lock matters: the flag is set outside it, and a thread that has just
        // tested the flag holds the lock until it really sleeps, so the wake-up cannot fall in
        // between.
        m_queueWake.notify_all();
    }
    m_fence.wait(*this);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }
    m_sent.Clear();
    m_pending.Clear();
}

int CProcessBase::PostTask(TaskEnvelope &envelope, CProcessBase *target)
{
    if (!target)
        target = m_parent;
    if (!target)
        return -1;
    // The request is stored and numbered before it is queued, because the target's thread may
    // answer before PostTask returns. Replies and notifications keep the sequence they came with.
    if (envelope.Task.Kind == TaskKind_Request)
        m_sent.Add(envelope, [](TaskEnvelope &e, int id) { e.Task.Sequence = id; });
    target->Enqueue(envelope);
    return 0;
}

void CProcessBase::Enqueue(const TaskEnvelope &envelope)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.push_back(envelope);
    m_queueWake.notify_one();
}

void CProcessBase::MakeReply(const TaskEnvelope &request, TaskEnvelope &reply, int result)
{
    // Copying the whole request keeps its Sequence, by which HandleByKind finds the stored request
    // again; only direction, kind and result change.
    reply = request;
    reply.Source = request.Target;
    reply.Target = request.Source;
    reply.Task.Kind = TaskKind_Reply;
    reply.Task.Result = result;
}

void CProcessBase::PostReply(const TaskEnvelope &request, int result)
{
    TaskEnvelope reply;
    MakeReply(request, reply, result);
    PostTask(reply);
}

void CProcessBase::PostToApp(const TaskRecord &task, ModuleId source)
{
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task = task;
    e.Task.Kind = TaskKind_Notify;
    e.Source = source;
    e.Target = Module_App;
    PostTask(e);
}

int CProcessBase::StorePendingTask(const TaskEnvelope &envelope)
{
    return m_pending.Add(envelope);
}

// Removes the entry as well, so a second take of the same id returns -1.
int CProcessBase::TakePendingTask(int id, TaskEnvelope &out)
{
    return m_pending.Take(id, out) ? 0 : -1;
}

void CProcessBase::Start(int priority)
{
    // Cleared before the thread starts; after an earlier StopThread, run would otherwise leave at
    // its first test.
    m_stop.store(false, std::memory_order_release);
    start(static_cast<QThread::Priority>(priority));
}

int CProcessBase::EffectiveStopTimeout(int timeoutMs)
{
    return timeoutMs == -1 ? s_defaultStopTimeoutMs.load() : timeoutMs;
}

void CProcessBase::SetDefaultStopTimeout(int timeoutMs)
{
    // A negative value restores the built-in bound: after 200, StopThread(-1) waits 200 ms; after
    // -1 it waits 5000 ms again.
    s_defaultStopTimeoutMs.store(timeoutMs < 0 ? kStopBoundMs : timeoutMs);
}

void CProcessBase::StopThread(int timeoutMs)
{
    m_stop.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queueWake.notify_all();
    }
    // After a timeout the stop flag stays set, so the run loop ends once the current handler
    // returns.
    if (!m_fence.wait(*this, QDeadlineTimer(EffectiveStopTimeout(timeoutMs))))
        exit(0);
}

void CProcessBase::WaitFinished()
{
    m_fence.wait(*this);
}

void CProcessBase::SetRequestHook(RequestHook hook)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_hook = std::move(hook);
}

bool CProcessBase::TakeFront(TaskEnvelope &out)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

std::size_t CProcessBase::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

bool CProcessBase::ProcessOne()
{
    TaskEnvelope envelope;
    RequestHook hook;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_queue.empty())
            return false;
        envelope = m_queue.front();
        m_queue.pop_front();
        // The hook is copied with the envelope so that both are used without the lock; a handler
        // may then post to its own module without a deadlock.
        hook = m_hook;
    }
    if (m_direct)
        HandleDirect(envelope);
    else
        HandleByKind(envelope, hook);
    return true;
}

void CProcessBase::HandleByKind(const TaskEnvelope &envelope, const RequestHook &hook)
{
    switch (envelope.Task.Kind) {
    case TaskKind_Request: {
        // A result of 0 sends nothing from here, so a handler that returns 0 posts its own reply
        // when one is due.
        const int result = hook ? hook(*this, envelope) : HandleRequest(envelope);
        if (result != 0 && m_parent) {
            TaskEnvelope reply;
            MakeReply(envelope, reply, result);
            m_parent->Enqueue(reply);
        }
        break;
    }
    case TaskKind_Reply: {
        TaskEnvelope request;
        // Take also removes the request, so a second reply with the same id, or one with an
        // unknown id, is dropped.
        if (m_sent.Take(envelope.Task.Sequence, request))
            HandleResponse(envelope, request);
        break;
    }
    case TaskKind_Notify:
        HandleNotify(envelope);
        break;
    default:
        break;
    }
}

void CProcessBase::run()
{
    // The flag is tested before each envelope, so a stop does not drain the queue: what is left
    // stays there until a new start or the destructor.
    while (!m_stop.load(std::memory_order_acquire)) {
        if (ProcessOne())
            continue;
        // An idle module sleeps until a post or its stop wakes it: both
        // notify under this lock, so neither is missed between the check
        // and the wait.
        std::unique_lock<std::mutex> lock(m_queueMutex);
        m_queueWake.wait(lock, [this] { return !m_queue.empty() || m_stop.load(std::memory_order_acquire); });
    }
    m_fence.markFinished();
}

void CProcessBase::HandleDirect(const TaskEnvelope &) {}

int CProcessBase::HandleRequest(const TaskEnvelope &)
{
    return 0;
}

void CProcessBase::HandleNotify(const TaskEnvelope &) {}

void CProcessBase::HandleResponse(const TaskEnvelope &, const TaskEnvelope &) {}
