#include "COpenGLSurface.h"

#include <QEvent>
#include <QOffscreenSurface>
#include <QPainter>
#include <QWidget>

namespace {
// Paints the render thread's pictures over the video window, above the
// player's own layer and below the window's controls.
class PictureLayer : public QWidget
{
public:
    explicit PictureLayer(QWidget *video) : QWidget(video)
    {
        setObjectName(QStringLiteral("TorvinOpenGLLayer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(video->rect());
        lower();
        hide(); // until the first picture, the window keeps its own look
    }

    void Show(const QImage &image)
    {
        // The player's layer holds the undewarped picture it drew last and
        // comes back above this one when the window moves (full screen and
        // back): it is kept below.
        const QObjectList &siblings = parentWidget()->children();
        for (QWidget *player :
             parentWidget()->findChildren<QWidget *>(QStringLiteral("TorvinVideoLayer"), Qt::FindDirectChildrenOnly))
            if (siblings.indexOf(player) > siblings.indexOf(this))
                player->stackUnder(this);
        m_image = image;
        if (isHidden())
            show();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_image.size() == size())
            painter.drawImage(0, 0, m_image);
        else
            painter.drawImage(rect(), m_image); // drawn for the size before a resize
    }

private:
    QImage m_image;
};
} // namespace

COpenGLSurface::COpenGLSurface(uintptr_t videoWindow, const QSurfaceFormat &format)
{
    m_video = QWidget::find(WId(videoWindow));
    m_offscreen = new QOffscreenSurface;
    m_offscreen->setFormat(format);
    m_offscreen->create();
    if (!m_video || !m_offscreen->isValid())
        return;
    m_layer = new PictureLayer(m_video);
    m_video->installEventFilter(this);
    // The layer goes with the video window: nothing is shown any more.
    connect(
        m_layer, &QObject::destroyed, this,
        [this] {
            std::lock_guard<std::mutex> lock(m_lock);
            m_usable = false;
        },
        Qt::DirectConnection);
    m_usable = true;
    Follow();
}

COpenGLSurface::~COpenGLSurface()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_usable = false;
    }
    if (m_video)
        m_video->removeEventFilter(this);
    delete m_layer;
    delete m_offscreen;
}

QSurfaceFormat COpenGLSurface::Format()
{
    // RGBA, 16 depth bits: the renderer needs no more.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setDepthBufferSize(16);
    format.setRedBufferSize(4);
    format.setGreenBufferSize(4);
    format.setBlueBufferSize(4);
    return format;
}

bool COpenGLSurface::Present(const QImage &image, std::atomic<int> *shown)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_usable)
            return false;
        ++*shown;
        m_waiting = image;
        if (m_showQueued)
            return true;
        m_showQueued = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { ShowWaiting(); }, Qt::QueuedConnection);
    return true;
}

void COpenGLSurface::ShowWaiting()
{
    QImage image;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        image.swap(m_waiting);
        m_showQueued = false;
    }
    if (m_layer && !image.isNull())
        static_cast<PictureLayer *>(m_layer.data())->Show(image);
}

bool COpenGLSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video && event->type() == QEvent::Resize) {
        Follow();
        emit resized();
    }
    return QObject::eventFilter(watched, event);
}

void COpenGLSurface::Follow()
{
    const QSize size = m_video ? m_video->size() : QSize(1, 1);
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    if (m_layer)
        m_layer->setGeometry(0, 0, w, h);
    m_width = w;
    m_height = h;
}
