#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <future>
#include <thread>

TEST(WakeSignal, AKickThatCameWhileTheWorkerWasBusyIsKept)
{
    WakeSignal wake;
    wake.Kick();
    auto first = std::async(std::launch::async, [&] { wake.WaitForKick(); });
    ASSERT_EQ(first.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    // That wait took the kick: the next one sleeps until the next kick.
    QElapsedTimer timer;
    timer.start();
    std::thread kicker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        wake.Kick();
    });
    wake.WaitForKick();
    EXPECT_GE(timer.elapsed(), 95);
    kicker.join();
}

TEST(WakeSignal, StopEndsWaitsAndRestsAtOnce)
{
    WakeSignal wake;
    auto waiting = std::async(std::launch::async, [&] { wake.WaitForKick(); });
    auto resting = std::async(std::launch::async, [&] { return wake.Rest(60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QElapsedTimer timer;
    timer.start();
    wake.Stop();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    ASSERT_EQ(resting.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(resting.get()) << "a rest cut short by the stop says so";
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(wake.Stopped());
    wake.Reset();
    EXPECT_FALSE(wake.Stopped());
}

TEST(WakeSignal, ARestLastsItsPeriod)
{
    WakeSignal wake;
    wake.Kick(); // work does not shorten a rest, only the stop does
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(wake.Rest(100));
    EXPECT_GE(timer.elapsed(), 95);
}

// A program that has run a child process (the tools the library starts:
// sqlite3, ffprobe) still stops its workers in a way a thread checker
// follows: in a ThreadSanitizer build the stop below read as a race on the
// flag until child processes stopped sharing the parent's memory.
TEST(WakeSignal, AStopAfterAChildProcessRanIsSeenUnderTheLock)
{
    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0);
    WakeSignal wake;
    auto waiting = std::async(std::launch::async, [&] { wake.WaitForKick(); });
    wake.Stop();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(wake.Stopped());
}
