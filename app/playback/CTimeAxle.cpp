/*
 * Converts between pixels and local time for the time bar and paints the date, labels and tick
 * lines. Resizing and zooming go through updateScale, which derives centre, tick spacing and
 * seconds per pixel; conversion and painting then read these, so the first resize has to come
 * before them. m_base, noon of the shown day, stays the fixed origin while panning, and m_view
 * follows as the time at the centre.
 */
#include "CTimeAxle.h"

#include "CSkinManager.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace {
constexpr int Labels = 12;
} // namespace

CTimeAxle::CTimeAxle(QWidget *parent) : QFrame(parent)
{
    setObjectName("TimeAxle");
    setMouseTracking(true);
    m_halfLabel = double(QFontMetrics(font()).horizontalAdvance("00:00") / 2);
    // Built directly: today at noon.
    m_base = QDateTime(QDate::currentDate(), QTime(12, 0, 0));
    m_view = m_base;
}

// Example: 1000 usable pixels for 24 h give 86.4 s per pixel and a spacing of 83, so one interval
// counts 7171.2 s instead of 7200. At d = 166, a is 2 and the result 57.6 s.
double CTimeAxle::correction(double d) const
{
    if (d == 0 || m_tickSpacing == 0)
        return 0;
    const double a = std::floor(d / m_tickSpacing);
    return m_tickSeconds * a - a * m_secondsPerPixel * m_tickSpacing;
}

QDateTime CTimeAxle::timeAtX(int x) const
{
    // The inverse of tickX: the tick line of label 0 gives d = 0 and so m_base.
    const double d = x - m_centre - m_pan - m_halfLabel + 1;
    return m_base.addSecs(qint64(d * m_secondsPerPixel + correction(d)));
}

int CTimeAxle::xOfTime(QDateTime time) const
{
    // An unset play cursor has a time but no date and is placed on the viewed day.
    if (!time.isValid())
        time.setDate(m_view.date());
    if (m_secondsPerPixel <= 0)
        return 0;
    return int(double(m_view.secsTo(time)) / m_secondsPerPixel + m_centre + m_halfLabel - 3);
}

void CTimeAxle::pan(int dx)
{
    m_pan = int(m_pan + dx);
    m_panRemainder = correction(m_pan);
    // Dragging right makes the pan positive and the view earlier.
    m_view = m_base.addSecs(qint64(-m_secondsPerPixel * m_pan - m_panRemainder));
    update();
}

void CTimeAxle::zoomOut()
{
    if (m_span >= WidestSpan)
        return;
    m_span *= 2;
    m_tickSeconds *= 2;
    updateScale(true);
    // A pixel now counts twice the seconds, so half the pan keeps the centre near its time and
    // m_view can stay.
    m_pan /= 2;
    update();
}

void CTimeAxle::zoomIn()
{
    if (m_span <= NarrowestSpan)
        return;
    m_span /= 2;
    m_tickSeconds /= 2;
    updateScale(true);
    m_pan *= 2;
    update();
}

void CTimeAxle::setDate(const QDate &date)
{
    m_base.setDate(date);
    m_view.setDate(date);
    update();
}

void CTimeAxle::updateScale(bool repaint)
{
    m_centre = std::floor(m_usableWidth / 2 + 0.5);
    m_tickSpacing = int(m_usableWidth / Labels + 0.5);
    m_secondsPerPixel = m_usableWidth > 0 ? m_span / m_usableWidth : 0;
    if (repaint)
        update();
}

int CTimeAxle::labelX(int k) const
{
    return int(m_pan + m_centre) + k * m_tickSpacing;
}

int CTimeAxle::tickX(int k) const
{
    return int(labelX(k) + m_halfLabel - 1);
}

void CTimeAxle::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_usableWidth = width() - 2 * m_halfLabel;
    updateScale(false);
}

void CTimeAxle::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.translate(0, 15);
    painter.setPen(CSkinManager::getColor(5));
    painter.drawText(int(m_centre - 40), 0, m_base.date().toString("yyyy-MM-dd"));
    painter.translate(0, 15);
    const QTime start = m_base.time();
    // Right of the centre label, then left of it; the first round of each
    // always runs.
    for (int k = 0;; ++k) {
        // QTime wraps at midnight: at 24 h the label k = 6 reads 00:00.
        painter.drawText(labelX(k), 0, start.addSecs(int(k * m_tickSeconds)).toString("hh:mm"));
        const int tick = tickX(k);
        painter.drawLine(tick, 6, tick, 10);
        // With no positive spacing the tick would never reach the edge and the loop would not end.
        if (tick >= width() || m_tickSpacing <= 0)
            break;
    }
    for (int k = 0;; --k) {
        painter.drawText(labelX(k), 0, start.addSecs(int(k * m_tickSeconds)).toString("hh:mm"));
        const int tick = tickX(k);
        painter.drawLine(tick, 6, tick, 10);
        if (tick < 0 || m_tickSpacing <= 0)
            break;
    }
}
