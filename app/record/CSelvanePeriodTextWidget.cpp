/*
 * Paints the hours 0 to 24 over 49 half-hour marks, the even ones longer and numbered; multiplying
 * before dividing keeps rounding from adding up.
 */
#include "CSelvanePeriodTextWidget.h"

#include <QApplication>
#include <QPainter>

CSelvanePeriodTextWidget::CSelvanePeriodTextWidget(QWidget *parent) : QWidget(parent) {}

void CSelvanePeriodTextWidget::paintEvent(QPaintEvent *)
{
    constexpr int Box = 12;
    constexpr int Margin = 6;
    QPainter painter(this);
    painter.setPen(Qt::black);
    QFont font(QApplication::font().family(), 9, QFont::Light);
    painter.setFont(font);
    const int span = width() - 2 * Margin;
    for (int i = 0; i <= 48; ++i) {
        const int x = Margin + span * i / 48;
        if (i % 2 == 0) {
            // The box starts 6 pixels left of x and is 12 wide, so the number is centred on its
            // mark.
            painter.drawText(QRect(span * i / 48, 0, Box, Box), Qt::AlignCenter, QString::number(i / 2));
            painter.drawLine(x, 12, x, 20);
        } else {
            painter.drawLine(x, 16, x, 20);
        }
    }
}
