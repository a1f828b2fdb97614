#include "DomeContent.h"

#include "FixedText.h"

#include <algorithm>

namespace pardix {

void domeFactoryRecord(const devsim::Device &d, uint8_t *p, size_t size)
{
    // Byte 180 of the ability block offers dome tracking.
    if (!d.abilityBytes.value(180))
        return;
    constexpr size_t Dome = 5852, Shelters = 6240, ShelterSize = 124;
    RecordField::setInt32(p, size, Dome + 12, 1); // speed "mid"
    RecordField::setInt32(p, size, Dome + 16, 1); // target size "mid"
    RecordField::setInt32(p, size, Dome + 20, 5); // changed limit
    RecordField::setInt32(p, size, Dome + 24, 1); // keep watch at preset 1
    RecordField::setInt32(p, size, Dome + 28, 10);
    RecordField::setInt32(p, size, Dome + 56, 10);
    // Cruise line 1: preset 1 for 10 minutes, preset 2 for 15.
    RecordField::setUInt8(p, size, Dome + 68, 1);
    RecordField::setUInt8(p, size, Dome + 69, 10);
    RecordField::setUInt8(p, size, Dome + 70, 2);
    RecordField::setUInt8(p, size, Dome + 71, 15);
    const int channels = std::min(d.analog + d.digital, 64);
    for (int c = 0; c < channels; ++c) {
        const size_t s = Shelters + size_t(c) * ShelterSize;
        RecordField::setInt32(p, size, s, 2);
        for (size_t i = 0; i < 6; ++i)
            RecordField::setInt32(p, size, s + 4 + 4 * i, 2);
    }
}

} // namespace pardix
