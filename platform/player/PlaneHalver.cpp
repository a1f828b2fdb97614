/*
 * Shrinks a plane row by row, taking two source rows for each output row and treating an odd last
 * row or column separately.
 */
#include "PlaneHalver.h"

#include <cstddef>

namespace torvin::player {

void PlaneHalver::halve(const uint8_t *src, int srcStride, int width, int height, uint8_t *dst, int dstStride)
{
    const int pairs = width / 2; // output columns with two source columns
    const int outWidth = halved(width);
    for (int y = 0; y < halved(height); ++y) {
        const uint8_t *__restrict a = src + std::ptrdiff_t(2 * y) * srcStride;
        const uint8_t *__restrict b = 2 * y + 1 < height ? a + srcStride : a;
        uint8_t *__restrict d = dst + std::ptrdiff_t(y) * dstStride;
        // Adding 2 before the shift rounds to nearest: 10, 11, 12 and 14 give 49 >> 2 = 12.
        for (int x = 0; x < pairs; ++x)
            d[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1] + 2) >> 2);
        // A width of 5 has 2 pairs but 3 output columns; the last averages only the two rows.
        if (outWidth > pairs)
            d[pairs] = uint8_t((a[width - 1] + b[width - 1] + 1) >> 1);
    }
}

} // namespace torvin::player
