/*
 * Draws one line of text itself and lets the mouse drag the widget within a given rectangle.
 * setOsdInfo records the current geometry as the position, so the widget must be placed before
 * that call. During a drag m_position holds the global point of the press and m_geometry the
 * starting place, and moves are computed from these two. The release turns m_position back into
 * the top-left corner.
 */
#include "COverplayOSDWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

QFont osdFont()
{
    return QFont(QString::fromLocal8Bit("宋体"), 12);
}

} // namespace

COverplayOSDWidget::COverplayOSDWidget(QWidget *parent, int kind) : QWidget(parent), m_kind(kind)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(p);
    setObjectName(QStringLiteral("OverPlayOSDLabel"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_label);
    setFont(osdFont());
    m_label->setFont(osdFont());
    // paintEvent draws the text from m_text, so a visible label would show it twice.
    m_label->hide();
}

void COverplayOSDWidget::setOsdInfo(const QRect &area, const QString &text)
{
    m_area = area;
    m_text = text;
    m_label->setText(text);
    m_geometry = geometry();
    m_position = m_geometry.topLeft();
    update();
}

int COverplayOSDWidget::textWidth(const QString &text) const
{
    // The label's font as it paints: a style sheet may give the inner label
    // another one.
    return QFontMetrics(osdFont()).horizontalAdvance(text);
}

void COverplayOSDWidget::mousePressEvent(QMouseEvent *event)
{
    // A second button pressed during a drag must not reset the starting point.
    if (m_pressed)
        return;
    m_pressed = true;
    m_position = event->globalPosition().toPoint();
    m_geometry = geometry();
}

void COverplayOSDWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // Pressed at (500, 300) with the widget at (40, 20), a cursor at (510, 295) gives (50, 15).
    QPoint to = event->globalPosition().toPoint() - m_position + m_geometry.topLeft();
    // The whole label stays inside the picture, whatever its size.
    to.setX(std::max(to.x(), m_area.left()));
    // QRect::right() is one less than left plus width, hence the sum. An area from 10, 400 wide,
    // stops a label 100 wide at 310.
    to.setX(std::min(to.x(), m_area.left() + m_area.width() - width()));
    to.setY(std::max(to.y(), m_area.top()));
    to.setY(std::min(to.y(), m_area.top() + m_area.height() - height()));
    move(to);
}

void COverplayOSDWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    m_geometry = geometry();
    m_position = m_geometry.topLeft();
}

void COverplayOSDWidget::enterEvent(QEnterEvent *)
{
    setCursor(Qt::SizeAllCursor);
}

void COverplayOSDWidget::leaveEvent(QEvent *)
{
    setCursor(Qt::ArrowCursor);
}

void COverplayOSDWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setFont(osdFont());
    painter.drawText(QRect(0, 0, textWidth(m_text), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    painter.end();
    QWidget::paintEvent(event);
}
