/*
 * Pardix: the maker's device SDK, as a C interface over the simulated fleet.
 * Handles are 32-bit integers (> 0 when valid); user values are pointer-sized.
 * Functions that return a handle or a success flag give 0 on failure and leave
 * the reason in Pardix_GetLastError(); functions that return a code give a
 * value >= 0 on success and one of the negative PARDIX_E_ codes on failure.
 * Callbacks run on the SDK's own threads.
 */
#ifndef PARDIX_H
#define PARDIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ===== Result codes ===== */
#define PARDIX_OK 0
#define PARDIX_E_SDK_NOTINIT (-10000)
#define PARDIX_E_SDK_NOTSUPPORT (-10001)
#define PARDIX_E_ILLEGAL_PARAM (-10002)
#define PARDIX_E_TIMEOUT (-10005)
#define PARDIX_E_NOTFOUND (-10007)
#define PARDIX_E_NOPOWER (-11300)
#define PARDIX_E_PASSWORD (-11301)
#define PARDIX_E_LOGIN_USER_NOEXIST (-11302)
#define PARDIX_E_USER_LOCKED (-11303)
#define PARDIX_E_USER_IN_BLACKLIST (-11304)
#define PARDIX_E_OFFLINE (-11307)
#define PARDIX_E_LOGIN_PASSWORD (-11315)
#define PARDIX_E_MAX_CONNECT (-11401)
#define PARDIX_E_NOLOGIN_PASSWORD (-11404)
/* Refusals of account changes (users and groups). */
#define PARDIX_E_ACCOUNT_USER_EXISTS (-11801)
#define PARDIX_E_ACCOUNT_GROUP_EXISTS (-11802)
#define PARDIX_E_ACCOUNT_NO_USER (-11803)
#define PARDIX_E_ACCOUNT_PASSWORD (-11804)
#define PARDIX_E_ACCOUNT_NO_GROUP (-11805)
#define PARDIX_E_ACCOUNT_RESERVED (-11806)
#define PARDIX_E_ACCOUNT_GROUP_IN_USE (-11807)

/* ===== Record sizes ===== */
#define PARDIX_DEVICE_INFO_SIZE 832 /* login answer */
#define PARDIX_FILE_ENTRY_SIZE 188  /* one record file */
#define PARDIX_TIME_BLOCK_SIZE 96   /* channel, type, begin, end, file name */
#define PARDIX_SEARCH_ENTRY_SIZE 560
#define PARDIX_NET_BLOCK_SIZE 400
#define PARDIX_ALARM_RECORD_SIZE 172
#define PARDIX_LOG_QUERY_SIZE 72
#define PARDIX_LOG_ITEM_SIZE 160
#define PARDIX_LOG_ANSWER_SIZE 20484 /* count + 128 items */
#define PARDIX_FILES_PER_PAGE 64

/* Login modes besides the address logins. */
#define PARDIX_LOGIN_CLOUD_SERIAL 2
#define PARDIX_LOGIN_UUID 6

/* Message kinds given to the message callback. */
#define PARDIX_MSG_ALARM 1
#define PARDIX_MSG_DEVICE 2

/* Playback control actions. */
#define PARDIX_PLAY_PAUSE 0
#define PARDIX_PLAY_RESUME 1
#define PARDIX_PLAY_SEEK 2 /* value: seconds from the start of the file or span */
#define PARDIX_PLAY_SLOW 3 /* value: level, 0 normal speed */
#define PARDIX_PLAY_FAST 4

/* Device control actions. */
#define PARDIX_CONTROL_REBOOT 0
#define PARDIX_CONTROL_CLEAR_LOG 1

/* Configuration commands with a fixed meaning. */
#define PARDIX_CMD_NETWORK 20           /* 400-byte network block */
#define PARDIX_CMD_LANGUAGE 164         /* 4-byte language number */
#define PARDIX_CMD_TIME 244             /* 32-byte date and time */
#define PARDIX_CMD_STATUS 275           /* 232-byte status block */
#define PARDIX_CMD_SYSTEM_FUNCTION 1101 /* 204-byte ability block of the configuration module */
#define PARDIX_CMD_MOTION 1102          /* 160-byte motion block of a channel */
#define PARDIX_CMD_ALARM_OUT 1103       /* 528-byte alarm-output block */
/* The configuration module's own records start here; a record never written
 * reads as a deterministic pattern of the asked size. Commands in the noted
 * range are actions the device notes without keeping a record. */
#define PARDIX_CMD_MODULE_FIRST 2000
#define PARDIX_CMD_NOTED_FIRST 2900
#define PARDIX_CMD_NOTED_LAST 2999
/* A licence-plate camera's records by function code: this command plus the
 * code; other devices do not know them. */
#define PARDIX_CMD_PLATE_FUNCTION_FIRST 3100
#define PARDIX_CMD_PLATE_FUNCTION_LAST 3121
/* Its white (3120) and black (3121) lists, as a block of 512 entries and a count. */
#define PARDIX_CMD_PLATE_LIST_FIRST 3120

/* Data type of real-play and playback data: the private frame stream. */
#define PARDIX_DATA_PRIVATE 0

typedef void (*Pardix_DisconnectCallback)(int login, const char *address, int port, void *user);
typedef int (*Pardix_MessageCallback)(int login, const char *buffer, int length, void *user, int kind);
typedef void (*Pardix_ReconnectCallback)(int login, int type, int value, void *user);
typedef void (*Pardix_DataCallback)(int handle, int dataType, const unsigned char *buffer, int length, void *user);
typedef void (*Pardix_PosCallback)(int handle, int total, int current, void *user);
typedef void (*Pardix_TalkCallback)(int voice, const char *buffer, int length, int flag, void *user);
typedef void (*Pardix_SearchCallback)(const void *entry, void *user);
/* Upgrade progress: total and sent bytes, or the device's step words (see
 * Pardix_GetUpgradeState). */
