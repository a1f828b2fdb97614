// The live-view page on the simulated fleet through the client library, as
// the program runs it: channels opened through the page's realPlay slot (the
// device tree's double-click), streams from the simulated devices, decoded by
// the maker's player and shown in the page's windows.
//   BM_LiveWindows/windows:N  N windows playing sub streams over a measured
//     span: CPU of the whole process (getrusage, in % of one core; the
//     simulated devices stream from inside it, and N = 0 is the idle page
//     as the baseline), frames
//     the player received, decoded and showed per window and second, and the
//     frames it received but never showed (dropped from its queue, or decoded
//     and replaced by a newer picture before the window got it), and the
//     decode channels' own frame rate as their draw callback reports it.
//   BM_DoubleClickToFirstPicture  time from a double-click on a channel in
//     the page's device tree to the first decoded picture reaching the
//     window's video layer.
// The fleet is four NVRs of 16 channels on 127.0.0.41 to 127.0.0.44, written
// as fleet.json into a fresh data root.
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CRealPlayWidget.h"
#include "HalvoClient.h"
#include "LiveFleet.h"
#include "LivePageBench.h"
#include "OstrelEngine.h"
#include "media/CDecodeChannelManager.h"
#include "media/CDecodeSoftChannel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

constexpr int Devices = 4;
constexpr int ChannelsPerDevice = 16;
constexpr int FrameRate = 25;
constexpr int SpanMs = 5000;

std::vector<int> g_devices;
CRealPlayWidget *g_page = nullptr;

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Counts
{
    quint64 received = 0; // decoded plus dropped before decoding
    quint64 decoded = 0;
    quint64 shown = 0;
    quint64 lost = 0; // dropped before decoding, or decoded and never shown
};

Counts counts(int windows)
{
    Counts c;
    for (int w = 0; w < windows; ++w) {
        const auto *port = ostrelEngine().port(g_page->firstWnd() + w);
        c.decoded += port->decodedFrames();
        c.received += port->decodedFrames() + port->droppedUnits();
        c.shown += port->deliveredPictures();
        c.lost += port->droppedUnits() + port->lostPictures();
    }
    return c;
}

// Mean over the windows of the decode channel's own frame rate, the one its
// draw callback reports.
double channelFrameRate(int windows)
{
    double sum = 0;
    for (int w = 0; w < windows; ++w) {
        if (auto *c = dynamic_cast<CDecodeSoftChannel *>(
                CDecodeChannelManager::Instance()->getChannel(g_page->firstWnd() + w)))
            sum += c->FrameRate();
    }
    return windows ? sum / windows : 0.0;
}

// Opens the first `windows` channels of the fleet, one per window, as the
// device tree asks the page: the window is made current, then realPlay.
void openChannels(int windows)
{
    for (int w = 0; w < windows; ++w) {
        g_page->setCurrentWnd(g_page->firstWnd() + w);
        g_page->onRealPlay(g_devices[size_t(w / ChannelsPerDevice)], w % ChannelsPerDevice, 1, 1);
    }
}

void closeChannels(int windows)
{
    for (int w = 0; w < windows; ++w)
        g_page->onStopRealPlay(g_devices[size_t(w / ChannelsPerDevice)], w % ChannelsPerDevice);
    LiveFleet::waitFor(
        [windows] {
            for (int w = 0; w < windows; ++w)
                if (ostrelEngine().port(g_page->firstWnd() + w)->isOpen())
                    return false;
            return true;
        },
        10000);
}

bool allShowPictures(int windows, int timeoutMs)
{
    return LiveFleet::waitFor(
        [windows] {
            for (int w = 0; w < windows; ++w)
                if (!LiveFleet::hasPicture(g_page->firstWnd() + w))
                    return false;
            return true;
        },
        timeoutMs);
}

