#pragma once

#include <cstdint>

// A device of a user description; identified by DeviceIP.
struct UserDeviceInfo
{
    char DeviceName[256];
    char DeviceIP[256];
    int32_t DevicePort;
    int32_t DeviceType;
};
