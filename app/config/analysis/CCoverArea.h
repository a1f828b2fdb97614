#pragma once

#include "CFramelessWidget.h"

class QLabel;

// One parking space over a snapshot: a rectangle the user moves and resizes
// with the mouse inside its bounds (the picture's rectangle in the parent's
// coordinates), framed in green and transparent inside, with its name in the
// top-left corner.
class CCoverArea : public CFramelessWidget
{
    Q_OBJECT
public:
    CCoverArea(const QRect &bounds, QWidget *parent, const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_label;
};
