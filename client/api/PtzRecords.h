#pragma once

#include <cstdint>

// The PTZ preset block of the device SDK as the configure module hands it to
// the connector: byte 0 the channel, byte 1 the preset number; the device
// defines the rest.
struct PtzPresetEntry
{
    uint8_t bytes[68];

    uint8_t channel() const { return bytes[0]; }
    uint8_t presetNumber() const { return bytes[1]; }
};
static_assert(sizeof(PtzPresetEntry) == 68, "PtzPresetEntry is 68 bytes");

// One point of a preset tour: the tour number, then the preset block.
struct PtzTourPoint
{
    uint8_t tourNumber;
    PtzPresetEntry preset;
};
static_assert(sizeof(PtzTourPoint) == 69, "PtzTourPoint is 69 bytes");
