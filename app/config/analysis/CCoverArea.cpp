#include "CCoverArea.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

CCoverArea::CCoverArea(const QRect &bounds, QWidget *parent, const QString &text)
    : CFramelessWidget(bounds, parent, false), m_label(new QLabel(text, this))
{
    setObjectName(QStringLiteral("CCoverArea"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_label->setStyleSheet(QStringLiteral("QLabel{background:transparent;}"));
    m_label->move(2, 2);
    // The name only shows; the mouse belongs to the area.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CCoverArea::mousePressEvent(QMouseEvent *event)
{
    // Only the left button grabs the area; another press is not passed on.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    CFramelessWidget::mousePressEvent(event);
}

void CCoverArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setPen(QColor(0, 240, 0));
    const int r = width() - 1, b = height() - 1;
    painter.drawLine(0, 0, r, 0);
    painter.drawLine(0, 0, 0, b);
    painter.drawLine(r, 0, r, b);
    painter.drawLine(0, b, r, b);
    painter.end();
    CFramelessWidget::paintEvent(event);
}

void CCoverArea::resizeEvent(QResizeEvent *event)
{
    m_label->move(2, 2);
    CFramelessWidget::resizeEvent(event);
}
