/*
 * Draws two lines of text and scrolls those wider than the label. setLines() measures both texts
 * and puts their rectangles back on the two halves of the label's current size; timer ticks then
 * shift the rectangles through step(), and paintEvent() draws each text centred in its rectangle.
 */
#include "CLprLedScreenLabel.h"

#include "CMainIni.h"

#include <QPainter>
#include <QTimerEvent>

CLprLedScreenLabel::CLprLedScreenLabel(QWidget *parent) : QLabel(parent) {}

CLprLedScreenLabel::~CLprLedScreenLabel()
{
    stopScroll();
}

int CLprLedScreenLabel::lineWidth(const QString &text) const
{
    // Measured in the label's font and scaled to the drawing font; a font
    // size setting of 0 or less is taken as the drawing size itself.
    const int fontSize = CMainIni::getFontSize();
    const int w = fontMetrics().horizontalAdvance(text);
    // With a setting of 10, a text measured at 80 pixels counts as 80 * 25 / 10 = 200.
    return fontSize > 0 ? w * FontPoints / fontSize : w;
}

void CLprLedScreenLabel::setLines(const QString &first, const QString &second)
{
    m_first = first;
    m_second = second;
    m_firstWidth = lineWidth(first);
    m_secondWidth = lineWidth(second);
    const int half = height() / 2;
    m_firstRect = QRect(0, 0, width(), half);
    m_secondRect = QRect(0, half, width(), half);
    update();
}

void CLprLedScreenLabel::startScroll()
{
    if (!m_timer)
        m_timer = startTimer(StepMs);
}

void CLprLedScreenLabel::stopScroll()
{
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void CLprLedScreenLabel::stepLine(QRect &rect, int lineWidth) const
{
    if (width() >= lineWidth)
        return;
    // A 300-pixel line in a 200-pixel label moves on to -112, where its end (188) is below 190,
    // and then restarts at 0.
    if (rect.left() + lineWidth < width() - 10)
        rect.moveLeft(0);
    else
        rect.moveLeft(rect.left() - 2);
    rect.setWidth(lineWidth);
}

void CLprLedScreenLabel::step()
{
    update();
    stepLine(m_firstRect, m_firstWidth);
    stepLine(m_secondRect, m_secondWidth);
}

void CLprLedScreenLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        step();
    else
        QLabel::timerEvent(event);
}

void CLprLedScreenLabel::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class paints on the same widget.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        QFont font = painter.font();
        font.setPointSize(FontPoints);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(255, 0, 0));
        if (!m_first.isEmpty())
            painter.drawText(m_firstRect, Qt::AlignCenter, m_first);
        if (!m_second.isEmpty())
            painter.drawText(m_secondRect, Qt::AlignCenter, m_second);
    }
    QLabel::paintEvent(event);
}
