/*
 * Builds and reads a decoder's digital-channel record, an array of 64 fixed-size blocks addressed
 * by byte offset. seedDigitalChannels fills the blocks through writeSource and setHead;
 * channelStates reads them back through binding and looks up the bound address and port in the
 * fleet. The offsets inside a source record are written out in both writeSource and binding, so
 * they must change together.
 */
#include "DevSimDecoder.h"

#include "FixedText.h"

#include <algorithm>

namespace devsim::decoder {

namespace {

constexpr size_t Block = 19356;
constexpr int Blocks = 64;
constexpr size_t Enabled = 296;
constexpr size_t Mode = 300;
constexpr size_t Single = 308;
constexpr size_t Bound = 312;
constexpr size_t Sources = 316;
constexpr size_t SourceSize = 604;
// (19356 - 316) / 604 is about 31.5, so 31 whole source records fit.
constexpr int SourcesInBlock = int((Block - Sources) / SourceSize);
constexpr size_t StateEntry = 214;
constexpr size_t StateText = 164;
constexpr size_t StateTextSize = 50;

struct Binding
{
    QString address;
    int port = 0;
    int channel = 0;
    bool ipCamera = false;
};

void writeSource(char *block, int number, const Device &source, int channel)
{
    // number counts from 1: record 1 starts at byte 316 of the block, record 2 at byte 920.
    char *s = block + Sources + size_t(number - 1) * SourceSize;
    std::fill(s, s + SourceSize, '\0');
    s[0] = 1;
    FixedText::write(s + 1, 64, QStringLiteral("admin"));
    FixedText::write(s + 65, 64, QString());
    FixedText::write(s + 129, 131, source.address);
    RecordField::setInt32(s, SourceSize, 264, source.port);
    RecordField::setInt32(s, SourceSize, 268, channel);
    FixedText::write(s + 276, 64, QStringLiteral("Auto"));
    RecordField::setInt32(s, SourceSize, 340, source.kind == KindIpc ? 0 : 1);
}

// single is the 1-based number of the played source record, or 0 for none; the bound flag follows
// from it.
void setHead(char *block, bool enabled, int mode, int single)
{
    RecordField::setUInt8(block, Block, Enabled, enabled ? 1 : 0);
    RecordField::setInt32(block, Block, Mode, mode);
    RecordField::setInt32(block, Block, Single, single);
    RecordField::setUInt8(block, Block, Bound, single ? 1 : 0);
}

// The played source of a single-link block, when it names one.
bool binding(const char *block, Binding *out)
{
    if (!RecordField::getUInt8(block, Block, Enabled) || RecordField::getInt32(block, Block, Mode) != 0)
        return false;
    // As unsigned, a negative number becomes a huge one and fails the upper limit, so no offset
    // outside the source records is computed.
    const uint32_t n = uint32_t(RecordField::getInt32(block, Block, Single));
    if (n < 1 || n > uint32_t(SourcesInBlock))
        return false;
    const size_t at = Sources + (n - 1) * SourceSize;
    out->address = RecordField::getText(block, Block, at + 129, 131);
    out->port = RecordField::getInt32(block, Block, at + 264);
    out->channel = RecordField::getInt32(block, Block, at + 268);
    return !out->address.isEmpty();
}

} // namespace

void seedDigitalChannels(QByteArray &record, const Device &decoder, const QList<Device> &fleet)
{
    if (record.size() < DigitalChannelsSize)
        record.resize(DigitalChannelsSize);
    // Recorders and cameras of the maker that the decoder can play.
    QList<Device> sources;
    for (const Device &d : fleet)
        if (d.id != decoder.id && d.kind != KindDecoder && d.analog > 0 && (d.vendor == 0 || d.vendor == 8))
            sources.append(d);
    const int channels = std::clamp(decoder.digital, 0, Blocks);
    for (int k = 0; k < channels; ++k) {
        char *block = record.data() + size_t(k) * Block;
        // Without a playable source the first three channels fall through to the k < 6 branch and
        // end up enabled but unbound.
        if (k < 3 && !sources.isEmpty()) {
            // Channel 0 plays the first recorder's channel 1 from source
            // record 1, channel 1 its channel 2 from record 2 (record 1 left
            // empty), channel 2 the fleet's last camera.
            const Device &src = k == 2 ? sources.last() : sources.first();
            // Channels count from 0 here: a source with four gives min(1, 3) = 1, one with a
            // single channel gives 0. The filter on analog above keeps this from going negative.
            const int channel = k == 1 ? std::min(1, src.analog - 1) : 0;
            const int number = k == 1 ? 2 : 1;
            std::fill(block + Sources, block + Block, '\0');
            writeSource(block, number, src, channel);
            setHead(block, true, 0, number);
        } else if (k == 3) {
            // Mode 1 makes binding refuse the block, so a touring channel gets no state text even
            // though it names source 1.
            setHead(block, true, 1, 1);
        } else if (k < 6) {
            setHead(block, true, 0, 0);
        } else {
            setHead(block, false, 0, 0);
        }
    }
}

QByteArray channelStates(const QByteArray &digitalChannels, const Device &decoder, const QList<Device> &fleet)
{
    QByteArray states(ChannelStatesSize, '\0');
    const int channels = std::clamp(decoder.digital, 0, Blocks);
    // A record too short for the channel count stops the loop after its last whole block; the
    // remaining entries stay zero.
    for (int k = 0; k < channels && size_t(k + 1) * Block <= size_t(digitalChannels.size()); ++k) {
        Binding b;
        if (!binding(digitalChannels.constData() + size_t(k) * Block, &b))
            continue;
        bool online = false;
        // If several devices share the address and port, the last one decides; if none matches,
        // the state is Disconnected.
        for (const Device &d : fleet)
            if (d.address == b.address && d.port == b.port)
                online = d.faults.online && !d.rebooting;
        FixedText::write(states.data() + size_t(k) * StateEntry + StateText, StateTextSize,
                         online ? QStringLiteral("Connected") : QStringLiteral("Disconnected"));
    }
    return states;
}

} // namespace devsim::decoder
