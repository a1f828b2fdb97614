#pragma once

#include "PardixContent.h"

namespace pardix {

// The alarm and detection records of a simulated device (exceptions, motion,
// camera masking, video loss, alarm inputs, blur, face motion).
extern const ContentFamily kAlarmContent;

} // namespace pardix
