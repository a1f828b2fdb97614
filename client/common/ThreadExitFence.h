#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>

// QThread::wait() synchronises inside QtCore, where ThreadSanitizer cannot see
// it, so whatever the thread wrote would look unordered against the waiter
// that then reads or frees it. The thread marks its end here as its last step
// (release) and the waiter reads the mark after a successful wait (acquire),
// which gives the order in a form every tool understands.
//
// One QThread object may run several times. The mark is a read-modify-write,
// so a wait after the last run is also ordered after every earlier one: a
// plain store would begin a new release sequence and leave the earlier runs'
// work unordered against a waiter that only waits once (an owner that frees
// what the earlier runs touched).
class ThreadExitFence
{
public:
    // Called by the thread itself, as the last statement of run().
    void markFinished() { (void)m_finished.exchange(true, std::memory_order_release); }

    // Waits for the thread; true when it has ended (or never ran).
    bool wait(QThread &thread, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever))
    {
        if (!thread.wait(deadline))
            return false;
        (void)m_finished.load(std::memory_order_acquire);
        return true;
    }

private:
    std::atomic<bool> m_finished{false};
};
