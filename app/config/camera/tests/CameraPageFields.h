#pragma once

// The bytes each page of this family may write for a channel; every other
// byte of its record goes back as the device gave it.
#include "ConfigPageHarness.h"

namespace camerafields {

inline confharness::Fields camera(int k)
{
    const size_t ex = 8 + size_t(k) * 264, p = 16904 + size_t(k) * 84;
    return {{ex, 12},     {ex + 32, 4},
            {ex + 48, 4}, {p, 80},
            {22284, 172}, {22456 + size_t(k) * 12, 8},
            {23228, 4},   {23288 + size_t(k) * 1056, 1}};
}

inline confharness::Fields ptz(int k)
{
    confharness::Fields f;
    for (size_t base : {size_t(3084), size_t(10128)}) {
        f.push_back({base + size_t(k) * 60, 36});
        f.push_back({base + size_t(k) * 60 + 44, 16});
    }
    return f;
}

inline confharness::Fields overlay(int k)
{
    confharness::Fields f{{27152, 4}, {27158, 2}, {27166, 1}, {27492, 8}, {78472, 8 + 36864}};
    if (k >= 0) {
        f.push_back({23056 + size_t(k) * 64, 64});
        for (int j : {0, 1, 2, 3, 8, 9}) {
            const size_t item = 16 + size_t(k) * 360 + size_t(j) * 28;
            f.push_back({item + 8, 16});
            f.push_back({item + 25, 1});
        }
    }
    return f;
}

inline confharness::Fields channelMode(int)
{
    return {{2184, 4}, {2188, 1}, {2192, 4}, {2196, 64}};
}

// The device's clock inside the overlay record (the general record the
// library embeds): it ticks between two reads.
inline confharness::Fields overlayClock(int)
{
    return {{1367824 + 8620, 28}};
}

// The media page's edit of a channel's main quality; the bit-rate lists
// come from the library's proposals and may differ from the stored rates.
inline confharness::Fields encodeMedia(int k)
{
    const size_t e = 3880656 + size_t(k) * 396;
    return {{e + 12, 4}, {e + 20, 4}, {e + 132 + 20, 4}};
}

inline confharness::Fields snapshot(int k)
{
    const size_t e = 3880656 + size_t(k) * 396 + 264;
    return {{e + 4, 4}, {e + 12, 8}};
}

} // namespace camerafields
