#pragma once

#include "PardixContent.h"

namespace pardix {

// The parking-space detection record (type 345) as a device leaves the
// factory: on every analog channel two parking spaces, left and middle,
// plates of the capital's province between 80 and 220 pixels wide.
extern const ContentFamily kParkingContent;

} // namespace pardix
