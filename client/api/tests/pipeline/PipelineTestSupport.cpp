#include "PipelineTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

int ProcessThreadCount()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int StableThreadCount()
{
    QElapsedTimer timer, stable;
    timer.start();
    stable.start();
    int count = ProcessThreadCount();
    while (stable.elapsed() < 50 && timer.elapsed() < 2000) {
        QThread::msleep(2);
        const int now = ProcessThreadCount();
        if (now != count) {
            count = now;
            stable.restart();
        }
    }
    return count;
}

int SettledThreadCount(int expected)
{
    QElapsedTimer timer;
    timer.start();
    int count = ProcessThreadCount();
    while (count > expected && timer.elapsed() < 2000) {
        QThread::msleep(5);
        count = ProcessThreadCount();
    }
    return count;
}

#if defined(__SANITIZE_THREAD__)
// QtCore is not built for ThreadSanitizer: QThread::wait() orders the end of a
// thread through QtCore's own futex-based mutex, which the tool cannot see, so
// destroying a finished QThread's wait condition looks like a race with the
// thread's last wake-up. Our own code orders a thread's end explicitly
// (ThreadExitFence); only that QtCore-internal pair is silenced.
extern "C" __attribute__((visibility("default"))) const char *__tsan_default_suppressions()
{
    return "race:QWaitCondition::~QWaitCondition\n";
}
#endif
