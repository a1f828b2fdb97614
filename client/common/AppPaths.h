#pragma once

#include <QString>

// The two folders of an installation. The application folder holds the
// programs, libraries and read-only assets; the data root holds everything the
// programs write (config.ini, data/, ErrorLog/, logs, dumps).
namespace AppPaths {

// Folder of the installed binaries: the folder that holds HalvoClient, found
// from this code's own location, so it is right for every program and test
// that links it. TORVIN_APP_DIR overrides it.
QString appDir();

// TORVIN_HOME when set; else the application folder when writable; else the
// user's data location. Created on first use. Never ends with a slash.
QString dataRoot();

// dataRoot() + "/" + relative, with the slash only once.
QString inDataRoot(const QString &relative);

// appDir() + "/" + relative.
QString inAppDir(const QString &relative);

} // namespace AppPaths
