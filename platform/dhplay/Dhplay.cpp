/*
 * Puts the player's C interface on top of one PlayerFront, which works on one PlayerEngine shared
 * by the whole process. Nearly all calls pass straight through, with the port number choosing the
 * player. Operations without further arguments go through PlayerFront::call with a PlayerPort
 * member pointer, the others through a method of their own. Only the play time query, the colour
 * calls and the display region do work here: they check arguments or convert values before or
 * after asking the front.
 */
#include "Dhplay.h"

#include "PlayerEngine.h"
#include "PlayerFront.h"

#include <QDateTime>

using namespace torvin::player;

namespace {

// Created on first use with room for DHPLAY_MAX_PORTS ports and kept until the process ends.
PlayerEngine &engine()
{
    static PlayerEngine instance(DHPLAY_MAX_PORTS);
    return instance;
}

// Calling engine() while constructing the front completes the engine first. Statics are destroyed
// in reverse order, so the engine also outlives the front that refers to it.
PlayerFront &front()
{
    static PlayerFront instance(engine());
    return instance;
}

} // namespace

extern "C" {

int32_t Dhplay_SetStreamOpenMode(int32_t port, int32_t mode)
{
    return front().setStreamMode(port, mode);
}
int32_t Dhplay_OpenStream(int32_t port, const uint8_t *header, int32_t headerLength, int32_t bufferSize)
{
    return front().openStream(port, header, headerLength, bufferSize);
}
int32_t Dhplay_CloseStream(int32_t port)
{
    // Passing the member pointer leaves port lookup and the result to the front, in one place for
    // all the calls of this shape.
    return front().call(port, &PlayerPort::closeStream);
}
int32_t Dhplay_InputData(int32_t port, const uint8_t *data, int32_t length)
{
    return front().inputData(port, data, length);
}
int32_t Dhplay_ResetSourceBuffer(int32_t port)
{
    return front().call(port, &PlayerPort::resetSourceBuffer);
}
int32_t Dhplay_ResetBuffer(int32_t port, int32_t kind)
{
    return front().resetBuffer(port, kind);
}
int32_t Dhplay_GetSourceBufferRemain(int32_t port)
{
    return front().sourceBufferRemain(port);
}

int32_t Dhplay_SetFileRefCallBack(int32_t port, Dhplay_FileRefCallBack callback, void *user)
{
    return front().setFileIndexCallback(port, callback, user);
}
int32_t Dhplay_OpenFile(int32_t port, const char *path)
{
    return front().openFile(port, path);
}
int32_t Dhplay_CloseFile(int32_t port)
{
    return front().call(port, &PlayerPort::closeFile);
}
int32_t Dhplay_SetFileEndCallBack(int32_t port, Dhplay_FileEndCallBack callback, void *user)
{
    return front().setFileEndCallback(port, callback, user);
}

int32_t Dhplay_Play(int32_t port, uintptr_t window)
{
    return front().play(port, window);
}
int32_t Dhplay_Stop(int32_t port)
{
    return front().call(port, &PlayerPort::stop);
}
int32_t Dhplay_Pause(int32_t port, int32_t pause)
{
    // pause is handed on as given; the same call both halts and resumes.
    return front().pause(port, pause);
}
int32_t Dhplay_Fast(int32_t port)
{
    return front().call(port, &PlayerPort::fast);
}
int32_t Dhplay_Slow(int32_t port)
{
    return front().call(port, &PlayerPort::slow);
}
int32_t Dhplay_OneByOne(int32_t port)
{
    return front().call(port, &PlayerPort::nextFrame);
}
int32_t Dhplay_OneByOneBack(int32_t port)
{
    return front().call(port, &PlayerPort::prevFrame);
}
int32_t Dhplay_SetPlayPos(int32_t port, float position)
{
    return front().setPosition(port, position);
}
float Dhplay_GetPlayPos(int32_t port)
{
    return front().position(port);
}

// Writes the play time as six int32 in local time. An unknown kind or a null returned fails as
// unsupported, and *returned is then not touched.
int32_t Dhplay_QueryInfo(int32_t port, int32_t kind, uint8_t *buffer, int32_t length, int32_t *returned)
{
    if (kind != DHPLAY_QUERY_PLAY_TIME || !returned)
        return front().fail(port, ErrorUnsupported);
    *returned = 24;
    if (!buffer || length < 24)
        return front().fail(port, ErrorParameter);
    // playedTime counts seconds since the epoch. For a stream without a clock of its own the count
    // starts near 0, which gives a date around the start of 1970.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(front().playedTime(port), Qt::LocalTime);
    const int32_t values[6] = {t.date().year(), t.date().month(),  t.date().day(),
                               t.time().hour(), t.time().minute(), t.time().second()};
    // Copied as bytes because the caller's buffer is a plain byte pointer that need not be aligned
    // for int32. The six values fill exactly the 24 bytes checked above.
    memcpy(buffer, values, sizeof values);
    return 1;
}

int32_t Dhplay_PlaySound(int32_t port)
{
    return front().setSound(port, true);
}
int32_t Dhplay_StopSound(int32_t port)
{
    return front().setSound(port, false);
}
int32_t Dhplay_SetVolume(int32_t port, uint16_t volume)
{
    return front().setVolume(port, volume);
}
uint16_t Dhplay_GetVolume(int32_t port)
{
    return front().volume(port);
}

int32_t Dhplay_SnapPicture(int32_t port, const char *path)
{
    return front().snapshot(port, path);
}
int32_t Dhplay_GetPictureSize(int32_t port, int32_t *width, int32_t *height)
{
    return front().pictureSize(port, width, height);
}
// Only region 0, the whole picture, is accepted; other numbers fail before the port's colours are
// touched.
int32_t Dhplay_SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation,
                        int32_t hue)
{
    return region == 0 ? front().setColour(port, brightness, contrast, saturation, hue)
                       : front().fail(port, ErrorParameter);
}
// Follows the same region rule as Dhplay_SetColor; on failure the four outputs are not written
// here.
int32_t Dhplay_GetColor(int32_t port, int32_t region, int32_t *brightness, int32_t *contrast, int32_t *saturation,
                        int32_t *hue)
{
    return region == 0 ? front().colour(port, brightness, contrast, saturation, hue)
                       : front().fail(port, ErrorParameter);
}
// The window argument is ignored, so the region applies to the port as a whole.
int32_t Dhplay_SetDisplayRegion(int32_t port, int32_t region, const Dhplay_Rect *rect, uintptr_t, int32_t enable)
{
    if (region != 0)
        return front().fail(port, ErrorParameter);
    // An empty rectangle shows the whole picture again.
    const bool on = enable && rect && (rect->right > rect->left || rect->bottom > rect->top);
    // Each side is read only while the region is on, which is what keeps a null rect from being
    // dereferenced.
    return front().setDisplayRegionPixels(port, on, on ? rect->left : 0, on ? rect->top : 0, on ? rect->right : 0,
                                          on ? rect->bottom : 0);
}

int32_t Dhplay_StartDataRecord(int32_t port, const char *path)
{
    return front().startRecord(port, path);
}
int32_t Dhplay_StopDataRecord(int32_t port)
{
    return front().call(port, &PlayerPort::stopRecord);
}

int32_t Dhplay_GetLastError(int32_t port)
{
    // Kept per port, so ask with the same port number as the call that failed.
    return front().lastError(port);
}

} // extern "C"
