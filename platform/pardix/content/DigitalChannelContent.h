#pragma once

#include "PardixContent.h"

namespace pardix {

// A recorder's digital channels bound to the fleet's cameras, its remote
// channel capabilities, the device search on its network (the fleet on
// loopback, in the older and the extended list form) and the address change
// of a found device, which moves that device in the fleet.
extern const ContentFamily kDigitalChannelContent;

} // namespace pardix
