#include "COpenGLSurface.h"

#include <QEvent>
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
    Follow();
    m_window->create();
    m_window->show();
}

COpenGLSurface::~COpenGLSurface()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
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

bool COpenGLSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && (event->type() == QEvent::Resize || event->type() == QEvent::Expose)) {
        Follow();
        emit resized();
    }
    return QObject::eventFilter(watched, event);
}

void COpenGLSurface::Follow()
{
    const QSize size = m_parent ? m_parent->size() : QSize(1, 1);
    const int w = std::max(size.width(), 1), h = std::max(size.height(), 1);
    m_window->setGeometry(0, 0, w, h);
    m_width = w;
    m_height = h;
}
