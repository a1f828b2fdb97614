#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's general system settings: the languages and video standards it
// offers, and its clock, which a written date and time sets.
extern const ContentFamily kSystemContent;

} // namespace pardix
