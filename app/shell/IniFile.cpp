/*
 * Passes key lookups and writes to IniKeys, along with the QSettings object this class owns.
 */
#include "IniFile.h"

#include "IniKeys.h"

IniFile::IniFile(const QString &path) : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

// QSettings writes pending changes (creating missing folders) when it closes.
IniFile::~IniFile() = default;

bool IniFile::contains(const QString &key) const
{
    // Presence rests on the key's stored name, not on its value: an empty name means no such key.
    return !IniKeys::storedSpelling(*m_settings, key).isEmpty();
}

QVariant IniFile::value(const QString &key) const
{
    return IniKeys::value(*m_settings, key);
}

void IniFile::setValue(const QString &key, const QVariant &value)
{
    IniKeys::setValue(*m_settings, key, value);
}

QString IniFile::path() const
{
    return m_settings->fileName();
}