void BM_LiveWindows(benchmark::State &state)
{
    const int windows = int(state.range(0));
    if (!g_page) {
        state.SkipWithError("the simulated fleet did not log in");
        return;
    }
    g_page->display()->setWindowMode(windows);
    openChannels(windows);
    if (!allShowPictures(windows, 30000)) {
        closeChannels(windows);
        state.SkipWithError("not every window showed a picture");
        return;
    }
    LiveFleet::waitFor([] { return false; }, 1000); // past the first key frames
    double cpu = 0, wall = 0, channelRate = 0;
    Counts delta;
    for (auto _ : state) {
        const Counts before = counts(windows);
        const double cpuStart = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        LiveFleet::waitFor([&clock] { return clock.elapsed() >= SpanMs; }, SpanMs + 1000);
        const double spanS = double(clock.nsecsElapsed()) / 1e9;
        const double spanCpu = cpuSeconds() - cpuStart;
        const Counts after = counts(windows);
        channelRate = channelFrameRate(windows);
        cpu += spanCpu;
        wall += spanS;
        delta.received += after.received - before.received;
        delta.decoded += after.decoded - before.decoded;
        delta.shown += after.shown - before.shown;
        delta.lost += after.lost - before.lost;
        state.SetIterationTime(spanS);
    }
    closeChannels(windows);
    const double perWindowSecond = windows ? 1.0 / (double(windows) * wall) : 0.0;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    if (windows) {
        state.counters["cpu_percent_per_window"] = 100.0 * cpu / wall / windows;
        state.counters["fps_sent"] = FrameRate;
        state.counters["fps_channel"] = channelRate;
    }
    state.counters["fps_received"] = double(delta.received) * perWindowSecond;
    state.counters["fps_decoded"] = double(delta.decoded) * perWindowSecond;
    state.counters["fps_shown"] = double(delta.shown) * perWindowSecond;
    // Received minus shown also counts the pictures still on their way to
    // the windows when the span ends; the ports count the ones really lost.
    state.counters["frames_unshown_at_end"] = double(delta.received - std::min(delta.received, delta.shown));
    state.counters["frames_dropped"] = double(delta.lost);
    state.counters["dropped_percent"] = delta.received ? 100.0 * double(delta.lost) / double(delta.received) : 0.0;
}

void BM_DoubleClickToFirstPicture(benchmark::State &state)
{
    if (!g_page) {
        state.SkipWithError("the simulated fleet did not log in");
        return;
    }
    g_page->display()->setWindowMode(4);
    const int window = g_page->firstWnd();
    const auto *port = ostrelEngine().port(window);
    int channel = 0;
    double worst = 0;
    for (auto _ : state) {
        const quint64 before = port->deliveredPictures();
        QElapsedTimer clock;
        clock.start();
        g_page->setCurrentWnd(window);
        if (!LiveFleet::doubleClickChannel(*g_page->deviceTree()->tree(), g_devices[0], channel, 10000)) {
            state.SkipWithError("the device tree has no row for the channel");
            break;
        }
        const bool shown = LiveFleet::waitFor([&] { return port->deliveredPictures() > before; }, 10000);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        if (!shown) {
            state.SkipWithError("no picture within 10 s");
            break;
        }
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        state.PauseTiming();
        g_page->onStopRealPlay(g_devices[0], channel);
        LiveFleet::waitFor([port] { return !port->isOpen(); }, 10000);
        // A picture still on its way to the layer must not count for the
        // next open.
        LiveFleet::waitFor([] { return false; }, 200);
        channel = (channel + 1) % ChannelsPerDevice;
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = 1e3 * worst;
    state.SetLabel("4 windows shown, the stream the page chooses for them");
}

BENCHMARK(BM_LiveWindows)
    ->Arg(0)
    ->Arg(16)
    ->Arg(64)
    ->ArgName("windows")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DoubleClickToFirstPicture)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    LivePageBench bench(TORVIN_BENCH_APP_DIR);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<LivePageBench::Device> fleet;
    for (int d = 0; d < Devices; ++d)
        fleet.push_back({"127.0.0." + QByteArray::number(41 + d), "Bench NVR " + QByteArray::number(d + 1),
                         QStringLiteral("{\"name\": \"Bench NVR %1\", \"type\": \"NVR\", \"address\": \"127.0.0.%2\", "
                                        "\"port\": 34567, \"analog\": 0, \"digital\": %3}")
                             .arg(d + 1)
                             .arg(41 + d)
                             .arg(ChannelsPerDevice)
                             .toUtf8()});
    if (bench.start(fleet)) {
        g_devices = bench.devices();
        g_page = bench.page();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_page = nullptr;
    bench.stop();
    return 0;
}
