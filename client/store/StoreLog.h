#pragma once

#include <QLoggingCategory>

// The debug lines of the per-user stores.
// QT_LOGGING_RULES="halvo.store.debug=false" silences them alone.
inline const QLoggingCategory &lcStore()
{
    static const QLoggingCategory category("halvo.store");
    return category;
}
