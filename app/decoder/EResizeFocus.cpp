/*
 * Draws a resize handle as a black square, hidden at first, and sets it just inside the edges of
 * an item. Cursor and position both follow from the kind, which place uses as an array index, so
 * it must be 0 to 7.
 */
#include "EResizeFocus.h"

#include <QBrush>
#include <QCursor>

namespace {

Qt::CursorShape cursorOf(int kind)
{
    switch (kind) {
    case 0:
    case 4:
        return Qt::SizeVerCursor;
    case 1:
    case 5:
        return Qt::SizeBDiagCursor;
    case 2:
    case 6:
        return Qt::SizeHorCursor;
    default:
        return Qt::SizeFDiagCursor;
    }
}

} // namespace

EResizeFocus::EResizeFocus(int kind, double size, QGraphicsItem *parent)
    : QGraphicsRectItem(0, 0, size, size, parent), m_kind(kind), m_size(size)
{
    setBrush(QBrush(Qt::black));
    setAcceptHoverEvents(true);
    setCursor(cursorOf(kind));
    hide();
}

void EResizeFocus::place(double width, double height)
{
    const double s = m_size;
    const double middleX = width / 2 - s / 2 - 1;
    const double middleY = height / 2 - s / 2 - 1;
    const double near = s + 1;
    // Leaves the handle's size plus 1 free at the right edge, as near does at the left: width 100
    // and size 6 give 87, so the handle ends at 93.
    const double farX = width - 2 * s - 1;
    const double farY = height - 2 * s - 1;
    static const int column[8] = {1, 2, 2, 2, 1, 0, 0, 0}; // 0 near, 1 middle, 2 far
    static const int row[8] = {0, 0, 1, 2, 2, 2, 1, 0};
    const double xs[3] = {near, middleX, farX};
    const double ys[3] = {near, middleY, farY};
    setPos(xs[column[m_kind]], ys[row[m_kind]]);
}
