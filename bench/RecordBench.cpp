// Local recording while playing: 16 and 64 channels of the sub stream decode
// and draw through the library's decode channels, once only playing and once
// also recording each channel into an AVI file. Reports CPU per frame, frames
// lost by the player and frames missing from the recordings, and the ratio of
// CPU per frame recording to playing alone, measured in the same run.
#include "DecodeBenchSupport.h"

#include "HalvoClient.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"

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
BENCHMARK(BM_BareDecodeForPaced) RECORD_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChannelsPlayingPaced) RECORD_CASES->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return torvin::bench::runGuiBenchmarks(argc, argv);
}
