#pragma once

#include "AlarmLinkEvent.h"

#include <cstdint>
#include <map>
#include <memory>

// The linkage of one device channel: at most one event per alarm kind.
class AlarmLinkEntry
{
public:
    AlarmLinkEntry(int32_t devId = 0, uint16_t channel = 0, uint16_t channelType = 0)
        : DevID(devId), Channel(channel), ChannelType(channelType)
    {
    }

    bool hasEvent(uint16_t kind) const { return Events.count(kind) != 0; }
    AlarmLinkEvent *getEvent(uint16_t kind) const;
    // A new event with defaults under the kind; one stored there is released.
    AlarmLinkEvent *addEvent(uint16_t kind);
    int removeEvent(uint16_t kind);
    void clearEvents() { Events.clear(); }
    int copyFrom(const AlarmLinkEntry *other);
    std::unique_ptr<AlarmLinkEntry> clone() const;

    int32_t DevID;
    uint16_t Channel;
    uint16_t ChannelType;
    std::map<uint16_t, std::unique_ptr<AlarmLinkEvent>> Events;
};
