/*
 * Reads /proc/self/task to tell how many threads the process has and what each one costs. The
 * counting helpers poll, because a thread can leave that list a moment after the call that ended
 * it: one waits for a quiet spell, the other for a drop to a target, and both give up after about
 * two seconds and return the last count. The usage snapshot parses the stat and status files of
 * each thread and skips tool threads.
 */
#include "PipelineTestSupport.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    // Each change restarts the 50 ms quiet window; the 2000 ms limit ends the wait when the count
    // keeps changing.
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

namespace {
QByteArray ReadProcFile(const QString &path)
{
    QFile file(path);
    // A thread can end between the listing and this read, so a file that does not open counts as
    // empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

std::map<int, ThreadUsage> ThreadUsages()
{
    std::map<int, ThreadUsage> usages;
    const QStringList tids = QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        if (torvin::test::isToolThread(tid.toInt()))
            continue;
        const QString folder = QStringLiteral("/proc/self/task/") + tid;
        const QByteArray stat = ReadProcFile(folder + QStringLiteral("/stat"));
        // The name in parentheses may hold spaces; the fields after it do not.
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0)
            continue;
        ThreadUsage usage;
        usage.name = stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1).toStdString();
        // close + 2 steps over the parenthesis and the space behind it, so the split starts at the
        // state letter.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        // After the name: state is field 0, utime field 11, stime field 12.
        if (fields.size() > 12)
            usage.cpuTicks = fields[11].toLongLong() + fields[12].toLongLong();
        for (const QByteArray &line : ReadProcFile(folder + QStringLiteral("/status")).split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                usage.wakeUps = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        usages[tid.toInt()] = usage;
    }
    return usages;
}
