/*
 * Offers the player as plain calls by port number: a call looks up its port in the engine, checks
 * and converts the arguments, and turns the port's bool into 1 or 0. Arguments refused here are
 * stored through fail as the port's error, where lastError finds them; errors inside an operation
 * are left to the port. A number out of range has no port to hold an error, so such calls just
 * return 0, while lastError answers ErrorParameter. The lookup creates a port on first use, so
 * even a query can bring one into being.
 */
#include "PlayerFront.h"

#include <QFile>
#include <cstring>

namespace torvin::player {

PlayerPort *PlayerFront::port(int number) const
{
    return m_engine.port(number);
}

// Runs a PlayerPort operation that takes no arguments, given as a member pointer, with the same
// port check and 1 or 0 result as the written-out calls.
int PlayerFront::call(int number, bool (PlayerPort::*op)())
{
    PlayerPort *p = port(number);
    return p && (p->*op)() ? 1 : 0;
}

// Returns 0 in every case, so a caller can record the error and leave in one statement.
int PlayerFront::fail(int number, int error)
{
    if (PlayerPort *p = port(number))
        p->setError(error);
    return 0;
}

int PlayerFront::lastError(int number) const
{
    const PlayerPort *p = port(number);
    return p ? p->lastError() : ErrorParameter;
}

int PlayerFront::openStream(int number, const uint8_t *header, int headerLength, int bufferSize)
{
    PlayerPort *p = port(number);
    // A null header is accepted only with length 0. The negative length must be refused before the
    // QByteArray is built, which would take it as a request to measure up to a terminating zero.
    if (!p || headerLength < 0 || (headerLength > 0 && !header))
        return p ? fail(number, ErrorParameter) : 0;
    const QByteArray h(reinterpret_cast<const char *>(header), headerLength);
    return p->openStream(h, bufferSize) ? 1 : 0;
}

int PlayerFront::setStreamMode(int number, int mode)
{
    PlayerPort *p = port(number);
    return p && p->setStreamMode(mode) ? 1 : 0;
}

int PlayerFront::inputData(int number, const uint8_t *data, int length)
{
    PlayerPort *p = port(number);
    return p && p->inputData(data, length) ? 1 : 0;
}

int PlayerFront::resetBuffer(int number, int kind)
{
    PlayerPort *p = port(number);
    return p && p->resetBuffer(kind) ? 1 : 0;
}

int PlayerFront::sourceBufferRemain(int number)
{
    PlayerPort *p = port(number);
    return p ? p->sourceBufferRemain() : 0;
}

int PlayerFront::openFile(int number, const char *path)
{
    PlayerPort *p = port(number);
    if (!p || !path || std::strlen(path) == 0)
        return p ? fail(number, ErrorParameter) : 0;
    // decodeName turns the 8-bit path into a QString by the platform's file name encoding.
    return p->openFile(QFile::decodeName(path)) ? 1 : 0;
}

// The result tells only whether the port exists; the callback is passed on unchecked, null
// included. The other callback setters work the same way.
int PlayerFront::setFileIndexCallback(int number, FileIndexCallback cb, void *user)
{
    PlayerPort *p = port(number);
    if (p)
        p->setFileIndexCallback(cb, user);
    return p ? 1 : 0;
}

int PlayerFront::setFileEndCallback(int number, FileEndCallback cb, void *user)
{
    PlayerPort *p = port(number);
    if (p)
        p->setFileEndCallback(cb, user);
    return p ? 1 : 0;
}

int PlayerFront::setDrawCallback(int number, DrawCallback cb, void *user)
{
    PlayerPort *p = port(number);
    if (p)
        p->setDrawCallback(cb, user);
    return p ? 1 : 0;
}

int PlayerFront::setDecodeCallback(int number, DecodeCallback cb, void *user)
{
    PlayerPort *p = port(number);
    if (p)
        p->setDecodeCallback(cb, user);
    return p ? 1 : 0;
}

int PlayerFront::setInfoCallback(int number, InfoCallback cb, void *user)
{
    PlayerPort *p = port(number);
    if (p)
        p->setInfoCallback(cb, user);
    return p ? 1 : 0;
}

uint32_t PlayerFront::fileTimeMs(int number)
{
    PlayerPort *p = port(number);
    return p ? uint32_t(p->fileTimeMs()) : 0;
}

int PlayerFront::fileFrames(int number)
{
    PlayerPort *p = port(number);
    return p ? p->fileFrames() : 0;
}

int PlayerFront::play(int number, uintptr_t window)
{
    PlayerPort *p = port(number);
    return p && p->play(WId(window)) ? 1 : 0;
}

// Zero passes false to the port, and any other value counts as a request to pause.
int PlayerFront::pause(int number, int pause)
{
    PlayerPort *p = port(number);
    return p && p->pause(pause != 0) ? 1 : 0;
}

int PlayerFront::setPosition(int number, float position)
{
    PlayerPort *p = port(number);
    return p && p->setPosition(position) ? 1 : 0;
}

float PlayerFront::position(int number)
{
    PlayerPort *p = port(number);
    return p ? p->position() : 0.f;
}

int64_t PlayerFront::playedTime(int number)
{
    PlayerPort *p = port(number);
    return p ? p->playedTime() : 0;
}

int64_t PlayerFront::playedTimeMs(int number)
{
    PlayerPort *p = port(number);
    return p ? p->playedTimeMs() : 0;
}

int PlayerFront::playedFrames(int number)
{
    PlayerPort *p = port(number);
    return p ? p->playedFrames() : 0;
}

int PlayerFront::setSound(int number, bool on)
{
    PlayerPort *p = port(number);
    return p && p->setSound(on) ? 1 : 0;
}

// Visits only ports already used, so none is created just to be silenced. The engine returns a
// copy of the list, so its lock is not held while the ports work.
int PlayerFront::closeAllSound()
{
    for (PlayerPort *p : m_engine.usedPorts())
        p->setSound(false);
    return 1;
}

int PlayerFront::setVolume(int number, uint16_t volume)
{
    PlayerPort *p = port(number);
    if (p)
        p->setVolume(volume);
    return p ? 1 : 0;
}

uint16_t PlayerFront::volume(int number)
{
    PlayerPort *p = port(number);
    return p ? p->volume() : 0;
}

int PlayerFront::snapshot(int number, const char *path)
{
    PlayerPort *p = port(number);
    if (!p || !path || std::strlen(path) == 0)
        return p ? fail(number, ErrorParameter) : 0;
    return p->snapshot(QFile::decodeName(path)) ? 1 : 0;
}

// Fills the caller's buffer with a whole BMP or leaves it untouched. The size is stored before the
// capacity check, so after ErrorBufferFull the caller knows how many bytes that picture needed. If
// the port yields no picture, the size is not written either.
int PlayerFront::snapshotBmp(int number, uint8_t *buffer, uint32_t capacity, uint32_t *size)
{
    PlayerPort *p = port(number);
    if (!p || !buffer || !size)
        return p ? fail(number, ErrorParameter) : 0;
    QByteArray bmp;
    if (!p->snapshotBmp(bmp))
        return 0;
    *size = uint32_t(bmp.size());
    if (uint32_t(bmp.size()) > capacity)
        return fail(number, ErrorBufferFull);
    std::memcpy(buffer, bmp.constData(), size_t(bmp.size()));
    return 1;
}

int PlayerFront::pictureSize(int number, int32_t *width, int32_t *height)
{
    PlayerPort *p = port(number);
    return p && p->pictureSize(width, height) ? 1 : 0;
}

int PlayerFront::setColour(int number, int brightness, int contrast, int saturation, int hue)
{
    PlayerPort *p = port(number);
    return p && p->setColour({brightness, contrast, saturation, hue}) ? 1 : 0;
}

// All four pointers are required, and nothing is written unless all are given. The values come
// from a single read of the port, so they belong together.
int PlayerFront::colour(int number, int32_t *brightness, int32_t *contrast, int32_t *saturation, int32_t *hue)
{
    PlayerPort *p = port(number);
    if (!p || !brightness || !contrast || !saturation || !hue)
        return p ? fail(number, ErrorParameter) : 0;
    const ColourValues c = p->colour();
    *brightness = c.brightness;
    *contrast = c.contrast;
    *saturation = c.saturation;
    *hue = c.hue;
    return 1;
}

// Takes the edges in units of 1/8192 of the picture and converts them to pixels, so the picture
// size must be known first. Switching the region off passes a null rectangle and needs no size.
int PlayerFront::setDisplayRegion(int number, bool enable, int left, int top, int right, int bottom)
{
    PlayerPort *p = port(number);
    if (!p)
        return 0;
    if (!enable)
        return p->setDisplayRegion(QRect()) ? 1 : 0;
    int w = 0, h = 0;
    if (!p->pictureSize(&w, &h))
        return 0;
    // Values outside 0 to 8192 are clamped, then scaled rounding down: with a width of 1920, 4096
    // becomes 960 and 8192 becomes 1920.
    auto sx = [w](int v) { return int(qint64(std::clamp(v, 0, 8192)) * w / 8192); };
    auto sy = [h](int v) { return int(qint64(std::clamp(v, 0, 8192)) * h / 8192); };
    // Edges that fall on the same pixel after scaling are refused there: at width 704, left 0 and
    // right 8 both become 0.
    return setDisplayRegionPixels(number, true, sx(left), sy(top), sx(right), sy(bottom));
}

int PlayerFront::setDisplayRegionPixels(int number, bool enable, int left, int top, int right, int bottom)
{
    PlayerPort *p = port(number);
    if (!p)
        return 0;
    if (!enable)
        return p->setDisplayRegion(QRect()) ? 1 : 0;
    // Right and bottom are exclusive here while QRect's corner points are inclusive, hence the
    // minus one: left 0 and right 100 give corners 0 and 99, a width of 100.
    const QRect r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    if (right <= left || bottom <= top)
        return fail(number, ErrorParameter);
    return p->setDisplayRegion(r) ? 1 : 0;
}

int PlayerFront::setDisplayBuffers(int number, int count)
{
    PlayerPort *p = port(number);
    if (!p || count <= 0)
        return p ? fail(number, ErrorParameter) : 0;
    p->setDisplayBuffers(count);
    return 1;
}

// Only modes 1 and 2 reach the port; other values leave its mode as it was and set ErrorParameter.
int PlayerFront::setDecodeMode(int number, int mode)
{
    PlayerPort *p = port(number);
    if (!p || (mode != 1 && mode != 2))
        return p ? fail(number, ErrorParameter) : 0;
    p->setDecodeMode(mode);
    return 1;
}

int PlayerFront::setOption(int number, int kind, int value)
{
    PlayerPort *p = port(number);
    if (!p || (kind != 0 && kind != 1))
        return p ? fail(number, ErrorParameter) : 0;
    p->setOption(kind, value);
    return 1;
}

// Unlike setOption, this passes the kind on unchecked, so the port decides the answer for kinds
// other than 0 and 1.
int PlayerFront::option(int number, int kind)
{
    PlayerPort *p = port(number);
    return p ? p->option(kind) : 0;
}

int PlayerFront::setFluency(int number, int level)
{
    PlayerPort *p = port(number);
    // Levels 1 to 7 are valid, both ends included.
    if (!p || level < 1 || level > 7)
        return p ? fail(number, ErrorParameter) : 0;
    p->setFluency(level);
    return 1;
}

int PlayerFront::startRecord(int number, const char *path)
{
    PlayerPort *p = port(number);
    // A null or empty path is refused before the port is asked to record, under the same rule as
    // openFile and snapshot.
    if (!p || !path || std::strlen(path) == 0)
        return p ? fail(number, ErrorParameter) : 0;
    return p->startRecord(QFile::decodeName(path)) ? 1 : 0;
}

} // namespace torvin::player
