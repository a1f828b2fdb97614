#pragma once

#include <QLoggingCategory>

// The debug lines of the vendor connectors and the login, configure and control modules.
// QT_LOGGING_RULES="halvo.connectors.debug=false" silences them alone.
inline const QLoggingCategory &lcConnectors()
{
    static const QLoggingCategory category("halvo.connectors");
    return category;
}
