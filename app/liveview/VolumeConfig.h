#pragma once

#include <cstddef>
#include <cstdint>

// The audio volume record of a channel (the live-view pages' private
// configuration types 504 to 507, the device's "fVideo.Volume"). Only the
// first fields are read here; the rest travels unchanged.
struct VolumeConfig
{
    int32_t valid; // 1 when the device answered
    char AudioMode[32];
    int32_t LeftVolume;
    int32_t RightVolume;
    uint8_t reserved[2564 - 44];
};
static_assert(sizeof(VolumeConfig) == 2564, "VolumeConfig is 2564 bytes");
static_assert(offsetof(VolumeConfig, AudioMode) == 4, "AudioMode at 4");
static_assert(offsetof(VolumeConfig, LeftVolume) == 36, "LeftVolume at 36");
static_assert(offsetof(VolumeConfig, RightVolume) == 40, "RightVolume at 40");
