#include "CMyThread.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>

namespace {
struct Worker
{
    std::atomic<int> runs{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

int32_t CountRun(void *arg)
{
    static_cast<Worker *>(arg)->runs.fetch_add(1);
    return 0;
}

// Each run writes its own slot without a lock: only the wait orders it before
// the caller's reads.
struct Slots
{
    std::atomic<int> next{0};
    int written[3] = {0, 0, 0};
};

int32_t WriteNextSlot(void *arg)
{
    auto *s = static_cast<Slots *>(arg);
    const int k = s->next.fetch_add(1, std::memory_order_relaxed);
    if (k < 3)
        s->written[k] = k + 1;
    return 0;
}

int32_t LoopUntilStopped(void *arg)
{
    auto *w = static_cast<Worker *>(arg);
    w->started.store(true);
    while (!w->stop.load())
        CMyThread::msleep(1);
    w->finished.store(true);
    return 0;
}
} // namespace

TEST(CMyThread, RunsTheFunctionOncePerStart)
{
    Worker w;
    CMyThread thread;
    thread.start();
    ASSERT_TRUE(thread.waitFinished(QDeadlineTimer(5000))) << "without a function it ends at once";
    thread.setCallback(&CountRun, &w);
    EXPECT_EQ(w.runs.load(), 0) << "setting the function does not start it";
    for (int i = 1; i <= 3; ++i) {
        thread.start();
        ASSERT_TRUE(thread.waitFinished(QDeadlineTimer(5000)));
        EXPECT_EQ(w.runs.load(), i);
    }
    Worker other;
    thread.setCallback(&CountRun, &other);
    thread.start();
    ASSERT_TRUE(thread.waitFinished(QDeadlineTimer(5000)));
    EXPECT_EQ(other.runs.load(), 1) << "the later argument replaces the earlier";
    EXPECT_EQ(w.runs.load(), 3);
}

// An owner that restarts its worker and waits only once, before it frees what
// the runs used (a page's save, run again on each click).
TEST(CMyThread, OneWaitComesAfterEveryEarlierRun)
{
    Slots s;
    CMyThread thread;
    thread.setCallback(&WriteNextSlot, &s);
    for (int i = 1; i <= 3; ++i) {
        thread.start();
        QElapsedTimer timer;
        timer.start();
        while (!thread.isFinished() && timer.elapsed() < 5000)
            CMyThread::msleep(1);
        ASSERT_TRUE(thread.isFinished()) << i;
    }
    ASSERT_TRUE(thread.waitFinished(QDeadlineTimer(5000)));
    EXPECT_EQ(s.written[0], 1);
    EXPECT_EQ(s.written[1], 2);
    EXPECT_EQ(s.written[2], 3);
}

TEST(CMyThread, DestructorWaitsForARunningFunction)
{
    Worker w;
    {
        CMyThread thread;
        thread.setCallback(&LoopUntilStopped, &w);
        thread.start();
        QElapsedTimer timer;
        timer.start();
        while (!w.started.load() && timer.elapsed() < 5000)
            CMyThread::msleep(1);
        ASSERT_TRUE(w.started.load());
        thread.exit(0); // the function runs no event loop: the exit request does not stop it
        EXPECT_FALSE(thread.waitFinished(QDeadlineTimer(50)));
        w.stop.store(true);
        // Destroying the object now must wait, not abort on a running thread.
    }
    EXPECT_TRUE(w.finished.load());
}

TEST(CMyThread, MsleepSleepsTheCaller)
{
    QElapsedTimer timer;
    timer.start();
    CMyThread::msleep(30);
    EXPECT_GE(timer.elapsed(), 29);
}
