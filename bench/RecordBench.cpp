// Local recording while playing: 16 and 64 channels of the sub stream decode
// and draw through the library's decode channels, once only playing and once
// also recording each channel into an AVI file. Reports CPU per frame, frames
// lost by the player and frames missing from the recordings, and the ratio of
// CPU per frame recording to playing alone, measured in the same run.
//   BM_SwitchOnToFirstFrameWritten  a live window of the simulated DVR over
//     the library, its recording switched on as the record button does it:
//     the time to the first frame on disk as a ratio to the stream's
//     key-frame interval, and the time from switching it off to its end.
#include "DecodeBenchSupport.h"
#include "DevSimClip.h"
#include "SimulatedGrid.h"

#include "FixedText.h"
#include "HalvoClient.h"
#include "api/CRecordSettingManager.h"
#include "api/SelvaneInfoHolder.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"
#include "media/DiskSpace.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <map>

using namespace torvin::bench;

namespace {

std::map<int, double> &playingCpuPerFrame()
{
    static std::map<int, double> perFrame;
    return perFrame;
}

DecodePath channelPath(const std::function<void(CDecodeChannel &, int port)> &afterOpen,
                       const std::function<void(CDecodeChannel &, int port)> &beforeClose)
{
    CDecodeChannelManager *manager = CDecodeChannelManager::Instance();
    manager->Init(CDecodeChannelManager::kDefaultChannels);
    return DecodePath{
        [=](int port, WId window) {
            CDecodeChannel *channel = manager->getChannel(port);
            channel->SetPlayWnd(uintptr_t(window));
            channel->SetDecodeMode(false);
            channel->open(HalvoVendor_Korvel, true);
            channel->StartPreview();
            afterOpen(*channel, port);
        },
        [=](int port, const uint8_t *data, int length) { manager->getChannel(port)->InputData(data, length); },
        [=](int port) {
            CDecodeChannel *channel = manager->getChannel(port);
            beforeClose(*channel, port);
            channel->Stop();
            channel->CloseStream();
        }};
}

void BM_ChannelsPlaying(benchmark::State &state)
{
    const auto nothing = [](CDecodeChannel &, int) {};
    runDecodeAndDraw(state, channelPath(nothing, nothing));
    playingCpuPerFrame()[int(state.range(0))] = state.counters["cpu_us_per_frame"];
}

void BM_ChannelsPlayingAndRecording(benchmark::State &state)
{
    QTemporaryDir dir;
    int64_t recorded = 0, started = 0;
    const auto path = [&dir](int port) { return QFile::encodeName(dir.filePath(QString("ch%1.avi").arg(port))); };
    runDecodeAndDraw(state,
                     channelPath([&](CDecodeChannel &channel,
                                     int port) { started += channel.StartRecord(path(port).constData()) ? 1 : 0; },
                                 [&](CDecodeChannel &channel, int port) {
                                     bool h265 = false;
                                     channel.StopRecord(&h265);
                                     // Video frames of the finished file: avih total frames.
                                     QFile file(QFile::decodeName(path(port)));
                                     if (file.open(QIODevice::ReadOnly)) {
                                         const QByteArray head = file.read(52);
                                         if (head.size() == 52)
                                             recorded += qFromLittleEndian<uint32_t>(head.constData() + 48);
                                     }
                                 }));
    const int64_t expected = int64_t(clipUnits(false).size()) * started;
    state.counters["recordings"] = double(started) / double(state.iterations());
    state.counters["frames_missing_from_recordings"] = double(expected - recorded);
    const int windows = int(state.range(0));
    if (playingCpuPerFrame().count(windows) && playingCpuPerFrame()[windows] > 0)
        state.counters["ratio_to_playing"] = state.counters["cpu_us_per_frame"] / playingCpuPerFrame()[windows];
}

// The library keeps its user data in a data root of its own for the run; the
// simulated devices stream the clips of the program's folder.
const bool g_dataRoot = [] {
    static QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("TORVIN_HOME"))
        qputenv("TORVIN_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("TORVIN_APP_DIR"))
        qputenv("TORVIN_APP_DIR", TORVIN_BENCH_APP_DIR);
    return true;
}();

// Key-frame interval of the simulated devices' sub stream at its 25 frames a second.
double keyFrameIntervalMs()
{
    const auto clip = devsim::Clip::load(torvin::player::test::clipPath("sub.h264"), false);
    int keys = 0;
    for (const auto &f : clip->frames())
        keys += f.key;
    return keys > 0 ? 1000.0 * double(clip->frames().size()) / double(keys) / 25.0 : 0;
}

// Whether a recording under folder has its first video frame on disk (the
// AVI header's frame count, written with the first key frame).
bool firstFrameWritten(const QString &folder, const QStringList &before)
{
    QDirIterator it(folder, {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QFile file(f);
        if (before.contains(f) || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(52);
        if (head.size() == 52 && qFromLittleEndian<uint32_t>(head.constData() + 48) > 0)
            return true;
    }
    return false;
}

QStringList aviFiles(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, {"*.avi"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

void BM_SwitchOnToFirstFrameWritten(benchmark::State &state)
{
    DiskSpace::set([](const QString &, DiskSpace::Space &out) {
        out.totalBytes = int64_t(100000) << 20;
        out.freeBytes = int64_t(50000) << 20;
        return true;
    });
    QTemporaryDir disk;
    {
        SimulatedGrid grid;
        if (!grid.addDevice("127.0.0.12", 34567, "Demo DVR", 15000)) {
            state.SkipWithError("the simulated DVR did not log in");
            return;
        }
        grid.makeGrid(1, 640, 360);
        grid.open(0, 0, QStringLiteral("Cam"));
        Halvo_RecordSettings settings{};
        settings.LeaveSpace = 100;
        settings.PackageTime = 30;
        settings.DiskCount = 1;
        FixedText::write(settings.Disks[0], HALVO_RECORD_DISK_TEXT, disk.path());
        Halvo_Client_SetRecordSettings(&settings);
        const bool ready = SimulatedGrid::waitFor(
            [&] {
                QMutexLocker lock(&CRecordSettingManager::Instance()->mutex());
                return grid.isPlaying(0) && CRecordSettingManager::Instance()->diskReady();
            },
            15000);
        if (!ready) {
            state.SkipWithError("no picture or no disk");
            return;
        }
        Halvo_SelvaneInfo plan = SelvaneInfoHolder::defaults(0);
        plan.Begin = plan.End = 0;
        double startMs = 0, worstStartMs = 0, stopMs = 0, worstStopMs = 0;
        int runs = 0, missed = 0;
        for (auto _ : state) {
            // Switches fall at different points of the stream's key-frame cycle.
            SimulatedGrid::waitFor([] { return false; }, 150 + 230 * (runs % 4));
            const QStringList before = aviFiles(disk.path());
            QElapsedTimer clock;
            clock.start();
            plan.Enable = 1;
            Halvo_Client_SetSelvane(&plan);
            if (!SimulatedGrid::waitFor([&] { return firstFrameWritten(disk.path(), before); }, 10000))
                ++missed;
            const double start = double(clock.elapsed());
            clock.restart();
            plan.Enable = 0;
            Halvo_Client_SetSelvane(&plan);
            SimulatedGrid::waitFor([] { return Halvo_Client_isRecording(0) == 0; }, 10000);
            const double stop = double(clock.elapsed());
            state.SetIterationTime(start / 1000.0);
            startMs += start;
            stopMs += stop;
            worstStartMs = std::max(worstStartMs, start);
            worstStopMs = std::max(worstStopMs, stop);
            ++runs;
        }
        const double interval = keyFrameIntervalMs();
        state.counters["key_frame_interval_ms"] = interval;
        state.counters["first_frame_ms"] = startMs / runs;
        state.counters["first_frame_ratio_to_key_interval"] = interval > 0 ? startMs / runs / interval : 0;
        state.counters["worst_first_frame_ratio_to_key_interval"] = interval > 0 ? worstStartMs / interval : 0;
        state.counters["stop_ms"] = stopMs / runs;
        state.counters["worst_stop_ms"] = worstStopMs;
        state.counters["starts_without_frame"] = missed;
        Halvo_Client_StopPreviewByWnd(0);
    }
    DiskSpace::set(nullptr);
}

// At the operator's pace (25 fps per channel, every frame shown): CPU per
// shown frame playing alone, against bare decoding of the same frames.
void BM_BareDecodeForPaced(benchmark::State &state)
{
    runBareLibavcodec(state);
}

void BM_ChannelsPlayingPaced(benchmark::State &state)
{
    const auto nothing = [](CDecodeChannel &, int) {};
    runPacedDecodeAndDraw(state, channelPath(nothing, nothing));
}

} // namespace

// Arguments: channels, main stream (1) or sub stream (0).
#define RECORD_CASES ->Args({16, 0})->Args({64, 0})->ArgNames({"channels", "main"})
BENCHMARK(BM_ChannelsPlaying) RECORD_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChannelsPlayingAndRecording) RECORD_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchOnToFirstFrameWritten)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDecodeForPaced) RECORD_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChannelsPlayingPaced) RECORD_CASES->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return torvin::bench::runGuiBenchmarks(argc, argv);
}
