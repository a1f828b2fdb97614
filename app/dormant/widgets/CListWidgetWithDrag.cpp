/*
 * Turns a left press followed by a long enough move into a drag of the current item, and reports
 * right clicks through a signal. The press stores the starting point that later moves are measured
 * from. The drag runs through QDrag::exec unless a runner has been set.
 */
#include "CListWidgetWithDrag.h"

#include "CMyListWidgetItem.h"
#include "MyMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

namespace {

CListWidgetWithDrag::DragRunner &dragRunner()
{
    // One runner serves all lists; it starts empty, which selects QDrag::exec.
    static CListWidgetWithDrag::DragRunner runner;
    return runner;
}

} // namespace

void CListWidgetWithDrag::setDragRunner(DragRunner runner)
{
    dragRunner() = std::move(runner);
}

CListWidgetWithDrag::CListWidgetWithDrag(QWidget *parent) : QListWidget(parent) {}

void CListWidgetWithDrag::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first because it updates the current item, which the right-click branch
    // reads.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_dragStart = event->position().toPoint();
    } else if (event->button() == Qt::RightButton) {
        // Only the list's own item type is reported: another item would be
        // handed out as a type it is not.
        if (auto *item = dynamic_cast<CMyListWidgetItem *>(currentItem()))
            emit itemRclicked(item);
    }
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: with a limit of 10, a move of 6 across and 4 down
    // starts the drag.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance())
        performDrag();
    QListWidget::mouseMoveEvent(event);
}

void CListWidgetWithDrag::performDrag()
{
    QListWidgetItem *item = currentItem();
    if (!item)
        return;
    auto *data = new MyMimeData;
    data->setText(item->text());
    data->setItem(item);
    auto *drag = new QDrag(this);
    if (!item->icon().isNull())
        drag->setPixmap(item->icon().pixmap(QSize(25, 25), QIcon::Normal, QIcon::Off));
    // The drag takes ownership of the data, so it is not deleted here.
    drag->setMimeData(data);
    if (dragRunner()) {
        dragRunner()(drag, Qt::MoveAction);
        // A runner need not call exec, so the drag is released here, once control is back in the
        // event loop.
        drag->deleteLater();
    } else {
        drag->exec(Qt::MoveAction); // deletes the drag when it ends
    }
}
