#pragma once

#include "DevSimDevice.h"

#include <cstddef>
#include <cstdint>

namespace pardix {

// The humanoid part of a motion detection record (type 47) of a recorder of
// network cameras, as it leaves the factory: people detection and its rules
// offered, every channel offering both rule kinds, all polygons and
// directions, with a tripwire down the middle that is not switched on.
void humanoidFactoryRecord(const devsim::Device &d, int channel, uint8_t *p, size_t size);

} // namespace pardix
