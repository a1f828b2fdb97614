/*
 * dhnetsdk: Dahua's device SDK, as a C interface over the simulated fleet.
 * Login, play and download handles are 32-bit integers, non-zero when valid.
 * Functions give 1 (or a handle) on success and 0 on failure, leaving the
 * reason in DhNet_GetLastError(): 0x80000000 + n.
 * The real-time stream is plain: the encoded frames as they are, one
 * elementary stream. Callbacks run on the SDK's own threads.
 */
#ifndef DHNETSDK_H
#define DHNETSDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ===== Result codes ===== */
#define DHNET_NOERROR 0u
#define DHNET_E_SYSTEM 0x80000001u
#define DHNET_E_NOINIT 0x80000003u
#define DHNET_E_ILLEGAL_PARAM 0x80000007u
#define DHNET_E_NETWORK 0x80000005u
#define DHNET_E_TIMEOUT 0x80000008u
#define DHNET_E_NO_RECORD 0x8000001Du
#define DHNET_E_NOT_SUPPORTED 0x8000004Fu
#define DHNET_E_PASSWORD 0x80000064u
#define DHNET_E_USER_NOEXIST 0x80000065u
#define DHNET_E_LOCKED 0x80000068u
#define DHNET_E_BLACKLIST 0x80000069u
#define DHNET_E_OFFLINE 0x8000006Bu
#define DHNET_E_MAX_CONNECT 0x80000094u

/* ===== Record sizes ===== */
#define DHNET_DEVICE_INFO_SIZE 53 /* login answer: alarm inputs at 48, channels at 52 */
#define DHNET_NET_PARAM_SIZE 48
#define DHNET_RECORD_ENTRY_SIZE 196
#define DHNET_SEARCH_ENTRY_SIZE 156

/* Play types of DhNet_RealPlay. */
#define DHNET_PLAY_DEFAULT 0 /* the main stream */
#define DHNET_PLAY_MAIN 2
#define DHNET_PLAY_SUB 3

/* Data type of real-time and playback data: the plain stream. */
#define DHNET_DATA_PLAIN 0

typedef void (*DhNet_DisconnectCallback)(int32_t login, const char *address, int32_t port, void *user);
typedef void (*DhNet_DataCallback)(int32_t handle, int32_t dataType, const uint8_t *buffer, int32_t length, void *user);
typedef void (*DhNet_PosCallback)(int32_t handle, int32_t total, int32_t current, void *user);

/* ----- initialisation and login ----- */
int32_t DhNet_Init(DhNet_DisconnectCallback onDisconnect, void *user);
/* Start-up options; (0, 0) keeps the defaults. */
int32_t DhNet_SetStartup(int32_t option, int32_t value);
void DhNet_Cleanup(void);
uint32_t DhNet_GetLastError(void);
void DhNet_SetConnectTime(int32_t timeoutMs, int32_t tries);
/* block: 48 bytes; the first four words are wait times and counts of the link. */
void DhNet_SetNetworkParam(const void *block);
/* info: 53 bytes. The handle, or 0 with *error set. */
int32_t DhNet_Login(const char *address, uint16_t port, const char *user, const char *password, void *info,
                    int32_t *error);
int32_t DhNet_Logout(int32_t login);

/* ----- live video and PTZ ----- */
/* channel: 0-based; window: a native window, 0 for data only. */
int32_t DhNet_RealPlay(int32_t login, int32_t channel, uintptr_t window, int32_t playType);
int32_t DhNet_SetRealDataCallback(int32_t play, DhNet_DataCallback callback, void *user);
int32_t DhNet_StopRealPlay(int32_t play);
int32_t DhNet_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream);
int32_t CLIENT_PTZControl(int32_t login, int32_t channel, int32_t command, uint8_t param1, uint8_t param2,
                          uint8_t param3, int32_t stop, int32_t reserved);
int32_t CLIENT_DHPTZControlEx(int32_t login, int32_t channel, int32_t command, int32_t param1, int32_t param2,
                              int32_t param3, int32_t stop);

/* ----- record files, playback and download ----- */
/* begin, end: local time as six words (year, month, day, hour, minute,
 * second); buffer: whole 196-byte entries. Returns 1 or 0. */
int32_t DhNet_QueryRecordFile(int32_t login, int32_t channel, int32_t type, const int32_t *begin, const int32_t *end,
                              const char *card, void *buffer, int32_t bytes, int32_t *count, int32_t timeoutMs,
                              int32_t reserved);
int32_t DhNet_PlayBackByTime(int32_t login, int32_t channel, const int32_t *begin, const int32_t *end, uintptr_t window,
                             DhNet_PosCallback pos, void *posUser, DhNet_DataCallback data, void *dataUser);
/* entry: a 196-byte record entry as the query gave it. */
int32_t DhNet_DownloadByRecordFile(int32_t login, const void *entry, const char *savePath, DhNet_PosCallback pos,
                                   void *user);
int32_t DhNet_PausePlayBack(int32_t handle, int32_t pause);
int32_t DhNet_StopPlayBack(int32_t handle);
int32_t DhNet_StopDownload(int32_t handle);
/* offsetSeconds from the start of the span; offsetBytes is not used. */
int32_t DhNet_SeekPlayBack(int32_t handle, uint32_t offsetSeconds, uint32_t offsetBytes);

/* ----- search and maintenance ----- */
/* buffer: whole 156-byte entries; *returned: bytes written. */
int32_t DhNet_SearchDevices(void *buffer, int32_t bytes, int32_t *returned, int32_t timeoutMs, int32_t reserved);
/* time: local time as six words. */
int32_t DhNet_SetDeviceTime(int32_t login, const int32_t *time);
int32_t DhNet_StartListen(int32_t login);
int32_t DhNet_StopListen(int32_t login);
int32_t DhNet_Reboot(int32_t login);

/* ----- inspection for tests ----- */
/* The handle the next login gets. */
void DhNet_SetNextLoginHandle(int32_t handle);
/* The last PTZ call: {1 basic or 2 extended, channel, command, param1,
 * param2, param3, stop}; 0 when there was none. */
int32_t DhNet_LastPtz(int32_t *out7);
/* The play type a real-time handle was opened with, -1 for none. */
int32_t DhNet_PlayTypeOf(int32_t play);

#ifdef __cplusplus
}
#endif

#endif /* DHNETSDK_H */
