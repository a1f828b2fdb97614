#pragma once

#include <QModelIndex>
#include <QPoint>

class QAbstractItemView;
class QMouseEvent;

// Mouse handling that the device tree and the filter tree share.
namespace TreeMouse {

constexpr int CheckAreaWidth = 25;

// Which click a press reports on the view's current index after the base
// handling ran: 1 left, 2 right, 0 none (invalid index, a press outside its
// row, or other buttons held).
int pressedClick(QAbstractItemView *view, const QMouseEvent *event);

// Toggles the check box of the row under a release within the first 25
// pixels of the row; the row's index when toggled, else an invalid index.
QModelIndex toggleCheckAt(QAbstractItemView *view, const QPoint &pos);

} // namespace TreeMouse
