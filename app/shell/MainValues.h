#pragma once

#include <QColor>
#include <QDateTime>
#include <QPoint>
#include <QString>

// Process-wide values of the main program that several widgets and the
// facade share, each with its fixed first value. GUI thread only, except the
// constants. (The skin folder and colour tables belong to the skin manager.)
namespace MainValues {

// The default device user-name text; never changes.
QString defaultUserText();

// Slopes that sort a drag on a live-video window into eight 45-degree
// sectors: tan(pi/8) and tan(3pi/8), with pi taken as 3.1415926.
double dragSlope1();
double dragSlope2();

// For a drag of horizontal extent a and vertical extent b (both > 0):
// 1 when a * slope1 > b (mostly horizontal), -1 when b > a * slope2 (mostly
// vertical), else 0 (diagonal).
int dragDirection(double a, double b);

// Base colours of the tool-button painting routines: invalid until set.
QColor &styleBaseColor();
QColor &lastRequestedStyleBaseColor();

// Offset of the mouse press on the desktop alarm tip while it is dragged.
QPoint &alarmTipDragPoint();

// Earliest start among the records of the by-time playback view; null when
// that view has no records.
QDateTime &earliestRecordTime();

} // namespace MainValues
