#pragma once

#include <QByteArray>
#include <QString>

namespace devsim {

struct Device;

// The fisheye camera's main stream: a circular lens picture of this size,
// generated at build time.
constexpr int FisheyeClipSize = 720;

QString fisheyeClipPath();
// The info frames the maker's camera sends before each key frame: type 4
// (40 bytes: byte 1 lens type, then centre x, y, radius x, y and a reserved
// value as 16-bit little-endian numbers from byte 2) and type 8 (64 bytes:
// byte 1 rectangle count, from byte 4 left, top, right, bottom as 16-bit
// numbers in an 8192 x 8192 space). Empty for a device without a fisheye.
QByteArray fisheyeInfoFrames(const Device &d);

} // namespace devsim
