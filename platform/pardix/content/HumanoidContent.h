#pragma once

#include "DevSimDevice.h"

#include <cstddef>
#include <cstdint>

namespace pardix {

// The humanoid part of a motion detection record (type 47) of a recorder of
// network cameras, as it leaves the factory: people detection offered, every
// channel's rules offering both kinds, all polygons and directions, with a
// tripwire down the middle.
void humanoidFactoryRecord(const devsim::Device &d, int channel, uint8_t *p, size_t size);

} // namespace pardix
