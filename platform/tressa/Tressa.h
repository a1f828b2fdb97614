/*
 * Tressa: the maker's configuration module, which knows the layouts of the
 * device configuration records. One instance per device id; it reaches the
 * device only through the three callbacks the client registers. Results are
 * in the device SDK's code space: 0 and more success, negative failure.
 */
#ifndef TRESSA_H
#define TRESSA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TRESSA_SYSTEM_FUNCTION_SIZE 204
#define TRESSA_MOTION_CONFIG_SIZE 88220
#define TRESSA_ALARM_OUT_CONFIG_SIZE 528

/* The device commands the module asks through the get and set callbacks. */
#define TRESSA_CMD_SYSTEM_FUNCTION 1101 /* 204-byte ability block */
#define TRESSA_CMD_MOTION 1102          /* the device's motion block of a channel */
#define TRESSA_CMD_ALARM_OUT 1103       /* 528-byte alarm-output block */
#define TRESSA_MOTION_BLOCK_SIZE 160    /* enable, rule, rows, columns, 36 row masks */

#define TRESSA_E_NOT_INIT (-10000)
#define TRESSA_E_PARAM (-10002)

typedef int (*Tressa_GetConfigCallback)(int command, int channel, void *buffer, int length, void *user, int *returned);
typedef int (*Tressa_SetConfigCallback)(int command, int channel, const void *buffer, int length, void *user,
                                        int reserved);
typedef int (*Tressa_JsonConfigCallback)(int index, int channel, void *record, int reserved, void *user, int reserved2);

int Tressa_init(Tressa_GetConfigCallback get, Tressa_SetConfigCallback set, Tressa_JsonConfigCallback json, void *user,
                int deviceId);
int Tressa_UnInit(int deviceId);

int Tressa_GetSystemFunction(void *record, int deviceId, int channel);
/* MOTION_ALARM_CONFIG_INFO of a channel 0..63. */
int Tressa_GetMotionAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_GetAlarmOutConfigInfo(void *record, int deviceId);
int Tressa_SaveAlarmOutConfigInfo(const void *record, int deviceId);

#ifdef __cplusplus
}
#endif

#endif /* TRESSA_H */
