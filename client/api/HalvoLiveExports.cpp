/*
 * Serves the C calls for live view: preview, sound, picture settings, camera control, capture,
 * tours and alarm links, addressed by window number. Calls that act on the live-view handle run
 * inside WhenRunning, so they depend on the flag that Init sets and UnInit clears. Queries about a
 * window read the PlayWindow kept by the message center, which exists only after
 * Halvo_Client_CreatePlayWindow has registered it. Numbers from kLiveWindows upward mean playback
 * windows; the region, size and sound calls pass those to the playback handle. Sound state is kept
 * in the window itself.
 */
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "ClientHelpers.h"
#include "LibraryGuard.h"
#include "media/CDecodeChannelManager.h"
#include "media/CMonitorHandle.h"
#include "media/CPlaybackHandle.h"
#include "media/LiveDevices.h"

#include <QString>

namespace {

using LibraryGuard::WhenRunning;

CMonitorHandle *Live()
{
    return CMonitorHandle::Instance();
}

// The tour state without creating the live-view handle: none before Init.
int TourState()
{
    CMonitorHandle *live = CMonitorHandle::Existing();
    return live ? live->GetTourState() : 0;
}

// Null covers three cases alike: no message center yet, a number outside the live range, and a
// live number without a registered window. The range is tested before the lookup, so playback
// windows are not returned.
PlayWindow *LiveWindow(int window)
{
    CMessageCenter *center = CMessageCenter::Existing();
    return center && CMessageCenter::IsLiveWindow(window) ? center->GetPlayWindow(window) : nullptr;
}

QString PathText(const char *path)
{
    // Paths arrive as UTF-8. A null path becomes a null QString, which leaves the choice to the
    // called method.
    return path ? QString::fromUtf8(path) : QString();
}

// Runs op for one live window, or for every registered live window when the
// window number is negative; playback windows belong to the playback work.
template <typename Op> void ForLiveWindows(int window, Op op)
{
    // A number from kLiveWindows upward, or one without a registered window, leaves op uncalled
    // without an error.
    if (window >= 0) {
        if (window < CMessageCenter::kLiveWindows)
            if (PlayWindow *w = LiveWindow(window))
                op(*w);
        return;
    }
    for (int n = 0; n < CMessageCenter::kLiveWindows; ++n)
        if (PlayWindow *w = LiveWindow(n))
            op(*w);
}

} // namespace

