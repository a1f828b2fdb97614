#pragma once

#include <QLoggingCategory>

// The debug lines of the request pipeline, the data center and the exported interface.
// QT_LOGGING_RULES="halvo.api.debug=false" silences them alone.
inline const QLoggingCategory &lcApi()
{
    static const QLoggingCategory category("halvo.api");
    return category;
}
