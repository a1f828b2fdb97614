#include "CDecodeChannel.h"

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
    if (m_connectedWidget)
        disconnect(this, &CDecodeChannel::sig_setVRFishType, m_connectedWidget, nullptr);
    m_connectedWidget.clear();
    m_playWnd = window;
    // Only a widget of this process can take the signal; another window id
    // (or a window that is gone) just becomes the render target.
    QWidget *widget = QWidget::find(WId(window));
    if (!widget || widget->metaObject()->indexOfSignal("sig_setVRFishType(int,int,int)") < 0)
        return;
    connect(this, SIGNAL(sig_setVRFishType(int, int, int)), widget, SIGNAL(sig_setVRFishType(int, int, int)));
    m_connectedWidget = widget;
}

void CDecodeChannel::SetDisplayArea(uintptr_t, int, int, int, int) {}
