#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

// One INI settings file, opened for one operation and written when it goes
// out of scope. Keys are "group/key" and compare without regard to case
// (IniKeys): a file written with "[Gui]" or "[GUI]" yields the same key. A
// write stores the spelling it is given and drops every other spelling of the
// same key, so the file keeps one entry per key.
class IniFile
{
public:
    explicit IniFile(const QString &path);
    ~IniFile();

    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    bool contains(const QString &key) const;
    // The stored value, or an invalid variant when the key is missing.
    QVariant value(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

    QString path() const;

private:
    std::unique_ptr<QSettings> m_settings;
};
