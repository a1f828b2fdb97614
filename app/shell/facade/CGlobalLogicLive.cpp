// Wrappers of the window, live-view, sound, PTZ, snapshot and tour exports,
// and the composite operations over a device's channels.

#include "CGlobalData.h"
#include "CGlobalLogic.h"

#include "../ShellLog.h"
#include "FixedText.h"

#include <QDebug>

namespace {

// Channels are carried in 8 bits wherever a window names its channel.
constexpr int MaxChannels = 256;
// Size in bytes of the buffer for a path that the library hands back. getCapturePath gives the
// same number to the export and to the length scan, so neither runs past the array.
constexpr int PathBufferSize = 512;

} // namespace

// Adds the analog and digital channels of the device record and holds the sum within 0 to 256: 4 +
// 32 gives 36, while 200 + 100 gives 256. A record that can't be read counts as 0 channels, so a
// loop over the result simply doesn't run.
int CGlobalLogic::channelCount(int device)
{
    Halvo_DeviceInfo record{};
    if (getDeviceInfo(device, &record) <= 0)
        return 0;
    return std::clamp(record.AnalogChan + record.DigitalChan, 0, MaxChannels);
}

// The library closes the channel in every window that shows it, so every
// record of the channel goes, not only the first.
void CGlobalLogic::forgetPlayingChannel(int device, int channel)
{
    // The loop ends only when the lookup finds nothing more, so removePlayingChannel has to drop a
    // record that findPlayingChannel matches. If the two matched by different rules, this would
    // never return.
    CGlobalData *data = CGlobalData::Instance();
    PreviewWindowInfo info;
    while (data->findPlayingChannel(uint32_t(device), channel, info))
        data->removePlayingChannel(uint32_t(device), channel);
}

int CGlobalLogic::createPlayWindow(int window, intptr_t nativeWindow, int kind)
{
    return m_env.api.CreatePlayWindow(window, nativeWindow, kind);
}

int CGlobalLogic::getWndChannelInfo(int window, int *device, int *channel)
{
    return m_env.api.GetWndChannelInfo(window, device, channel);
}

int CGlobalLogic::isWindowPlaying(int window)
{
    return m_env.api.IsWindowPlaying(window);
}

int CGlobalLogic::getVideoSize(int window, int *width, int *height)
{
    return m_env.api.GetVideoSize(window, width, height);
}

