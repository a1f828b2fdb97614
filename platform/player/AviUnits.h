#pragma once

#include "MediaUnit.h"

struct CAviWriter;

namespace torvin::player {

// Hands one unit cut by the players to the AVI writer, framed the way the
// maker's stream carries it (the writer reads the picture size and rate from
// the key-frame header). The fallbacks stand in where the unit names none.
// Audio is written when it is A-law. Returns an AviResult.
int writeUnitToAvi(CAviWriter *writer, const MediaUnit &unit, int fallbackWidth, int fallbackHeight, int fallbackRate);

} // namespace torvin::player
