#pragma once

#include "PardixContent.h"

namespace pardix {

// The platform registrations of the maker's devices as they come from the
// factory: the active registration servers with their kinds, DAS, the local
// SDK platform, God Eye, the cloud service, SPVMN with an identifier per
// channel and alarm input, and the domain server. Written records are kept
// as sent.
extern const ContentFamily kNetworkPlatformContent;

} // namespace pardix
