// CPU per frame of decode-and-draw through the maker's player (stream in,
// picture painted in its window) against bare libavcodec decoding of the same
// access units: 1, 16 and 64 ports on the sub stream and 16 on the main
// stream; also the pictures dropped and the delay from a frame entering the
// player to its picture reaching the window.
#include "Ostrel.h"
#include "OstrelEngine.h"
#include "PlayerTestSupport.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <map>
#include <sys/resource.h>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace torvin::player::test;

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

const std::vector<QByteArray> &units(bool main)
{
    static const std::vector<QByteArray> sub = accessUnits(clipPath("sub.h264"));
    static const std::vector<QByteArray> mainStream = accessUnits(clipPath("main.h264"));
    return main ? mainStream : sub;
}

std::map<int, double> g_bareCpuPerFrame;

void decodeBare(const std::vector<QByteArray> &aus)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (const QByteArray &au : aus) {
        pkt->data = reinterpret_cast<uint8_t *>(const_cast<char *>(au.constData()));
        pkt->size = int(au.size());
        avcodec_send_packet(ctx, pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) {
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
}

void BM_BareLibavcodec(benchmark::State &state)
{
    const int ports = int(state.range(0));
    const bool main = state.range(1) != 0;
    double cpu = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        std::vector<std::thread> threads;
        for (int p = 0; p < ports; ++p)
            threads.emplace_back([main] { decodeBare(units(main)); });
        for (auto &t : threads)
            t.join();
        cpu += cpuSeconds() - start;
        frames += qint64(ports) * qint64(units(main).size());
    }
    g_bareCpuPerFrame[ports * 10 + int(main)] = cpu / double(frames);
    state.counters["cpu_us_per_frame"] = 1e6 * cpu / double(frames);
}

void BM_OstrelDecodeAndDraw(benchmark::State &state)
{
    const int ports = int(state.range(0));
    const bool main = state.range(1) != 0;
    const QByteArray stream = privateStream(units(main), 2, main ? 1280 : 640, main ? 720 : 360);
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int p = 0; p < ports; ++p) {
        windows.push_back(std::make_unique<QWidget>());
        windows.back()->resize(320, 180);
        windows.back()->show();
    }
    double cpu = 0;
    qint64 frames = 0;
    quint64 dropped = 0;
    double delaySum = 0, delayMax = 0;
    int delayPorts = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        std::vector<qsizetype> offset(size_t(ports), 0);
        for (int p = 0; p < ports; ++p) {
            Ostrel_OpenStream(p, nullptr, 0, 4 * 1024 * 1024);
            Ostrel_Play(p, uintptr_t(windows[size_t(p)]->winId()));
        }
        bool fed = false;
        while (!fed) {
            fed = true;
            bool pushed = false;
            for (int p = 0; p < ports; ++p) {
                qsizetype &off = offset[size_t(p)];
                if (off >= stream.size())
                    continue;
                fed = false;
                if (Ostrel_GetSourceBufferRemain(p) > 40000)
                    continue;
                const int n = int(std::min<qsizetype>(8000, stream.size() - off));
                Ostrel_InputData(p, reinterpret_cast<const uint8_t *>(stream.constData()) + off, n);
                off += n;
                pushed = true;
            }
            QCoreApplication::processEvents();
            if (!pushed)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the feeder is not what we measure
        }
        waitFor(
            [&] {
                for (int p = 0; p < ports; ++p)
                    if (Ostrel_GetPlayedFrames(p) < int(units(main).size()))
                        return false;
                return true;
            },
            20000);
        QCoreApplication::processEvents();
        for (int p = 0; p < ports; ++p) {
            auto *port = ostrelEngine().port(p);
            dropped += port->droppedUnits();
            delaySum += port->meanDelayMs();
            delayMax = std::max(delayMax, port->maxDelayMs());
            ++delayPorts;
            frames += Ostrel_GetPlayedFrames(p);
            Ostrel_Stop(p);
            Ostrel_CloseStream(p);
        }
        QCoreApplication::processEvents();
        cpu += cpuSeconds() - start;
    }
    const double perFrame = cpu / double(std::max<qint64>(frames, 1));
    state.counters["cpu_us_per_frame"] = 1e6 * perFrame;
    state.counters["frames_dropped"] = double(dropped);
    state.counters["delay_ms_mean"] = delayPorts ? delaySum / delayPorts : 0.0;
    state.counters["delay_ms_max"] = delayMax;
    if (g_bareCpuPerFrame.count(ports * 10 + int(main)))
        state.counters["ratio_to_bare"] = perFrame / g_bareCpuPerFrame[ports * 10 + int(main)];
}

} // namespace

// Arguments: ports, main stream (1) or sub stream (0).
#define PLAYER_CASES ->Args({1, 0})->Args({16, 0})->Args({64, 0})->Args({16, 1})->ArgNames({"ports", "main"})
BENCHMARK(BM_BareLibavcodec) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OstrelDecodeAndDraw) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
