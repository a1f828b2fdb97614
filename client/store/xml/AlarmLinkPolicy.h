#pragma once

#include <cstdint>

// One action linked to an alarm; identified by (DevID, Channel).
struct AlarmLinkPolicy
{
    int32_t DevID = 0;
    uint16_t Channel = 0;
    uint16_t Prepoint = 0;
    uint16_t window = 0;
    int32_t stayTime = 0;
    int32_t Decoder = 0;
    uint16_t DecoderChanner = 0;
};
