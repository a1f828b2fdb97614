#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// One typed declaration of a settings key with its default. Every read and
// write of the key goes through its declaration, so the spelling and the
// default live in one place.
template <typename T> struct SettingKey
{
    const char *name;
    T defaultValue;

    T read(const QSettings &settings) const
    {
        return settings.value(QLatin1String(name), QVariant::fromValue(defaultValue)).template value<T>();
    }
    void write(QSettings &settings, const T &value) const { settings.setValue(QLatin1String(name), value); }
};
