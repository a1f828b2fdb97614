#include "CAppThread.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "DefaultUser.h"
#include "HalvoClient.h"
#include "PipelineTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

// The library as a program runs it: initialised, a local user logged in and
// the default fleet loaded, then left alone.
class IdleLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Halvo_Client_Init(0, &EventSink::Callback, &m_sink, HalvoClientType_Torvin), 0);
        ASSERT_GT(Halvo_Client_UserLogin(DefaultUser::kName, "admin", HALVO_USER_ACCOUNT_LOCAL, nullptr), 0);
    }
    void TearDown() override { Halvo_Client_UnInit(); }

    EventSink m_sink;
};

// Answers every login at once in the login module, so a round trip measures
// only the hops between the threads.
class RoundTrips
{
public:
    static void Callback(int category, int code, int, int, int, intptr_t, intptr_t, intptr_t, void *user)
    {
        if (category != 1 || code != 3)
            return;
        auto *self = static_cast<RoundTrips *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        ++self->m_arrived;
        self->m_cv.notify_all();
    }
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_arrived >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_arrived = 0;
};

} // namespace

TEST_F(IdleLibraryTest, ThreadsSleepUntilTheyAreGivenWork)
{
    // What the threads did in two seconds: the most wake-ups of one thread,
    // and the clock ticks of all.
    struct Window
    {
        long long cpuTicks = 0;
        long long mostWakeUps = 0;
        std::string busiest;
        int threads = 0;
    };
    const auto measure = [] {
        const std::map<int, ThreadUsage> before = ThreadUsages();
        QThread::msleep(2000);
        Window w;
        for (const auto &[tid, now] : ThreadUsages()) {
            const auto then = before.find(tid);
            if (then == before.end())
                continue;
            ++w.threads;
            w.cpuTicks += now.cpuTicks - then->second.cpuTicks;
            if (now.wakeUps - then->second.wakeUps > w.mostWakeUps) {
                w.mostWakeUps = now.wakeUps - then->second.wakeUps;
                w.busiest = std::to_string(tid) + " (" + now.name + ")";
            }
        }
        return w;
    };
    // The first logins of the fleet and the link check end when the machine's
    // load lets them: a window is measured again until one is quiet. A thread
    // that polls is never quiet, so it still fails, only later.
    // A thread that polled every 10 ms would wake 200 times in a window, one
    // that polled every 100 ms 20 times; clock ticks are 10 ms: two would be
    // 1 % of one core.
    const auto quiet = [](const Window &w) { return w.mostWakeUps <= 3 && w.cpuTicks <= 2; };
    QElapsedTimer waited;
    waited.start();
    Window w = measure();
    while (!quiet(w) && waited.elapsed() < 20000)
        w = measure();
    EXPECT_LE(w.mostWakeUps, 3) << "thread " << w.busiest;
    EXPECT_GE(w.threads, 8) << "the dispatch thread, the router and its modules run";
    EXPECT_LE(w.cpuTicks, 2);
}

TEST(IdleLibrary, APostWakesTheSleepingPipelineAtOnce)
{
    RoundTrips trips;
    ASSERT_EQ(Halvo_Client_Init(0, &RoundTrips::Callback, &trips, HalvoClientType_Torvin), 0);
    CMessageCenter::Existing()
        ->GetLogicMdl()
        ->Module(Module_LoginDevice)
        ->SetRequestHook([](CProcessBase &, const TaskEnvelope &) { return 1; });
    QThread::msleep(100); // every thread asleep
    QElapsedTimer timer;
    timer.start();
    // Each trip crosses the router twice, the login module and the dispatch
    // thread: threads that polled every 10 ms would need about 20 ms a trip.
    constexpr int kTrips = 50;
    for (int i = 1; i <= kTrips; ++i) {
        TaskRecord login = MakeRecord(TaskCode::LoginDevice, TaskKind_Request, 1);
        CAppThread::PostTask(login);
        ASSERT_TRUE(trips.WaitFor(i)) << "trip " << i;
        QThread::usleep(500); // back to sleep before the next
    }
    EXPECT_LT(timer.elapsed(), 250);
    QElapsedTimer stop;
    stop.start();
    EXPECT_EQ(Halvo_Client_UnInit(), 0);
    EXPECT_LT(stop.elapsed(), 1000) << "sleeping threads end as soon as they are asked";
}
