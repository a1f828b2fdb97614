#pragma once

#include <QString>

// Names that become part of a path (user, device, map, channel names) pass
// through here, so no outside text can steer a write or a delete elsewhere.
namespace SafePath {

// One path component made of the name: separators, NUL and control
// characters become '_', "." and ".." become "_" and "__", an empty name
// becomes "_". Printable non-ASCII text is kept.
QString component(const QString &name);

// One path component per name, and a different one for every other name:
// a name that is already a safe component without '%' (letters, digits, and
// every printable character that component() keeps) stays as it is; any
// other name, "", "." and ".." among them, becomes '%' followed by the name
// with '%' and each unsafe character written as %XX (its code in hex). No name
// of the first kind holds a '%', so the two kinds never meet.
QString distinctComponent(const QString &name);

// True when path, made absolute and cleaned, lies inside root (or is root).
bool isInside(const QString &root, const QString &path);

// root + "/" + component(name); the result always lies inside root.
QString child(const QString &root, const QString &name);
// root + "/" + distinctComponent(name); inside root, one folder per name.
QString distinctChild(const QString &root, const QString &name);

} // namespace SafePath
