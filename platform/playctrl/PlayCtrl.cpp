/*
 * Exposes the player as a flat C interface keyed by port number. The calls check or narrow
 * arguments where needed and pass them to one shared PlayerFront, built on one shared
 * PlayerEngine, and results and a port's last error come back through that front. Closing and
 * stopping hand the front a PlayerPort method to run.
 */
#include "PlayCtrl.h"

#include "PlayerEngine.h"
#include "PlayerFront.h"
#include "UnitCutter.h"

using namespace torvin::player;

namespace {

PlayerEngine &engine()
{
    static PlayerEngine instance(PLAYM4_MAX_PORTS);
    return instance;
}

PlayerFront &front()
{
    // Calling engine() here completes the engine first, so at exit the front is destroyed before
    // the engine it was built on.
    static PlayerFront instance(engine());
    return instance;
}

} // namespace

extern "C" {

int32_t PlayM4_OpenStream(int32_t port, const uint8_t *header, uint32_t headerSize, uint32_t bufferSize)
{
    // The stream is only understood with its header in front.
    if (!header || headerSize < PLAYM4_STREAM_HEADER_SIZE || !isVendorStreamHeader(header, headerSize))
        return front().fail(port, ErrorParameter);
    // The cap keeps the int cast positive: 0xFFFFFFFF arrives as 1073741824.
    return front().openStream(port, header, int(headerSize), int(std::min<uint32_t>(bufferSize, 1u << 30)));
}
int32_t PlayM4_SetStreamOpenMode(int32_t port, uint32_t mode)
{
    return front().setStreamMode(port, int(mode));
}
int32_t PlayM4_CloseStream(int32_t port)
{
    return front().call(port, &PlayerPort::closeStream);
}
int32_t PlayM4_OpenFile(int32_t port, const char *path)
{
    return front().openFile(port, path);
}
int32_t PlayM4_CloseFile(int32_t port)
{
    return front().call(port, &PlayerPort::closeFile);
}
int32_t PlayM4_Play(int32_t port, uintptr_t window)
{
    return front().play(port, window);
}
int32_t PlayM4_Stop(int32_t port)
{
    return front().call(port, &PlayerPort::stop);
}
int32_t PlayM4_InputData(int32_t port, const uint8_t *data, uint32_t size)
{
    // Oversized input is refused, not cut short.
    return size > (1u << 30) ? front().fail(port, ErrorParameter) : front().inputData(port, data, int(size));
}
int32_t PlayM4_GetBMP(int32_t port, uint8_t *buffer, uint32_t bufferSize, uint32_t *bmpSize)
{
    return front().snapshotBmp(port, buffer, bufferSize, bmpSize);
}
uint32_t PlayM4_GetLastError(int32_t port)
{
    return uint32_t(front().lastError(port));
}

} // extern "C"
