#pragma once

#include "DevSimDevice.h"

#include <cstddef>
#include <cstdint>

namespace pardix {

// The intelligent analysis part of a simulated device's video analysis record
// (type 76) as it leaves the factory: which algorithms each channel offers,
// the object kinds, and the diagnosis rule. The head's linkage offers,
// counts and linkage block are the alarm records' own.
void analysisFactoryRecord(const devsim::Device &d, uint8_t *p, size_t size);

} // namespace pardix
