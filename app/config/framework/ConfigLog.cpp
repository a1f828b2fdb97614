/*
 * Defines the logging category the header declares; filter rules select it by name.
 */
#include "ConfigLog.h"

Q_LOGGING_CATEGORY(lcConfig, "torvin.config")
