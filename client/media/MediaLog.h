#pragma once

#include <QLoggingCategory>

// The debug lines of the media engine: sessions, decode channels, the monitor.
// QT_LOGGING_RULES="halvo.media.debug=false" silences them alone.
inline const QLoggingCategory &lcMedia()
{
    static const QLoggingCategory category("halvo.media");
    return category;
}
