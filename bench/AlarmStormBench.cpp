// An alarm storm: four simulated cameras raise scripted alarms at a chosen
// total rate for three seconds while the program's main window shows its
// first live-view page, on the real library and facade.
//   BM_AlarmStorm/rate:N/live:W  N alarms a second in all, W live windows of
//     a simulated NVR playing on the page meanwhile: the rate raised by the
//     fleet, the rates reaching the client callback and the facade's alarm
//     slot (GUI thread), their ratios to the raised rate, the alarms lost on
//     the way, the p50/p99 delay from the device's raise to each, and the GUI
//     thread's timer lateness (a 5 ms timer: mean, 99th percentile and the
//     longest stall) during the storm against the same page just before it
//     (with the same windows playing), as ratios.
#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CTorvinMainWidget.h"
#include "DevSimFleet.h"
#include "HalvoClient.h"
#include "LivePageBench.h"
#include "ProgramPages.h"
#include "ProgramServices.h"
#include "SettingsKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Devices = 4;
constexpr int StormMs = 3000;
constexpr int IdleMs = 1000;
constexpr int TimerMs = 5;
constexpr int AlarmEvent = 1; // the maker's external alarm: type 1
constexpr int AlarmType = 1;

constexpr int LiveChannels = 16;

std::vector<int> g_devices; // client ids of the storm cameras
std::vector<int> g_fleetIds;
int g_nvr = 0; // client id of the NVR whose channels play
CRealPlayWidget *g_page = nullptr;

struct Arrivals
{
    std::mutex mutex;
    std::map<int, std::vector<Clock::time_point>> raised;   // fleet id
    std::map<int, std::vector<Clock::time_point>> callback; // client id
    std::map<int, std::vector<Clock::time_point>> slot;     // client id
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        raised.clear();
        callback.clear();
        slot.clear();
    }
    static size_t total(const std::map<int, std::vector<Clock::time_point>> &m)
    {
        size_t n = 0;
        for (const auto &e : m)
            n += e.second.size();
        return n;
    }
};
Arrivals g_arrivals;

