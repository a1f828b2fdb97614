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

void VideoLayer::showFrame(const QImage &image)
{
    m_image = image;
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
    if (m_image.size() == size())
        painter.drawImage(0, 0, m_image);
    else
        painter.drawImage(rect(), m_image);
}

bool VideoLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        if (sizeChanged)
            sizeChanged(size());
    }
    return false;
}

} // namespace torvin::player
