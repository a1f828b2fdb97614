#pragma once

#include <QMutex>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// The two queues of devices that wait for a login: the immediate one is
// served first, the deferred one when the immediate one is empty. A device
// waits at most once: queueing it takes it out of both lists first. A device
// whose login failed waits in the deferred queue until its back-off has
// passed: one turn after the first failure, doubling with each further one
// up to MaxBackoffTurns turns, and forgotten once the device answers. Any
// thread may call; times are milliseconds of one steady clock.
class LoginQueues
{
public:
    static constexpr int MaxBackoffTurns = 300;

    void PushNow(int deviceId);
    void PushLater(int deviceId);
    // A failed login: to the back of the deferred queue, not due before its
    // back-off (in turns of turnMs) has passed.
    void Retry(int deviceId, int turnMs, int64_t nowMs);
    void Retry(int deviceId, int turnMs);
    // The device answered (logged in, or refused it for good): its next
    // failure starts the back-off afresh.
    void Answered(int deviceId);
    void Remove(int deviceId);
    // The front of the immediate queue, else the first device of the
    // deferred one that is due; false when none is.
    bool TakeNext(int &deviceId, int64_t nowMs);
    bool TakeNext(int &deviceId);
    // Up to max devices from the front of the immediate queue that have not
    // failed since they last answered: first logins, which need not wait a
    // turn each.
    std::vector<int> TakeFirstLogins(int max);
    // Milliseconds until the next deferred device is due (0: one is due
    // now), -1 when no device waits at all.
    int64_t MsUntilDue(int64_t nowMs) const;
    bool Empty() const;
    // Forgets every waiting device (another user's devices are not this one's).
    void Clear();
    std::deque<int> Now() const;
    std::deque<int> Later() const;
    // Called after every push, outside the lock, to wake whoever serves
    // the queues. Set before the queues are shared.
    void SetPushed(std::function<void()> pushed) { m_pushed = std::move(pushed); }

    static int64_t SteadyMs();
    // The wait after the n-th failure in a row (n from 1), in milliseconds.
    static int64_t BackoffMs(int failures, int turnMs);

private:
    struct Backoff
    {
        int failures = 0;
        int64_t dueMs = 0;
    };
    void RemoveLocked(int deviceId);
    void Pushed();

    mutable QMutex m_mutex;
    std::deque<int> m_now;
    std::deque<int> m_later;
    std::map<int, Backoff> m_backoff;
    std::function<void()> m_pushed;
};
