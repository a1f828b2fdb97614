#pragma once

#include <cstdint>

namespace torvin::player {

// Halves one 8-bit picture plane in each direction, each output sample the
// rounded mean of its 2 x 2 source samples (the last row or column repeats
// where the source size is odd). Shrinking a picture for a small window this
// way first leaves the colour conversion a picture of about the window's
// size, and averages where a bilinear tap at a large step would alias.
class PlaneHalver
{
public:
    static constexpr int halved(int size) { return (size + 1) / 2; }
    // dst holds halved(width) x halved(height) samples at dstStride.
    static void halve(const uint8_t *src, int srcStride, int width, int height, uint8_t *dst, int dstStride);
};

} // namespace torvin::player
