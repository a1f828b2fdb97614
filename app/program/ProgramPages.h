#pragma once

// The function pages this program offers: each registers its maker with the
// page factory here, before the main window asks which functions it can
// show. Call once at start-up, on the GUI thread.
void registerProgramPages();
