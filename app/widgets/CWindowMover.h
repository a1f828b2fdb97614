#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves a frameless top-level window while the user drags it: the window
// system's own move where it offers one, else by hand from the press point.
// The owner forwards its press, move and release events.
class CWindowMover
{
public:
    explicit CWindowMover(QWidget *window = nullptr) : m_window(window) {}

    void setWindow(QWidget *window) { m_window = window; }

    // Left press: remembers where the drag starts. Returns true when a drag began.
    bool press(QMouseEvent *event);
    // While pressed: hands the move to the window system on the first move,
    // otherwise places the window at the start position plus the offset.
    // Returns true when the event belonged to a drag.
    bool move(QMouseEvent *event);
    void release();

    bool isPressed() const { return m_pressed; }

private:
    QWidget *m_window = nullptr;
    bool m_pressed = false;
    bool m_systemTried = false;
    bool m_systemMoving = false;
    QPoint m_windowPos;
    QPoint m_pressGlobal;
};
