/*
 * Defines the logging category for the playback code's messages.
 */
#include "PlaybackLog.h"

Q_LOGGING_CATEGORY(lcPlayback, "torvin.playback")
