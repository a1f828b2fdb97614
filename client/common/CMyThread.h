#pragma once

#include "ThreadExitFence.h"

#include <QThread>

#include <cstdint>

// A worker thread that runs one plain function with one pointer argument.
// The owner stops the work through a flag of its own that the function
// watches, then waits for the thread.
class CMyThread : public QThread
{
public:
    using ThreadFunction = int32_t (*)(void *);

    explicit CMyThread(QObject *parent = nullptr);

    // Destroying a running QThread aborts the process under Qt 6, so the
    // destructor asks the event loop to exit and then waits for the function
    // to return. An owner must still stop its function first (its own flag),
    // otherwise this waits for as long as the function runs.
    ~CMyThread() override;

    // Takes effect at the next start; replaces what was set before.
    void setCallback(ThreadFunction function, void *argument);

    // Sleep of the calling thread, for thread functions that pause.
    static void msleep(unsigned long milliseconds);

    // Waits like QThread::wait, with the end of the thread ordered before
    // the return (see ThreadExitFence).
    bool waitFinished(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

protected:
    void run() override;

private:
    ThreadFunction m_function = nullptr;
    void *m_argument = nullptr;
    ThreadExitFence m_fence;
};
