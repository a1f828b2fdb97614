#pragma once

#include <QUrl>

#include <functional>

// Hands an address to the desktop's browser or file opener. Tests install an
// opener of their own so nothing is opened. GUI thread only.
namespace DesktopOpener {

using Opener = std::function<bool(const QUrl &url)>;

// Null restores QDesktopServices.
void setOpener(Opener opener);
bool open(const QUrl &url);

} // namespace DesktopOpener
