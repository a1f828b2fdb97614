#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's serial port: the functions it can serve and its line settings.
extern const ContentFamily kUartContent;

} // namespace pardix
