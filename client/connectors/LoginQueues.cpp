/*
 * Keeps the order in which devices get their login attempts. Devices enter through the push and
 * retry methods and leave through TakeNext or TakeFirstLogins, while m_backoff remembers failures
 * separately from the queues. That record survives taking and requeueing, so a further failure
 * lengthens the wait until Answered or Clear erases it. One mutex guards both queues and the
 * record.
 */
#include "LoginQueues.h"

#include <algorithm>
#include <chrono>

int64_t LoginQueues::SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t LoginQueues::BackoffMs(int failures, int turnMs)
{
    // A turn below 1 ms counts as 1. With turns of 1000 ms the second failure waits 2000 ms and
    // the ninth 256000; the tenth doubles to 512 turns and is capped at 300, or 300000 ms.
    const int64_t turn = std::max(turnMs, 1);
    int64_t turns = 1;
    for (int i = 1; i < failures && turns < MaxBackoffTurns; ++i)
        turns *= 2;
    return std::min<int64_t>(turns, MaxBackoffTurns) * turn;
}

// The caller must hold m_mutex. The back-off record stays, so removing a device from the queues
// does not reset its failure count.
void LoginQueues::RemoveLocked(int deviceId)
{
    m_now.erase(std::remove(m_now.begin(), m_now.end(), deviceId), m_now.end());
    m_later.erase(std::remove(m_later.begin(), m_later.end(), deviceId), m_later.end());
}

void LoginQueues::Pushed()
{
    if (m_pushed)
        m_pushed();
}

void LoginQueues::PushNow(int deviceId)
{
    {
        QMutexLocker lock(&m_mutex);
        RemoveLocked(deviceId);
        m_now.push_back(deviceId);
    }
    // Runs after the inner block has released m_mutex, because the callback may call back into the
    // queues and QMutex is not recursive by default.
    Pushed();
}

void LoginQueues::PushLater(int deviceId)
{
    {
        QMutexLocker lock(&m_mutex);
        RemoveLocked(deviceId);
        m_later.push_back(deviceId);
    }
    Pushed();
}

void LoginQueues::Retry(int deviceId, int turnMs, int64_t nowMs)
{
    {
        QMutexLocker lock(&m_mutex);
        RemoveLocked(deviceId);
        Backoff &b = m_backoff[deviceId];
        ++b.failures;
        b.dueMs = nowMs + BackoffMs(b.failures, turnMs);
        m_later.push_back(deviceId);
    }
    Pushed();
}

void LoginQueues::Retry(int deviceId, int turnMs)
{
    Retry(deviceId, turnMs, SteadyMs());
}

void LoginQueues::Answered(int deviceId)
{
    QMutexLocker lock(&m_mutex);
    m_backoff.erase(deviceId);
}

void LoginQueues::Remove(int deviceId)
{
    QMutexLocker lock(&m_mutex);
    RemoveLocked(deviceId);
}

bool LoginQueues::TakeNext(int &deviceId, int64_t nowMs)
{
    QMutexLocker lock(&m_mutex);
    if (!m_now.empty()) {
        deviceId = m_now.front();
        m_now.pop_front();
        return true;
    }
    // Devices still backing off are skipped, not waited for, so one behind them can go first. A
    // device without a record is due at once.
    const auto due = std::find_if(m_later.begin(), m_later.end(), [&](int id) {
        const auto b = m_backoff.find(id);
        return b == m_backoff.end() || b->second.dueMs <= nowMs;
    });
    if (due == m_later.end())
        return false;
    deviceId = *due;
    m_later.erase(due);
    return true;
}

bool LoginQueues::TakeNext(int &deviceId)
{
    return TakeNext(deviceId, SteadyMs());
}

std::vector<int> LoginQueues::TakeFirstLogins(int max)
{
    std::vector<int> taken;
    QMutexLocker lock(&m_mutex);
    // Stops at the first device with a failure on record instead of skipping it, so the queue's
    // order holds.
    while (int(taken.size()) < max && !m_now.empty() && m_backoff.count(m_now.front()) == 0) {
        taken.push_back(m_now.front());
        m_now.pop_front();
    }
    return taken;
}

int64_t LoginQueues::MsUntilDue(int64_t nowMs) const
{
    QMutexLocker lock(&m_mutex);
    if (!m_now.empty())
        return 0;
    // -1 marks that no device has been seen yet; overdue ones count as 0, so they cannot be
    // mistaken for it.
    int64_t wait = -1;
    for (int id : m_later) {
        const auto b = m_backoff.find(id);
        const int64_t left = b == m_backoff.end() ? 0 : std::max<int64_t>(b->second.dueMs - nowMs, 0);
        if (wait < 0 || left < wait)
            wait = left;
    }
    return wait;
}

bool LoginQueues::Empty() const
{
    QMutexLocker lock(&m_mutex);
    return m_now.empty() && m_later.empty();
}

void LoginQueues::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_now.clear();
    m_later.clear();
    m_backoff.clear();
}

std::deque<int> LoginQueues::Now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

std::deque<int> LoginQueues::Later() const
{
    QMutexLocker lock(&m_mutex);
    return m_later;
}
