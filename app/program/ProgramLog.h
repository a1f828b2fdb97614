#pragma once

#include <QLoggingCategory>

// The debug lines of the program's start and shut-down sequence.
// QT_LOGGING_RULES="torvin.program.debug=false" silences them alone.
inline const QLoggingCategory &lcProgram()
{
    static const QLoggingCategory category("torvin.program");
    return category;
}
