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

// Only an http or https address with a host is offered as a link; any other
// text from a settings or version file is shown as plain text.
bool isWebAddress(const QString &text);
// A link to the web address with the text shown, both escaped, or the text
// escaped and without a link when it is no web address.
QString webLink(const QString &address, const QString &shown);

} // namespace DesktopOpener
