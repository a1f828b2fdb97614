#pragma once

#include "CMyToolButton.h"

// A title button of the drawer box; a mouse press asks the box to open it.
class CDrawerBoxItem : public CMyToolButton
{
    Q_OBJECT
public:
    CDrawerBoxItem(const QString &text, QWidget *page);

    void setTextAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    Qt::Alignment textAlignment() const { return m_alignment; }

signals:
    void pressed(CDrawerBoxItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_alignment = Qt::AlignCenter;
};
