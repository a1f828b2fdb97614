#pragma once

#include <QMutex>

#include <deque>
#include <functional>

// The two queues of devices that wait for a login: the immediate one is
// served first, the deferred one when the immediate one is empty. A device
// waits at most once: queueing it takes it out of both lists first. Any
// thread may call.
class LoginQueues
{
public:
    void PushNow(int deviceId);
    void PushLater(int deviceId);
    void Remove(int deviceId);
    // The front of the immediate queue, else of the deferred one; false when
    // both are empty.
    bool TakeNext(int &deviceId);
    bool Empty() const;
    // Forgets every waiting device (another user's devices are not this one's).
    void Clear();
    std::deque<int> Now() const;
    std::deque<int> Later() const;
    // Called after every push, outside the lock, to wake whoever serves
    // the queues. Set before the queues are shared.
    void SetPushed(std::function<void()> pushed) { m_pushed = std::move(pushed); }

private:
    void RemoveLocked(int deviceId);

    mutable QMutex m_mutex;
    std::deque<int> m_now;
    std::deque<int> m_later;
    std::function<void()> m_pushed;
};
