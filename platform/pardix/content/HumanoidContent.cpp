/*
 * Writes factory values for people detection into a caller's motion record, one recorder channel
 * per call, and leaves the record untouched for other device kinds or a channel outside 0 to 63.
 */
#include "HumanoidContent.h"

#include "FixedText.h"

namespace pardix {

void humanoidFactoryRecord(const devsim::Device &d, int channel, uint8_t *p, size_t size)
{
    if (d.kind != devsim::KindNvr || channel < 0 || channel >= 64)
        return;
    constexpr size_t Rules = 2728, RuleSize = 1056, Abilities = 70312, AbilitySize = 36;
    // People detection; whether by rules is the motion block's rule mode.
    RecordField::setUInt8(p, size, 6, 1);
    // The 64 rule blocks end at 2728 + 64 * 1056 = 70312, exactly where the abilities begin, so
    // the channel limit keeps them apart.
    const size_t r = Rules + size_t(channel) * RuleSize;
    RecordField::setInt32(p, size, r + 4, 1); // show traces
    RecordField::setInt32(p, size, r + 8, 1); // show the rule
    RecordField::setInt32(p, size, r + 24, 0);
    RecordField::setUInt16(p, size, r + 28, 4000);
    RecordField::setUInt16(p, size, r + 30, 0);
    RecordField::setUInt16(p, size, r + 32, 4000);
    RecordField::setUInt16(p, size, r + 34, 8000);
    const size_t a = Abilities + size_t(channel) * AbilitySize;
    for (size_t k : {0, 1, 3, 4})
        RecordField::setUInt8(p, size, a + k, 1);
    // Bit n stands for n corners: bits 3 to 8 add up to 504, or 0x1F8.
    RecordField::setInt32(p, size, a + 16, 0x1F8); // 3 to 8 corners
    RecordField::setInt32(p, size, a + 24, 7);
    RecordField::setInt32(p, size, a + 32, 7);
}

} // namespace pardix
