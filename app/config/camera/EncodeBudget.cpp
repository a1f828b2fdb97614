/*
 * Works out how many pixels per second a channel may still encode and what its two streams can do
 * with them. usage prices a stream as pixels times frame rate. check takes the other channels'
 * streams from the device's power, applies the channel's own cap, then fits the main stream and,
 * with what that leaves, the extra one.
 */
#include "EncodeBudget.h"

#include "EncodeConfigInfo.h"
#include "EncodeResolutionTable.h"

#include <algorithm>

using E = EncodeConfigInfo;

// The pixel table follows the standard of ch, even when the entry belongs to another channel.
int64_t EncodeBudget::usage(const ConfigRecord &record, const ConfigRecord &entry, size_t format, int ch)
{
    if (entry.uint8(format + E::VideoEnabled) == 0)
        return 0;
    const EncodeResolutionTable table(E::pixelStandard(record, ch) != 0);
    return table.pixels(entry.int32(format + E::Resolution)) * int64_t(entry.int32(format + E::FramesPerSecond));
}

EncodeBudget::Result EncodeBudget::check(const ConfigRecord &record, const ConfigRecord &entry, int ch)
{
    Result out;
    const EncodeResolutionTable table(E::pixelStandard(record, ch) != 0);
    const int cap = EncodeResolutionTable::fpsCap(record.int32(E::VideoStandard));
    const int own = ConfigRecord::clampCount(record.int32(E::AnalogChannels), E::Channels);
    // Read as unsigned, since a power above 2147483647 would otherwise come out negative.
    const int64_t power = int64_t(uint32_t(record.int32(E::EncodePower)));
    const bool listed = ch >= 0 && ch < E::Channels;

    int64_t total = power;
    for (int c = 0; c < own; ++c) {
        // The edited channel's values come from entry, which may differ from the record.
        if (c == ch)
            continue;
        const ConfigRecord other = E::ownEntry(record, c);
        total -= usage(record, other, E::Main, ch) + usage(record, other, E::Extra, ch);
    }
    // An over-committed device leaves nothing, whatever the channel's cap.
    out.remaining = total;
    const int64_t channelCap = listed ? int64_t(uint32_t(record.int32(E::ChannelPower + 4 * size_t(ch)))) : 0;
    // A cap of 0 means none.
    if (channelCap != 0)
        out.remaining = std::min(total, channelCap);

    const int mainResolution = entry.int32(E::Main + E::Resolution);
    uint32_t m = 0;
    // Each channel has 32 masks of 4 bytes, one per main resolution: channel 2 with resolution 3
    // reads 268 bytes into the table.
    if (listed && EncodeResolutionTable::isIndex(mainResolution))
        m = uint32_t(record.int32(E::ExtraResolutionMasks + 128 * size_t(ch) + 4 * size_t(mainResolution)));
    out.extraResolution = entry.int32(E::Extra + E::Resolution);
    const int largest = table.largestOf(m);
    if (largest >= 0 && table.pixels(largest) < table.pixels(out.extraResolution))
        out.extraResolution = largest;

    // A main resolution whose row allows no particular extra ones (and 5M)
    // leaves the choice to the device's mask.
    out.listMask = (mainResolution == 18 || !EncodeResolutionTable::hasAllowedExtra(mainResolution))
                       ? m
                       : m & EncodeResolutionTable::allowedExtra(mainResolution);
    const int64_t mainUsage = usage(record, entry, E::Main, ch);

    // Fitted on copies; only the frame rate is reported.
    int r = mainResolution, f = entry.int32(E::Main + E::FramesPerSecond);
    table.fitToBudget(r, f, out.remaining, cap);
    out.mainMaxFps = f;

    out.extraBudget = out.remaining - mainUsage;
    // With a power of 1200, 200 used by extra streams and 4 channels, the share is 250. The test
    // of own also guards the division.
    if (record.int32(E::EvenShare) != 0 && own > 0) {
        int64_t used = 0;
        if (record.uint8(E::ShareCountsExtra) != 0)
            for (int c = 0; c < own; ++c)
                used += usage(record, E::ownEntry(record, c), E::Extra, ch);
        const int64_t share = (power - used) / own;
        out.extraBudget = std::min(out.extraBudget, share);
    }

    out.fitResolution = out.extraResolution;
    out.extraMaxFps = entry.int32(E::Extra + E::FramesPerSecond);
    table.fitToBudget(out.fitResolution, out.extraMaxFps, out.extraBudget, cap);
    return out;
}
