#pragma once

#include "ConfigRecord.h"

#include <cstdint>

// What the device's encoding capacity leaves a channel's streams after the
// other own channels took theirs: the frame rates each stream may reach,
// the largest extra resolution that fits and the extra resolutions the main
// resolution allows. Computed from the encode record and the channel's
// edited entry; writes nothing.
class EncodeBudget
{
public:
    struct Result
    {
        int64_t remaining = 0;   // the channel's share of the capacity
        int64_t extraBudget = 0; // what the extra stream may use of it
        int mainMaxFps = 0;      // -1 when nothing fits
        int extraMaxFps = 0;
        int fitResolution = 0;   // the largest extra resolution that fits, -1 none
        int extraResolution = 0; // the extra resolution after the device's mask
        uint32_t listMask = 0;   // the extra resolutions the main one allows
    };

    static Result check(const ConfigRecord &record, const ConfigRecord &entry, int ch);
    // Pixels x frames per second of one format of an own channel when its
    // video is on, else 0.
    static int64_t usage(const ConfigRecord &record, const ConfigRecord &entry, size_t format, int ch);
};
