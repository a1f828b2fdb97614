#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's maintenance: its automatic reboot and deletion settings, its
// board, firmware build date and the newer version it found online, and
// the export of its configuration (carrying the device's name) with the
// import that replaces it.
extern const ContentFamily kMaintenanceContent;

} // namespace pardix
