/*
 * Splits a device key at its first underscore, so a later one stays in the MAC part: "A1_B_C"
 * gives "A1" and "B_C".
 */
#include "DeviceKey.h"

bool DeviceKey::Split(const char *key, QByteArray &serial, QByteArray &mac)
{
    if (!key)
        return false;
    const QByteArray text(key);
    const int cut = text.indexOf('_');
    if (cut <= 0)
        return false;
    serial = text.left(cut);
    mac = text.mid(cut + 1);
    // Both outputs are already assigned when this check fails, so they count only after a true
    // result.
    return !mac.isEmpty() && serial.size() <= kPartMax && mac.size() <= kPartMax;
}