// Records which channel the window shows, then asks the library to open it. The library's result
// goes back to the caller unread, and the record is not taken back on a failing one.
int CGlobalLogic::startPreview(int device, int channel, int window, int stream)
{
    CGlobalData *data = CGlobalData::Instance();
    // A window shows one channel at a time, so its former record goes before the new one is added.
    // Otherwise the window would be listed for both channels.
    data->removePlayingWindow(window);
    data->addPlayingWindow(uint32_t(device), channel, window, stream, false, false);
    return m_env.api.StartPreview(device, window, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int window)
{
    CGlobalData::Instance()->removePlayingWindow(window);
    return m_env.api.StopPreviewByWnd(window);
}

// Works by channel where stopPreviewByWnd works by window: one call may clear several windows, and
// the records are dropped before the library is told.
int CGlobalLogic::stopPreview(int device, int channel)
{
    forgetPlayingChannel(device, channel);
    return m_env.api.StopPreview(device, channel);
}

// Opens the device's online channels in consecutive windows from firstWindow on. Returns the
// number of start calls made, whatever their results, or the non-positive result of getDeviceInfo
// when the record can't be read. A result of 0 can therefore also mean that no channel was online.
int CGlobalLogic::startPreviewAll(int device, int firstWindow, int base, int stream, int windowCount)
{
    Halvo_DeviceInfo record{};
    const int read = getDeviceInfo(device, &record);
    if (read <= 0)
        return read;
    const int channels = std::clamp(record.AnalogChan + record.DigitalChan, 0, MaxChannels);
    // First window number past the permitted range, so windows below it may be used and this one
    // may not: base 0 with a windowCount of 16 allows windows up to 15.
    const int end = base + windowCount;
    for (int i = 0; i < channels; ++i) {
        // Stops come before the first start. The second loop may place a channel in a window that
        // still shows another one, and a stop made after that would close the new picture.
        stopPreview(device, i);
        if (firstWindow + i >= end)
            break;
        stopPreviewByWnd(firstWindow + i);
    }
    CGlobalData *data = CGlobalData::Instance();
    int started = 0;
    for (int i = 0; i < channels && firstWindow + i < end; ++i) {
        // Without the online callback each channel counts as offline and nothing is started.
        if (!m_env.isChannelOnline || !m_env.isChannelOnline(device, i))
            continue;
        // Windows are filled without gaps, because the number grows with the started channels and
        // not with the channel index. With firstWindow 4, room enough and channels 0, 2 and 3
        // online, they go to windows 4, 5 and 6.
        const int window = firstWindow + started;
        data->removePlayingWindow(window);
        data->addPlayingWindow(uint32_t(device), i, window, stream, false, false);
        // The export is called directly and not through startPreview, since its last argument is 1
        // here and 0 there. That is why the window's records are replaced by hand just above.
        m_env.api.StartPreview(device, window, i, stream, 1);
        ++started;
    }
    return started;
}

// Stops each channel by number, online or not. The result is that of getDeviceInfo, not of the
// stops, so a positive value only says that the record was read.
int CGlobalLogic::stopPreviewAll(int device)
{
    Halvo_DeviceInfo record{};
    const int read = getDeviceInfo(device, &record);
    if (read <= 0)
        return read;
    const int channels = std::clamp(record.AnalogChan + record.DigitalChan, 0, MaxChannels);
    for (int i = 0; i < channels; ++i)
        stopPreview(device, i);
    return read;
}

int CGlobalLogic::startPreviewAllDevices(int stream)
{
    return m_env.api.StartPreviewAll(stream);
}

// Brings back the windows of a device's online channels. Two sources are asked in order, the
// pending windows and then the lost ones, and a window that already plays is left as it is.
void CGlobalLogic::reopenDeviceWindows(int device)
{
    CGlobalData *data = CGlobalData::Instance();
    const int channels = channelCount(device);
    for (int channel = 0; channel < channels; ++channel) {
        if (!m_env.isChannelOnline || !m_env.isChannelOnline(device, channel))
            continue;
        int window = 0, stream = 0;
        // The pending entry is asked for only while resuming is switched on, as the second call is
        // skipped otherwise. A channel served here never reaches the lost-window lookup below, so
        // its lost record stays where it is.
        if (data->isResumePreview() && data->takePendingWindow(uint32_t(device), channel, window, stream)) {
            if (!m_env.api.IsWindowPlaying(window))
                startPreview(device, channel, window, stream);
            continue;
        }
        const bool found = data->findLostWindow(uint32_t(device), channel, window, stream);
        qCDebug(lcShell) << "device " << device << "channel " << channel << "WndNo " << window
                         << "need reconnect real play = " << found;
        if (!found)
            continue;
        // The record is used up before the window is checked, so a window that turns out to be
        // playing isn't tried again from the same record.
        data->removeLostWindow(uint32_t(device), channel);
        if (m_env.api.IsWindowPlaying(window)) {
            qCDebug(lcShell) << "window playing " << window;
        } else {
            startPreview(device, channel, window, stream);
            qCDebug(lcShell) << "start real play window no = " << window;
        }
    }
}

// Only the low 8 bits of enable reach the library: 1 stays 1, but 256 would arrive as 0.
int CGlobalLogic::displayRegion(int window, int x1, int y1, int x2, int y2, int width, int height, int enable)
{
    return m_env.api.DisplayRegion(window, x1, y1, x2, y2, width, height, uint8_t(enable));
}

int CGlobalLogic::setPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    return m_env.api.SetPlayRenderStatus(firstWindow, endWindow, flag);
}

