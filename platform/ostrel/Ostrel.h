#ifndef TORVIN_OSTREL_H
#define TORVIN_OSTREL_H

/* The maker's player: stream and file playback per port, drawing into a
 * native window, snapshots, colour, speed, frame steps, sound, microphone
 * capture for talk, and conversion of a recording into AVI.
 * Results: 1 success, 0 failure (Ostrel_GetLastError tells why) unless a
 * function says otherwise. Every function may be called from any thread;
 * callbacks run on the port's decode thread. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define OSTREL_MAX_PORTS 512
#define OSTREL_STREAM_REALTIME 0
#define OSTREL_STREAM_FILE 1

/* painter: a QPainter* on the frame about to be shown. */
typedef void (*Ostrel_DrawCallBack)(int32_t port, void *painter, void *user);
/* yuv: planar 4:2:0 picture (Y, U, V without padding) of width x height. */
typedef void (*Ostrel_DecodeCallBack)(int32_t port, const uint8_t *yuv, int32_t size, int32_t width, int32_t height,
                                      int32_t frameType, int32_t stampMs, void *user);
typedef void (*Ostrel_InfoFrameCallBack)(int32_t port, int32_t value, int32_t infoType, const uint8_t *data,
                                         int32_t length, void *user);
typedef void (*Ostrel_FileEndCallBack)(int32_t port, void *user);
typedef void (*Ostrel_FileIndexCallBack)(int32_t port, void *user);
typedef void (*Ostrel_CaptureCallBack)(const uint8_t *block, int32_t length, void *user);
typedef void (*Ostrel_ConvertCallBack)(int32_t done, int32_t total, void *user);

typedef struct Ostrel_Rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} Ostrel_Rect;

/* Streams: raw Annex-B H.264/H.265, the maker's private frames, A-law audio frames. */
int32_t Ostrel_OpenStream(int32_t port, const uint8_t *header, int32_t headerLength, int32_t bufferSize);
int32_t Ostrel_SetStreamOpenMode(int32_t port, int32_t mode);
int32_t Ostrel_CloseStream(int32_t port);
int32_t Ostrel_InputData(int32_t port, const uint8_t *data, int32_t length);
int32_t Ostrel_ResetSourceBuffer(int32_t port);
/* kind 1 decoded pictures, 3 input waiting for the decoder */
int32_t Ostrel_ResetBuffer(int32_t port, int32_t kind);
int32_t Ostrel_GetSourceBufferRemain(int32_t port);

/* Files: elementary streams (.h264, .h265, private frames) and AVI. */
int32_t Ostrel_SetFileIndexCallBack(int32_t port, Ostrel_FileIndexCallBack callback, void *user);
int32_t Ostrel_OpenFile(int32_t port, const char *path);
int32_t Ostrel_CloseFile(int32_t port);
int32_t Ostrel_SetFileEndCallBack(int32_t port, Ostrel_FileEndCallBack callback, void *user);
uint32_t Ostrel_GetFileTime(int32_t port);
int32_t Ostrel_GetFileTotalFrames(int32_t port);

/* window: a native window handle (WId); 0 decodes without showing. */
int32_t Ostrel_Play(int32_t port, uintptr_t window);
int32_t Ostrel_Stop(int32_t port);
int32_t Ostrel_Pause(int32_t port, int32_t pause);
int32_t Ostrel_Fast(int32_t port);
int32_t Ostrel_Slow(int32_t port);
int32_t Ostrel_NextFrame(int32_t port);
int32_t Ostrel_PrevFrame(int32_t port);
int32_t Ostrel_SetPlayPos(int32_t port, float position);
float Ostrel_GetPlayPos(int32_t port);
/* Seconds since 1970 of the frame shown when the stream carries frame times,
 * else seconds from the start. */
uint32_t Ostrel_GetPlayedTime(int32_t port);
uint32_t Ostrel_GetPlayedTimeMs(int32_t port);
int32_t Ostrel_GetPlayedFrames(int32_t port);

int32_t Ostrel_OpenSound(int32_t port);
int32_t Ostrel_CloseSound(int32_t port);
/* Sound off on every port. */
int32_t Ostrel_CloseAllSound(void);
int32_t Ostrel_SetVolume(int32_t port, uint16_t volume);
uint16_t Ostrel_GetVolume(int32_t port);

/* format 0: BMP */
int32_t Ostrel_CapturePicture(int32_t port, const char *path, int32_t format);
int32_t Ostrel_GetPictureSize(int32_t port, int32_t *width, int32_t *height);
/* each 0..128, 64 neutral; region 0 is the whole picture */
int32_t Ostrel_SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation,
                        int32_t hue);
int32_t Ostrel_GetColor(int32_t port, int32_t region, int32_t *brightness, int32_t *contrast, int32_t *saturation,
                        int32_t *hue);
/* rect in 8192 x 8192 units of the picture; null rect shows the whole picture */
int32_t Ostrel_SetDisplayRegion(int32_t port, int32_t region, const Ostrel_Rect *rect, uintptr_t window,
                                int32_t enable);
int32_t Ostrel_SetDisplayBuffers(int32_t port, int32_t count);
/* 1 single window, 2 opened as part of a batch */
int32_t Ostrel_SetDecodeMode(int32_t port, int32_t mode);
/* kind 0 fisheye correction value, kind 1 the player's own rendering (0 off) */
int32_t Ostrel_SetPlayerOption(int32_t port, int32_t kind, int32_t value);
int32_t Ostrel_GetPlayerOption(int32_t port, int32_t kind);
/* 1 (least delay) .. 7 (smoothest) */
int32_t Ostrel_SetFluency(int32_t port, int32_t level);

int32_t Ostrel_SetDecodeCallBack(int32_t port, Ostrel_DecodeCallBack callback, void *user);
int32_t Ostrel_SetDrawCallBack(int32_t port, Ostrel_DrawCallBack callback, void *user);
int32_t Ostrel_SetInfoFrameCallBack_V2(int32_t port, Ostrel_InfoFrameCallBack callback, void *user);

/* The player's own recording of the stream it receives: a path ending in
 * ".avi" gets an AVI file of the pictures from the next key frame on, any
 * other path the bytes as received. type is kept for callers; every type
 * records the same way. The recording ends with Ostrel_StopDataRecord or
 * when the stream closes. */
int32_t Ostrel_StartDataRecord(int32_t port, const char *path, int32_t type);
int32_t Ostrel_StopDataRecord(int32_t port);

int32_t Ostrel_GetLastError(int32_t port);

/* Microphone capture for talk: blocks of blockLength bytes of PCM. */
int32_t Ostrel_StartAudioCapture(Ostrel_CaptureCallBack callback, int32_t bitsPerSample, int32_t sampleRate,
                                 int32_t blockLength, int32_t reserved, void *user);
int32_t Ostrel_StopAudioCapture(void);

/* Conversion of a recording (elementary stream) into an AVI file; type 2. */
int32_t Ostrel_ConvertToAvi(const char *source, const char *target, int32_t type, Ostrel_ConvertCallBack callback,
                            void *user);

#ifdef __cplusplus
}
#endif

#endif
