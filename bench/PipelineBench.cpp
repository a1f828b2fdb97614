// Round trip of one request through the running pipeline (export side ->
// router -> owning module -> router -> inbox -> dispatch thread -> client
// callback), and the same hops in a pipeline whose threads poll their queues
// with a bare 10 ms sleep, the design the condition waits replace.

#include "CAppThread.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "HalvoClient.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// One request at a time: the poster stamps the post, the callback stamps the
// arrival and wakes the poster.
struct RoundTrip
{
    std::mutex mutex;
    std::condition_variable done;
    bool arrived = false;
    Clock::time_point arrival;

    void Arrive()
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex);
        arrival = now;
        arrived = true;
        done.notify_one();
    }
    Clock::time_point Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return arrived; });
        arrived = false;
        return arrival;
    }
};

void OnClientEvent(int category, int code, int, int, int, intptr_t, intptr_t, intptr_t, void *user)
{
    if (category == 1 && code == 3)
        static_cast<RoundTrip *>(user)->Arrive();
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Median round trip of the sleep-polling design, measured first in this run.
double g_sleepPollingMedianUs = 0;

// Sets the counters; returns the median.
double ReportLatencies(benchmark::State &state, std::vector<double> &us)
{
    if (us.empty())
        return 0;
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    state.counters["median_us"] = median;
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["max_us"] = us.back();
    return median;
}

// CPU time of the process over 1.5 s of wall time, in percent of one core.
double IdleCpuPercent()
{
    const double cpu0 = CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * (CpuSeconds() - cpu0) / wall;
}

// The same hops with threads that poll their queue and sleep 10 ms whenever
// it is empty: router (both ways), module, dispatch thread.
class SleepPollingPipeline
{
public:
    // extraIdle polling threads make it as many threads as the library's
    // pipeline runs (router, five modules, dispatch thread).
    SleepPollingPipeline(RoundTrip &trip, int extraIdle) : m_trip(trip), m_idle(extraIdle)
    {
        for (auto &q : m_idle)
            m_threads.emplace_back([this, &q] { Loop(q, [](int) {}); });
        m_threads.emplace_back(
            [this] { Loop(m_router, [this](int kind) { Push(kind == 0 ? m_module : m_inbox, kind); }); });
        m_threads.emplace_back([this] { Loop(m_module, [this](int) { Push(m_router, 1); }); });
        m_threads.emplace_back([this] { Loop(m_inbox, [this](int) { m_trip.Arrive(); }); });
    }
    ~SleepPollingPipeline()
    {
        m_stop = true;
        for (auto &t : m_threads)
            t.join();
    }
    void Post() { Push(m_router, 0); }

private:
    struct Queue
    {
        std::mutex mutex;
        std::deque<int> items;
    };
    static void Push(Queue &q, int kind)
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.items.push_back(kind);
    }
    template <typename Handle> void Loop(Queue &q, Handle handle)
    {
        while (!m_stop) {
            int kind = -1;
            {
                std::lock_guard<std::mutex> lock(q.mutex);
                if (!q.items.empty()) {
                    kind = q.items.front();
                    q.items.pop_front();
                }
            }
            if (kind < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            else
                handle(kind);
        }
    }

    RoundTrip &m_trip;
    Queue m_router, m_module, m_inbox;
    std::vector<Queue> m_idle;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

void BM_SleepPollingRoundTrip(benchmark::State &state)
{
    RoundTrip trip;
    SleepPollingPipeline pipeline(trip, 0);
    std::vector<double> us;
    for (auto _ : state) {
        const Clock::time_point posted = Clock::now();
        pipeline.Post();
        const Clock::time_point arrived = trip.Wait();
        const double elapsed = std::chrono::duration<double>(arrived - posted).count();
        state.SetIterationTime(elapsed);
        us.push_back(elapsed * 1e6);
    }
    g_sleepPollingMedianUs = ReportLatencies(state, us);
}
BENCHMARK(BM_SleepPollingRoundTrip)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// The pipeline of the library, answering logins at once in the login module.
void BM_PipelineRoundTrip(benchmark::State &state)
{
    RoundTrip trip;
    Halvo_Client_Init(0, &OnClientEvent, &trip, HalvoClientType_Torvin);
    CMessageCenter::Existing()
        ->GetLogicMdl()
        ->Module(Module_LoginDevice)
        ->SetRequestHook([](CProcessBase &, const TaskEnvelope &) { return 1; });
    std::vector<double> us;
    for (auto _ : state) {
        TaskRecord login = TaskRecord::zeroed();
        login.Code = TaskCode::LoginDevice;
        login.Kind = TaskKind_Request;
        login.DeviceId = 1;
        const Clock::time_point posted = Clock::now();
        CAppThread::PostTask(login);
        const Clock::time_point arrived = trip.Wait();
        const double elapsed = std::chrono::duration<double>(arrived - posted).count();
        state.SetIterationTime(elapsed);
        us.push_back(elapsed * 1e6);
    }
    Halvo_Client_UnInit();
    const double median = ReportLatencies(state, us);
    if (median > 0 && g_sleepPollingMedianUs > 0)
        state.counters["sleep_design_over_pipeline"] = g_sleepPollingMedianUs / median;
}
BENCHMARK(BM_PipelineRoundTrip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// CPU that the started, idle pipeline uses, over 1.5 s of wall time.
void BM_PipelineIdleCpu(benchmark::State &state)
{
    RoundTrip trip;
    Halvo_Client_Init(0, &OnClientEvent, &trip, HalvoClientType_Torvin);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    double percent = 0;
    for (auto _ : state)
        percent = IdleCpuPercent();
    Halvo_Client_UnInit();
    state.counters["idle_cpu_percent"] = percent;
}
BENCHMARK(BM_PipelineIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// The sleep-polling design with as many threads, for comparison.
void BM_SleepPollingIdleCpu(benchmark::State &state)
{
    RoundTrip trip;
    SleepPollingPipeline pipeline(trip, 4);
    double percent = 0;
    for (auto _ : state)
        percent = IdleCpuPercent();
    state.counters["idle_cpu_percent"] = percent;
}
BENCHMARK(BM_SleepPollingIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
