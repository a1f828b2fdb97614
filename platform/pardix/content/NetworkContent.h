#pragma once

#include "PardixContent.h"

namespace pardix {

// The network services of the maker's devices: the common network record
// with the device's own address and ports, the service records a device
// starts with, the RTSP block written into the common record, the DDNS
// services with their apply outcome and status, the e-mail test and the
// access points a scan finds.
extern const ContentFamily kNetworkContent;

} // namespace pardix
