#pragma once

#include <QLoggingCategory>

// The debug lines of the device configuration window and its pages.
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
