#pragma once

#include "CWindowMover.h"

#include <QFrame>

// A frameless window with a painted title band (its window title) that is
// dragged by any spot where no child widget lies.
class CWindow : public QFrame
{
    Q_OBJECT
public:
    explicit CWindow(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CWindowMover m_mover;
};
