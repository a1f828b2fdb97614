#pragma once

#include <QString>

// Whether a file is a sound the alarm sound player can play: a RIFF/WAVE
// file that can be read, with a PCM format block that names channels, a
// sample rate and a sample size, and a data block.
namespace SoundFileCheck {

bool isReadableWave(const QString &path);

} // namespace SoundFileCheck
