/*
 * Pairs a half-opaque frameless dialog with a CWindow that is its child but also a top-level
 * window. Showing the dialog shows that window, resizing the dialog centres it again, and an event
 * filter renews its rounded mask at each of its own resizes.
 */
#include "CFancyDialog.h"

#include "CWindow.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

CFancyDialog::CFancyDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowOpacity(0.5);
    m_window = new CWindow(this);
    m_window->installEventFilter(this);
    m_window->setMinimumSize(400, 300);
    // The minimum size wins over the height of 30, so the window ends up 400 x 300.
    m_window->resize(400, 30);
    resize(400, 300);
}

void CFancyDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
}

void CFancyDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt does not show a child that is itself a window together with its parent.
    m_window->show();
}

void CFancyDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    centreWindow();
}

void CFancyDialog::centreWindow()
{
    // The window is placed in screen coordinates, hence the dialog's own position: a dialog 1000
    // wide at x 100 puts a 400 wide window at 300 + 100 = 400.
    const int x = (width() - m_window->width()) / 2 + this->x();
    const int y = (height() - m_window->height()) / 2 + this->y();
    m_window->move(x, y);
}

bool CFancyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        QBitmap mask(m_window->size());
        mask.fill(Qt::color0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::color1);
        painter.setBrush(Qt::color1);
        painter.drawRoundedRect(m_window->rect(), 15, 15);
        painter.end();
        m_window->setMask(mask);
    }
    return QDialog::eventFilter(watched, event);
}
