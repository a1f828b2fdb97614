/*
 * Runs a restartable worker loop whose pauses end early on a stop. Start raises the running flag
 * before the thread exists, and Stop lowers it, wakes a sleeping loop and waits for the thread to
 * finish.
 */
#include "CCyclerThread.h"

void CCyclerThread::SetFirstWindow(int window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firstWindow = window;
}

int CCyclerThread::FirstWindow() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstWindow;
}

void CCyclerThread::Start()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = true;
    }
    start(QThread::InheritPriority);
}

void CCyclerThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running = false;
        OnStop();
    }
    m_wake.notify_all();
    wait();
}

bool CCyclerThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool CCyclerThread::Sleep(std::chrono::milliseconds ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The flag is checked before waiting, so a stop asked earlier returns false at once.
    return !m_wake.wait_for(lock, ms, [this] { return !m_running; });
}
