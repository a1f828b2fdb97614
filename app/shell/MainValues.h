#pragma once

#include <QString>

// Fixed values of the main program that several widgets and the facade
// share. Any thread. (The skin tables live in the skin manager, the panel base
// colours in the panel painter, the alarm tip's drag point and the earliest
// record time in the one widget that uses each.)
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

} // namespace MainValues
