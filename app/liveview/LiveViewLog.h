#pragma once

#include <QLoggingCategory>

// The debug lines of the live-view page and its windows.
// QT_LOGGING_RULES="torvin.liveview.debug=false" silences them alone.
inline const QLoggingCategory &lcLiveView()
{
    static const QLoggingCategory category("torvin.liveview");
    return category;
}
