#pragma once

#include "PardixContent.h"

namespace pardix {

// The alarm and access services of the maker's devices as a device starts
// with them: the IP filter's lists, the alarm-centre protocols it offers,
// phone and multimedia-message reporting, the PMS server and the network
// keyboard's protocol lists. Written records are kept as sent.
extern const ContentFamily kNetworkServiceContent;

} // namespace pardix
