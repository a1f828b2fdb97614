// The device configuration window left open, as an operator leaves it after
// a look: the window over the facade and the configuration host of the page
// tests, a device bound and a page shown whose read was answered. Reports the
// process's CPU (getrusage, % of one core) over an idle span, the loading
// animations still running, and the ratio of the CPU to that of a bare shown
// Qt window over the same span, measured in the same run.
#include "CSkinManager.h"
#include "ConfigPageHarness.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMovie>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

namespace {

constexpr int IdleSpanMs = 3000;
// A page of the program's table (the first function of its panel).
constexpr int OpenedFunction = 33;

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Percent of one core the process used while the event loop ran idle.
double idleCpuPercent()
{
    QElapsedTimer wall;
    const double before = cpuSeconds();
    wall.start();
    while (wall.elapsed() < IdleSpanMs)
        QTest::qWait(50);
    return (cpuSeconds() - before) * 100.0 * 1000.0 / double(wall.elapsed());
}

double &bareWindowCpu()
{
    static double percent = -1;
    return percent;
}

void BM_BareWindowIdle(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        QTest::qWait(200);
        bareWindowCpu() = idleCpuPercent();
        state.SetIterationTime(IdleSpanMs / 1000.0);
    }
    state.counters["cpu_percent"] = bareWindowCpu();
}

// The harness's fixture, run outside a test: set up, used, torn down.
class OpenWindow : public confharness::ConfigPageHarness
{
public:
    void TestBody() override {}
    void start()
    {
        SetUp();
        // The program's skin: the loading animations are its pictures.
        CSkinManager::loadSkin();
        makeWindow();
        bind(1, -1);
        m_page = open(OpenedFunction);
        settleAnswers();
    }
    void finish() { TearDown(); }
    int runningSpinners()
    {
        int running = 0;
        for (QMovie *m : window().findChildren<QMovie *>())
            running += m->state() == QMovie::Running;
        return running;
    }
    int spinners()
    {
        int valid = 0;
        for (QMovie *m : window().findChildren<QMovie *>())
            valid += m->isValid();
        return valid;
    }
    bool opened() const { return m_page != nullptr; }

private:
    QWidget *m_page = nullptr;
};

void BM_ConfigWindowLeftOpen(benchmark::State &state)
{
    double percent = 0;
    int spinners = 0, made = 0;
    for (auto _ : state) {
        OpenWindow w;
        w.start();
        if (!w.opened()) {
            state.SkipWithError("the page did not open");
            w.finish();
            return;
        }
        QTest::qWait(200);
        percent = idleCpuPercent();
        spinners = w.runningSpinners();
        made = w.spinners();
        state.SetIterationTime(IdleSpanMs / 1000.0);
        w.finish();
    }
    state.counters["cpu_percent"] = percent;
    state.counters["spinners_running"] = spinners;
    state.counters["spinners"] = made;
    if (bareWindowCpu() > 0)
        state.counters["cpu_ratio_to_bare_window"] = percent / bareWindowCpu();
}

BENCHMARK(BM_BareWindowIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigWindowLeftOpen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's folder, for its skin.
    if (qEnvironmentVariableIsEmpty("TORVIN_APP_DIR"))
        qputenv("TORVIN_APP_DIR", TORVIN_BENCH_APP_DIR);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
