#pragma once

#include <QLoggingCategory>

// The lines the simulated fleet writes.
// QT_LOGGING_RULES="devsim.debug=false" silences them alone.
inline const QLoggingCategory &lcDevSim()
{
    static const QLoggingCategory category("devsim");
    return category;
}
