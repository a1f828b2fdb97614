#pragma once

#include "PardixContent.h"

namespace pardix {

// The records a licence-plate camera keeps by function code: what a camera
// fresh from the factory answers for a record it was never sent. Records it
// is sent are kept byte for byte by the default path.
extern const ContentFamily kPlateCameraContent;

} // namespace pardix
