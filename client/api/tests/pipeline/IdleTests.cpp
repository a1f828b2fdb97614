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
    QThread::msleep(500); // the first logins of the fleet and the link check end
    const std::map<int, ThreadUsage> before = ThreadUsages();
    QThread::msleep(2000);
    const std::map<int, ThreadUsage> after = ThreadUsages();
    long long cpuTicks = 0;
    int threads = 0;
    for (const auto &[tid, now] : after) {
        const auto then = before.find(tid);
        if (then == before.end())
            continue;
        ++threads;
        cpuTicks += now.cpuTicks - then->second.cpuTicks;
        // A thread that polled every 10 ms would wake 200 times, one that
        // polled every 100 ms 20 times.
        EXPECT_LE(now.wakeUps - then->second.wakeUps, 3) << "thread " << tid << " (" << now.name << ")";
    }
    EXPECT_GE(threads, 8) << "the dispatch thread, the router and its modules run";
    // Clock ticks of 10 ms: two would be 1 % of one core.
    EXPECT_LE(cpuTicks, 2);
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
