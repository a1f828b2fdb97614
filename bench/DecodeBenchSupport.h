#pragma once

// What the decode benchmarks share: process CPU time, the clips' access
// units, and bare libavcodec decoding of them as the baseline.
#include "PlayerTestSupport.h"

#include "OstrelEngine.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace torvin::bench {

inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The access units of the sub (640 x 360) or main (1280 x 720) H.264 clip.
inline const std::vector<QByteArray> &clipUnits(bool main)
{
    static const std::vector<QByteArray> sub = player::test::accessUnits(player::test::clipPath("sub.h264"));
    static const std::vector<QByteArray> mainStream = player::test::accessUnits(player::test::clipPath("main.h264"));
    return main ? mainStream : sub;
}

// Decodes every unit on one thread, as a player's decoder would.
inline void decodeBare(const std::vector<QByteArray> &units)
{
    const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    for (const QByteArray &unit : units) {
        pkt->data = reinterpret_cast<uint8_t *>(const_cast<char *>(unit.constData()));
        pkt->size = int(unit.size());
        avcodec_send_packet(ctx, pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) {
        }
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
}

// CPU per frame of the baseline, by benchmark case, for the ratios.
inline std::map<int, double> &bareCpuPerFrame()
{
    static std::map<int, double> perFrame;
    return perFrame;
}

inline int caseKey(int windows, bool main)
{
    return windows * 10 + int(main);
}

// Bare decoding of the clip on each of `windows` threads. Arguments: windows,
// main stream (1) or sub stream (0).
inline void runBareLibavcodec(benchmark::State &state)
{
    const int windows = int(state.range(0));
    const bool main = state.range(1) != 0;
    double cpu = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        const double start = cpuSeconds();
        std::vector<std::thread> threads;
        for (int w = 0; w < windows; ++w)
            threads.emplace_back([main] { decodeBare(clipUnits(main)); });
        for (auto &t : threads)
            t.join();
        cpu += cpuSeconds() - start;
        frames += qint64(windows) * qint64(clipUnits(main).size());
    }
    bareCpuPerFrame()[caseKey(windows, main)] = cpu / double(frames);
    state.counters["cpu_us_per_frame"] = 1e6 * cpu / double(frames);
}

// How a decode-and-draw case reaches the maker's player port of a window.
struct DecodePath
{
    std::function<void(int port, WId window)> open;
    std::function<void(int port, const uint8_t *data, int length)> input;
    std::function<void(int port)> close;
};

// The windows the ports draw into, shown.
inline std::vector<std::unique_ptr<QWidget>> shownWindows(int count)
{
    std::vector<std::unique_ptr<QWidget>> shown;
    for (int w = 0; w < count; ++w) {
        shown.push_back(std::make_unique<QWidget>());
        shown.back()->resize(320, 180);
        shown.back()->show();
    }
    return shown;
}

// What the ports of a run did, summed as each closes.
struct PortTally
{
    qint64 frames = 0;
    quint64 dropped = 0;
    quint64 delivered = 0;
    double delaySum = 0, delayMax = 0;

    // Before the ports open: their delivered pictures so far are not this run's.
    void open(int windows, const DecodePath &path, const std::vector<std::unique_ptr<QWidget>> &shown)
    {
        for (int w = 0; w < windows; ++w) {
            delivered -= ostrelEngine().port(w)->deliveredPictures();
            path.open(w, shown[size_t(w)]->winId());
        }
    }
    void close(int windows, const DecodePath &path)
    {
        for (int w = 0; w < windows; ++w) {
            auto *port = ostrelEngine().port(w);
            dropped += port->droppedUnits();
            delivered += port->deliveredPictures();
            delaySum += port->meanDelayMs();
            delayMax = std::max(delayMax, port->maxDelayMs());
            frames += port->playedFrames();
            path.close(w);
        }
        QCoreApplication::processEvents();
    }
};

