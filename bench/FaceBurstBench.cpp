// A producer thread deposits 1,000 face records (batches of the size given,
// each with a 640 x 480 picture) into the right face panel as fast as it
// can; the panel's worker publishes them through the facade to both panels,
// which crop, save and list the faces on the GUI thread. Measured: the
// longest gap of a 1 ms timer on the GUI thread beyond its interval (the
// stall an operator would feel) as a ratio to the same timer idle, its 99th
// and 99.9th percentiles, and the batches the panels showed (a deposit before
// the last one went out replaces it).
#include "CAiFaceLeftInfoWidget.h"
#include "CAiFaceRightInfoWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "FaceRecord.h"
#include "FixedText.h"
#include "ScriptedHalvo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int Records = 1000;
constexpr int Width = 640;
constexpr int Height = 480;

std::vector<Halvo_AIFaceInfo_CV_Face> batchOf(int first, int count)
{
    std::vector<Halvo_AIFaceInfo_CV_Face> faces(FaceRecord::BatchRoom);
    std::memset(faces.data(), 0, faces.size() * sizeof(Halvo_AIFaceInfo_CV_Face));
    for (int i = 0; i < count; ++i) {
        Halvo_AIFaceInfo_CV_Face &f = faces[size_t(i)];
        f.CV_Attribute_age = 18 + (first + i) % 60;
        f.CV_Attribute_male = (first + i) % 2;
        f.CV_Rect_left = (i * 20) % (Width - 80);
        f.CV_Rect_top = (i * 13) % (Height - 90);
        f.CV_Rect_right = f.CV_Rect_left + 72;
        f.CV_Rect_bottom = f.CV_Rect_top + 88;
    }
    return faces;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Lateness of a 1 ms timer with nothing else to do, for the same time as a
// burst: the anchor of the burst's stalls.
double g_idleMaxMs = 0;

void BM_IdleGuiTimer(benchmark::State &state)
{
    for (auto _ : state) {
        double worst = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QElapsedTimer since;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            worst = std::max(worst, double(since.nsecsElapsed()) / 1e6 - 1.0);
            since.restart();
        });
        QElapsedTimer clock;
        clock.start();
        since.start();
        timer.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        g_idleMaxMs = std::max(0.001, worst);
    }
    state.counters["gui_max_stall_ms"] = g_idleMaxMs;
}
BENCHMARK(BM_IdleGuiTimer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FaceBurst(benchmark::State &state)
{
    const int batch = int(state.range(0));
    QTemporaryDir home;
    qputenv("TORVIN_HOME", home.path().toLocal8Bit());
    CMainIni::resetForTest();
    facadetest::ScriptedHalvo &script = facadetest::ScriptedHalvo::instance();
    script.reset();
    const QByteArray capture = home.path().toLocal8Bit();
    script.handlers.GetCapturePath = [capture](char *buffer, int length) {
        std::memset(buffer, 0, size_t(length));
        std::memcpy(buffer, capture.constData(), size_t(std::min(length - 1, int(capture.size()))));
        return 1;
    };
    FacadeEnvironment env = FacadeEnvironment::standard();
    env.api = script.table();
    env.addLog = [](const Halvo_LogInfo &) {};
    env.toast = [](const QString &) {};
    env.soundFactory = nullptr;
    CGlobalLogic::setEnvironment(env);
    CGlobalLogic *facade = CGlobalLogic::Instance();

    std::vector<unsigned char> picture(size_t(Width) * Height * 3);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<unsigned char>(i * 7);

    for (auto _ : state) {
        CAiFaceRightInfoWidget right;
        CAiFaceLeftInfoWidget left;
        right.resize(220, 660);
        right.show();
        left.show();
        std::atomic<int> shown{0};
        QObject::connect(facade, &CGlobalLogic::emitSetAiFaceInfo, &right, [&shown] { ++shown; });
        QCoreApplication::processEvents();

        std::vector<double> late;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QElapsedTimer since;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            late.push_back(std::max(0.0, double(since.nsecsElapsed()) / 1e6 - 1.0));
            since.restart();
        });
        std::atomic<bool> done{false};
        QElapsedTimer clock;
        clock.start();
        std::thread producer([&] {
            for (int first = 0; first < Records; first += batch) {
                const int n = std::min(batch, Records - first);
                const auto faces = batchOf(first, n);
                right.setFaceInfoData(n, faces.data(), picture.data(), Width, Height, 1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            done = true;
        });
        since.start();
        timer.start();
        // The burst, then until the last batch is shown.
        QElapsedTimer settle;
        while (!done || !settle.isValid() || settle.elapsed() < 200) {
            if (done && !settle.isValid())
                settle.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        timer.stop();
        producer.join();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        state.counters["gui_max_stall_ms"] = late.empty() ? 0 : *std::max_element(late.begin(), late.end());
        state.counters["gui_late_p99_ms"] = percentile(late, 0.99);
        state.counters["gui_late_p999_ms"] = percentile(late, 0.999);
        if (g_idleMaxMs > 0)
            state.counters["ratio_max_stall_to_idle"] = state.counters["gui_max_stall_ms"] / g_idleMaxMs;
        state.counters["batches_deposited"] = (Records + batch - 1) / batch;
        state.counters["batches_shown"] = shown.load();
        state.counters["rows"] = right.list()->count();
    }
    CGlobalLogic::UnInstance();
    CGlobalLogic::resetEnvironment();
}

BENCHMARK(BM_FaceBurst)
    ->Arg(5)
    ->Arg(29)
    ->ArgName("batch")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
