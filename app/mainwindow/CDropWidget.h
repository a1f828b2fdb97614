#pragma once

#include <QWidget>

class QDropEvent;
class QMimeData;

// Base of the function pages: takes a main-window tab or title dropped on it
// (as a move, which the drag's source acts on) and restores the arrow cursor
// on entering, so a resize cursor of the frameless window does not linger.
class CDropWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CDropWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Whether a drag from source with data is taken by this page: not from
    // the page itself, no "id" entry and no item-model rows.
    bool acceptsDrag(QObject *source, const QMimeData *data) const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
