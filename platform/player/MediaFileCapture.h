#pragma once

#include "CaptureDevice.h"

#include <QString>

namespace torvin::player {

// A microphone that plays an 8 kHz G.711 A-law file in a loop, decoded to
// 16-bit PCM, at the pace of a real one: the talk capture of a machine
// without audio input. Null when the file is missing or empty.
std::unique_ptr<CaptureDevice> makeMediaFileCapture(const QString &alawPath);

} // namespace torvin::player
