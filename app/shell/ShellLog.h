#pragma once

#include <QLoggingCategory>

// The debug lines of the program's shell: the facade, start-up, settings and logs.
// QT_LOGGING_RULES="torvin.shell.debug=false" silences them alone.
inline const QLoggingCategory &lcShell()
{
    static const QLoggingCategory category("torvin.shell");
    return category;
}
