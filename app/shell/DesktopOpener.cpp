#include "DesktopOpener.h"

#include <QDesktopServices>

namespace {

DesktopOpener::Opener &current()
{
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
