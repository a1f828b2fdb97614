#pragma once

#include <cstdint>

// A user name with its number.
struct UserIdEntry
{
    char UserName[256];
    int32_t UserID;
};
