#pragma once

#include <QString>

// The program's automatic start with the desktop session: the XDG autostart
// file ~/.config/autostart/<name>.desktop, whose Exec line names the program
// quoted, so a path with blanks starts the program rather than a prefix.
namespace AutostartEntry {

// The autostart file of a program name (its folder follows XDG_CONFIG_HOME).
QString filePath(const QString &name);
// The Exec value that starts program: the path quoted and escaped.
QString execLine(const QString &program);
// Whether the file exists and starts exactly that program.
bool isEnabled(const QString &name, const QString &program);
// Writes or removes the file; false when it could not be written.
bool setEnabled(const QString &name, const QString &program, bool enabled);

} // namespace AutostartEntry
