#pragma once

#include <QRect>

// Rectangles of the area dialogs between the records' 1/8192 units of a
// picture and the pixels of that picture's rectangle on the screen (whose
// top-left corner is the units' origin), through the one conversion of the
// rule drawings. Both ways round to the nearest, so a rectangle placed from
// the screen comes back to the same pixels; a picture without a width or
// height gives an empty rectangle either way.
class AreaUnits
{
public:
    static QRect toPixels(const QRect &units, const QRect &picture);
    static QRect toUnits(const QRect &pixels, const QRect &picture);
    // The units of a rectangle now at pixels, placed at placed from stored:
    // a corner or a size the user left as it was keeps its stored units, so
    // a confirmation without edits changes nothing.
    static QRect kept(const QRect &stored, const QRect &placed, const QRect &pixels, const QRect &picture);
};
