#pragma once

#include "DevSimDevice.h"

#include <QByteArray>
#include <QList>

// What a simulated decoder keeps and answers beyond plain records: the
// digital-channel record it leaves the factory with, and the channel states
// it derives from that record's bindings.
namespace devsim::decoder {

// The device commands of the configuration module's records (record base
// 2000 plus the record number), and the split command.
constexpr int DigitalChannelsCommand = 2063;
constexpr int ChannelStatesCommand = 2070;
constexpr int SplitCommand = 235;
constexpr int DigitalChannelsSize = 1239336;
constexpr int ChannelStatesSize = 13696;

// Sets the channel blocks of a decoder's first digital-channel record
// (record holds the device's unwritten bytes, which stay elsewhere): the
// first channels single-link bound to channels of the fleet's recorders and
// cameras, one channel on tour, two enabled without a source, the rest
// disabled.
void seedDigitalChannels(QByteArray &record, const Device &decoder, const QList<Device> &fleet);

// The 64 entries of 214 bytes: each bound channel's state text at byte 164,
// "Connected" while its source device is online, else "Disconnected".
QByteArray channelStates(const QByteArray &digitalChannels, const Device &decoder, const QList<Device> &fleet);

} // namespace devsim::decoder
