/*
 * Reads and rewrites single channel blocks of the decoder's raw record, in the caller's buffer.
 * Both state and bind find their block through blockAt, which answers null for a block that the
 * buffer does not wholly hold, and take source offsets from sourceAt, counted from the start of
 * the block. Binding changes the buffer only; nothing is sent to the device here.
 */
#include "DigitChannelRecord.h"

#include "FixedText.h"

#include <cstring>

namespace DigitChannelRecord {

namespace {

char *blockAt(char *record, size_t size, int block)
{
    // The block must lie wholly in the buffer, but the tail need not: block 1 passes from 38712
    // bytes on.
    if (!record || block < 0 || block >= kBlocks || size < size_t(block + 1) * kBlockSize)
        return nullptr;
    return record + size_t(block) * kBlockSize;
}

const char *blockAt(const char *record, size_t size, int block)
{
    return blockAt(const_cast<char *>(record), size, block);
}

size_t sourceAt(int number)
{
    // Numbers count from 1: source 1 begins at byte 316 of the block, source 2 at 920.
    return kSourcesAt + size_t(number - 1) * kSourceSize;
}

} // namespace

ChannelState state(const char *record, size_t size, int block)
{
    ChannelState out;
    const char *b = blockAt(record, size, block);
    if (!b)
        return out;
    const bool enabled = RecordField::getUInt8(b, kBlockSize, offsetof(BlockHeadLayout, enabled)) != 0;
    const int mode = RecordField::getInt32(b, kBlockSize, offsetof(BlockHeadLayout, connectionMode));
    // The field is unsigned though the helper returns it signed; a stored 0xFFFFFFFF stays large
    // and fails the upper limit of 31 below.
    const uint32_t number = uint32_t(RecordField::getInt32(b, kBlockSize, offsetof(BlockHeadLayout, singleSource)));
    if (enabled && mode == 0) {
        out.kind = ChannelState::NotConfigured;
        // Only a number that names a source record inside the block picks one.
        if (number < 1 || number > uint32_t(kSourcesInBlock))
            return out;
        const size_t at = sourceAt(int(number));
        out.address =
            RecordField::getText(b, kBlockSize, at + offsetof(SourceLayout, address), sizeof(SourceLayout::address));
        if (out.address.isEmpty())
            return out;
        out.kind = ChannelState::Source;
        out.channel = RecordField::getInt32(b, kBlockSize, at + offsetof(SourceLayout, channel));
        return out;
    }
    // Reached when the block is off or its mode is not 0. An enabled block in another mode with
    // number 0 counts as Disabled, not as a Tour.
    out.kind = enabled && number != 0 ? ChannelState::Tour : ChannelState::Disabled;
    return out;
}

bool bind(char *record, size_t size, int block, const Source &source)
{
    char *b = blockAt(record, size, block);
    if (!b)
        return false;
    RecordField::setInt32(b, kBlockSize, offsetof(BlockHeadLayout, singleSource), 1);
    RecordField::setUInt8(b, kBlockSize, offsetof(BlockHeadLayout, enabled), 1);
    RecordField::setUInt8(b, kBlockSize, offsetof(BlockHeadLayout, bound), 1);
    // Every source record, as far as the block holds them.
    std::memset(b + kSourcesAt, 0, kBlockSize - kSourcesAt);
    // Record 1 is filled after the clearing, so those of its bytes that no line below sets are 0.
    const size_t at = sourceAt(1);
    char *s = b + at;
    RecordField::setUInt8(s, kSourceSize, offsetof(SourceLayout, enabled), 1);
    FixedText::write(s + offsetof(SourceLayout, user), sizeof(SourceLayout::user), source.user);
    FixedText::write(s + offsetof(SourceLayout, password), sizeof(SourceLayout::password), source.password);
    FixedText::write(s + offsetof(SourceLayout, address), sizeof(SourceLayout::address), source.address);
    RecordField::setInt32(s, kSourceSize, offsetof(SourceLayout, zeroAt260), 0);
    RecordField::setInt32(s, kSourceSize, offsetof(SourceLayout, port), source.port);
    RecordField::setInt32(s, kSourceSize, offsetof(SourceLayout, channel), source.channel);
    FixedText::write(s + offsetof(SourceLayout, protocol), sizeof(SourceLayout::protocol), QByteArray("Auto"));
    RecordField::setInt32(s, kSourceSize, offsetof(SourceLayout, notIpCamera), source.ipCamera ? 0 : 1);
    RecordField::setInt32(s, kSourceSize, offsetof(SourceLayout, zeroAt344), 0);
    return true;
}

} // namespace DigitChannelRecord
