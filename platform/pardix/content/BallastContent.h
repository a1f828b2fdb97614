#pragma once

#include "PardixContent.h"

namespace pardix {

// The lighting controller on a device's bus: its four ballast channel
// records and its sensor values.
extern const ContentFamily kBallastContent;

} // namespace pardix