extern "C" {

// Kind 0 registers a live window and kind 1 a playback window; other kinds register nothing and
// still return 0. The call is not tied to the running flag and creates the message center if
// needed.
HALVO_API int Halvo_Client_CreatePlayWindow(int window, intptr_t nativeWindow, int kind)
{
    CMessageCenter *center = CMessageCenter::Instance();
    if (kind == 0)
        center->RegisterLiveWindow(nativeWindow, window);
    else if (kind == 1)
        center->RegisterPlaybackWindow(nativeWindow, window);
    return 0;
}

HALVO_API int Halvo_Client_StartPreview(int deviceId, int window, int channel, int streamType, uint8_t keep)
{
    return WhenRunning([&] {
        // The handle takes channel before window, the reverse of this export, and both are plain
        // ints, so a swap would compile. The last argument is the opposite of keep: keep 0 passes
        // true.
        Live()->StartPreview(deviceId, channel, window, streamType, 1, 0, 0, keep == 0);
        return 1;
    });
}

HALVO_API int Halvo_Client_StopPreviewByWnd(int window)
{
    return WhenRunning([&] {
        Live()->StopPreviewByWnd(window, 0);
        return 1;
    });
}

HALVO_API int Halvo_Client_StopPreview(int deviceId, int channel)
{
    return WhenRunning([&] {
        Live()->StopPreview(deviceId, channel);
        return 1;
    });
}

HALVO_API int Halvo_Client_StartPreviewAll(int streamType)
{
    return WhenRunning([&] {
        const std::vector<int> devices = LiveDevices::DeviceIds();
        // The device index advances only at a registered window, so gaps in the window numbers
        // cost no device. With devices 7 and 9 and windows 0 and 2 registered, device 7 goes to
        // window 0 and device 9 to window 2, each with channel 0. The loop ends when either side
        // runs out.
        size_t next = 0;
        for (int n = 0; n < CMessageCenter::kLiveWindows && next < devices.size(); ++n)
            if (LiveWindow(n))
                Live()->StartPreview(devices[next++], 0, n, streamType, 1, 0, 0, true);
        return 1;
    });
}

HALVO_API int Halvo_Client_IsWindowPlaying(int window)
{
    PlayWindow *w = LiveWindow(window);
    // A requested preview counts as playing even while the play type is still 0, so a window that
    // is just starting is not taken for a free one.
    return w && (w->GetPlayType() != 0 || w->GetPreviewRequested() != 0) ? 1 : 0;
}

// Device and channel are filled in for each registered window, even when the result is 0 because
// nothing plays there. Only the error codes leave them untouched.
HALVO_API int Halvo_Client_GetWndChannelInfo(int window, int *deviceId, int *channel)
{
    if (!deviceId || !channel)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    PlayWindow *w = LiveWindow(window);
    if (!w)
        return HALVO_CLIENT_ERROR_WND_NOTREGISTERED;
    *deviceId = w->GetDeviceId();
    *channel = w->GetChannel();
    return w->GetPlayState() != 0 ? 1 : 0;
}

HALVO_API int Halvo_Client_GetPlayStatus(int window, int *playType)
{
    // An unregistered window and an idle one give the same not-playing code. The play type output
    // is optional; the result is the play state.
    PlayWindow *w = LiveWindow(window);
    if (!w || w->GetPlayType() == 0)
        return HALVO_CLIENT_ERROR_WND_NOTPLAYING;
    if (playType)
        *playType = w->GetPlayType();
    return w->GetPlayState();
}

HALVO_API int Halvo_Client_DisplayRegion(int window, int x1, int y1, int x2, int y2, int width, int height,
                                         uint8_t enable)
{
    return WhenRunning([&] {
        // The lambda's return type is deduced, so both branches have to yield the same type; the
        // cast makes this one int. Negative numbers go to the live handle.
        if (window >= CMessageCenter::kLiveWindows)
            return int(CPlaybackHandle::Instance()->DisplayRegion(window, x1, y1, x2, y2, width, height, enable != 0));
        return Live()->DisplayRegion(window, x1, y1, x2, y2, width, height, enable != 0);
    });
}

HALVO_API int Halvo_Client_GetVideoSize(int window, int *width, int *height)
{
    return WhenRunning([&] {
        if (window >= CMessageCenter::kLiveWindows)
            return int(CPlaybackHandle::Instance()->GetVideoSize(window, width, height));
        return Live()->GetVideoSize(window, width, height);
    });
}

HALVO_API int Halvo_Client_SetPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    return WhenRunning([&] { return Live()->SetPlayRenderStatus(firstWindow, endWindow, flag); });
}

HALVO_API int Halvo_Client_SetFluencylevel(int level)
{
    return WhenRunning([&] { return Live()->SetFluencylevel(level); });
}

HALVO_API int Halvo_Client_IsSupportOpenGL(void)
{
    return WhenRunning([&] { return Live()->IsSupportOpenGL(); });
}

HALVO_API int Halvo_Client_AlarmDraw(int channelIndex)
{
    CDecodeChannelManager::Instance()->getChannel(channelIndex);
    return 0;
}

HALVO_API int Halvo_Client_SendPTZCommand(int window, int command, int speed, int value)
{
    return WhenRunning([&] {
        Live()->SendPTZCommand(window, command, speed, value);
        return 1;
    });
}

HALVO_API int Halvo_Client_CaptureByWnd(int window, int, const char *path)
{
    return WhenRunning([&] { return Live()->CaptureByWnd(window, PathText(path)); });
}

HALVO_API int Halvo_Client_CaptureByChannel(int deviceId, int channel, int, const char *path, int purpose)
{
    return WhenRunning([&] { return Live()->CaptureByChannel(deviceId, channel, PathText(path), purpose); });
}

HALVO_API int Halvo_Client_SetCapturePath(const char *folder)
{
    if (!folder)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    CDataCenter *dc = CDataCenter::Instance();
    dc->SetCapturePath(QString::fromUtf8(folder));
    // Saving has to follow the setter, or the old folder would be written.
    dc->SavePaths();
    return 1;
}

