/*
 * Collects the segments, highlights and play cursor of one row and places them through the axle at
 * each paint. The data stay times and never become stored pixels, so a pan, a zoom or a new date
 * takes no more than a repaint.
 */
#include "CTimePanelItem.h"

#include "CTimeAxle.h"

#include <QPainter>

CTimePanelItem::CTimePanelItem() : QFrame(nullptr)
{
    setFixedHeight(20);
}

void CTimePanelItem::addTime(const QDateTime &start, const QDateTime &end, const QColor &colour)
{
    m_segments.append({start, end, colour});
}

void CTimePanelItem::addHighlight(const QDateTime &start, const QDateTime &end)
{
    m_highlights.append({start, end, QColor(255, 235, 156, 255)});
}

void CTimePanelItem::setCurrentTime(const QDateTime &time)
{
    m_cursor = time;
    update();
}

void CTimePanelItem::clear()
{
    m_cursor = QDateTime();
    m_segments.clear();
    m_highlights.clear();
    update();
}

void CTimePanelItem::clearHighlight()
{
    m_highlights.clear();
    update();
}

void CTimePanelItem::paintBand(QPainter &painter, const Segment &segment)
{
    QDateTime end = segment.end;
    // A segment ending at midnight is drawn to the end of its own day.
    if (end.time() == QTime(0, 0, 0))
        end = QDateTime(end.date(), QTime(23, 59, 59));
    const int left = m_axle->xOfTime(segment.start);
    const int right = m_axle->xOfTime(end);
    // Both corners belong to the rectangle: in the fixed height of 20 the band covers y 0 to 16.
    painter.fillRect(QRect(QPoint(left, 0), QPoint(right, height() - 4)), segment.colour);
}

void CTimePanelItem::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_axle)
        return;
    QPainter painter(this);
    painter.setOpacity(0.5);
    for (const Segment &s : m_segments)
        paintBand(painter, s);
    // Painted after the segments and at the same half opacity, so a highlight tints the record
    // under it without hiding it.
    for (const Segment &s : m_highlights)
        paintBand(painter, s);
    painter.setOpacity(1);
    painter.setPen(m_cursorColour);
    // An unset cursor gets 00:00:01 but still no date; xOfTime adds the viewed day, so the line
    // stands at that day's start.
    if (m_cursor.isNull() || !m_cursor.isValid())
        m_cursor.setTime(QTime(0, 0, 1));
    const int x = m_axle->xOfTime(m_cursor);
    painter.drawText(x, height() / 2, m_cursor.toString("hh:mm:ss"));
    painter.drawLine(x, 0, x, height());
}
