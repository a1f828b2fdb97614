#include "CDrawerBoxItem.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

CDrawerBoxItem::CDrawerBoxItem(const QString &text, QWidget *page) : CMyToolButton(text, nullptr)
{
    setBuddy(page);
    setAttribute(Qt::WA_Hover);
    setCheckable(true);
    setFixedHeight(25);
    setObjectName(QStringLiteral("DrawerBoxItem"));
}

void CDrawerBoxItem::mousePressEvent(QMouseEvent *event)
{
    // The box alone opens and closes pages: the press never reaches the
    // tool button, so a mouse click never toggles it by itself.
    if (event->button() == Qt::LeftButton)
        emit pressed(this);
}

void CDrawerBoxItem::paintEvent(QPaintEvent *)
{
    const QBrush button = palette().button();
    const QColor c = (button.gradient() || !button.textureImage().isNull() || !button.texture().isNull())
                         ? QColor(230, 230, 230)
                         : button.color();
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(102));
    g.setColorAt(1, c.darker(106));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(r);
    p.setPen(c.lighter(130));
    p.drawLine(r.topLeft(), r.topRight());
    p.setPen(c.darker(150));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    // In the button's text colour: without a role the text would take the
    // pen of the shadow line drawn last.
    style()->drawItemText(&p, QRect(r.left() + 18, r.top(), r.width() - 22, r.height()), int(m_alignment), palette(),
                          isEnabled(), text(), QPalette::ButtonText);
}
