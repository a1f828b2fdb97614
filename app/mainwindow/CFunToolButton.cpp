/*
 * Draws a picture button through its style sheet and keeps a caption label in step with it. The
 * label belongs to the button's parent, not to the button, so the move, show and hide handlers
 * have to carry it along. The mouse handlers do not call the base class, so a click is reported
 * through btnClicked with the stored id.
 */
#include "CFunToolButton.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>

CFunToolButton::CFunToolButton(QWidget *parent, const QSize &size) : QToolButton(parent)
{
    m_caption = new QLabel(parent);
    m_caption->setFixedSize(size.width(), 40);
    m_caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_caption->setAlignment(Qt::AlignCenter);
}

void CFunToolButton::setImages(const QString &normal, const QString &hover, const QString &pressed,
                               const QString &disabled)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabled = disabled;
    // The order of the fallbacks matters: a missing hover picture takes the pressed one, but a
    // missing pressed picture then resets both to the normal one.
    if (!QFile::exists(m_hover))
        m_hover = m_pressed;
    if (!QFile::exists(m_pressed))
        m_pressed = m_hover = m_normal;
    if (!QFile::exists(m_disabled))
        m_disabled = m_normal;
    setStyleSheet(QStringLiteral("QToolButton{border:0px;border-image:url(%1)}QToolButton:hover{border:0px;border-"
                                 "image:url(%2);color:rgb(250,250,250)}QToolButton:pressed{border:0px;border-image:"
                                 "url(%3);color:rgb(250,250,250)}QToolButton:disabled{border:0px;border-image:url(%4)}")
                      .arg(m_normal, m_pressed, m_pressed, m_disabled));
}

void CFunToolButton::setButtonInfo(int id, const QString &caption)
{
    m_id = id;
    m_caption->setText(caption);
}

void CFunToolButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CFunToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // The release also arrives when the pointer has left the pressed button, hence the bounds
    // check; the initial id of -1 reports nothing.
    if (event->button() == Qt::LeftButton && p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height() &&
        m_id >= 0)
        emit btnClicked(m_id);
    event->accept();
}

void CFunToolButton::moveEvent(QMoveEvent *event)
{
    // In the parent's coordinates: a button at y 100 with height 100 has its caption at y 170.
    m_caption->move(x() + 10, y() + height() - 30);
    QToolButton::moveEvent(event);
}

void CFunToolButton::showEvent(QShowEvent *event)
{
    m_caption->show();
    m_caption->raise();
    QToolButton::showEvent(event);
}

void CFunToolButton::hideEvent(QHideEvent *event)
{
    m_caption->hide();
    QToolButton::hideEvent(event);
}
