/*
 * Paints a title band, a body and a dividing line in skin colours, and lets the user drag the
 * window through a CWindowMover. A press reaches the mover only on a free spot, moves are passed
 * on to it, and a left release ends the drag. The base class still receives each of these mouse
 * events.
 */
#include "CWindow.h"

#include "CSkinManager.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The skin's roles of the colours the window paints with.
constexpr int TitleBackBegin = 9;
constexpr int TitleBackEnd = 10;
constexpr int LoginBack = 22;
constexpr int Border = 3;

} // namespace

CWindow::CWindow(QWidget *parent) : QFrame(parent), m_mover(this)
{
    // The window flag makes this a top-level window even with a parent, so its position is in
    // screen coordinates.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setContentsMargins(6, 38, 6, 6);
}

void CWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient band(0, 0, 0, 55);
    band.setColorAt(0, CSkinManager::getColor(TitleBackBegin));
    band.setColorAt(1, CSkinManager::getColor(TitleBackEnd));
    painter.fillRect(QRect(0, 0, width(), 55), band);
    painter.fillRect(QRect(0, 56, width(), height() - 56), CSkinManager::getColor(LoginBack));
    painter.setOpacity(0.6);
    // Drawn after the fills, at 60 percent, so that it blends with the body beneath it.
    painter.fillRect(QRect(1, 55, width(), 3), CSkinManager::getColor(Border));
    // Opacity stays set on the painter; without this the title would be drawn faint too.
    painter.setOpacity(1);
    QFont font = painter.font();
    font.setPointSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(57, 57, 57));
    painter.drawText(QRect(0, 0, width(), 55), Qt::AlignCenter, windowTitle());
}

void CWindow::mousePressEvent(QMouseEvent *event)
{
    // Any free spot moves the window; a press on a child reaches the child.
    if (!childAt(event->position().toPoint()))
        m_mover.press(event);
    QFrame::mousePressEvent(event);
}

void CWindow::mouseMoveEvent(QMouseEvent *event)
{
    m_mover.move(event);
    QFrame::mouseMoveEvent(event);
}

void CWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button during a drag does not end it.
    if (event->button() == Qt::LeftButton)
        m_mover.release();
    QFrame::mouseReleaseEvent(event);
}
