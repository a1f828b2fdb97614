#include "IniFile.h"

IniFile::IniFile(const QString &path) : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    const QStringList keys = m_settings->allKeys();
    for (const QString &k : keys) {
        // The exact spelling wins when a file holds the same key twice.
        const QString folded = k.toCaseFolded();
        if (!m_byFoldedKey.contains(folded))
            m_byFoldedKey.insert(folded, k);
    }
}

// QSettings writes pending changes (creating missing folders) when it closes.
IniFile::~IniFile() = default;

QString IniFile::storedSpelling(const QString &key) const
{
    if (m_settings->contains(key))
        return key;
    return m_byFoldedKey.value(key.toCaseFolded());
}

bool IniFile::contains(const QString &key) const
{
    return !storedSpelling(key).isEmpty();
}

QVariant IniFile::value(const QString &key) const
{
    const QString stored = storedSpelling(key);
    if (stored.isEmpty())
        return QVariant();
    return m_settings->value(stored);
}

void IniFile::setValue(const QString &key, const QVariant &value)
{
    const QString folded = key.toCaseFolded();
    const QStringList keys = m_settings->allKeys();
    for (const QString &k : keys) {
        if (k != key && k.toCaseFolded() == folded)
            m_settings->remove(k);
    }
    m_settings->setValue(key, value);
    m_byFoldedKey.insert(folded, key);
}

QString IniFile::path() const
{
    return m_settings->fileName();
}
