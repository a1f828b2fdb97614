/* Vaskel: client of the maker's cloud-account service.
 *
 * Every request is one blocking call that opens its own TCP connections to
 * the server stored by KorvelCloudClient_Init, waits for the answer and
 * returns an int result. Texts are NUL-terminated UTF-8; records are plain
 * fixed-size structures owned by the caller. Calls may come from any thread,
 * but KorvelCloudClient_Init must not run while another thread's request is
 * under way. */
#ifndef VASKEL_H
#define VASKEL_H

#include <stddef.h>
#include <stdint.h>

#if defined(Vaskel_BUILDING)
#define VASKEL_API __attribute__((visibility("default")))
#else
#define VASKEL_API
#endif

#ifdef __cplusplus
#define VASKEL_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define VASKEL_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ----- result codes ----- */
#define KORVEL_CLOUD_OK 1                   /* success; device online */
#define KORVEL_CLOUD_DONE 0                 /* state query or update check done; device offline; no devices */
#define KORVEL_CLOUD_ERR_MALFORMED (-1)     /* answer malformed, or request too long to send */
#define KORVEL_CLOUD_ERR_SOCKET (-3)        /* socket creation failed */
#define KORVEL_CLOUD_ERR_SEND (-5)          /* sending failed */
#define KORVEL_CLOUD_ERR_REPLY_ID (-6)      /* answer id does not answer the request */
#define KORVEL_CLOUD_ERR_CONNECT (-9)       /* no connection within 5 seconds, or refused */
#define KORVEL_CLOUD_ERR_RESOLVE (-11)      /* host name not resolved */
#define KORVEL_CLOUD_ERR_NO_ANSWER (-12)    /* no answer byte within five one-second polls */
#define KORVEL_CLOUD_ERR_NO_ACCOUNT (-21)   /* server result -1 or -9; login answer 1 */
#define KORVEL_CLOUD_ERR_PASSWORD (-22)     /* server result -2; login answer 2 */
#define KORVEL_CLOUD_ERR_SERVER_3 (-23)     /* server result -3 */
#define KORVEL_CLOUD_ERR_SERVER_5 (-25)     /* server result -5 */
#define KORVEL_CLOUD_ERR_SERVER_OTHER (-26) /* any server result without a code of its own */
#define KORVEL_CLOUD_ERR_SERVER_7 (-27)     /* server result -7 */
#define KORVEL_CLOUD_ERR_SERVER_8 (-28)     /* server result -8 */
#define KORVEL_CLOUD_ERR_SERVER_10 (-29)    /* server result -10 */
#define KORVEL_CLOUD_ERR_HANDSHAKE (-30)    /* handshake failed */
#define KORVEL_CLOUD_ERR_SERVER_101 (-31)   /* server result -101 */
#define KORVEL_CLOUD_ERR_NO_HOST (-100)     /* Init without a usable host */

/* State byte of a serial that the answer did not list. */
#define KORVEL_CLOUD_STATE_UNKNOWN 0xFF
/* Capacity of the device array of KorvelCloudClient_GetDeviceByUserName. */
#define KORVEL_CLOUD_MAX_DEVICES 100
/* ----- end result codes ----- */

/* ----- records ----- */
typedef struct KorvelCloudDeviceInfo
{
    char DeviceID[20];  /* serial number on the cloud */
    char Alias[128];    /* device name */
    char LoginName[16]; /* user name on the device */
    char LoginPsw[16];  /* password on the device */
} KorvelCloudDeviceInfo;
VASKEL_STATIC_ASSERT(sizeof(KorvelCloudDeviceInfo) == 180, "KorvelCloudDeviceInfo size");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudDeviceInfo, Alias) == 20, "Alias offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudDeviceInfo, LoginName) == 148, "LoginName offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudDeviceInfo, LoginPsw) == 164, "LoginPsw offset");

