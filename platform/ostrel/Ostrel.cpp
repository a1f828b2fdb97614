/*
 * Flat C entry points that forward a port number and its arguments to one PlayerFront, which works
 * on one process-wide PlayerEngine. Calls that need only the port go through front().call with a
 * PlayerPort member pointer; a few others check or convert an argument here first. Microphone
 * capture and AVI conversion take no port: capture keeps one device in a global behind its own
 * mutex, and conversion is a single call that reports progress through the client's callback.
 */
#include "Ostrel.h"

#include "AviConverter.h"
#include "CaptureDevice.h"
#include "OstrelEngine.h"
#include "PlayerFront.h"

#include <QFile>
#include <mutex>

using namespace torvin::player;

namespace {

// Built on the first call, which C++ makes safe when several threads arrive together. Asking for
// ostrelEngine() in the initialiser finishes the engine first, so it is also destroyed after the
// front that uses it.
PlayerFront &front()
{
    static PlayerFront instance(ostrelEngine());
    return instance;
}

// Guards g_capture. Starting holds it for the whole start, stopping only while it takes the device
// out.
std::mutex g_captureMutex;
// Owns the running microphone device. It is set only after a successful start and emptied by the
// stop, so non-null means that a capture is on.
std::unique_ptr<CaptureDevice> g_capture;

} // namespace

// The same instance that front() works on, so what is read from a port here reflects calls made
// through the C functions.
PlayerEngine &ostrelEngine()
{
    static PlayerEngine instance(OSTREL_MAX_PORTS);
    return instance;
}

extern "C" {

int32_t Ostrel_OpenStream(int32_t port, const uint8_t *header, int32_t headerLength, int32_t bufferSize)
{
    return front().openStream(port, header, headerLength, bufferSize);
}
int32_t Ostrel_SetStreamOpenMode(int32_t port, int32_t mode)
{
    return front().setStreamMode(port, mode);
}
int32_t Ostrel_CloseStream(int32_t port)
{
    return front().call(port, &PlayerPort::closeStream);
}
int32_t Ostrel_InputData(int32_t port, const uint8_t *data, int32_t length)
{
    return front().inputData(port, data, length);
}
int32_t Ostrel_ResetSourceBuffer(int32_t port)
{
    return front().call(port, &PlayerPort::resetSourceBuffer);
}
int32_t Ostrel_ResetBuffer(int32_t port, int32_t kind)
{
    return front().resetBuffer(port, kind);
}
int32_t Ostrel_GetSourceBufferRemain(int32_t port)
{
    return front().sourceBufferRemain(port);
}

int32_t Ostrel_SetFileIndexCallBack(int32_t port, Ostrel_FileIndexCallBack callback, void *user)
{
    return front().setFileIndexCallback(port, callback, user);
}
int32_t Ostrel_OpenFile(int32_t port, const char *path)
{
    return front().openFile(port, path);
}
int32_t Ostrel_CloseFile(int32_t port)
{
    return front().call(port, &PlayerPort::closeFile);
}
int32_t Ostrel_SetFileEndCallBack(int32_t port, Ostrel_FileEndCallBack callback, void *user)
{
    return front().setFileEndCallback(port, callback, user);
}
uint32_t Ostrel_GetFileTime(int32_t port)
{
    // Integer division drops a started second: 4000 ms gives 4, 3999 ms gives 3.
    return front().fileTimeMs(port) / 1000;
}
int32_t Ostrel_GetFileTotalFrames(int32_t port)
{
    return front().fileFrames(port);
}

int32_t Ostrel_Play(int32_t port, uintptr_t window)
{
    return front().play(port, window);
}
int32_t Ostrel_Stop(int32_t port)
{
    return front().call(port, &PlayerPort::stop);
}
int32_t Ostrel_Pause(int32_t port, int32_t pause)
{
    return front().pause(port, pause);
}
int32_t Ostrel_Fast(int32_t port)
{
    return front().call(port, &PlayerPort::fast);
}
int32_t Ostrel_Slow(int32_t port)
{
    return front().call(port, &PlayerPort::slow);
}
int32_t Ostrel_NextFrame(int32_t port)
{
    return front().call(port, &PlayerPort::nextFrame);
}
int32_t Ostrel_PrevFrame(int32_t port)
{
    return front().call(port, &PlayerPort::prevFrame);
}
int32_t Ostrel_SetPlayPos(int32_t port, float position)
{
    return front().setPosition(port, position);
}
float Ostrel_GetPlayPos(int32_t port)
{
    return front().position(port);
}
uint32_t Ostrel_GetPlayedTime(int32_t port)
{
    return uint32_t(front().playedTime(port));
}
uint32_t Ostrel_GetPlayedTimeMs(int32_t port)
{
    // 32 bits of milliseconds hold about 49.7 days; larger values wrap around.
    return uint32_t(front().playedTimeMs(port));
}
int32_t Ostrel_GetPlayedFrames(int32_t port)
{
    return front().playedFrames(port);
}

int32_t Ostrel_OpenSound(int32_t port)
{
    return front().setSound(port, true);
}
int32_t Ostrel_CloseSound(int32_t port)
{
    return front().setSound(port, false);
}
int32_t Ostrel_CloseAllSound(void)
{
    return front().closeAllSound();
}
int32_t Ostrel_SetVolume(int32_t port, uint16_t volume)
{
    return front().setVolume(port, volume);
}
uint16_t Ostrel_GetVolume(int32_t port)
{
    return front().volume(port);
}

int32_t Ostrel_CapturePicture(int32_t port, const char *path, int32_t format)
{
    // Any format but 0 ends in ErrorUnsupported on the port, and the path is not touched.
    return format == 0 ? front().snapshot(port, path) : front().fail(port, ErrorUnsupported);
}
int32_t Ostrel_GetPictureSize(int32_t port, int32_t *width, int32_t *height)
{
    return front().pictureSize(port, width, height);
}
int32_t Ostrel_SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation,
                        int32_t hue)
{
    // Only region 0, the whole picture, has colour values; another region is a parameter error and
    // changes nothing.
    return region == 0 ? front().setColour(port, brightness, contrast, saturation, hue)
                       : front().fail(port, ErrorParameter);
}
int32_t Ostrel_GetColor(int32_t port, int32_t region, int32_t *brightness, int32_t *contrast, int32_t *saturation,
                        int32_t *hue)
{
    return region == 0 ? front().colour(port, brightness, contrast, saturation, hue)
                       : front().fail(port, ErrorParameter);
}
int32_t Ostrel_SetDisplayRegion(int32_t port, int32_t region, const Ostrel_Rect *rect, uintptr_t, int32_t enable)
{
    if (region != 0)
        return front().fail(port, ErrorParameter);
    // The rectangle is read only when this is true, so a null rect is never dereferenced. Both a
    // null rect and enable 0 send four zeros with the region switched off. The window argument is
    // not used.
    const bool on = enable && rect;
    return front().setDisplayRegion(port, on, on ? rect->left : 0, on ? rect->top : 0, on ? rect->right : 0,
                                    on ? rect->bottom : 0);
}
int32_t Ostrel_SetDisplayBuffers(int32_t port, int32_t count)
{
    return front().setDisplayBuffers(port, count);
}
int32_t Ostrel_SetDecodeMode(int32_t port, int32_t mode)
{
    return front().setDecodeMode(port, mode);
}
int32_t Ostrel_SetPlayerOption(int32_t port, int32_t kind, int32_t value)
{
    return front().setOption(port, kind, value);
}
int32_t Ostrel_GetPlayerOption(int32_t port, int32_t kind)
{
    return front().option(port, kind);
}
int32_t Ostrel_SetFluency(int32_t port, int32_t level)
{
    return front().setFluency(port, level);
}

