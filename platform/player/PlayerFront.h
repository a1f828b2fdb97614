#pragma once

#include "PlayerEngine.h"

#include <cstdint>

namespace torvin::player {

// The flat face that the player libraries put on an engine: port numbers in,
// 1/0 results out, and the port's last error kept for the caller to ask.
class PlayerFront
{
public:
    explicit PlayerFront(PlayerEngine &engine) : m_engine(engine) {}

    int call(int port, bool (PlayerPort::*op)());
    int fail(int port, int error);
    int lastError(int port) const;

    int openStream(int port, const uint8_t *header, int headerLength, int bufferSize);
    int setStreamMode(int port, int mode);
    int inputData(int port, const uint8_t *data, int length);
    int resetBuffer(int port, int kind);
    int sourceBufferRemain(int port);
    int openFile(int port, const char *path);
    int setFileIndexCallback(int port, FileIndexCallback cb, void *user);
    int setFileEndCallback(int port, FileEndCallback cb, void *user);
    int setDrawCallback(int port, DrawCallback cb, void *user);
    int setDecodeCallback(int port, DecodeCallback cb, void *user);
    int setInfoCallback(int port, InfoCallback cb, void *user);
    uint32_t fileTimeMs(int port);
    int fileFrames(int port);

    int play(int port, uintptr_t window);
    int pause(int port, int pause);
    int setPosition(int port, float position);
    float position(int port);
    int64_t playedTime(int port);
    int64_t playedTimeMs(int port);
    int playedFrames(int port);

    int setSound(int port, bool on);
    int closeAllSound();
    int setVolume(int port, uint16_t volume);
    uint16_t volume(int port);

    int snapshot(int port, const char *path);
    // BMP bytes into the caller's buffer; size tells the bytes needed.
    int snapshotBmp(int port, uint8_t *buffer, uint32_t capacity, uint32_t *size);
    int pictureSize(int port, int32_t *width, int32_t *height);
    int setColour(int port, int brightness, int contrast, int saturation, int hue);
    int colour(int port, int32_t *brightness, int32_t *contrast, int32_t *saturation, int32_t *hue);
    // Rectangle in 8192 x 8192 units of the picture.
    int setDisplayRegion(int port, bool enable, int left, int top, int right, int bottom);
    // Rectangle in picture pixels.
    int setDisplayRegionPixels(int port, bool enable, int left, int top, int right, int bottom);
    int setDisplayBuffers(int port, int count);
    int setDecodeMode(int port, int mode);
    int setOption(int port, int kind, int value);
    int option(int port, int kind);
    int setFluency(int port, int level);
    int startRecord(int port, const char *path);

private:
    PlayerPort *port(int number) const;

    PlayerEngine &m_engine;
};

} // namespace torvin::player
