#pragma once

#include <cstdint>

// The client-wide reaction to one alarm kind.
struct AlarmSetEntry
{
    uint16_t Type = 0;
    uint16_t Enable = 0;
    uint16_t Sound = 0;
    char SoundPath[256] = {}; // a name only: the model never opens it
    uint16_t Capture = 0;
};
