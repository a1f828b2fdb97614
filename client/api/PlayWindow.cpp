/*
 * Moves a window's atomic fields in bulk, back to idle in Reset and out into a plain struct in
 * State. Both go through the relaxed accessors one field at a time and take no lock, so another
 * thread's write can land between two fields. A new field has to be added to both by hand.
 */
#include "PlayWindow.h"

#include <cstring>

PlayWindow::PlayWindow(int32_t number, intptr_t displayHandle) : m_DisplayHandle(displayHandle), m_WindowNumber(number)
{
}

void PlayWindow::Reset()
{
    SetPlayState(0);
    SetPlayType(0);
    SetPreviewRequested(0);
    SetAutoOpen(0);
    SetDeviceId(0);
    SetChannel(0);
    // Idle speed is 1024, the same value a new window starts with, not 0.
    SetPlaySpeed(kNormalSpeed);
    SetPlaybackValueA(0);
    SetPlaybackValueB(0);
    SetAuxHandle(0);
    SetPlayHandle(0);
    SetBeginTime(0);
    SetEndTime(0);
    SetCurrentTime(0);
    SetByTime(0);
    SetFileEnd(0);
    SetRecording(0);
    SetSoundOn(0);
    SetOpenTime(0);
}

PlayWindowState PlayWindow::State() const
{
    PlayWindowState s;
    std::memset(&s, 0, sizeof s); // padding too, so copies compare bytewise
    s.DisplayHandle = GetDisplayHandle();
    s.WindowNumber = GetWindowNumber();
    s.PlayState = GetPlayState();
    s.PlayType = GetPlayType();
    s.PreviewRequested = GetPreviewRequested();
    s.StreamType = GetStreamType();
    s.AutoOpen = GetAutoOpen();
    s.DeviceId = GetDeviceId();
    s.Channel = GetChannel();
    s.PlaySpeed = GetPlaySpeed();
    s.PlaybackValueA = GetPlaybackValueA();
    s.PlaybackValueB = GetPlaybackValueB();
    s.AuxHandle = GetAuxHandle();
    s.PlayHandle = GetPlayHandle();
    s.BeginTime = GetBeginTime();
    s.EndTime = GetEndTime();
    s.CurrentTime = GetCurrentTime();
    s.ByTime = GetByTime();
    s.FileEnd = GetFileEnd();
    s.Recording = GetRecording();
    s.SoundOn = GetSoundOn();
    s.OpenTime = GetOpenTime();
    return s;
}
