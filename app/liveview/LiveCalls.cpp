/*
 * Keeps one table of callable library functions for the process and hands it out by reference. The
 * table is filled with the real calls on first use, unless a caller has put its own table there
 * before. Callers reach it through liveCalls(), while replacing and resetting work on the same
 * stored object without a lock.
 */
#include "LiveCalls.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSystemState.h"
#include "FancyMessageBox.h"

#include <QDialog>

#include <optional>

namespace {

std::optional<LiveCalls> &current()
{
    static std::optional<LiveCalls> calls;
    return calls;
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
    // The last argument is narrowed to 8 bits, so only enable values from 0 to 255 arrive
    // unchanged.
    c.displayRegion = [](int window, int x1, int y1, int x2, int y2, int width, int height, int enable) {
        return Halvo_Client_DisplayRegion(window, x1, y1, x2, y2, width, height, uint8_t(enable));
    };
    c.captureByWnd = [](int window) { return Halvo_Client_CaptureByWnd(window, 0, nullptr); };
    c.openSound = &Halvo_Client_OpenSound;
    c.closeSound = &Halvo_Client_CloseSound;
    c.getColorInfo = &Halvo_Client_GetColorInfo;
    c.isRecording = [](int window) { return CGlobalLogic::Instance()->isRecording(window); };
    c.switchRecord = [](int window) { CGlobalLogic::Instance()->switchRecord(window); };
    c.hasRecordDisk = [] {
        // The zeroed struct makes the answer false if the call fills nothing in.
        Halvo_RecordSettings settings{};
        CGlobalLogic::Instance()->getRecordSettings(&settings);
        return settings.DiskCount > 0;
    };
    c.setColorInfo = &Halvo_Client_SetColorInfo;
    c.registerDraw = [](int slot, void *callback, void *user) {
        return Halvo_Client_RegisterAllCallback(0, slot, callback, user);
    };
    c.sendPtz = &Halvo_Client_SendPTZCommand;
    // Zero and negative results both count as not holding the right.
    c.userPower = [](int right) { return Halvo_Client_GetUserPower(right) > 0; };
    c.showBitRate = &CMainIni::getShowBitRate;
    c.memoryUsageMb = [] { return double(CSystemState::getMemoryUsage()); };
    c.toast = [](const QString &text) { FancyMessageBox::showMessage(text); };
    c.execDialog = [](QDialog &dialog) { return dialog.exec(); };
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
    // A reference obtained earlier from liveCalls() sees the new table, because an existing table
    // is assigned in place.
    current() = calls;
}

void resetLiveCalls()
{
    // This destroys the table, so references from liveCalls() must not be used afterwards; the
    // next call builds the library table again.
    current().reset();
}
