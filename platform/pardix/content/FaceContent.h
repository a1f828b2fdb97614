#pragma once

#include "PardixContent.h"

namespace pardix {

// The face detection record (type 74) of a simulated device: factory values
// for a channel whose record was never written.
extern const ContentFamily kFaceContent;

} // namespace pardix
