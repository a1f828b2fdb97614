/*
 * Matches INI keys without regard to case by comparing their case-folded forms over the full key
 * list. Reads go through storedSpelling(), while setValue() removes rival spellings before it
 * stores its own.
 */
#include "IniKeys.h"

#include <QStringList>

namespace IniKeys {

QString storedSpelling(const QSettings &settings, const QString &key)
{
    // An exact match wins over an earlier key that differs only in case.
    if (settings.contains(key))
        return key;
    const QString folded = key.toCaseFolded();
    const QStringList keys = settings.allKeys();
    for (const QString &k : keys) {
        if (k.toCaseFolded() == folded)
            return k;
    }
    return QString();
}

QVariant value(const QSettings &settings, const QString &key)
{
    const QString stored = storedSpelling(settings, key);
    return stored.isEmpty() ? QVariant() : settings.value(stored);
}

void setValue(QSettings &settings, const QString &key, const QVariant &value)
{
    const QString folded = key.toCaseFolded();
    const QStringList keys = settings.allKeys();
    for (const QString &k : keys) {
        if (k != key && k.toCaseFolded() == folded)
            settings.remove(k);
    }
    settings.setValue(key, value);
}

} // namespace IniKeys
