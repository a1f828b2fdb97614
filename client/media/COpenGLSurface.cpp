#include "COpenGLSurface.h"

#include <QApplication>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

COpenGLSurface::COpenGLSurface(uintptr_t videoWindow, const QSurfaceFormat &format)
{
    QWidget *widget = QWidget::find(WId(videoWindow));
    m_parent = widget ? widget->windowHandle() : nullptr;
    if (!m_parent) {
        m_foreignParent = QWindow::fromWinId(WId(videoWindow));
        m_parent = m_foreignParent;
    }
    m_window = new QWindow(m_parent.data());
    m_window->setSurfaceType(QSurface::OpenGLSurface);
    m_window->setFormat(format);
    m_window->setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    if (m_parent)
        m_parent->installEventFilter(this);
    // Its end, whoever brings it (this object, or the video window taking
    // its children along).
    m_window->installEventFilter(this);
    m_topLevel = TopLevel();
    Follow();
    m_window->create();
    m_window->show();
}

COpenGLSurface::~COpenGLSurface()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    {
        std::lock_guard<std::mutex> lock(m_drawLock);
        m_usable = false;
    }
    delete m_window;
    delete m_foreignParent;
}

QSurfaceFormat COpenGLSurface::Format()
{
    // RGBA, 16 depth bits, double-buffered: the renderer needs no more.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(16);
    format.setRedBufferSize(4);
    format.setGreenBufferSize(4);
    format.setBlueBufferSize(4);
    return format;
}

void COpenGLSurface::SetGoing(std::function<void()> going)
{
    std::lock_guard<std::mutex> lock(m_drawLock);
    m_going = std::move(going);
}

void COpenGLSurface::Unusable()
{
    std::function<void()> going;
    {
        // Waits for a frame under way; none starts on this window again.
        std::lock_guard<std::mutex> lock(m_drawLock);
        if (!m_usable)
            return;
        m_usable = false;
        going = m_going;
    }
    // The render thread lets go of the window and its context before the
    // window goes; it takes a new one once the video window is back.
    if (going)
        going();
}

bool COpenGLSurface::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((watched == m_window || watched == m_parent) && type == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        Unusable();
        return false;
    }
    if (watched != m_parent)
        return QObject::eventFilter(watched, event);
    // The video window moved to another top level (the grid going full
    // screen and back): the X server moved this window along, and a context
    // drawing on into a moved window overruns its buffers.
    if (TopLevel() != m_topLevel) {
        Unusable();
        return false;
    }
    if (type == QEvent::Resize || type == QEvent::Expose) {
        Follow();
        emit resized();
    }
    return QObject::eventFilter(watched, event);
}

QWindow *COpenGLSurface::TopLevel() const
{
    QWindow *w = m_parent;
    while (w && w->parent())
        w = w->parent();
    return w;
}

void COpenGLSurface::Follow()
{
    const QSize size = m_parent ? m_parent->size() : QSize(1, 1);
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    std::lock_guard<std::mutex> lock(m_drawLock);
    if (!m_usable || !m_window)
        return;
    m_window->setGeometry(0, 0, w, h);
    m_width = w;
    m_height = h;
}
