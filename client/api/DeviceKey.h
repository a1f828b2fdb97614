#pragma once

#include <QByteArray>

// The key of a searched or cloud device: the cloud serial, "_" and the MAC.
namespace DeviceKey {
constexpr int kPartMax = 31;

// Splits at the first underscore; false unless both parts are non-empty and
// at most kPartMax characters long.
bool Split(const char *key, QByteArray &serial, QByteArray &mac);
} // namespace DeviceKey
