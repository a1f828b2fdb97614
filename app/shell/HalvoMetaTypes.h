#pragma once

#include "HalvoClient.h"

#include <QMetaType>

// Library records that travel in Qt signals, also across threads.
Q_DECLARE_METATYPE(Halvo_LogInfo)
