#include "LiveCalls.h"

#include "CMainIni.h"
#include "FancyMessageBox.h"

#include <QFile>
#include <QSettings>

#include <optional>

namespace {

std::optional<LiveCalls> &current()
{
    static std::optional<LiveCalls> calls;
    return calls;
}

// Resident set size of this process, from the kernel's status file.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

LiveCalls LiveCalls::library()
{
    LiveCalls c;
    c.createPlayWindow = &Halvo_Client_CreatePlayWindow;
    c.getWndChannelInfo = &Halvo_Client_GetWndChannelInfo;
    c.startPreview = [](int device, int window, int channel, int stream) {
        return Halvo_Client_StartPreview(device, window, channel, stream, 0);
    };
    c.stopPreview = &Halvo_Client_StopPreview;
    c.stopPreviewByWnd = &Halvo_Client_StopPreviewByWnd;
    c.setPlayRenderStatus = &Halvo_Client_SetPlayRenderStatus;
    c.displayRegion = [](int window, int x1, int y1, int x2, int y2, int width, int height, int enable) {
        return Halvo_Client_DisplayRegion(window, x1, y1, x2, y2, width, height, uint8_t(enable));
    };
    c.captureByWnd = [](int window) { return Halvo_Client_CaptureByWnd(window, 0, nullptr); };
    c.openSound = &Halvo_Client_OpenSound;
    c.closeSound = &Halvo_Client_CloseSound;
    c.getColorInfo = &Halvo_Client_GetColorInfo;
    c.setColorInfo = &Halvo_Client_SetColorInfo;
    c.registerDraw = [](int slot, void *callback, void *user) {
        return Halvo_Client_RegisterAllCallback(0, slot, callback, user);
    };
    c.sendPtz = &Halvo_Client_SendPTZCommand;
    c.userPower = [](int right) { return Halvo_Client_GetUserPower(right) > 0; };
    c.showBitRate = &CMainIni::getShowBitRate;
    c.memoryUsageMb = &residentMb;
    c.toast = [](const QString &text) { FancyMessageBox::showMessage(text); };
    return c;
}

const LiveCalls &liveCalls()
{
    if (!current())
        current() = LiveCalls::library();
    return *current();
}

void setLiveCalls(const LiveCalls &calls)
{
    current() = calls;
}

void resetLiveCalls()
{
    current().reset();
}
