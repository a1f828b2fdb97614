/*
 * HalvoClient: the flat interface of the device engine, media engine and
 * local data. C-compatible. Every record that crosses this interface has a
 * fixed size and fixed offsets (asserted below); text fields are
 * NUL-terminated UTF-8. The caller owns every buffer it passes.
 */
#ifndef HALVO_CLIENT_H
#define HALVO_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#if defined(HalvoClient_BUILDING)
#define HALVO_API __attribute__((visibility("default")))
#else
#define HALVO_API
#endif

#ifdef __cplusplus
#define HALVO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define HALVO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ===== Result codes ===== */
#define HALVO_CLIENT_SUCCESS 1
#define HALVO_CLIENT_ERROR_UNKNOWN 0
#define HALVO_CLIENT_ERROR_INVALID_PARAM (-1)
#define HALVO_CLIENT_ERROR_DEVICE_NOTEXIST (-2)
#define HALVO_CLIENT_ERROR_DEVICE_OFFLINE (-3)
#define HALVO_CLIENT_ERROR_TIMEOUT (-4)
#define HALVO_CLIENT_ERROR_CONNECT_SERVER (-5)
#define HALVO_CLIENT_ERROR_GROUP_NOTEXIST (-6)
#define HALVO_CLIENT_ERROR_PASSWORD (-7)
#define HALVO_CLIENT_ERROR_USER_NOTEXIST (-8)
#define HALVO_CLIENT_ERROR_DEVICE_NAMEHASEXIST (-12)
#define HALVO_CLIENT_ERROR_DEVICE_IPHASEXIST (-13)
#define HALVO_CLIENT_ERROR_GROUP_HASEXIST (-14)
#define HALVO_CLIENT_ERROR_NO_PERMISSION (-15)
#define HALVO_CLIENT_ERROR_WND_NOTPLAYING (-23)
#define HALVO_CLIENT_ERROR_NOT_SUPPORTED (-25)
#define HALVO_CLIENT_ERROR_USER_LOCKED (-27)
#define HALVO_CLIENT_ERROR_USER_BLACKLIST (-28)
#define HALVO_CLIENT_ERROR_VIEW_NAMEHASEXIST (-33)
#define HALVO_CLIENT_ERROR_WND_NOTREGISTERED (-37)
#define HALVO_CLIENT_ERROR_USER_NAMEHASEXIST (-38)
#define HALVO_CLIENT_ERROR_DEVICE_LIMIT (-100)

/* Client types given to Halvo_Client_Init. */
#define HalvoClientType_Torvin 0
#define HalvoClientType_Selvane 1

/*
 * The client callback: category, code, three integers, a data pointer valid
 * only during the call, two further pointer-sized values, and the user data
 * given to Halvo_Client_Init. May be called on any thread.
 */
typedef void (*ClientEventCallback)(int category, int code, int arg1, int arg2, int arg3, intptr_t data, intptr_t arg4,
                                    intptr_t arg5, void *user);

/* ===== Records ===== */
/* (each area adds its public records in its own block below) */

/* ----- records: devices and groups ----- */
/* ----- end records: devices and groups ----- */

/* ----- records: users ----- */
/* ----- end records: users ----- */

/* ----- records: network search, record files and logs ----- */
/* ----- end records: network search, record files and logs ----- */

/* ----- records: projects and views ----- */
/* ----- end records: projects and views ----- */

/* ----- records: media ----- */
/* ----- end records: media ----- */

/* ----- records: logs ----- */
/* One operation or alarm log entry (376 bytes). LogType 0 operation, 1 alarm;
 * for alarm entries AlarmState is 0 at the start and non-zero at the stop. */
typedef struct Halvo_LogInfo {
    int32_t LogType;
    int32_t SubLogType;
    int32_t Year;
    int32_t Month;
    int32_t Day;
    int32_t Reserved1;
    int32_t Hour;
    int32_t Minute;
    int32_t Second;
    int32_t Reserved2;
    int32_t DeviceID;
    int32_t ChannelID;
    char DeviceName[64];
    int32_t Status;
    char Info[256];
    int32_t AlarmState;
} Halvo_LogInfo;
HALVO_STATIC_ASSERT(sizeof(Halvo_LogInfo) == 376, "Halvo_LogInfo is 376 bytes");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, Hour) == 24, "Halvo_LogInfo.Hour");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, DeviceID) == 40, "Halvo_LogInfo.DeviceID");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, DeviceName) == 48, "Halvo_LogInfo.DeviceName");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, Status) == 112, "Halvo_LogInfo.Status");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, Info) == 116, "Halvo_LogInfo.Info");
HALVO_STATIC_ASSERT(offsetof(Halvo_LogInfo, AlarmState) == 372, "Halvo_LogInfo.AlarmState");
/* ----- end records: logs ----- */

/* ===== Exports ===== */

/* ----- exports: lifecycle ----- */
/*
 * The per-window draw callback (kind 0 of Halvo_Client_RegisterAllCallback),
 * called on the decoding thread for every decoded frame of a play window
 * whose number / 64 is its slot: port = the play-window number, dc = the
 * frame's painting context, window = the native window handle, the picture
 * size in pixels, frames per second, kilobits per second, the user data.
 */
typedef int (*WindowDrawCallback)(int port, void *dc, void *window, int pictureWidth, int pictureHeight, int frameRate,
                                  int bitRate, void *user);

/*
 * Starts the library (the first argument is not used). A second call only
 * replaces the callback, the user data and the client type. Returns 0.
 */
HALVO_API int Halvo_Client_Init(int reserved, ClientEventCallback callback, void *user, int clientType);
/* Stops the library; waits at most 10 s for a running device search. Returns 0. */
HALVO_API int Halvo_Client_UnInit(void);
/*
 * Kind 0: draw callback (a WindowDrawCallback) for slot index 0 to 3; kinds 1
 * and 2 are kept and never called; other kinds do nothing. Returns 1.
 */
HALVO_API int Halvo_Client_RegisterAllCallback(int kind, int index, void *callback, void *user);
/* ----- end exports: lifecycle ----- */

/* ----- exports: data center ----- */
/* ----- end exports: data center ----- */

/* ----- exports: devices, groups and network search ----- */
/* ----- end exports: devices, groups and network search ----- */

/* ----- exports: users, login, cloud ----- */
/* ----- end exports: users, login, cloud ----- */

/* ----- exports: windows, live view, tours and views ----- */
/* ----- end exports: windows, live view, tours and views ----- */

/* ----- exports: configuration and device control ----- */
/* ----- end exports: configuration and device control ----- */

/* ----- exports: recording, record search, playback ----- */
/* ----- end exports: recording, record search, playback ----- */

#ifdef __cplusplus
}
#endif

#endif /* HALVO_CLIENT_H */
