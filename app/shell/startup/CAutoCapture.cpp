/*
 * Takes a snapshot of each playing window whenever a Qt timer fires. onAutoCapture() starts,
 * restarts or stops that timer, and timerEvent() passes its ticks to capturePass(), which reaches
 * windows, devices and the capture folder through the functions in ClientServices. A timer id of
 * -1 means that capture is off.
 */
#include "CAutoCapture.h"

#include "ClientServices.h"
#include "FixedText.h"

#include <QTimerEvent>

#include <cstring>

namespace {
CAutoCapture *s_instance = nullptr;
}

CAutoCapture *CAutoCapture::Instance()
{
    if (!s_instance)
        s_instance = new CAutoCapture();
    return s_instance;
}

// Pointers from Instance() are invalid after this; the next Instance() creates a new object with
// capture off.
void CAutoCapture::UnInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CAutoCapture::~CAutoCapture()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
}

void CAutoCapture::onAutoCapture(bool enable, int seconds)
{
    // The old timer goes first, so enabling again replaces the interval instead of adding a second
    // timer.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    if (enable) {
        // A zero interval from a hand-edited file would fire without pause.
        const int id = startTimer(std::max(1, seconds) * 1000);
        // startTimer() returns 0 on failure; stored as -1, it keeps isRunning() false.
        m_timerId = id == 0 ? -1 : id;
    }
}

// Channels count from 0 but are named from 1: channel 0 of "Gate" goes to the folder "Gate_1". The
// time stamp runs down to milliseconds.
QString CAutoCapture::makeFileName(const QString &deviceName, int channel, const QDateTime &now)
{
    const auto &services = ClientServices::current();
    const QString folder = services.getCapturePath ? services.getCapturePath() : QString();
    return QStringLiteral("%1/%2_%3/%4.bmp")
        .arg(folder, deviceName)
        .arg(channel + 1)
        .arg(now.toString(QStringLiteral("yyyyMMddhhmmsszzz")));
}

void CAutoCapture::capturePass()
{
    const auto &services = ClientServices::current();
    if (!services.playingWindows || !services.captureByWnd)
        return;
    const auto windows = services.playingWindows();
    for (const auto &entry : windows) {
        Halvo_DeviceInfo info;
        // Without device information the name then reads as empty text.
        std::memset(&info, 0, sizeof info);
        if (services.getDeviceInfo)
            services.getDeviceInfo(entry.device, &info);
        const QString name = FixedText::read(info.Name, sizeof info.Name);
        services.captureByWnd(entry.window, 0, makeFileName(name, entry.channel).toLocal8Bit());
    }
}

void CAutoCapture::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        capturePass();
}
