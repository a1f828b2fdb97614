/*
 * Searches, edits and walks the linked actions of one alarm kind. Lookups by device and channel go
 * through find, so with duplicates they all act on the earliest match. The walk keeps its place in
 * the event's own cursor.
 */
#include "AlarmLinkEvent.h"

int AlarmLinkEvent::find(int32_t devId, uint16_t channel) const
{
    for (size_t i = 0; i < Policies.size(); ++i) {
        if (Policies[i].DevID == devId && Policies[i].Channel == channel)
            return int(i);
    }
    return -1;
}

bool AlarmLinkEvent::hasPolicy(int32_t devId, uint16_t channel) const
{
    return find(devId, channel) >= 0;
}

int AlarmLinkEvent::getPolicy(int32_t devId, uint16_t channel, AlarmLinkPolicy *out) const
{
    const int at = find(devId, channel);
    if (at < 0)
        return -1;
    // A null out turns the call into a plain test for a match.
    if (out)
        *out = Policies[size_t(at)];
    return 0;
}

int AlarmLinkEvent::addPolicy(const AlarmLinkPolicy &policy)
{
    Policies.push_back(policy);
    return 0;
}

int AlarmLinkEvent::updatePolicy(int32_t devId, uint16_t channel, const AlarmLinkPolicy &policy)
{
    const int at = find(devId, channel);
    if (at < 0)
        return -1;
    // Replaces the whole policy, its DevID and Channel included, so it may afterwards be found
    // under another pair.
    Policies[size_t(at)] = policy;
    return 0;
}

int AlarmLinkEvent::removePolicy(int32_t devId, uint16_t channel)
{
    const int at = find(devId, channel);
    if (at < 0)
        return -1;
    // Later duplicates stay, so hasPolicy can still be true afterwards.
    Policies.erase(Policies.begin() + at);
    return 0;
}

int AlarmLinkEvent::firstPolicy(AlarmLinkPolicy *out)
{
    return copyOut(m_cursor.first(Policies), out);
}

int AlarmLinkEvent::nextPolicy(AlarmLinkPolicy *out)
{
    return copyOut(m_cursor.next(Policies), out);
}

int AlarmLinkEvent::copyFrom(const AlarmLinkEvent *other)
{
    if (!other)
        return -1;
    Type = other->Type;
    Emap = other->Emap;
    Capture = other->Capture;
    Sound = other->Sound;
    AlarmRecord = other->AlarmRecord;
    TimeBefore = other->TimeBefore;
    TimeAfter = other->TimeAfter;
    Policies = other->Policies;
    // The old position belonged to the replaced list; start a new walk with firstPolicy.
    m_cursor.toEnd();
    return 0;
}

std::unique_ptr<AlarmLinkEvent> AlarmLinkEvent::clone() const
{
    auto copy = std::make_unique<AlarmLinkEvent>(Type);
    if (copy->copyFrom(this) != 0)
        return nullptr;
    return copy;
}
