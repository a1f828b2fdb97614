#pragma once

#include "PardixContent.h"

namespace pardix {

// The groups of settings a device offers to restore to its defaults.
extern const ContentFamily kDefaultsContent;

} // namespace pardix
