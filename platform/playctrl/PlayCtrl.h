#ifndef TORVIN_PLAYCTRL_H
#define TORVIN_PLAYCTRL_H

/* Hikvision's player: a pushed stream that starts with the 40-byte stream
 * header, or a record file, drawn into a native window; snapshots as BMP.
 * Results: 1 success, 0 failure (PlayM4_GetLastError tells why). */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLAYM4_MAX_PORTS 512
#define PLAYM4_STREAM_HEADER_SIZE 40
#define PLAYM4_STREAM_REALTIME 0
#define PLAYM4_STREAM_FILE 1

/* header: the 40-byte stream header (it starts with "4HKH" or "IMKH"). */
int32_t PlayM4_OpenStream(int32_t port, const uint8_t *header, uint32_t headerSize, uint32_t bufferSize);
int32_t PlayM4_SetStreamOpenMode(int32_t port, uint32_t mode);
int32_t PlayM4_CloseStream(int32_t port);
int32_t PlayM4_OpenFile(int32_t port, const char *path);
int32_t PlayM4_CloseFile(int32_t port);
/* window: a native window handle (WId); 0 decodes without showing. */
int32_t PlayM4_Play(int32_t port, uintptr_t window);
int32_t PlayM4_Stop(int32_t port);
int32_t PlayM4_InputData(int32_t port, const uint8_t *data, uint32_t size);
/* The picture shown as a BMP file image; bmpSize receives its length. */
int32_t PlayM4_GetBMP(int32_t port, uint8_t *buffer, uint32_t bufferSize, uint32_t *bmpSize);
uint32_t PlayM4_GetLastError(int32_t port);

#ifdef __cplusplus
}
#endif

#endif