int32_t Ostrel_SetDecodeCallBack(int32_t port, Ostrel_DecodeCallBack callback, void *user)
{
    return front().setDecodeCallback(port, callback, user);
}
int32_t Ostrel_SetDrawCallBack(int32_t port, Ostrel_DrawCallBack callback, void *user)
{
    return front().setDrawCallback(port, callback, user);
}
int32_t Ostrel_SetInfoFrameCallBack_V2(int32_t port, Ostrel_InfoFrameCallBack callback, void *user)
{
    return front().setInfoCallback(port, callback, user);
}

int32_t Ostrel_StartDataRecord(int32_t port, const char *path, int32_t)
{
    return front().startRecord(port, path);
}
int32_t Ostrel_StopDataRecord(int32_t port)
{
    return front().call(port, &PlayerPort::stopRecord);
}

int32_t Ostrel_GetLastError(int32_t port)
{
    return front().lastError(port);
}

int32_t Ostrel_StartAudioCapture(Ostrel_CaptureCallBack callback, int32_t bitsPerSample, int32_t sampleRate,
                                 int32_t blockLength, int32_t, void *user)
{
    // Held until the device is stored: two threads starting at once cannot both find g_capture
    // empty, and the second gets 0.
    std::lock_guard<std::mutex> lock(g_captureMutex);
    // A null callback is refused here because the block handler below calls it without a check.
    if (g_capture || !callback)
        return 0;
    auto device = makeCaptureDevice();
    if (!device)
        return 0;
    // callback and user are captured by value, since blocks arrive after this function has
    // returned. What user points to must stay valid until the capture is stopped.
    const bool ok = device->start(bitsPerSample, sampleRate, blockLength, [callback, user](const QByteArray &block) {
        // The pointer leads into the block itself; a client that needs the samples later has to
        // copy them.
        callback(reinterpret_cast<const uint8_t *>(block.constData()), int32_t(block.size()), user);
    });
    if (!ok)
        return 0;
    // A device that failed to start was destroyed on return above and never stored, so a later
    // start can try again.
    g_capture = std::move(device);
    return 1;
}

int32_t Ostrel_StopAudioCapture(void)
{
    std::unique_ptr<CaptureDevice> device;
    {
        std::lock_guard<std::mutex> lock(g_captureMutex);
        // Moving leaves g_capture null, so of two stops at once only one gets the device and the
        // other returns 0.
        device = std::move(g_capture);
    }
    if (!device)
        return 0;
    // Runs after the mutex is released, so a stop that takes time does not hold up other capture
    // calls.
    device->stop();
    return 1;
}

int32_t Ostrel_ConvertToAvi(const char *source, const char *target, int32_t type, Ostrel_ConvertCallBack callback,
                            void *user)
{
    // Both paths are needed and type 2 is the only conversion; anything else returns 0 before a
    // file is touched. There is no port here, so no last error is set.
    if (!source || !target || type != 2)
        return 0;
    return convertToAvi(QFile::decodeName(source), QFile::decodeName(target),
                        [callback, user](int done, int total) {
                            // Progress is optional: with a null callback the conversion still runs
                            // and only its result is seen.
                            if (callback)
                                callback(done, total, user);
                        })
               ? 1
               : 0;
}

} // extern "C"
