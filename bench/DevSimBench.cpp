// Live streams of the maker's SDK stand-in: frames per second delivered by one
// stream and by 64 concurrent streams, with the process CPU they cost; and,
// as a baseline for the framing work itself, how fast one stream frames the
// clip when nothing paces it.
#include "DevSimFleet.h"
#include "DevSimStreamer.h"
#include "Pardix.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

std::atomic<long> g_frames{0};

void onData(int, int, const unsigned char *, int, void *)
{
    g_frames.fetch_add(1, std::memory_order_relaxed);
}

void BM_LiveStreams(benchmark::State &state)
{
    const int streams = int(state.range(0));
    devsim::Device d;
    d.name = "bench";
    d.address = "127.0.0.200";
    d.analog = 64;
    d.users = {{"admin", "", false, 0}};
    devsim::Fleet::instance().setDevices({d});
    Pardix_Init(nullptr, nullptr);
    int error = 0;
    unsigned char info[PARDIX_DEVICE_INFO_SIZE];
    const int login = Pardix_Login("127.0.0.200", 34567, "admin", "", info, &error, 0);
    if (login <= 0) {
        state.SkipWithError("login failed");
        return;
    }
    for (auto _ : state) {
        std::vector<int> plays;
        for (int i = 0; i < streams; ++i) {
            const int client[5] = {i, 0, 0, 0, 0};
            const int play = Pardix_RealPlay(login, client);
            Pardix_SetRealDataCallback(play, onData, &g_frames);
            plays.push_back(play);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // let every stream settle
        g_frames = 0;
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = processCpuSeconds() - cpu0;
        const long frames = g_frames.load();
        for (int p : plays)
            Pardix_StopRealPlay(p, 0);
        // Each picture is followed by its audio frame: count pictures.
        state.counters["pictures_per_s"] = double(frames) / 2 / wall;
        state.counters["pictures_per_s_per_stream"] = double(frames) / 2 / wall / streams;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["cpu_percent_per_stream"] = 100.0 * cpu / wall / streams;
    }
    Pardix_Cleanup();
}
BENCHMARK(BM_LiveStreams)->Arg(1)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The framing of one clip without pacing: the headroom behind the 25 frames
// per second a live stream needs.
void BM_UnpacedFraming(benchmark::State &state)
{
    auto clip = devsim::Clip::load(devsim::clipPath(false, 0), false);
    if (!clip) {
        state.SkipWithError("no clip");
        return;
    }
    const int total = 2000;
    for (auto _ : state) {
        std::atomic<long> bytes{0};
        devsim::Streamer::Params p;
        p.mode = devsim::Streamer::Download;
        p.video = clip;
        p.width = 1280;
        p.height = 720;
        p.totalFrames = total;
        p.pace = 0;
        p.sink = [&](const uint8_t *, size_t len, size_t, int) { bytes += long(len); };
        const double cpu0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        {
            devsim::Streamer s(p);
            while (!s.done())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["pictures_per_s"] = total / wall;
        state.counters["cpu_us_per_picture"] = (processCpuSeconds() - cpu0) * 1e6 / total;
        state.counters["MB_per_s"] = double(bytes) / wall / 1e6;
    }
}
BENCHMARK(BM_UnpacedFraming)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The clips live in the build's application folder.
    qputenv("TORVIN_APP_DIR",
            qgetenv("TORVIN_APP_DIR").isEmpty() ? QByteArray(TORVIN_BENCH_APP_DIR) : qgetenv("TORVIN_APP_DIR"));
    if (qgetenv("TORVIN_HOME").isEmpty())
        qputenv("TORVIN_HOME", QDir::tempPath().toUtf8() + "/torvin-devsim-bench");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
