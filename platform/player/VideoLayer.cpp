#include "VideoLayer.h"

#include <QEvent>
#include <QPainter>

namespace torvin::player {

VideoLayer::VideoLayer(QWidget *target) : QWidget(target)
{
    setObjectName(QStringLiteral("TorvinVideoLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->rect());
    // Below the window's own children, as a picture drawn into the window is.
    lower();
    target->installEventFilter(this);
    hide(); // until the first picture arrives, the window keeps its own look
}

void VideoLayer::showFrame(const QImage &image, const QRect &source)
{
    m_image = image;
    m_source = source;
    ++m_shown;
    if (isHidden())
        show();
    update();
}

void VideoLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect source = m_source.isValid() ? m_source.intersected(m_image.rect()) : m_image.rect();
    painter.drawImage(rect(), m_image, source.isValid() ? source : m_image.rect());
}

bool VideoLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

} // namespace torvin::player
