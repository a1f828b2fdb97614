/*
 * Packs one 16-bit sample into a byte of sign, segment and four-bit step, without tables or state.
 * Each segment doubles the step size of the one before, apart from A-law's first two.
 */
#include "G711.h"

namespace G711 {

uint8_t Alaw(int16_t sample)
{
    const int lin = sample;
    int ix = (lin < 0 ? ~lin : lin) >> 4; // 12-bit magnitude
    if (ix > 15) {
        int exponent = 1;
        while (ix > 16 + 15) {
            ix >>= 1;
            ++exponent;
        }
        ix -= 16;
        ix += exponent << 4;
    }
    if (lin >= 0)
        ix |= 0x80;
    return uint8_t(ix ^ 0x55);
}

uint8_t Ulaw(int16_t sample)
{
    const int lin = sample;
    int magnitude = ((lin < 0 ? ~lin : lin) >> 2) + 33; // 14-bit magnitude plus the bias
    // 32767 gives 8191 + 33 = 8224; unclipped, that would count to segment 9 and make high -1.
    if (magnitude > 0x1FFF)
        magnitude = 0x1FFF;
    int segment = 1;
    for (int i = magnitude >> 6; i != 0; i >>= 1)
        ++segment;
    const int high = 0x08 - segment;
    const int low = 0x0F - ((magnitude >> segment) & 0x0F);
    int code = (high << 4) | low;
    if (lin >= 0)
        code |= 0x80;
    return uint8_t(code);
}

} // namespace G711
