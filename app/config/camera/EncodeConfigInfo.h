#pragma once

#include "ConfigRecord.h"

#include <cstddef>
#include <cstdint>

// The device's encode record (configuration types 41 and 43): the offsets
// the encode pages use, the entry of a channel they edit and its video
// standard. Every other byte goes back to the device as it was read.
class EncodeConfigInfo
{
public:
    static constexpr int Length = 3917152;
    static constexpr int Channels = 64;

    // Header bytes and counts.
    static constexpr size_t ProfileSupported = 6, ShareCountsExtra = 7, RateTableA = 8, RateTableB = 9;
    static constexpr size_t H265InUse = 10, SmartSingle = 13, SmartPerStream = 14, RemotePreviewSupported = 15;
    static constexpr size_t AnalogChannels = 16, DigitalChannels = 20, MaxMainFps = 28, MaxExtraFps = 32;
    // Budgets.
    static constexpr size_t EncodePower = 1252644, EvenShare = 1252648, ChannelPower = 1252652;
    static constexpr size_t ExtraResolutionMasks = 1254352; // 128 bytes a channel, one mask per main resolution
    static constexpr size_t SnapResolutionMask = 1252908, SnapResolutionMaskDefault = 1254200;
    static constexpr size_t ChannelVideoStandard = 1262556, ChannelVideoStandardStride = 9932;
    // The digital table (64 rows of 64 entries) and the own channels' table.
    static constexpr size_t DigitalEncode = 2258640, DigitalRowStride = 25344;
    static constexpr size_t ChannelEncode = 3880656;
    static constexpr size_t VideoStandard = 3906116;
    static constexpr size_t ProfileSettings = 3914352, ProfileSettingsStride = 24;
    static constexpr size_t ProfileMask = 3915888, ProfileIndex = 3915892;
    static constexpr size_t SmartOn = 3915912, SmartModes = 3915976, SmartModesStride = 12;
    static constexpr size_t RemotePreview = 3916760, RemotePreviewAbility = 3916792, RemotePreviewSize = 32;
    static constexpr size_t MainResolutions = 3916824, ExtraResolutions = 3916952;
    static constexpr size_t MainCompressions = 3917080, ExtraCompressions = 3917116;
    static constexpr int CompressionCount = 9;

    // One channel's entry: three main, three extra and three snapshot
    // formats of 44 bytes.
    static constexpr size_t EntrySize = 396, FormatSize = 44, VideoFormatSize = 28;
    static constexpr size_t Main = 0, Extra = 132, Snapshot = 264;
    // A format's fields.
    static constexpr size_t Compression = 0, Resolution = 4, BitRateControl = 8, Quality = 12, FramesPerSecond = 16,
                            BitRate = 20, IFrameInterval = 24, VideoEnabled = 40, AudioEnabled = 41;

    // Entry k of the own table, position e of row r of the digital table.
    static ConfigRecord ownEntry(const ConfigRecord &record, int k);
    static ConfigRecord digitalEntry(const ConfigRecord &record, int row, int position);

    // The entry a page edits for channel ch and, for a digital channel, its
    // home entry (row and position ch); invalid views where none exists.
    struct Edited
    {
        ConfigRecord entry;
        ConfigRecord home;
        bool digital = false;
    };
    static Edited edited(const ConfigRecord &record, int ch);

    // The standard whose pixel counts apply to channel ch (0 PAL, else NTSC):
    // the device's with own channels, else the channel's.
    static int pixelStandard(const ConfigRecord &record, int ch);
};
