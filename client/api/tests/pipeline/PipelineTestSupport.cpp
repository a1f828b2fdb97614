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
