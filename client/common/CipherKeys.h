#pragma once

#include "SettingKey.h"

#include <QByteArray>
#include <QString>

// The keys of the string ciphers. They are settings of the installation, in
// the data root's config.ini, read by every program from this one place, so
// a password enciphered by one program deciphers in the others. A changed key
// makes the passwords stored under the old one unreadable.
namespace CipherKeys {

// 8-byte Blowfish keys written as 16 hex digits.
inline const SettingKey<QString> kUserPasswordKey{"Security/UserPasswordKey", QStringLiteral("7e3a95c4d1b86f2b")};
inline const SettingKey<QString> kDeviceKeyA{"Security/DevicePasswordKeyA", QStringLiteral("5e3c8a4f27d6b91e")};
inline const SettingKey<QString> kDeviceKeyB{"Security/DevicePasswordKeyB", QStringLiteral("a4d27f9c3e86b05d")};

// The installation's settings file that holds the keys.
QString settingsFile();

// The key bytes of a declaration; a value that is not 16 hex digits falls
// back to the declared default.
QByteArray keyBytes(const SettingKey<QString> &key);

QByteArray userPasswordKey();
// Choice 1 selects key A, any other choice key B.
QByteArray devicePasswordKey(int choice);

} // namespace CipherKeys
