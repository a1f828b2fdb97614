#pragma once

#include "AlarmLinkPolicy.h"
#include "ListCursor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The linkage of one alarm kind of a device channel: the recording and
// display reactions and the linked actions in insertion order (duplicates
// allowed).
class AlarmLinkEvent
{
public:
    explicit AlarmLinkEvent(uint16_t type = 0) : Type(type) {}

    bool hasPolicy(int32_t devId, uint16_t channel) const;
    // 0 with the first matching policy copied out; -1 when none.
    int getPolicy(int32_t devId, uint16_t channel, AlarmLinkPolicy *out) const;
    int addPolicy(const AlarmLinkPolicy &policy);
    int updatePolicy(int32_t devId, uint16_t channel, const AlarmLinkPolicy &policy);
    int removePolicy(int32_t devId, uint16_t channel);
    // 0 with the policy at the cursor copied out; -1 at the end.
    int firstPolicy(AlarmLinkPolicy *out);
    int nextPolicy(AlarmLinkPolicy *out);
    bool isEmpty() const { return Policies.empty(); }
    int copyFrom(const AlarmLinkEvent *other);
    std::unique_ptr<AlarmLinkEvent> clone() const;

    uint16_t Type;
    uint16_t Emap = 0;
    uint16_t Capture = 0;
    uint16_t Sound = 0;
    uint16_t AlarmRecord = 0;
    uint16_t TimeBefore = 10;
    uint16_t TimeAfter = 60;
    std::vector<AlarmLinkPolicy> Policies;

private:
    int find(int32_t devId, uint16_t channel) const;
    ListCursor m_cursor;
};
