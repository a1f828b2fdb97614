#include "CDecodeChannel.h"

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

CDecodeChannel::CDecodeChannel(int port) : m_port(port) {}

CDecodeChannel::~CDecodeChannel()
{
    if (m_playerRecordFile)
        std::fclose(m_playerRecordFile);
    if (m_recordFile)
        std::fclose(m_recordFile);
}

void CDecodeChannel::SetPlayWnd(uintptr_t window)
{
    if (!window)
        return;
    m_playWnd = window;
    const unsigned generation = ++m_windowGeneration;
    // Widgets are looked up and connected only on the GUI thread, where they
    // are deleted too; a module thread's call is carried there. A later
    // window set meanwhile supersedes this one.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        ConnectWindowWidget(window);
        return;
    }
    QPointer<CDecodeChannel> self(this);
    QMetaObject::invokeMethod(
        app,
        [self, window, generation] {
            if (self && self->m_windowGeneration.load() == generation)
                self->ConnectWindowWidget(window);
        },
        Qt::QueuedConnection);
}

void CDecodeChannel::ConnectWindowWidget(uintptr_t window)
{
    if (m_connectedWidget)
        disconnect(this, &CDecodeChannel::sig_setVRFishType, m_connectedWidget, nullptr);
    m_connectedWidget.clear();
    // Only a widget of this process can take the signal; another window id
    // (or a window that is gone) just becomes the render target.
    QWidget *widget = QWidget::find(WId(window));
    if (!widget || widget->metaObject()->indexOfSignal("sig_setVRFishType(int,int,int)") < 0)
        return;
    connect(this, SIGNAL(sig_setVRFishType(int, int, int)), widget, SIGNAL(sig_setVRFishType(int, int, int)));
    m_connectedWidget = widget;
}

void CDecodeChannel::SetDisplayArea(uintptr_t, int, int, int, int) {}
