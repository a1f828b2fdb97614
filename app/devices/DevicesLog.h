#pragma once

#include <QLoggingCategory>

// The debug lines of the device models, tree and dialogs.
// QT_LOGGING_RULES="torvin.devices.debug=false" silences them alone.
inline const QLoggingCategory &lcDevices()
{
    static const QLoggingCategory category("torvin.devices");
    return category;
}
