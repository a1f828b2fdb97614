#ifndef TORVIN_QUENDLE_H
#define TORVIN_QUENDLE_H

/* The maker's stream reader: bytes of a private-framed stream in, whole
 * frames (header included) out. One reader is used by one thread at a time. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Quendle *QuendleHandle;

#define QUENDLE_FRAME_VIDEO 1
#define QUENDLE_FRAME_AUDIO 2
#define QUENDLE_FRAME_OTHER 3
#define QUENDLE_VIDEO_KEY 0
#define QUENDLE_VIDEO_OTHER 1
#define QUENDLE_CODEC_H264 2
#define QUENDLE_CODEC_H265 5

typedef struct Quendle_Frame
{
    const uint8_t *data; /* the frame from its header on; valid until the next call on the reader */
    int32_t length;
    int32_t complete;      /* 0 for the first frame after lost bytes */
    int32_t type;          /* QUENDLE_FRAME_* */
    int32_t subType;       /* video: QUENDLE_VIDEO_* */
    int32_t codec;         /* video: QUENDLE_CODEC_*, 0 not yet known */
    int32_t bitsPerSample; /* audio */
    int32_t sampleRate;    /* audio */
    int32_t frameRate;     /* key frames */
    int32_t width;         /* key frames */
    int32_t height;        /* key frames */
} Quendle_Frame;

/* bufferSize: the most bytes the reader holds; older bytes are dropped beyond it. */
QuendleHandle Quendle_Create(int32_t bufferSize);
/* 1 taken, 0 for a null reader or data */
int32_t Quendle_Push(QuendleHandle reader, const uint8_t *data, int32_t length);
/* 1 with a frame in *frame, 0 when none is complete yet */
int32_t Quendle_GetFrame(QuendleHandle reader, Quendle_Frame *frame);
void Quendle_Destroy(QuendleHandle reader);

#ifdef __cplusplus
}
#endif

#endif
