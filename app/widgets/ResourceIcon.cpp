#include "ResourceIcon.h"

#include <QFile>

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
        if (QFile::exists(folder + name))
            return QIcon(folder + name);
    }
    return QIcon();
}
