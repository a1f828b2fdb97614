#pragma once

#include "CGlobalLogic.h"

#include <array>

// The group list as the group dialogs read it: at most 128 records, no more
// are ever asked for. count is the number filled, 0 when the read failed.
struct GroupListReader
{
    static constexpr int Capacity = 128;

    std::array<Halvo_DeviceGroupInfo, Capacity> groups{};
    int count = 0;
    int result = 0;

    void read()
    {
        count = Capacity;
        result = CGlobalLogic::Instance()->getGroupList(groups.data(), &count);
        // The library reports how many it filled; never trust it past the room.
        if (result <= 0 || count < 0)
            count = 0;
        if (count > Capacity)
            count = Capacity;
    }
};
