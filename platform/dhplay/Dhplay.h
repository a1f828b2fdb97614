#ifndef TORVIN_DHPLAY_H
#define TORVIN_DHPLAY_H

/* Dahua's player: a plain pushed stream (Annex-B H.264/H.265) or a record
 * file per port, drawn into a native window; sound, snapshots, colour,
 * speed, frame steps and the player's own recording.
 * Results: 1 success, 0 failure (Dhplay_GetLastError tells why). */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DHPLAY_MAX_PORTS 512
#define DHPLAY_STREAM_REALTIME 0
#define DHPLAY_STREAM_FILE 1
/* Dhplay_QueryInfo kind: date and time of the frame shown, six int32
 * (year, month, day, hour, minute, second), 24 bytes. */
#define DHPLAY_QUERY_PLAY_TIME 1

typedef void (*Dhplay_FileRefCallBack)(int32_t port, void *user);
typedef void (*Dhplay_FileEndCallBack)(int32_t port, void *user);

typedef struct Dhplay_Rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} Dhplay_Rect;

int32_t Dhplay_SetStreamOpenMode(int32_t port, int32_t mode);
int32_t Dhplay_OpenStream(int32_t port, const uint8_t *header, int32_t headerLength, int32_t bufferSize);
int32_t Dhplay_CloseStream(int32_t port);
int32_t Dhplay_InputData(int32_t port, const uint8_t *data, int32_t length);
int32_t Dhplay_ResetSourceBuffer(int32_t port);
int32_t Dhplay_ResetBuffer(int32_t port, int32_t kind);
int32_t Dhplay_GetSourceBufferRemain(int32_t port);

int32_t Dhplay_SetFileRefCallBack(int32_t port, Dhplay_FileRefCallBack callback, void *user);
int32_t Dhplay_OpenFile(int32_t port, const char *path);
int32_t Dhplay_CloseFile(int32_t port);
int32_t Dhplay_SetFileEndCallBack(int32_t port, Dhplay_FileEndCallBack callback, void *user);

/* window: a native window handle (WId); 0 decodes without showing. */
int32_t Dhplay_Play(int32_t port, uintptr_t window);
int32_t Dhplay_Stop(int32_t port);
int32_t Dhplay_Pause(int32_t port, int32_t pause);
int32_t Dhplay_Fast(int32_t port);
int32_t Dhplay_Slow(int32_t port);
int32_t Dhplay_OneByOne(int32_t port);
int32_t Dhplay_OneByOneBack(int32_t port);
int32_t Dhplay_SetPlayPos(int32_t port, float position);
float Dhplay_GetPlayPos(int32_t port);
int32_t Dhplay_QueryInfo(int32_t port, int32_t kind, uint8_t *buffer, int32_t length, int32_t *returned);

int32_t Dhplay_PlaySound(int32_t port);
int32_t Dhplay_StopSound(int32_t port);
int32_t Dhplay_SetVolume(int32_t port, uint16_t volume);
uint16_t Dhplay_GetVolume(int32_t port);

/* a BMP file of the picture shown */
int32_t Dhplay_SnapPicture(int32_t port, const char *path);
int32_t Dhplay_GetPictureSize(int32_t port, int32_t *width, int32_t *height);
/* each 0..128, 64 neutral; region 0 is the whole picture */
int32_t Dhplay_SetColor(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation,
                        int32_t hue);
int32_t Dhplay_GetColor(int32_t port, int32_t region, int32_t *brightness, int32_t *contrast, int32_t *saturation,
                        int32_t *hue);
/* rect in picture pixels */
int32_t Dhplay_SetDisplayRegion(int32_t port, int32_t region, const Dhplay_Rect *rect, uintptr_t window,
                                int32_t enable);

int32_t Dhplay_StartDataRecord(int32_t port, const char *path);
int32_t Dhplay_StopDataRecord(int32_t port);

int32_t Dhplay_GetLastError(int32_t port);

#ifdef __cplusplus
}
#endif

#endif
