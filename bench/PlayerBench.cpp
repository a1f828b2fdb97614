// CPU per frame of decode-and-draw through the maker's player (stream in,
// picture painted in its window) against bare libavcodec decoding of the same
// access units: 1, 16 and 64 ports on the sub stream and 16 on the main
// stream; also the pictures dropped and the delay from a frame entering the
// player to its picture reaching the window. The paced variant feeds each
// window at 25 fps, as a camera does, and counts CPU per picture shown.
#include "DecodeBenchSupport.h"
#include "Ostrel.h"

using namespace torvin::bench;

namespace {

void BM_BareLibavcodec(benchmark::State &state)
{
    runBareLibavcodec(state);
}

DecodePath ostrelPath()
{
    return DecodePath{[](int port, WId window) {
                          Ostrel_OpenStream(port, nullptr, 0, 4 * 1024 * 1024);
                          Ostrel_Play(port, uintptr_t(window));
                      },
                      [](int port, const uint8_t *data, int length) { Ostrel_InputData(port, data, length); },
                      [](int port) {
                          Ostrel_Stop(port);
                          Ostrel_CloseStream(port);
                      }};
}

void BM_OstrelDecodeAndDraw(benchmark::State &state)
{
    runDecodeAndDraw(state, ostrelPath());
}

// At 25 fps per window, every frame shown: CPU per shown frame.
void BM_OstrelPaced(benchmark::State &state)
{
    runPacedDecodeAndDraw(state, ostrelPath());
}

} // namespace
// Arguments: ports, main stream (1) or sub stream (0).
#define PLAYER_CASES ->Args({1, 0})->Args({16, 0})->Args({64, 0})->Args({16, 1})->ArgNames({"ports", "main"})
BENCHMARK(BM_BareLibavcodec) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OstrelDecodeAndDraw) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OstrelPaced) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char **argv)
{
    return torvin::bench::runGuiBenchmarks(argc, argv);
}
