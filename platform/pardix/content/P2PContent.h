#pragma once

#include "PardixContent.h"

namespace pardix {

// The peer-to-peer service record: the switch and the device's UID.
extern const ContentFamily kP2PContent;

} // namespace pardix
