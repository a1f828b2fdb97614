/*
 * Finds a channel's settings inside the flat encode record by table offset and stride. The two
 * entry helpers build the views, and edited chooses between them by comparing the channel with the
 * number of analog channels.
 */
#include "EncodeConfigInfo.h"

ConfigRecord EncodeConfigInfo::ownEntry(const ConfigRecord &record, int k)
{
    return record.entry(ConfigTable{ChannelEncode, EntrySize, Channels}, k);
}

ConfigRecord EncodeConfigInfo::digitalEntry(const ConfigRecord &record, int row, int position)
{
    // First the row, then the position inside it, hence offset 0: row 2, position 3 starts at
    // 2258640 + 2 x 25344 + 3 x 396 = 2310516.
    const ConfigRecord r = record.entry(ConfigTable{DigitalEncode, DigitalRowStride, Channels}, row);
    return r.entry(ConfigTable{0, EntrySize, Channels}, position);
}

EncodeConfigInfo::Edited EncodeConfigInfo::edited(const ConfigRecord &record, int ch)
{
    Edited e;
    const int analog = record.int32(AnalogChannels);
    // The home entry exists for channels 0 to 63 only; beyond it the first
    // position of the channel's row is the one edited.
    const ConfigRecord home = digitalEntry(record, ch, ch);
    const int position = home.isValid() && home.uint8(Main + VideoEnabled) == 1 ? ch : 0;
    // ch counts from 0: with 4 analog channels, channel 4 is the first digital one and uses row 0.
    e.digital = ch + 1 > analog && record.int32(DigitalChannels) != 0;
    if (e.digital) {
        e.entry = digitalEntry(record, ch - analog, position);
        e.home = home;
    } else {
        e.entry = ownEntry(record, ch);
    }
    return e;
}

int EncodeConfigInfo::pixelStandard(const ConfigRecord &record, int ch)
{
    if (record.int32(AnalogChannels) >= 1)
        return record.int32(VideoStandard);
    if (ch < 0 || ch >= Channels)
        return record.int32(VideoStandard);
    return record.int32(ChannelVideoStandard + ChannelVideoStandardStride * size_t(ch));
}
