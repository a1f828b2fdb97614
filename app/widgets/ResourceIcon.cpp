#include "ResourceIcon.h"

#include <QFileInfo>

static void initWidgetResources()
{
    // The kit is a static library: its resources register only when asked.
    static const bool done = [] {
        Q_INIT_RESOURCE(torvin_widgets);
        return true;
    }();
    (void)done;
}

QIcon resourceIcon(const QString &name)
{
    initWidgetResources();
    for (const QString &folder : {QStringLiteral(":/Resources/images/"), QStringLiteral(":/Resources/images/win/")}) {
        if (QFileInfo(folder + name).isFile())
            return QIcon(folder + name);
    }
    return QIcon();
}
