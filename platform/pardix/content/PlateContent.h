#pragma once

#include "PardixContent.h"

namespace pardix {

// The licence-plate detection record (type 72) of a simulated device: factory
// values for a channel whose record was never written.
extern const ContentFamily kPlateContent;

} // namespace pardix
