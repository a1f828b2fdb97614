// Decode-and-draw through the library's decode channels (stream in through
// InputData, the client's draw callback counting rates, the picture painted
// in its window) against bare libavcodec decoding of the same frames in the
// same run: 1, 16 and 64 windows on the sub stream and 16 on the main stream.
// Reports CPU per frame and its ratio to the baseline, frames dropped, and the
// delay from a frame entering the decode channel to its picture in the window.
// The paced variant feeds each window at 25 fps, as a camera does, and counts
// CPU per picture shown. The memory variant opens and closes 64 channels
// eleven times and reports resident memory open and closed, first against last
// cycle, and the growth at 64 channels against 16.
#include "DecodeBenchSupport.h"

#include "HalvoClient.h"
#include "api/DrawCallbackTable.h"
#include "media/CDecodeChannel.h"
#include "media/CDecodeChannelManager.h"

#include <atomic>

using namespace torvin::bench;

namespace {

std::atomic<qint64> g_draws{0};

int CountDraw(int, void *, void *, int, int, int, int, void *)
{
    ++g_draws;
    return 0;
}

void BM_BareLibavcodec(benchmark::State &state)
{
    runBareLibavcodec(state);
}

DecodePath channelPath()
{
    CDecodeChannelManager *manager = CDecodeChannelManager::Instance();
    manager->Init(CDecodeChannelManager::kDefaultChannels);
    for (int slot = 0; slot < DrawCallbackTable::kDrawSlots; ++slot)
        DrawCallbackTable::Instance().Register(0, slot, reinterpret_cast<void *>(&CountDraw), nullptr);
    g_draws = 0;
    return DecodePath{
        [manager](int port, WId window) {
            CDecodeChannel *channel = manager->getChannel(port);
            channel->SetPlayWnd(uintptr_t(window));
            channel->SetDecodeMode(false);
            channel->open(HalvoVendor_Korvel, true);
            channel->StartPreview();
        },
        [manager](int port, const uint8_t *data, int length) { manager->getChannel(port)->InputData(data, length); },
        [manager](int port) {
            manager->getChannel(port)->Stop();
            manager->getChannel(port)->CloseStream();
        }};
}

void BM_DecodeChannelDecodeAndDraw(benchmark::State &state)
{
    runDecodeAndDraw(state, channelPath());
    state.counters["draw_calls"] = double(g_draws.load());
}

// At 25 fps per window, every frame shown: CPU per shown frame.
void BM_DecodeChannelPaced(benchmark::State &state)
{
    runPacedDecodeAndDraw(state, channelPath());
    state.counters["draw_calls"] = double(g_draws.load());
}

// Resident memory over open/close cycles of the decode channels.
void BM_DecodeChannelMemoryCycles(benchmark::State &state)
{
    runOpenCloseCycles(state, channelPath());
}

} // namespace

// Arguments: windows, cycles.
BENCHMARK(BM_DecodeChannelMemoryCycles)
    ->Args({16, 1})
    ->Args({64, 11})
    ->ArgNames({"windows", "cycles"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Arguments: windows, main stream (1) or sub stream (0).
#define LIVE_CASES ->Args({1, 0})->Args({16, 0})->Args({64, 0})->Args({16, 1})->ArgNames({"windows", "main"})
BENCHMARK(BM_BareLibavcodec) LIVE_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeChannelDecodeAndDraw) LIVE_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeChannelPaced) LIVE_CASES->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return torvin::bench::runGuiBenchmarks(argc, argv);
}
