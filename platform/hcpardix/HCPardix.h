/*
 * HCPardix: Hikvision's device SDK, as a C interface over the simulated fleet.
 * Login and play handles start at 0; -1 means failure, and
 * NET_DVR_GetLastError() tells why. Other functions give 1 or 0.
 * A real-time stream starts with the 40-byte stream header (data type 1),
 * then carries the encoded frames (data type 2). Callbacks run on the SDK's
 * own threads.
 */
#ifndef HCPARDIX_H
#define HCPARDIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ===== Last-error numbers ===== */
#define NET_DVR_NOERROR 0
#define NET_DVR_PASSWORD_ERROR 1
#define NET_DVR_NOENOUGHPRI 2
#define NET_DVR_NOINIT 3
#define NET_DVR_NETWORK_FAIL_CONNECT 7
#define NET_DVR_NETWORK_RECV_TIMEOUT 14
#define NET_DVR_PARAMETER_ERROR 17
#define NET_DVR_USERNOTEXIST 47
#define NET_DVR_USER_LOCKED 153

#define NET_DVR_DEVICE_INFO_SIZE 80  /* alarm inputs at 48, channels at 52, IP channels at 55 */
#define NET_DVR_PREVIEW_INFO_SIZE 20 /* channel (from 1), stream (0 main, 1 sub), ... */
#define NET_DVR_STREAM_HEADER_SIZE 40

/* Data types of the real-time callback. */
#define NET_DVR_SYSHEAD 1
#define NET_DVR_STREAMDATA 2

typedef void (*NET_DVR_RealDataCallback)(int32_t play, int32_t dataType, const uint8_t *buffer, int32_t length,
                                         void *user);

int32_t NET_DVR_Init(void);
int32_t NET_DVR_Cleanup(void);
uint32_t NET_DVR_GetLastError(void);
/* info: 80 bytes. The login handle (from 0), or -1. */
int32_t NET_DVR_Login_V30(const char *address, uint16_t port, const char *user, const char *password, void *info);
int32_t NET_DVR_Logout(int32_t login);
/* preview: 20 bytes. The play handle (from 0), or -1. */
int32_t NET_DVR_RealPlay_V30(int32_t login, const void *preview, NET_DVR_RealDataCallback callback, void *user,
                             int32_t blocked);
int32_t NET_DVR_StopRealPlay(int32_t play);
/* Key frame on the main stream of a channel (from 1); ...Sub on its sub stream. */
int32_t NET_DVR_MakeKeyFrame(int32_t login, int32_t channel);
int32_t NET_DVR_MakeKeyFrameSub(int32_t login, int32_t channel);
int32_t NET_DVR_RebootDVR(int32_t login);

#ifdef __cplusplus
}
#endif

#endif /* HCPARDIX_H */
