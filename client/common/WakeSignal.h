#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Lets a worker thread sleep until it is given work or asked to stop, and
// rest for a fixed period that a stop cuts short: an idle worker costs no CPU
// and no wake-up. A kick that comes while the worker is busy is kept, so the
// worker's next wait returns at once. Any thread may kick or stop.
class WakeSignal
{
public:
    void Kick()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_kicked = true;
        m_wake.notify_all();
    }
    void Stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_wake.notify_all();
    }
    // Before the worker starts again.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
        m_kicked = false;
    }
    bool Stopped() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stop;
    }
    // Until a kick (taken here) or the stop.
    void WaitForKick()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_kicked || m_stop; });
        m_kicked = false;
    }
    // The same, but no longer than ms.
    void WaitForKick(int64_t ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_kicked || m_stop; });
        m_kicked = false;
    }
    // Sleeps the period unless the stop comes first; false once stopped.
    bool Rest(int ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
        return !m_stop;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_kicked = false;
    bool m_stop = false;
};
