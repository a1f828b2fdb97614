#pragma once

#include "PlayerEngine.h"

// The ports behind the maker's player, for code of ours that needs more than
// the flat interface (tests, measurements).
torvin::player::PlayerEngine &ostrelEngine();
