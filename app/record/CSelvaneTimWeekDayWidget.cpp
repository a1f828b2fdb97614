/*
 * Paints one day of a week plan as three rows over 24 hours. Each paint lays down the empty cells,
 * then the periods, then the grid lines, so later layers cover earlier ones. Changing the day or
 * the plan stores the value and asks for a repaint.
 */
#include "CSelvaneTimWeekDayWidget.h"

#include "CSkinManager.h"

#include <QPainter>

namespace {
constexpr int EmptyRole = 14;
constexpr int RegularRole = 16;
constexpr int MotionRole = 17;
constexpr int AlarmRole = 18;
} // namespace

CSelvaneTimWeekDayWidget::CSelvaneTimWeekDayWidget(int day, QWidget *parent) : QWidget(parent), m_day(day)
{
    // Mouse events pass through the bar to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CSelvaneTimWeekDayWidget::setDay(int day)
{
    m_day = day;
    update();
}

void CSelvaneTimWeekDayWidget::setPlan(const Halvo_SelvaneTimeInfo &plan)
{
    m_plan = plan;
    update();
}

void CSelvaneTimWeekDayWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int m = Margin;
    const int span = w - 2 * m;
    const int top = (height() - 3 * RowHeight) / 2;
    // The product needs 64 bits: 86399 times a span above 24855 overflows 32. With a span of 480,
    // second 43200 lands at 6 + 240 = 246.
    auto x = [&](int s) { return m + int(int64_t(s) * span / 86400); };
    auto column = [&](int j) { return m + span * j / 24; };

    const QColor empty = CSkinManager::getColor(EmptyRole);
    for (int r = 0; r < 3; ++r) {
        for (int j = 0; j < 24; ++j)
            painter.fillRect(column(j) + 1, top + RowHeight * r + 1, column(j + 1) - column(j) - 1, RowHeight - 1,
                             empty);
    }
    // Any other day leaves an empty grid.
    if (m_day >= 0 && m_day < 7) {
        const struct
        {
            int bit;
            int row;
            int role;
        } kinds[] = {{4, 0, RegularRole}, {2, 1, MotionRole}, {1, 2, AlarmRole}};
        for (const SelvanePeriod &period : m_plan.Days[m_day].Periods) {
            for (const auto &kind : kinds) {
                // A period with several kinds is painted once in each kind's row; type 0 paints
                // nothing.
                if (period.RecordType & kind.bit)
                    painter.fillRect(x(period.StartTime), top + RowHeight * kind.row + 1,
                                     x(period.EndTime) - x(period.StartTime), RowHeight - 1,
                                     CSkinManager::getColor(kind.role));
            }
        }
    }
    painter.setPen(QColor(240, 240, 240));
    for (int k = 0; k <= 3; ++k)
        painter.drawLine(m, top + RowHeight * k, w - m, top + RowHeight * k);
    // Steps of two half hours give one line per hour, at the same pixels as column().
    for (int k = 0; k <= 48; k += 2) {
        const int hx = m + span * k / 48;
        painter.drawLine(hx, top, hx, top + 3 * RowHeight);
    }
}
