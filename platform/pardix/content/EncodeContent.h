#pragma once

#include "PardixContent.h"

namespace pardix {

// A device's encode record: the streams of every channel as they leave the
// factory, what each channel's encoder offers (compressions, resolutions,
// frame rates, smart encoding, profiles, snapshot sizes) and the encoding
// capacity the streams share.
extern const ContentFamily kEncodeContent;

} // namespace pardix