int CGlobalLogic::setFluencylevel(int level)
{
    return m_env.api.SetFluencylevel(level);
}

int CGlobalLogic::isSupportOpenGL()
{
    return m_env.api.IsSupportOpenGL();
}

int CGlobalLogic::alarmDraw(int channelIndex)
{
    return m_env.api.AlarmDraw(channelIndex);
}

int CGlobalLogic::openSound(int window)
{
    return m_env.api.OpenSound(window);
}

int CGlobalLogic::closeSound(int window)
{
    return m_env.api.CloseSound(window);
}

// Any non-zero answer of isSounding closes the window's sound, and 0 opens it. The result is that
// of the call that was made.
int CGlobalLogic::switchSound(int window)
{
    return m_env.api.isSounding(window) ? closeSound(window) : openSound(window);
}

// A null colour gives -1 without a library call; getColorInfo keeps the same rule.
int CGlobalLogic::setColorInfo(int window, Halvo_ColorInfo *color)
{
    if (!color)
        return -1;
    return m_env.api.SetColorInfo(window, color);
}

int CGlobalLogic::getColorInfo(int window, Halvo_ColorInfo *color)
{
    if (!color)
        return -1;
    return m_env.api.GetColorInfo(window, color);
}

int CGlobalLogic::sendPTZCommand(int window, int command, int speed, int value)
{
    return m_env.api.SendPTZCommand(window, command, speed, value);
}

// The device handle is a long here and an int in the library, so it has to fit into an int.
int CGlobalLogic::sendPTZCtrl(long device, int channel, int command, int value, int speed)
{
    return m_env.api.SendPTZCtrl(int(device), channel, command, value, speed);
}

int CGlobalLogic::captureByWnd(int window, int value, const char *path)
{
    return m_env.api.CaptureByWnd(window, value, path);
}

int CGlobalLogic::captureByChannel(int device, int channel, int a, int purpose)
{
    return m_env.api.CaptureByChannel(device, channel, a, nullptr, purpose);
}

int CGlobalLogic::setCapturePath(const QString &path)
{
    return m_env.api.SetCapturePath(path.toLocal8Bit().constData());
}

// Reads the path in the local 8-bit encoding, the one setCapturePath writes. Both must change
// together, or names outside ASCII would come back altered.
QString CGlobalLogic::getCapturePath()
{
    char buffer[PathBufferSize] = {};
    // The result isn't looked at. The buffer starts zeroed, so if the library writes nothing, the
    // caller gets an empty text.
    m_env.api.GetCapturePath(buffer, PathBufferSize);
    return QString::fromLocal8Bit(buffer, int(FixedText::length(buffer, PathBufferSize)));
}

int CGlobalLogic::saveCaptureInfo(int value)
{
    return m_env.api.SaveCaptureInfo(value);
}

int CGlobalLogic::queryCaptureInfo(int a, int b, int c, int d, int e, int f)
{
    return m_env.api.QueryCaptureInfo(a, b, c, d, e, f);
}

int CGlobalLogic::getPlayStatus(int window, int *out)
{
    return m_env.api.GetPlayStatus(window, out);
}

int CGlobalLogic::startTour(int index)
{
    return m_env.api.StartTour(index);
}

int CGlobalLogic::stopTour()
{
    return m_env.api.StopTour();
}

int CGlobalLogic::isTouring()
{
    return m_env.api.IsTouring();
}

int CGlobalLogic::startAlarmLink(int value)
{
    return m_env.api.StartAlarmLink(value);
}

int CGlobalLogic::stopAlarmLink()
{
    return m_env.api.StopAlarmLink();
}

int CGlobalLogic::isAlarmLinking()
{
    return m_env.api.IsAlarmLinking();
}
