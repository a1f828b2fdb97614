/*
 * Looks up cipher keys in config.ini on each call and turns their 16 hex digits into 8 raw bytes.
 */
#include "CipherKeys.h"

#include "AppPaths.h"

#include <QRegularExpression>

namespace CipherKeys {

QString settingsFile()
{
    return AppPaths::inDataRoot(QStringLiteral("config.ini"));
}

QByteArray keyBytes(const SettingKey<QString> &key)
{
    static const QRegularExpression kSixteenHex(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    QString hex = key.read(settings).trimmed();
    // Checked first because fromHex skips invalid characters instead of failing, which would yield
    // a shorter key.
    if (!kSixteenHex.match(hex).hasMatch())
        hex = key.defaultValue;
    return QByteArray::fromHex(hex.toLatin1());
}

QByteArray userPasswordKey()
{
    return keyBytes(kUserPasswordKey);
}

QByteArray devicePasswordKey(int choice)
{
    return keyBytes(choice == 1 ? kDeviceKeyA : kDeviceKeyB);
}

} // namespace CipherKeys
