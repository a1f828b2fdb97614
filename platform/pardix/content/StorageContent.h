#pragma once

#include "PardixContent.h"

namespace pardix {

// A channel's recording and snapshot settings as a device leaves the
// factory, and the device's disks with the operations on them.
extern const ContentFamily kStorageContent;

} // namespace pardix
