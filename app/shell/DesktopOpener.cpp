/*
 * Opens addresses through a replaceable function and turns web addresses into escaped links.
 */
#include "DesktopOpener.h"

#include <QDesktopServices>

namespace {

DesktopOpener::Opener &current()
{
    // Starts empty, so open() goes to QDesktopServices until setOpener() installs a function.
    static DesktopOpener::Opener opener;
    return opener;
}

} // namespace

void DesktopOpener::setOpener(Opener opener)
{
    current() = std::move(opener);
}

bool DesktopOpener::open(const QUrl &url)
{
    return current() ? current()(url) : QDesktopServices::openUrl(url);
}

bool DesktopOpener::isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString DesktopOpener::webLink(const QString &address, const QString &shown)
{
    if (!isWebAddress(address))
        return shown.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), shown.toHtmlEscaped());
}
