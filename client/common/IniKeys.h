#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// INI keys ("group/key") compare without regard to case, as the files were
// always read on Windows: a file written with "[Gui]" or "[GUI]", or with
// "Local/language" or "Local/Language", holds one key. Each program writes
// its one canonical spelling and drops the others, so a file keeps one entry
// per key and the library and the programs agree on it.
namespace IniKeys {

// The spelling under which settings hold key: key itself when present, else
// the first stored key equal to it without regard to case; empty when none.
QString storedSpelling(const QSettings &settings, const QString &key);

// The value stored under any spelling of key, or an invalid variant.
QVariant value(const QSettings &settings, const QString &key);

// Stores value under key as spelled and drops every other spelling of it.
void setValue(QSettings &settings, const QString &key, const QVariant &value);

} // namespace IniKeys