HALVO_API int Halvo_Client_GetCapturePath(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The text comes out in the local 8-bit encoding, while Halvo_Client_SetCapturePath expects
    // UTF-8, so a caller has to convert it before handing it back.
    CopyToLocal8Bit(CDataCenter::Instance()->CapturePath(), buffer, size_t(length));
    return 1;
}

HALVO_API int Halvo_Client_SaveCaptureInfo(int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

HALVO_API int Halvo_Client_QueryCaptureInfo(int, int, int, int, int, int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

// A negative number opens the sound of every registered live window. The result is 1 for live
// windows whatever happened; Halvo_Client_isSounding tells the outcome.
HALVO_API int Halvo_Client_OpenSound(int window)
{
    return WhenRunning([&] {
        if (window >= CMessageCenter::kLiveWindows)
            return int(CPlaybackHandle::Instance()->OpenSound(window));
        ForLiveWindows(window, [&](PlayWindow &w) {
            // In the all-windows case those already sounding are left alone, while a window named
            // by its number is opened again.
            if (window < 0 && w.GetSoundOn())
                return;
            // The flag takes the handle's answer, so a sound that did not open leaves the window
            // marked silent.
            w.SetSoundOn(uint8_t(Live()->OpenSound(w.GetWindowNumber())));
        });
        return 1;
    });
}

HALVO_API int Halvo_Client_CloseSound(int window)
{
    return WhenRunning([&] {
        if (window >= CMessageCenter::kLiveWindows)
            return int(CPlaybackHandle::Instance()->CloseSound(window));
        ForLiveWindows(window, [&](PlayWindow &w) {
            if (window < 0 && !w.GetSoundOn())
                return;
            // The flag is cleared only when the handle confirms the closing, so a failed close
            // still counts as sounding and a later call for all windows tries it again.
            if (Live()->CloseSound(w.GetWindowNumber()))
                w.SetSoundOn(0);
        });
        return 1;
    });
}

// Reads the flag kept by the open and close calls. Playback windows give 0 here, since LiveWindow
// does not return them.
HALVO_API int Halvo_Client_isSounding(int window)
{
    PlayWindow *w = LiveWindow(window);
    return w ? w->GetSoundOn() : 0;
}

HALVO_API int Halvo_Client_GetColorInfo(int window, Halvo_ColorInfo *color)
{
    return WhenRunning([&] {
        // A null record skips the call, and the result is 0 either way.
        if (color)
            Live()->GetColorInfo(window, &color->Brightness, &color->Contrast, &color->Saturation, &color->Hue);
        return 0;
    });
}

HALVO_API int Halvo_Client_SetColorInfo(int window, const Halvo_ColorInfo *color)
{
    return WhenRunning([&] {
        if (color)
            Live()->SetColorInfo(window, color->Brightness, color->Contrast, color->Saturation, color->Hue);
        return 0;
    });
}

HALVO_API int Halvo_Client_UploadAlarm(int window, int alarm)
{
    return WhenRunning([&] { return Live()->UploadAlarm(window, alarm); });
}

HALVO_API int Halvo_Client_StartTour(int project)
{
    return WhenRunning([&] { return Live()->StartTour(project); });
}

HALVO_API int Halvo_Client_StopTour(void)
{
    return WhenRunning([&] { return Live()->StopTour(); });
}

HALVO_API int Halvo_Client_IsTouring(void)
{
    // Tour and alarm link share one state value, 1 for a tour and 2 for an alarm link, so the two
    // queries can never both be true for the same state. Before the live-view handle exists both
    // give 0.
    return TourState() == 1 ? 1 : 0;
}

HALVO_API int Halvo_Client_StartAlarmLink(int value)
{
    return WhenRunning([&] { return Live()->StartAlarmLink(value); });
}

HALVO_API int Halvo_Client_StopAlarmLink(void)
{
    return WhenRunning([&] { return Live()->StopAlarmLink(); });
}

HALVO_API int Halvo_Client_IsAlarmLinking(void)
{
    return TourState() == 2 ? 1 : 0;
}

} // extern "C"
