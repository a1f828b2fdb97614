#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's version information: its firmware text and build time, counts,
// run time since its last start, cloud ID and NAT state, and the hardware
// block and UUID a device reached by UUID is shown with.
extern const ContentFamily kVersionContent;

} // namespace pardix