typedef struct KorvelCloudAddDeviceInfo
{
    char Devmac[32];    /* device serial number */
    char Devname[128];  /* device name */
    char Devip[32];     /* address text */
    char devPort[32];   /* port as decimal text */
    char loginName[16]; /* user name on the device */
    char loginPsw[16];  /* password on the device */
} KorvelCloudAddDeviceInfo;
VASKEL_STATIC_ASSERT(sizeof(KorvelCloudAddDeviceInfo) == 256, "KorvelCloudAddDeviceInfo size");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudAddDeviceInfo, Devname) == 32, "Devname offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudAddDeviceInfo, Devip) == 160, "Devip offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudAddDeviceInfo, devPort) == 192, "devPort offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudAddDeviceInfo, loginName) == 224, "loginName offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudAddDeviceInfo, loginPsw) == 240, "loginPsw offset");

typedef struct KorvelCloudUpdateInfo
{
    int32_t Flag;         /* out: 1 when a newer application is offered */
    char Version[32];     /* in: current version; out: offered version */
    char DownPath[128];   /* out: download path */
    char UpdateTip[1024]; /* out: release notes, one line per item */
} KorvelCloudUpdateInfo;
VASKEL_STATIC_ASSERT(sizeof(KorvelCloudUpdateInfo) == 1188, "KorvelCloudUpdateInfo size");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudUpdateInfo, Version) == 4, "Version offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudUpdateInfo, DownPath) == 36, "DownPath offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudUpdateInfo, UpdateTip) == 164, "UpdateTip offset");

typedef struct KorvelCloudPicInfo
{
    int32_t Flag;           /* out: 1 when this picture has an update */
    char PicName[64];       /* in: picture name; out: name as answered */
    char PicTime[32];       /* in: current time stamp; out: new time stamp */
    char PicDownPath[1024]; /* out: download path of the new picture */
} KorvelCloudPicInfo;
VASKEL_STATIC_ASSERT(sizeof(KorvelCloudPicInfo) == 1124, "KorvelCloudPicInfo size");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudPicInfo, PicName) == 4, "PicName offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudPicInfo, PicTime) == 68, "PicTime offset");
VASKEL_STATIC_ASSERT(offsetof(KorvelCloudPicInfo, PicDownPath) == 100, "PicDownPath offset");
/* ----- end records ----- */

/* ----- exports ----- */
/* Stores the server; connects to nothing. 1, or -100 for a null or over-long
 * host (the previous server stays). The time-out value is kept but unused:
 * the protocol's fixed waits apply. */
VASKEL_API int KorvelCloudClient_Init(const char *host, int port, int timeoutValue);
/* Fills up to 100 records from the start of devices; the count, or a code. */
VASKEL_API int KorvelCloudClient_GetDeviceByUserName(KorvelCloudDeviceInfo *devices, const char *userName,
                                                     const char *password);
/* states gets one byte per serial: 0xFF when not answered, else the state
 * character ('0' offline). 0, or a code. */
VASKEL_API int KorvelCloudClient_GetDevicesState(const char *const *serials, int count, unsigned char *states,
                                                 int reserved1, int reserved2);
/* 1 online, 0 offline, or a code. */
VASKEL_API int KorvelCloudClient_GetDeviceState(const char *serial, int reserved1, int reserved2);
VASKEL_API int KorvelCloudClient_UserRegister(const char *userName, const char *password, const char *email);
VASKEL_API int KorvelCloudClient_UserCheckValid(const char *userName);
VASKEL_API int KorvelCloudClient_ChangePsw(const char *userName, const char *oldPassword, const char *newPassword);
VASKEL_API int KorvelCloudClient_AddDevice(KorvelCloudAddDeviceInfo device, const char *userName, const char *password);
VASKEL_API int KorvelCloudClient_ChangeDevInfo(const KorvelCloudDeviceInfo *device, const char *userName,
                                               const char *password);
VASKEL_API int KorvelCloudClient_DeleteDevice(const char *serial, const char *userName, const char *password);
/* 0 when the exchange completed (the record and up to picCount pictures
 * filled from an update answer), or a code. */
VASKEL_API int KorvelCloudClient_TestUpdate(KorvelCloudUpdateInfo *update, KorvelCloudPicInfo *pics, int picCount);
VASKEL_API int KorvelCloudClient_RestorePsw(const char *userName, const char *newPassword);
VASKEL_API int KorvelCloudClient_CopyDeviceInfo(const char *serial, const char *sourceUser, const char *destUser,
                                                const char *deviceName);
/* ----- end exports ----- */

#ifdef __cplusplus
}
#endif

#endif /* VASKEL_H */