void countingCallback(int category, int code, int p1, int p2, int p3, intptr_t data, intptr_t p4, intptr_t p5, void *)
{
    if (category == 8 && code == AlarmType) {
        std::lock_guard<std::mutex> lock(g_arrivals.mutex);
        g_arrivals.callback[p1].push_back(Clock::now());
    }
    CGlobalLogic::clientCallback(category, code, p1, p2, p3, data, p4, p5, CGlobalLogic::Instance());
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Lateness of a 5 ms precise timer over ms of running the event loop.
std::vector<double> timerLateness(int ms, const std::function<bool()> &doneEarly = {})
{
    std::vector<double> late;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(TimerMs);
    QElapsedTimer since;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        late.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - TimerMs));
        since.restart();
    });
    QElapsedTimer span;
    span.start();
    since.start();
    timer.start();
    while (span.elapsed() < ms && !(doneEarly && doneEarly()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    timer.stop();
    return late;
}

double mean(const std::vector<double> &v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? 0 : s / double(v.size());
}

std::vector<double> delays(const std::map<int, std::vector<Clock::time_point>> &arrived)
{
    std::vector<double> out;
    for (size_t d = 0; d < g_devices.size(); ++d) {
        const auto r = g_arrivals.raised.find(g_fleetIds[d]);
        const auto a = arrived.find(g_devices[d]);
        if (r == g_arrivals.raised.end() || a == arrived.end())
            continue;
        // The handle keeps the order, so the k-th arrival is the k-th raise.
        for (size_t k = 0; k < std::min(r->second.size(), a->second.size()); ++k)
            out.push_back(std::chrono::duration<double, std::milli>(a->second[k] - r->second[k]).count());
    }
    return out;
}

// The NVR's first channels in the page's first windows, as the device tree
// opens them; true once every window shows a picture.
bool openLiveWindows(int windows)
{
    if (!g_page || g_nvr <= 0)
        return false;
    g_page->display()->setWindowMode(windows);
    for (int w = 0; w < windows; ++w) {
        g_page->setCurrentWnd(g_page->firstWnd() + w);
        g_page->onRealPlay(g_nvr, w, 1, 1);
    }
    return LiveFleet::waitFor(
        [windows] {
            for (int w = 0; w < windows; ++w)
                if (!LiveFleet::hasPicture(g_page->firstWnd() + w))
                    return false;
            return true;
        },
        30000);
}

void closeLiveWindows(int windows)
{
    for (int w = 0; w < windows; ++w)
        g_page->onStopRealPlay(g_nvr, w);
}

void BM_AlarmStorm(benchmark::State &state)
{
    if (int(g_devices.size()) != Devices) {
        state.SkipWithError("the simulated cameras did not log in");
        return;
    }
    const int rate = int(state.range(0));
    const int live = int(state.range(1));
    if (live > 0 && !openLiveWindows(live)) {
        state.SkipWithError("not every live window showed a picture");
        return;
    }
    const int perDevice = rate / Devices;
    const int count = perDevice * StormMs / 1000;
    devsim::Fleet &fleet = devsim::Fleet::instance();
    const int listener = fleet.addListener([](const devsim::Event &e) {
        if (e.type != devsim::Event::Alarm)
            return;
        std::lock_guard<std::mutex> lock(g_arrivals.mutex);
        g_arrivals.raised[e.deviceId].push_back(Clock::now());
    });
    QObject receiver;
    QObject::connect(CGlobalLogic::Instance(), &CGlobalLogic::alarmInfo, &receiver, [](Halvo_LogInfo alarm) {
        std::lock_guard<std::mutex> lock(g_arrivals.mutex);
        g_arrivals.slot[alarm.DeviceID].push_back(Clock::now());
    });
    for (auto _ : state) {
        g_arrivals.clear();
        const std::vector<double> idle = timerLateness(IdleMs);
        for (int id : g_fleetIds) {
            fleet.update(id, [&](devsim::Device &d) { d.alarmScript = {{0, AlarmEvent, 0, 1, count, perDevice}}; });
            fleet.startAlarmScript(id);
        }
        const auto start = Clock::now();
        const size_t expected = size_t(count) * Devices;
        const std::vector<double> storm = timerLateness(StormMs + 5000, [&] {
            std::lock_guard<std::mutex> lock(g_arrivals.mutex);
            return Arrivals::total(g_arrivals.slot) >= expected &&
                   Clock::now() - start >= std::chrono::milliseconds(StormMs);
        });
        std::lock_guard<std::mutex> lock(g_arrivals.mutex);
        const double seconds = StormMs / 1000.0;
        const double raised = double(Arrivals::total(g_arrivals.raised));
        const double called = double(Arrivals::total(g_arrivals.callback));
        const double reachedSlot = double(Arrivals::total(g_arrivals.slot));
        state.counters["raised_per_s"] = raised / seconds;
        state.counters["callback_per_s"] = called / seconds;
        state.counters["slot_per_s"] = reachedSlot / seconds;
        state.counters["callback_ratio"] = raised > 0 ? called / raised : 0;
        state.counters["slot_ratio"] = raised > 0 ? reachedSlot / raised : 0;
        state.counters["lost_callback"] = raised - called;
        state.counters["lost_slot"] = raised - reachedSlot;
        const std::vector<double> toCallback = delays(g_arrivals.callback);
        const std::vector<double> toSlot = delays(g_arrivals.slot);
        state.counters["callback_p50_ms"] = percentile(toCallback, 0.5);
        state.counters["callback_p99_ms"] = percentile(toCallback, 0.99);
        state.counters["slot_p50_ms"] = percentile(toSlot, 0.5);
        state.counters["slot_p99_ms"] = percentile(toSlot, 0.99);
        state.counters["gui_late_idle_mean_ms"] = mean(idle);
        state.counters["gui_late_storm_mean_ms"] = mean(storm);
        state.counters["gui_late_idle_p99_ms"] = percentile(idle, 0.99);
        state.counters["gui_late_storm_p99_ms"] = percentile(storm, 0.99);
        state.counters["gui_late_ratio"] = mean(idle) > 0 ? mean(storm) / mean(idle) : 0;
        const double idleMax = idle.empty() ? 0 : *std::max_element(idle.begin(), idle.end());
        const double stormMax = storm.empty() ? 0 : *std::max_element(storm.begin(), storm.end());
        state.counters["gui_stall_idle_max_ms"] = idleMax;
        state.counters["gui_stall_storm_max_ms"] = stormMax;
        state.counters["gui_stall_max_ratio"] = idleMax > 0 ? stormMax / idleMax : 0;
        state.SetIterationTime(seconds);
    }
    fleet.removeListener(listener);
    if (live > 0)
        closeLiveWindows(live);
    state.SetLabel("4 cameras, external alarms, main window on its live page");
}

BENCHMARK(BM_AlarmStorm)
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({4000, 0})
    ->Args({4000, LiveChannels})
    ->ArgNames({"rate", "live"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    LivePageBench bench(TORVIN_BENCH_APP_DIR);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::vector<LivePageBench::Device> fleet;
    for (int d = 0; d < Devices; ++d)
        fleet.push_back({"127.0.0." + QByteArray::number(51 + d), "Storm camera " + QByteArray::number(d + 1),
                         QStringLiteral("{\"name\": \"Storm camera %1\", \"type\": \"IPC\", \"address\": "
                                        "\"127.0.0.%2\", \"port\": 34567, \"analog\": 1, \"alarmIn\": 1}")
                             .arg(d + 1)
                             .arg(51 + d)
                             .toUtf8()});
    fleet.push_back({"127.0.0.59", "Storm NVR",
                     QStringLiteral("{\"name\": \"Storm NVR\", \"type\": \"NVR\", \"address\": \"127.0.0.59\", "
                                    "\"port\": 34567, \"analog\": 0, \"digital\": %1}")
                         .arg(LiveChannels)
                         .toUtf8()});
    // The program's frame: its client table, its pages and its main window,
    // made once the user is logged in, showing the first live-view page.
    bindProgramServices();
    registerProgramPages();
    std::unique_ptr<CTorvinMainWidget> window;
    const auto showPage = [&window]() -> CRealPlayWidget * {
        window = std::make_unique<CTorvinMainWidget>(nullptr, Qt::WindowFlags{}, 0);
        window->resize(1280, 800);
        window->show();
        window->onSelectedFuction(2);
        return qobject_cast<CRealPlayWidget *>(window->currentPage());
    };
    if (bench.start(fleet, showPage)) {
        g_devices.assign(bench.devices().begin(), bench.devices().begin() + Devices);
        g_nvr = bench.devices()[Devices];
        g_page = bench.page();
        for (int d = 0; d < Devices; ++d)
            g_fleetIds.push_back(
                devsim::Fleet::instance().findByAddress(QString::fromLatin1(fleet[size_t(d)].address), 34567));
        CMainIni::setValue(*SettingsKeys::alarmType(AlarmType)->takeUp, true);
        // The facade's callback, counted on the way.
        Halvo_Client_Init(0, &countingCallback, nullptr, HalvoClientType_Torvin);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_page = nullptr;
    window.reset();
    bench.stop();
    CFuncWidgetManager::UnInstance();
    return 0;
}
