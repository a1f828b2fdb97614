#pragma once

#include "sTabInfo.h"

#include <QPoint>
#include <QWidget>

#include <functional>

class QMimeData;
class QToolButton;

// One tab of the main tab bar: a checkable picture button with its title and
// a close button shown while the mouse is over a closable tab. Dragging the
// current closable tab out starts a drag that carries "Type" = "123456".
class CMainTab : public QWidget
{
    Q_OBJECT
public:
    // How a drag was started; tests replace it to answer without a drag loop.
    using DragRunner = std::function<Qt::DropAction(CMainTab &tab, QMimeData *data, const QPixmap &picture)>;
    static void setDragRunner(DragRunner runner);

    explicit CMainTab(const sTabInfo &info, QWidget *parent);

    const sTabInfo &info() const { return m_info; }
    QToolButton *mainButton() const { return m_button; }
    QToolButton *closeButton() const { return m_close; }
    // Runs the drag-out of this tab (what a mouse drag starts).
    void startDrag();

signals:
    void closed(QToolButton *button);
    void dropWidget(sTabInfo info, int type);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    sTabInfo m_info;
    QToolButton *m_button;
    QToolButton *m_close;
    QPoint m_pressPos;
};
