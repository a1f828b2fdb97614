#pragma once

#include "DevSimDevice.h"

#include <cstddef>
#include <cstdint>

namespace pardix {

// The dome tracking part of a dome camera's video analysis record (type 76)
// as it leaves the factory: tracking off, preset tracking at preset 1, a
// cruise line of two presets, and every channel's shelter areas off. A
// device without dome tracking leaves the part blank.
void domeFactoryRecord(const devsim::Device &d, uint8_t *p, size_t size);

} // namespace pardix
