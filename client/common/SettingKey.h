#pragma once

#include "IniKeys.h"

#include <QSettings>
#include <QString>
#include <QVariant>

// One typed declaration of a settings key with its default. Every read and
// write of the key goes through its declaration, so the spelling and the
// default live in one place. Reads find the key under any spelling that
// differs only in case; writes keep the declared spelling alone (IniKeys).
template <typename T> struct SettingKey
{
    const char *name;
    T defaultValue;

    T read(const QSettings &settings) const
    {
        const QVariant stored = IniKeys::value(settings, QLatin1String(name));
        return stored.isValid() ? stored.template value<T>() : defaultValue;
    }
    void write(QSettings &settings, const T &value) const
    {
        IniKeys::setValue(settings, QLatin1String(name), QVariant::fromValue(value));
    }
};
