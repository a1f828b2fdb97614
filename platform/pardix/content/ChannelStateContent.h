#pragma once

#include "PardixContent.h"

namespace pardix {

// The connection states a recorder reports for its digital channels.
extern const ContentFamily kChannelStateContent;

} // namespace pardix
