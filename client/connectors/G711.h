#pragma once

#include <cstdint>

// ITU-T G.711 encoding of 16-bit linear samples, as the ITU's reference
// code does it: a negative sample is taken by its one's complement, so
// -1 and 0 share a magnitude and the two halves of the range mirror each
// other exactly.
namespace G711 {

uint8_t Alaw(int16_t sample);
uint8_t Ulaw(int16_t sample);

} // namespace G711
