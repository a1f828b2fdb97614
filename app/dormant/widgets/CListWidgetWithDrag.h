#pragma once

#include "CMyListWidgetItem.h"

#include <QListWidget>
#include <QPoint>

#include <functional>

class QDrag;

// A list whose current item can be dragged out, carrying its text and the
// item itself, and that reports a right click on its current item.
class CListWidgetWithDrag : public QListWidget
{
    Q_OBJECT
public:
    // Runs a started drag with the actions it offers; tests replace it to
    // look at the drag without the platform's drag loop. The default runs
    // QDrag::exec.
    using DragRunner = std::function<Qt::DropAction(QDrag *drag, Qt::DropActions actions)>;
    static void setDragRunner(DragRunner runner);

    explicit CListWidgetWithDrag(QWidget *parent = nullptr);

signals:
    void itemRclicked(CMyListWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void performDrag();

    QPoint m_dragStart;
};
