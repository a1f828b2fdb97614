#pragma once

#include "ApiLog.h"
#include <QDateTime>
#include <QDebug>

// One debug line of the shut-down order, stamped so that a slow step shows.
inline void TraceShutdownStep(const char *step)
{
    qCDebug(lcApi).noquote() << QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz ") +
                                    QString::fromUtf8(step);
}
