#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's cameras: image parameters with the shutter times the cameras
// offer, the overlay of titles, time and masks, the PTZ and RS485 lines with
// the protocols the device speaks, and a hybrid recorder's channel modes.
extern const ContentFamily kCameraContent;

} // namespace pardix
