// The OpenGL part of the decode channel: the capability probe, the render
// thread fed from the player's callbacks, its teardown.
#include "CDecodeSoftChannel.h"
#include "COpenGLThread.h"
#include "Ostrel.h"
#include "api/CDataCenter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace {
constexpr int kFirstHiddenPort = 320;
}

void CDecodeSoftChannel::ProbeOpenGLOnce()
{
    CDataCenter *dc = CDataCenter::Existing();
    if (dc && dc->GetOpenGLSupport() == -1)
        dc->SetOpenGLSupport(COpenGLThread::testOpenGLSupport() ? 1 : 0);
}

bool CDecodeSoftChannel::OpenGLInUse(int port)
{
    CDataCenter *dc = CDataCenter::Existing();
    return dc && dc->GetOpenGLSupport() == 1 && port < kFirstHiddenPort;
}

COpenGLThread *CDecodeSoftChannel::RenderThreadForTest()
{
    std::lock_guard<std::mutex> lock(m_glLock);
    return m_renderThread;
}

void CDecodeSoftChannel::AllowRenderThread()
{
    std::lock_guard<std::mutex> lock(m_glLock);
    m_renderThreadAllowed = true;
}

COpenGLThread *CDecodeSoftChannel::RenderThreadLocked()
{
    if (m_renderThread || !m_renderThreadAllowed)
        return m_renderThread;
    auto *thread = new COpenGLThread(m_port, m_playWnd);
    const int port = m_port;
    thread->SetRenderOption([port](int, int on) { Ostrel_SetPlayerOption(port, 1, on); });
    // The lens the renderer finds goes out through the channel's own signal,
    // which SetPlayWnd tied to the window's widget on the GUI thread.
    m_glConnections[0] = connect(thread, SIGNAL(setVRFishType(int, int, int)), this,
                                 SIGNAL(sig_setVRFishType(int, int, int)), Qt::DirectConnection);
    ConnectWindowToRenderThread(thread);
    thread->Reset();
    m_renderThread = thread;
    return nullptr;
}

void CDecodeSoftChannel::ConnectWindowToRenderThread(COpenGLThread *thread)
{
    // The window's widget is looked up on the GUI thread, where it is deleted
    // too (this runs on a decode thread): its shape and mouse signals reach
    // the render thread once the GUI thread gets to it, unless the render
    // thread went meanwhile.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QPointer<CDecodeSoftChannel> self(this);
    const uintptr_t window = m_playWnd;
    const unsigned generation = ++m_renderGeneration; // the caller holds m_glLock
    QMetaObject::invokeMethod(
        app,
        [self, thread, window, generation] {
            QWidget *widget = self ? QWidget::find(WId(window)) : nullptr;
            if (!widget)
                return;
            const QMetaObject *meta = widget->metaObject();
            std::lock_guard<std::mutex> lock(self->m_glLock);
            if (self->m_renderThread != thread || self->m_renderGeneration != generation)
                return;
            if (meta->indexOfSignal("sig_setVRMountAndShapeType(int,int)") >= 0)
                self->m_glConnections[1] = connect(widget, SIGNAL(sig_setVRMountAndShapeType(int, int)), thread,
                                                   SLOT(onSetVRMountAndShapeType(int, int)), Qt::DirectConnection);
            if (meta->indexOfSignal("sig_vrMouseEventType(int,int,int,int)") >= 0)
                self->m_glConnections[2] = connect(widget, SIGNAL(sig_vrMouseEventType(int, int, int, int)), thread,
                                                   SLOT(onVRMouseEventType(int, int, int, int)), Qt::DirectConnection);
        },
        Qt::QueuedConnection);
}

void CDecodeSoftChannel::TearDownRenderThread()
{
    COpenGLThread *thread = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_glLock);
        thread = m_renderThread;
        m_renderThread = nullptr;
        m_renderThreadAllowed = false;
    }
    if (!thread)
        return;
    emit sig_setVRFishType(0, 0, 0);
    for (QMetaObject::Connection &c : m_glConnections) {
        disconnect(c);
        c = {};
    }
    delete thread;
}

void CDecodeSoftChannel::OnDecodedFrame(int32_t port, const uint8_t *yuv, int32_t size, int32_t width, int32_t height,
                                        int32_t, int32_t, void *user)
{
    auto *self = static_cast<CDecodeSoftChannel *>(user);
    if (!self)
        return;
    ++self->m_windowFrames;
    if (!OpenGLInUse(port))
        return;
    std::lock_guard<std::mutex> lock(self->m_glLock);
    if (COpenGLThread *thread = self->RenderThreadLocked())
        thread->onYuvFrame(port, yuv, size, width, height);
}

void CDecodeSoftChannel::OnInfoFrame(int32_t port, int32_t, int32_t infoType, const uint8_t *data, int32_t length,
                                     void *user)
{
    auto *self = static_cast<CDecodeSoftChannel *>(user);
    if (!self || !OpenGLInUse(port))
        return;
    std::lock_guard<std::mutex> lock(self->m_glLock);
    if (COpenGLThread *thread = self->RenderThreadLocked())
        thread->onInfoFrame(port, infoType, data, length);
}
