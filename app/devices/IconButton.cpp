/*
 * Draws the button's icon centred at the opacity held in m_fader and animates that opacity through
 * the fader property, whose setter asks for a repaint at each step.
 */
#include "IconButton.h"

#include <QPainter>
#include <QPropertyAnimation>

IconButton::IconButton(QWidget *parent) : QToolButton(parent)
{
    setCursor(Qt::ArrowCursor);
}

void IconButton::setFader(float value)
{
    m_fader = value;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : isDown() ? QIcon::Selected : QIcon::Normal;
    const QPixmap pixmap = icon().pixmap(QSize(16, 16), mode, QIcon::Off);
    // The logical size keeps the icon centred on high-DPI screens, where the pixmap may hold more
    // than 16 by 16 pixels.
    const QRect target(QPoint(0, 0), pixmap.deviceIndependentSize().toSize());
    painter.setOpacity(m_fader);
    painter.drawPixmap(target.translated(rect().center() - target.center()), pixmap);
}

void IconButton::animateShow(bool visible)
{
    // With no start value set, the fade begins at the current opacity. The animation deletes
    // itself when it stops, and as a child it also goes with the button.
    auto *animation = new QPropertyAnimation(this, "fader", this);
    animation->setDuration(FadeMs);
    animation->setEndValue(visible ? 1.0f : 0.0f);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
