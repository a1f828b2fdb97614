/*
 * onvifclient: the ONVIF client library. It speaks ONVIF (SOAP device,
 * media, PTZ and event services, RTSP live video, WS-Discovery) to cameras;
 * devices of the in-process simulated fleet that no simulated ONVIF camera
 * serves are answered by the fleet directly. Handles are 32-bit integers, >= 1 when valid. Login gives a negative
 * code on failure; the reads and device control give >= 0 on success and a
 * negative code on failure; the other functions give 1 or 0.
 * Real-time data arrives with a 64-byte frame information block in front of
 * the call (kind, codec, picture, key flag, frame rate as numerator at 48 and
 * denominator at 52). Callbacks run on the library's own threads.
 */
#ifndef ONVIFCLIENT_H
#define ONVIFCLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ===== Result codes ===== */
#define ONVIF_OK 0
#define ONVIF_E_NOTINIT (-10000)
#define ONVIF_E_PARAM (-10002)
#define ONVIF_E_TIMEOUT (-10005)
#define ONVIF_E_NOTSUPPORT (-10006)
#define ONVIF_E_BADREPLY (-10008) /* the camera's answer is not a usable SOAP answer */
#define ONVIF_E_OFFLINE (-10012)
#define ONVIF_E_NOTFOUND (-10013)
#define ONVIF_E_PASSWORD (-11301)
#define ONVIF_E_USER (-11302)
#define ONVIF_E_LOCKED (-11303)
#define ONVIF_E_BLACKLIST (-11304)
#define ONVIF_E_MAX_CONNECT (-11401)

/* ===== Record sizes ===== */
#define ONVIF_IDENTITY_SIZE 456  /* read 0 of the text reads: identity text at 0 */
#define ONVIF_PARAM_SIZE 160     /* read 0 of the parameter reads: class word at 0, alarm inputs at 4 */
#define ONVIF_PROFILE_SIZE 304   /* one entry of the channel table: 76 words */
#define ONVIF_PROFILE_COUNT 32   /* entries of the channel table */
#define ONVIF_PROFILES_SIZE 9860 /* read 11 of the parameter reads */
#define ONVIF_PREVIEW_SIZE 136   /* channel, stream, ... */
#define ONVIF_PTZ_SIZE 20        /* command, value 1, value 2, 0, 0 */
#define ONVIF_FRAME_INFO_SIZE 64
#define ONVIF_SEARCH_ENTRY_SIZE 720
#define ONVIF_TIME_SIZE 60 /* UTC: year, month, day, 0, hour, minute, second */

/* Read commands. */
#define ONVIF_READ_IDENTITY 0 /* text reads */
#define ONVIF_READ_DEVICE 0   /* parameter reads */
#define ONVIF_READ_PROFILES 11
#define ONVIF_READ_PROFILE_INDEX 46 /* value reads: the index of the channel table entry in use */

/* Device classes of the parameter block. */
#define ONVIF_CLASS_RECORDER 0
#define ONVIF_CLASS_CAMERA 2
#define ONVIF_CLASS_NVR 3
#define ONVIF_CLASS_OTHER 5

/* Device-control actions. */
#define ONVIF_CONTROL_REBOOT 0
#define ONVIF_CONTROL_CLEAR_LOG 2
#define ONVIF_CONTROL_SET_TIME 5

/* PTZ commands (word 0 of the PTZ record); value 1 is the speed (1-8) of a
 * move, or the preset number (1-255) of a preset command. A move runs until
 * the same command comes with the stop flag. */
#define ONVIF_PTZ_UP 0
#define ONVIF_PTZ_DOWN 1
#define ONVIF_PTZ_LEFT 2
#define ONVIF_PTZ_RIGHT 3
#define ONVIF_PTZ_ZOOM_IN 4
#define ONVIF_PTZ_ZOOM_OUT 5
#define ONVIF_PTZ_UP_LEFT 10
#define ONVIF_PTZ_UP_RIGHT 11
#define ONVIF_PTZ_DOWN_LEFT 12
#define ONVIF_PTZ_DOWN_RIGHT 13
#define ONVIF_PTZ_SET_PRESET 16
#define ONVIF_PTZ_REMOVE_PRESET 17
#define ONVIF_PTZ_GOTO_PRESET 18

/* Frame kinds of the frame information block (word 0). */
#define ONVIF_FRAME_VIDEO 1
#define ONVIF_FRAME_AUDIO 2

typedef struct OnvifPreview
{
    uint8_t bytes[ONVIF_PREVIEW_SIZE];
} OnvifPreview;

typedef struct OnvifPtz
{
    int32_t words[5];
} OnvifPtz;

/* Alarm kinds of the alarm callback. */
#define ONVIF_ALARM_MOTION 1
#define ONVIF_ALARM_INPUT 2

typedef int32_t (*Onvif_DisconnectCallback)(int32_t login, void *user);
/* An alarm of a subscribed login: channel, kind (ONVIF_ALARM_*), status 1 begins, 0 ends. */
typedef void (*Onvif_AlarmCallback)(int32_t login, int32_t channel, int32_t kind, int32_t status, void *user);
/* info: ONVIF_FRAME_INFO_SIZE bytes. */
typedef void (*Onvif_DataCallback)(int32_t play, const void *info, const uint8_t *buffer, int32_t length, void *user);

int32_t Onvif_Init(void);
void Onvif_Cleanup(void);
int32_t Onvif_SetDisconnectCallback(Onvif_DisconnectCallback callback, void *user);
int32_t Onvif_SetAlarmCallback(Onvif_AlarmCallback callback, void *user);
void Onvif_SetConnectTime(int32_t timeoutMs, int32_t tries);
/* The handle (>= 1) or a negative code, also left in *error. */
int32_t Onvif_Login(const char *address, int32_t port, const char *user, const char *password, int32_t r1, int32_t r2,
                    int32_t r3, int32_t *error);
int32_t Onvif_Logout(int32_t login);
/* The three reads: bytes written, or a negative code. */
int32_t Onvif_GetText(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size);
int32_t Onvif_GetParam(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size);
int32_t Onvif_GetValue(int32_t login, int32_t command, int32_t channel, void *buffer, int32_t size);

int32_t Onvif_StartRealPlay(int32_t login, OnvifPreview preview, Onvif_DataCallback callback, void *user);
int32_t Onvif_StopRealPlay(int32_t play);
int32_t Onvif_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream);
/* > 0 on success. */
int32_t Onvif_PTZControl(int32_t login, int32_t channel, OnvifPtz ptz, uint8_t stop);

/* buffer: capacity entries of 720 bytes; *count: entries found. */
int32_t Onvif_SearchDevice(void *buffer, int32_t capacity, int32_t *count, int32_t timeoutMs);
int32_t Onvif_DeviceControl(int32_t login, int32_t action, const void *buffer, int32_t size);
int32_t Onvif_StartAlarmSubscribe(int32_t login);
int32_t Onvif_StopAlarmSubscribe(int32_t login);

/* ----- inspection for tests ----- */
/* The last PTZ call: {channel, command, value 1, value 2, stop}; 0 when none. */
int32_t Onvif_LastPtz(int32_t *out5);

#ifdef __cplusplus
}
#endif

#endif /* ONVIFCLIENT_H */
