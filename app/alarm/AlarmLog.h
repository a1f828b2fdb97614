#pragma once

#include <QLoggingCategory>

// The debug lines of the alarm centre and the e-map.
// QT_LOGGING_RULES="torvin.alarm.debug=false" silences them alone.
inline const QLoggingCategory &lcAlarm()
{
    static const QLoggingCategory category("torvin.alarm");
    return category;
}
