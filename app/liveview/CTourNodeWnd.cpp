/*
 * Draws a small picture of a window layout chosen by its window count, then lets the normal button
 * painting run on top.
 */
#include "CTourNodeWnd.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <cmath>

CTourNodeWnd::CTourNodeWnd(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("TourNodeWnd"));
}

void CTourNodeWnd::setWndNum(int count)
{
    m_count = count;
    // Only schedules a repaint; the lines are worked out from m_count in paintEvent.
    update();
}

void CTourNodeWnd::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        const int w = width();
        const int h = height();
        p.fillRect(rect(), QColor(Qt::gray));
        p.setPen(QColor(255, 255, 255));
        switch (m_count) {
        case 4:
        case 9:
        case 16:
        case 25:
        case 36:
        case 64: {
            // The counts listed above are square numbers, so the root is the number of rows and
            // columns: 9 gives 3.
            const int m = int(std::sqrt(double(m_count)));
            // Multiplying before dividing keeps rounding errors from adding up: height 115 in 4
            // rows puts the third line at 86, not 84. The last line falls on the far edge, just
            // outside the widget.
            for (int i = 0; i < m; ++i)
                p.drawLine(0, (i + 1) * h / m, w, (i + 1) * h / m);
            for (int j = 0; j < m; ++j)
                p.drawLine((j + 1) * w / m, 0, (j + 1) * w / m, h);
            break;
        }
        case 6:
            // One large window of 2 x 2 cells and five small ones.
            p.drawLine(2 * w / 3, h / 3, w, h / 3);
            p.drawLine(0, 2 * h / 3, w, 2 * h / 3);
            p.drawLine(w / 3, 2 * h / 3, w / 3, h);
            p.drawLine(2 * w / 3, 0, 2 * w / 3, h);
            break;
        case 8:
            // One large window of 3 x 3 cells and seven small ones.
            p.drawLine(3 * w / 4, h / 4, w, h / 4);
            p.drawLine(3 * w / 4, 2 * h / 4, w, 2 * h / 4);
            p.drawLine(0, 3 * h / 4, w, 3 * h / 4);
            p.drawLine(w / 4, 3 * h / 4, w / 4, h);
            p.drawLine(2 * w / 4, 3 * h / 4, 2 * w / 4, h);
            p.drawLine(3 * w / 4, 0, 3 * w / 4, h);
            break;
        // Other counts, such as 1, get the grey ground without lines.
        default:
            break;
        }
    }
    // The block above ends its painter first, because a widget can have only one active painter
    // and the base class opens its own.
    QToolButton::paintEvent(event);
}
