// CPU per frame of decode-and-draw through the maker's player (stream in,
// picture painted in its window) against bare libavcodec decoding of the same
// access units: 1, 16 and 64 ports on the sub stream and 16 on the main
// stream; also the pictures dropped and the delay from a frame entering the
// player to its picture reaching the window.
#include "DecodeBenchSupport.h"
#include "Ostrel.h"

using namespace torvin::bench;

namespace {

void BM_BareLibavcodec(benchmark::State &state)
{
    runBareLibavcodec(state);
}

void BM_OstrelDecodeAndDraw(benchmark::State &state)
{
    const DecodePath path{[](int port, WId window) {
                              Ostrel_OpenStream(port, nullptr, 0, 4 * 1024 * 1024);
                              Ostrel_Play(port, uintptr_t(window));
                          },
                          [](int port, const uint8_t *data, int length) { Ostrel_InputData(port, data, length); },
                          [](int port) {
                              Ostrel_Stop(port);
                              Ostrel_CloseStream(port);
                          }};
    runDecodeAndDraw(state, path);
}

} // namespace
// Arguments: ports, main stream (1) or sub stream (0).
#define PLAYER_CASES ->Args({1, 0})->Args({16, 0})->Args({64, 0})->Args({16, 1})->ArgNames({"ports", "main"})
BENCHMARK(BM_BareLibavcodec) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OstrelDecodeAndDraw) PLAYER_CASES->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return torvin::bench::runGuiBenchmarks(argc, argv);
}
