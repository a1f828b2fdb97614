#pragma once

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// A thread that runs while started and sleeps between steps on a condition
// that its stop wakes, so a stop returns as soon as the current step ends.
// Shared by the tour and alarm-link cyclers, which start from a first window.
class CCyclerThread : public QThread
{
public:
    void SetFirstWindow(int window);
    void Start();
    // Returns once the thread has left its loop.
    void Stop();
    bool IsRunning() const;

protected:
    CCyclerThread() = default;
    // Subclasses call Stop in their destructor, while they still exist.
    ~CCyclerThread() override = default;

    int FirstWindow() const;
    // Sleeps up to ms; false when a stop was asked (also before the sleep).
    bool Sleep(std::chrono::milliseconds ms);
    // Called with the lock held when a stop is asked.
    virtual void OnStop() {}

    mutable std::mutex m_mutex;

private:
    std::condition_variable m_wake;
    bool m_running = false;
    int m_firstWindow = 0;
};
