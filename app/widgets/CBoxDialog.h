#pragma once

#include "CWindowMover.h"

#include <QDialog>

class QToolButton;

// The frame of the skinned dialog boxes: no system frame, a title band in the
// skin's colours, rounded corners, and moved by dragging any spot where no
// child widget lies. Its object name, the style sheet's selector, is
// "BoxDialog_" + the class name (of a dialog class that has Q_OBJECT) unless
// the dialog sets one itself.
class CBoxDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CBoxDialog(QWidget *parent = nullptr);

protected:
    // The close button at the right end of the title band ("SysClose",
    // 20 x 20, 25 pixels from the right edge); it keeps its place when the
    // dialog is resized. The caller connects its clicked().
    QToolButton *addTitleCloseButton();

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placeTitleCloseButton();

    CWindowMover m_mover;
    QToolButton *m_titleClose = nullptr;
};
