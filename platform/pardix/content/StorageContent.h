#pragma once

#include "PardixContent.h"

namespace pardix {

// A channel's recording and snapshot settings as a device leaves the
// factory.
extern const ContentFamily kStorageContent;

} // namespace pardix