// Pushes a whole stream into each of the first `windows` ports as fast as
// they take it (never more than the player holds), then waits until each has
// played frameCount pictures.
inline void feedWhole(int windows, const QByteArray &stream, int frameCount, const DecodePath &path)
{
    std::vector<qsizetype> offset(size_t(windows), 0);
    for (bool fed = false; !fed;) {
        fed = true;
        bool pushed = false;
        for (int w = 0; w < windows; ++w) {
            qsizetype &off = offset[size_t(w)];
            if (off >= stream.size())
                continue;
            fed = false;
            if (ostrelEngine().port(w)->sourceBufferRemain() > 40000)
                continue;
            const int n = int(std::min<qsizetype>(8000, stream.size() - off));
            path.input(w, reinterpret_cast<const uint8_t *>(stream.constData()) + off, n);
            off += n;
            pushed = true;
        }
        QCoreApplication::processEvents();
        if (!pushed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the feeder is not what we measure
    }
    player::test::waitFor(
        [&] {
            for (int w = 0; w < windows; ++w)
                if (ostrelEngine().port(w)->playedFrames() < frameCount)
                    return false;
            return true;
        },
        20000);
}

// Pushes the clip's private-frame stream into one port per window (never more
// than the player holds), waits for every picture, and reports CPU per frame
// and its ratio to the baseline, frames dropped and the delay from the bytes
// entering to the picture in the window. Arguments as runBareLibavcodec.
inline void runDecodeAndDraw(benchmark::State &state, const DecodePath &path)
{
    const int windows = int(state.range(0));
    const bool main = state.range(1) != 0;
    const int frameCount = int(clipUnits(main).size());
    const QByteArray stream = player::test::privateStream(clipUnits(main), 2, main ? 1280 : 640, main ? 720 : 360);
    const auto shown = shownWindows(windows);
    double cpu = 0;
    PortTally tally;
    for (auto _ : state) {
        const double start = cpuSeconds();
        tally.open(windows, path, shown);
        feedWhole(windows, stream, frameCount, path);
        QCoreApplication::processEvents();
        tally.close(windows, path);
        cpu += cpuSeconds() - start;
    }
    const double perFrame = cpu / double(std::max<qint64>(tally.frames, 1));
    state.counters["cpu_us_per_frame"] = 1e6 * perFrame;
    state.counters["frames_dropped"] = double(tally.dropped);
    // Pictures that reached the window; the others were decoded while the
    // window still waited for an earlier one.
    state.counters["shown_percent"] = 100.0 * double(tally.delivered) / double(std::max<qint64>(tally.frames, 1));
    state.counters["delay_ms_mean"] = windows ? tally.delaySum / double(windows * state.iterations()) : 0.0;
    state.counters["delay_ms_max"] = tally.delayMax;
    if (bareCpuPerFrame().count(caseKey(windows, main)))
        state.counters["ratio_to_bare"] = perFrame / bareCpuPerFrame()[caseKey(windows, main)];
}

// Growth of resident memory with the ports open, by window count, for the
// ratio of 64 windows to 16.
inline std::map<int, double> &openResidentMb()
{
    static std::map<int, double> mb;
    return mb;
}

inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// Memory over open/close cycles: `windows` ports open, play the whole sub
// stream and close, state.range(1) times. Reports the resident memory with
// the ports open and after they closed, for the first and the last cycle, and
// their ratios: memory given back on close keeps the last cycle at the first.
// Arguments: windows, cycles.
inline void runOpenCloseCycles(benchmark::State &state, const DecodePath &path)
{
    const int windows = int(state.range(0));
    const int cycles = int(state.range(1));
    const int frameCount = int(clipUnits(false).size());
    const QByteArray stream = player::test::privateStream(clipUnits(false), 2, 640, 360);
    const auto shown = shownWindows(windows);
    const double before = residentMb();
    double openFirst = 0, closedFirst = 0, openLast = 0, closedLast = 0, closeMs = 0;
    PortTally tally;
    for (auto _ : state) {
        for (int c = 0; c < cycles; ++c) {
            tally.open(windows, path, shown);
            feedWhole(windows, stream, frameCount, path);
            QCoreApplication::processEvents();
            const double open = residentMb();
            const auto closing = std::chrono::steady_clock::now();
            tally.close(windows, path);
            closeMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count();
            const double closed = residentMb();
            if (c == 0) {
                openFirst = open;
                closedFirst = closed;
            }
            openLast = open;
            closedLast = closed;
        }
    }
    // What closing costs, the memory given back included.
    state.counters["close_ms_per_channel"] = closeMs / double(std::max(1, windows * cycles));
    state.counters["rss_before_MB"] = before;
    state.counters["rss_open_first_MB"] = openFirst;
    state.counters["rss_closed_first_MB"] = closedFirst;
    state.counters["rss_open_last_MB"] = openLast;
    state.counters["rss_closed_last_MB"] = closedLast;
    state.counters["ratio_open_last_to_first"] = openFirst > 0 ? openLast / openFirst : 0;
    state.counters["ratio_closed_last_to_first"] = closedFirst > 0 ? closedLast / closedFirst : 0;
    state.counters["ratio_closed_to_open"] = openFirst > 0 ? closedFirst / openFirst : 0;
    openResidentMb()[windows] = openFirst - before;
    if (windows != 16 && openResidentMb().count(16) && openResidentMb()[16] > 0)
        state.counters["ratio_open_growth_to_16"] = (openFirst - before) / openResidentMb()[16];
}

// Runs the GUI thread's event loop until the moment given, idle between
// events as the program's loop is, so the feeder costs no CPU of its own.
inline void runEventLoopUntil(std::chrono::steady_clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The operator's pace: each window gets one frame every 40 ms (25 fps), as
// a camera sends them, and the GUI thread turns between frames as it would in
// the program. Reports CPU per picture that reached its window, its ratio to
// bare decoding of the same frames in the same run, and the share of the
// frames that reached the windows (all of them, at this pace, when nothing is
// behind). Arguments as runBareLibavcodec.
inline void runPacedDecodeAndDraw(benchmark::State &state, const DecodePath &path)
{
    using Clock = std::chrono::steady_clock;
    const int windows = int(state.range(0));
    const bool main = state.range(1) != 0;
    const std::vector<QByteArray> &units = clipUnits(main);
    const int frameCount = int(units.size());
    // One private frame record per access unit, fed at its own moment.
    std::vector<QByteArray> records;
    for (const QByteArray &unit : units)
        records.push_back(player::test::privateStream({unit}, 2, main ? 1280 : 640, main ? 720 : 360));
    const auto shown = shownWindows(windows);
    QCoreApplication::processEvents();
    double cpu = 0;
    PortTally tally;
    for (auto _ : state) {
        const double start = cpuSeconds();
        tally.open(windows, path, shown);
        const auto begin = Clock::now();
        for (int f = 0; f < frameCount; ++f) {
            runEventLoopUntil(begin + std::chrono::milliseconds(40) * f);
            for (int w = 0; w < windows; ++w)
                path.input(w, reinterpret_cast<const uint8_t *>(records[size_t(f)].constData()),
                           int(records[size_t(f)].size()));
        }
        // The last frame's picture, then a frame interval for it to reach the window.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        for (bool played = false; !played && Clock::now() < deadline;) {
            runEventLoopUntil(Clock::now() + std::chrono::milliseconds(5));
            played = true;
            for (int w = 0; w < windows; ++w)
                played = played && ostrelEngine().port(w)->playedFrames() >= frameCount;
        }
        runEventLoopUntil(Clock::now() + std::chrono::milliseconds(40));
        tally.close(windows, path);
        cpu += cpuSeconds() - start;
    }
    const double perShown = cpu / double(std::max<quint64>(tally.delivered, 1));
    state.counters["cpu_us_per_shown_frame"] = 1e6 * perShown;
    state.counters["frames_dropped"] = double(tally.dropped);
    state.counters["shown_percent"] = 100.0 * double(tally.delivered) / double(std::max<qint64>(tally.frames, 1));
    if (bareCpuPerFrame().count(caseKey(windows, main)))
        state.counters["ratio_to_bare"] = perShown / bareCpuPerFrame()[caseKey(windows, main)];
}

// The decode benchmarks draw into widgets: a GUI application on the
// offscreen platform unless the caller chose another.
inline int runGuiBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace torvin::bench
