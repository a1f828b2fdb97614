/*
 * Keeps the events of one device channel under their alarm kinds and copies entries deeply, so
 * that two entries share no event.
 */
#include "AlarmLinkEntry.h"

AlarmLinkEvent *AlarmLinkEntry::getEvent(uint16_t kind) const
{
    const auto found = Events.find(kind);
    return found == Events.end() ? nullptr : found->second.get();
}

AlarmLinkEvent *AlarmLinkEntry::addEvent(uint16_t kind)
{
    // Pointers got earlier for this kind dangle once the slot is refilled.
    auto &slot = Events[kind];
    slot = std::make_unique<AlarmLinkEvent>(kind);
    return slot.get();
}

int AlarmLinkEntry::removeEvent(uint16_t kind)
{
    return Events.erase(kind) != 0 ? 0 : -1;
}

int AlarmLinkEntry::copyFrom(const AlarmLinkEntry *other)
{
    if (!other)
        return -1;
    // Without this test the clear below would destroy the events before they are copied.
    if (other == this)
        return 0;
    Events.clear();
    DevID = other->DevID;
    Channel = other->Channel;
    ChannelType = other->ChannelType;
    for (const auto &[kind, event] : other->Events) {
        if (event)
            Events[kind] = event->clone();
    }
    return 0;
}

std::unique_ptr<AlarmLinkEntry> AlarmLinkEntry::clone() const
{
    auto copy = std::make_unique<AlarmLinkEntry>(DevID, Channel, ChannelType);
    if (copy->copyFrom(this) != 0)
        return nullptr;
    return copy;
}