typedef void (*Pardix_UpgradeCallback)(int login, int upgrade, int total, int sent, void *user);

/* ----- initialisation and login ----- */
int Pardix_Init(Pardix_DisconnectCallback onDisconnect, void *user);
void Pardix_Cleanup(void);
int Pardix_GetLastError(void);
int Pardix_SetServerAddress(int kind, const char *address, int port);
void Pardix_SetMessageCallback(Pardix_MessageCallback callback, void *user);
void Pardix_SetReconnectCallback(Pardix_ReconnectCallback callback, void *user);
void Pardix_SetConnectTime(int timeoutMs, int tries);
/* target: address, or the cloud serial / UUID for those modes; info: 832 bytes. */
int Pardix_Login(const char *target, uint16_t port, const char *user, const char *password, void *info, int *error,
                 int mode);
int Pardix_Logout(int login);
int Pardix_StartAlarmSubscribe(int login);
int Pardix_StopAlarmSubscribe(int login);

/* ----- configuration ----- */
int Pardix_GetDevConfig(int login, int command, int channel, void *buffer, int size, int *returned, int timeoutMs);
int Pardix_SetDevConfig(int login, int command, int channel, const void *buffer, int size, int timeoutMs);
/* Returns 1 or 0. Writes nothing into the buffer, whose size it does not know. */
int Pardix_QueryDevice(int login, void *buffer, int kind, int timeoutMs);
int Pardix_GetChannelAbility_Json(int login, const char *name, int channel, char *reply, int size, int *returned,
                                  int timeoutMs);
int Pardix_GetDevConfig_JsonV2(int login, const char *name, int command, int channel, char *reply, int size,
                               int *returned, int timeoutMs);
int Pardix_SetDevConfig_JsonV2(int login, const char *name, int command, int channel, const char *json, int length,
                               int timeoutMs);
int Pardix_SetConfigWithoutLogin(int command, int channel, const void *block, int size, int timeoutMs);

/* ----- live video and PTZ ----- */
/* client: 20 bytes {channel, stream (0 main, 1 sub), 0, 0, 0}. */
int Pardix_RealPlay(int login, const void *client);
int Pardix_SetRealDataCallback(int play, Pardix_DataCallback callback, void *user);
int Pardix_StopRealPlay(int play, int reserved);
int Pardix_MakeKeyFrame(int login, int channel, int stream);
int Pardix_PTZControl(int login, int channel, int command, int stop, int speed);
int Pardix_PTZControlBlock(int login, int channel, const int32_t *values);
int Pardix_PTZControlEx(int login, int channel, int command, int value1, int value2, int value3, int stop);

/* ----- record files, playback and download ----- */
/* block: 96-byte time block; buffer holds whole 188-byte entries; at most 64 per call. Returns 1 or 0. */
int Pardix_FindFile(int login, const void *block, void *buffer, int bytes, int *count, int timeoutMs);
int Pardix_PlayBackByFile(int login, const void *entry, Pardix_PosCallback pos, Pardix_DataCallback data, void *user);
int Pardix_PlayBackByTime(int login, const void *block, Pardix_DataCallback data, void *dataUser,
                          Pardix_PosCallback pos, void *posUser);
int Pardix_DownloadByFile(int login, const void *entry, const char *savePath, Pardix_PosCallback pos, void *user,
                          int reserved);
/* pathIsFolder 1: the file is created in savePath and its name written at offset 56 of the block. */
int Pardix_DownloadByTime(int login, void *block, const char *savePath, int pathIsFolder, Pardix_PosCallback pos,
                          void *user, int reserved);
int Pardix_StopPlayBack(int handle);
int Pardix_StopDownload(int handle);
int Pardix_PlayBackControl(int handle, int action, int value, int reserved);

/* ----- network search, talk, maintenance ----- */
int Pardix_SearchDevice(void *buffer, int bytes, int *returned, int timeoutMs);
int Pardix_SearchDeviceCallback(Pardix_SearchCallback callback, void *user, int timeoutMs);
int Pardix_StartTalk(int login, Pardix_TalkCallback callback, void *user);
int Pardix_SendTalkData(int voice, const char *buffer, int length);
int Pardix_StopTalk(int voice);
int Pardix_ControlDevice(int login, int action, int timeoutMs);
/* ----- firmware upgrade -----
 * The device reads the file and reports on the SDK's thread: state 2 with
 * total and sent bytes while it takes the file; then its own steps (total
 * -2 and -1 with the bytes taken, sent -1 when it has written the firmware);
 * state 1 once done, or 3 when it failed (total 0, sent the error code).
 * Start answers an upgrade handle above 0, or 0 with the reason in
 * Pardix_GetLastError(). */
#define PARDIX_UPGRADE_DONE 1
#define PARDIX_UPGRADE_RUNNING 2
#define PARDIX_UPGRADE_FAILED 3
#define PARDIX_E_UPGRADE_FILE (-11501) /* missing or empty firmware file */
int Pardix_StartUpgrade(int login, const char *path, int reserved, Pardix_UpgradeCallback callback, void *user);
int Pardix_StartUpgradeV2(int login, const char *path, int reserved, Pardix_UpgradeCallback callback, void *user);
int Pardix_GetUpgradeState(int upgrade);
int Pardix_CloseUpgrade(int upgrade);

/* query: 72 bytes; result: 20484 bytes (count, then up to 128 items). Returns 1 or 0. */
int Pardix_FindDeviceLog(int login, const void *query, void *result, int size, int timeoutMs);

#ifdef __cplusplus
}
#endif

#endif /* PARDIX_H */
