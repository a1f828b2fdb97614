/*
 * Turns forwarded mouse events into a window drag: press() records the start, move() picks the
 * system's move or its own, and release() ends it.
 */
#include "CWindowMover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool CWindowMover::press(QMouseEvent *event)
{
    if (!m_window || event->button() != Qt::LeftButton)
        return false;
    m_pressed = true;
    m_systemTried = false;
    m_systemMoving = false;
    m_windowPos = m_window->window()->pos();
    m_pressGlobal = event->globalPosition().toPoint();
    return true;
}

bool CWindowMover::move(QMouseEvent *event)
{
    if (!m_pressed || !m_window || !(event->buttons() & Qt::LeftButton))
        return false;
    QWidget *top = m_window->window();
    // The system is asked once per press; if it refuses, the rest of the drag is done by hand.
    if (!m_systemTried) {
        m_systemTried = true;
        QWindow *handle = top->windowHandle();
        m_systemMoving = handle && handle->startSystemMove();
    }
    if (m_systemMoving)
        return true;
    // Window at (100,100), press at (150,110), cursor at (170,140): it goes to (120,130).
    top->move(m_windowPos + event->globalPosition().toPoint() - m_pressGlobal);
    return true;
}

void CWindowMover::release()
{
    m_pressed = false;
    m_systemMoving = false;
}
