/*
 * Turns mouse input over an item view into row actions: one function classifies a press on the
 * current row, the other flips the check state of the row under a point through the model.
 */
#include "TreeMouse.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace TreeMouse {

int pressedClick(QAbstractItemView *view, const QMouseEvent *event)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return 0;
    if (!view->visualRect(current).contains(event->position().toPoint()))
        return 0;
    // buttons() holds all the buttons that are down, so the equality also rejects a press with
    // left and right held together.
    if (event->buttons() == Qt::RightButton)
        return 2;
    if (event->buttons() == Qt::LeftButton)
        return 1;
    return 0;
}

QModelIndex toggleCheckAt(QAbstractItemView *view, const QPoint &pos)
{
    const QModelIndex index = view->indexAt(pos);
    const QVariant state = index.data(Qt::CheckStateRole);
    if (!index.isValid() || !state.isValid())
        return {};
    const QRect row = view->visualRect(index);
    if (pos.x() < row.left() || pos.x() > row.left() + CheckAreaWidth || pos.y() < row.top() || pos.y() > row.bottom())
        return {};
    // A partially checked row becomes unchecked too, since only Unchecked leads to Checked.
    const int next = state.toInt() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked;
    view->model()->setData(index, next, Qt::CheckStateRole);
    return index;
}

} // namespace TreeMouse
