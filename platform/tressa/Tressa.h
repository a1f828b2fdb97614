/*
 * Tressa: the maker's configuration module, which knows the layouts of the
 * device configuration records. One instance per device id; it reaches the
 * device only through the three callbacks the client registers: each record
 * travels as one device command of its own (TRESSA_CMD_*), each network
 * service as TRESSA_CMD_SERVICE_BASE + its number, and the capability records
 * it needs come from the JSON callback. Results are in the device SDK's code
 * space: 0 and more success, negative failure. Every function takes the device
 * id last, except Tressa_GetSystemFunction (device id second, channel last).
 */
#ifndef TRESSA_H
#define TRESSA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ===== Record sizes ===== */
#define TRESSA_SYSTEM_FUNCTION_SIZE 204     /* SDK_SystemFunction */
#define TRESSA_VERSION_SIZE 1076            /* SYSTEM_VIRSION_INFO */
#define TRESSA_NET_COMMON_SIZE 3024         /* NET_CONFIG_INFO */
#define TRESSA_WIFI_LIST_SIZE 4484          /* SDK_NetWifiDeviceAll */
#define TRESSA_DISK_SIZE 5224               /* STORAGEDEVICEINFO_CONFIG */
#define TRESSA_RECORD_SIZE 1372             /* RECORDSETTING_CONFIG */
#define TRESSA_SNAPSHOT_SIZE 1356           /* SDK_SnapshotConfig */
#define TRESSA_GENERAL_SIZE 8812            /* GENERAL_CONFIG_INFO */
#define TRESSA_DEFAULT_SIZE 14              /* RESUME_DEFAULT_INFO */
#define TRESSA_ENCODE_SIZE 3917152          /* ENCODE_CONFIG_INFO */
#define TRESSA_DISPLAY_SIZE 1376640         /* OUTPUT_MODE_CONFIG_INFO */
#define TRESSA_PTZ_SIZE 17172               /* PTZ_CONFIG_INFO */
#define TRESSA_CAMERA_SIZE 90872            /* CAMERA_PARAM_INFO */
#define TRESSA_ABNORMAL_SIZE 12848          /* ABNORMAL_ALARM_CONFIG_INFO */
#define TRESSA_MOTION_CONFIG_SIZE 88220     /* MOTION_ALARM_CONFIG_INFO */
#define TRESSA_SHELTER_SIZE 2584            /* SHELTER_ALARM_CONFIG_INFO */
#define TRESSA_VIDEO_LOSS_SIZE 2580         /* VIDEO_LOSS_ALARM_CONFIG_INFO */
#define TRESSA_ALARM_IN_SIZE 166692         /* ALARM_IN_CONFIG_INFO */
#define TRESSA_ALARM_OUT_CONFIG_SIZE 528    /* ALARM_OUT_CONFIG_INFO */
#define TRESSA_BIT_RATE_SIZE 128            /* BitRateValues: 32 ints */
#define TRESSA_VIDEO_FORMAT_SIZE 28         /* SDK_VIDEO_FORMAT */
#define TRESSA_USER_MANAGE_SIZE 721972      /* _USER_MANAGE_INFO */
#define TRESSA_USER_SIZE 6536               /* _USER_INFO */
#define TRESSA_GROUP_SIZE 6468              /* _USER_GROUP_INFO */
#define TRESSA_MODIFY_USER_SIZE 6568        /* _CONF_MODIFYUSER */
#define TRESSA_MODIFY_GROUP_SIZE 6500       /* _CONF_MODIFYGROUP */
#define TRESSA_MODIFY_PASSWORD_SIZE 96      /* _CONF_MODIFY_PSW */
#define TRESSA_DIGITAL_CHANNEL_SIZE 1239336 /* DIGIT_CHANNEL_CONFIG_INFO */
#define TRESSA_REMOTE_CHANNEL_SIZE 216      /* DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO */
#define TRESSA_LOCAL_DEVICES_SIZE 72000     /* 500 SDK_CONFIG_NET_COMMON */
#define TRESSA_DEVICE_LIST_SIZE 143364      /* SDK_NetDevList */
#define TRESSA_IP_SET_SIZE 220              /* SDK_IPSetCfg */
#define TRESSA_UART_SIZE 3308               /* UART_CONFIG_INFO */
#define TRESSA_AUTO_MAINTAIN_SIZE 96        /* AUTOMAINTAIN_CONFIG */
#define TRESSA_UPGRADE_INFO_SIZE 2988       /* UPGRADE_CONFIG */
#define TRESSA_EXPORT_SIZE 65604            /* DEVICEIMPORTANDEXPORT_CONFIG */
#define TRESSA_DECODER_STATE_SIZE 13696     /* SDK_NetDecorderChnStatusAll */
#define TRESSA_CHANNEL_MODE_SIZE 4696       /* CHANNEL_MODE_CONFIG */
#define TRESSA_PLATE_CHECK_SIZE 2736        /* PLATE_CHECK_ALARM_CONFIG_INFO */
#define TRESSA_BLUR_CHECK_SIZE 2588         /* BLUR_CHECK_ALARM_CONFIG_INFO */
#define TRESSA_FACE_CHECK_SIZE 2596         /* FACE_CHECK_ALARM_CONFIG_INFO */
#define TRESSA_SAFE_QUESTION_SIZE 4016      /* SAFE_QUESTION_INFO */
#define TRESSA_VIDEO_ANALYSE_SIZE 14176     /* VIDEO_ANALYSE_ALARM_CONFIG_INFO */
#define TRESSA_SNAP_SCHEDULE_SIZE 591112    /* SNAPSCHDULE_CONFIG */
#define TRESSA_FACE_MOTION_SIZE 2596        /* FACEMOTION_CHECK_ALARM_CONFIG_INFO */
#define TRESSA_CHANNEL_NAMES_SIZE 4096      /* SDK_ChannelNameConfigAll */

/* ===== Device commands =====
 * A record's command is TRESSA_CMD_RECORD_BASE + the record's number below.
 * Commands from TRESSA_CMD_NOTED_FIRST to TRESSA_CMD_NOTED_LAST are actions
 * the device carries out without keeping a record to read back (user and
 * group changes, restoring defaults, the mail test, a searched device's
 * address). */
#define TRESSA_CMD_SYSTEM_FUNCTION 1101 /* 204-byte ability block */
#define TRESSA_CMD_MOTION 1102          /* the device's motion block of a channel */
#define TRESSA_CMD_ALARM_OUT 1103       /* 528-byte alarm-output block */
#define TRESSA_MOTION_BLOCK_SIZE 160    /* enable, rule, rows, columns, 36 row masks */
#define TRESSA_CMD_RECORD_BASE 2000
#define TRESSA_CMD_NOTED_FIRST 2900
#define TRESSA_CMD_NOTED_LAST 2999
#define TRESSA_CMD_SERVICE_BASE 6000 /* + service number; services 1005 and 1006 are noted */

/* ===== Capability records asked from the JSON callback =====
 * The callback gets the record, its size in the reserved argument after it,
 * and writes nothing past that size. */
#define TRESSA_CAPABILITY_COUNT 10
#define TRESSA_CAP_HEADER_SIZE 144
#define TRESSA_CAP_CAMERA_SIZE 288  /* one channel */
#define TRESSA_CAP_CAMERA_BLOCK 300 /* per channel, from byte 288, all channels */
#define TRESSA_CAP_CAMERA_CHANNELS 64
#define TRESSA_CAP_CAMERA_ALL_SIZE (288 + 300 * 64)
#define TRESSA_CAP_FLAGS_SIZE (144 + 64) /* one byte per channel */
#define TRESSA_CAP_VOICE_TIPS 32
#define TRESSA_CAP_VOICE_SIZE (148 + 156 * 32)
#define TRESSA_CAP_RULE_SIZE 180

#define TRESSA_E_NOT_INIT (-10000)
#define TRESSA_E_PARAM (-10002)

typedef int (*Tressa_GetConfigCallback)(int command, int channel, void *buffer, int length, void *user, int *returned);
typedef int (*Tressa_SetConfigCallback)(int command, int channel, const void *buffer, int length, void *user,
                                        int reserved);
/* reserved: the record's size in bytes. */
typedef int (*Tressa_JsonConfigCallback)(int index, int channel, void *record, int reserved, void *user, int reserved2);

/* Records passed by value. */
typedef struct Tressa_UserInfo
{
    uint8_t bytes[TRESSA_USER_SIZE];
} Tressa_UserInfo;
typedef struct Tressa_GroupInfo
{
    uint8_t bytes[TRESSA_GROUP_SIZE];
} Tressa_GroupInfo;
typedef struct Tressa_ModifyUser
{
    uint8_t bytes[TRESSA_MODIFY_USER_SIZE];
} Tressa_ModifyUser;
typedef struct Tressa_ModifyGroup
{
    uint8_t bytes[TRESSA_MODIFY_GROUP_SIZE];
} Tressa_ModifyGroup;
typedef struct Tressa_ModifyPsw
{
    uint8_t bytes[TRESSA_MODIFY_PASSWORD_SIZE];
} Tressa_ModifyPsw;
typedef struct Tressa_VideoFormat
{
    uint8_t bytes[TRESSA_VIDEO_FORMAT_SIZE];
} Tressa_VideoFormat;

int Tressa_init(Tressa_GetConfigCallback get, Tressa_SetConfigCallback set, Tressa_JsonConfigCallback json, void *user,
                int deviceId);
int Tressa_UnInit(int deviceId);

int Tressa_GetSystemFunction(void *record, int deviceId, int channel);
int Tressa_GetSystemVirsionInfo(void *record, int deviceId);
int Tressa_GetNetCommonConfigInfo(void *record, int deviceId);
int Tressa_SaveNetCommonConfigInfo(const void *record, int deviceId);
int Tressa_SearchWifiDevices(void *record, int deviceId);
int Tressa_GetDiskInfo(void *record, int deviceId);
int Tressa_SetDiskCtlInfo(const void *record, int deviceId);
int Tressa_GetRecordConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveRecordConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetSnapshotConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveSnapshotConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetGeneralConfigInfo(void *record, int deviceId);
int Tressa_SaveGeneralConfigInfo(const void *record, int deviceId);
int Tressa_GetDefaultSetInfo(void *record, int deviceId);
int Tressa_ResumeDefault(const void *record, int deviceId);
int Tressa_GetEncodeConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveEncodeConfigInfo(const void *record, int deviceId);
int Tressa_GetDisplayConfigInfo(void *record, int deviceId);
int Tressa_SaveDisplayConfigInfo(const void *record, int deviceId);
int Tressa_GetPTZConfigInfo(void *record, int deviceId);
int Tressa_SavePTZConfigInfo(const void *record, int deviceId);
int Tressa_GetCameraParamInfo(void *record, int channel, int deviceId);
int Tressa_SaveCameraParamInfo(const void *record, int channel, int deviceId);
int Tressa_GetAbnormalAlarmConfigInfo(void *record, int deviceId);
int Tressa_SaveAbnormalAlarmConfigInfo(const void *record, int deviceId);
/* MOTION_ALARM_CONFIG_INFO of a channel 0..63. */
int Tressa_GetMotionAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveMotionAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetShelterAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveShelterAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetVideoLossAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveVideoLossAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetAlarmInConfigInfo(void *record, int16_t group, int channel, int deviceId);
int Tressa_SaveAlarmInConfigInfo(const void *record, int16_t group, int channel, int deviceId);
int Tressa_GetAlarmOutConfigInfo(void *record, int deviceId);
int Tressa_SaveAlarmOutConfigInfo(const void *record, int deviceId);
/* BitRateValues of a stream (0 main, 1 extra) from an encode record: ints 0
 * to 5 the offered rates in kb/s, rising; the others are the caller's. */
int Tressa_GetCodeStreamValue(void *bitRates, const void *encode, int channel, int stream, int deviceId);
int Tressa_FrameChange(void *bitRates, const void *encode, int channel, Tressa_VideoFormat format, int stream,
                       int deviceId);
int Tressa_GetUserManagerConfigInfo(void *record, int deviceId);
int Tressa_AddUserInfo(Tressa_UserInfo user, int deviceId);
int Tressa_AddGroupInfo(Tressa_GroupInfo group, int deviceId);
int Tressa_ModifyUserInfo(Tressa_ModifyUser user, int deviceId);
int Tressa_ModifyGroupInfo(Tressa_ModifyGroup group, int deviceId);
int Tressa_ModifyPassword(Tressa_ModifyPsw password, int deviceId);
int Tressa_DeleteUserInfo(Tressa_UserInfo user, int deviceId);
int Tressa_DeleteGroupInfo(Tressa_GroupInfo group, int deviceId);
int Tressa_GetDigChannelInfo(void *record, int deviceId);
int Tressa_SaveDigChannelInfo(const void *record, int deviceId);
int Tressa_GetDigRemoteChannelInfo(void *record, int deviceId);
int Tressa_SearchLocalDeviceList(void *record, int deviceId);
int Tressa_SearchDeviceList(void *record, int protocol, int deviceId);
int Tressa_ModifyDeviceCommNetInfo(const void *record, int deviceId);
int Tressa_GetUartConfigInfo(void *record, int deviceId);
int Tressa_SaveUartConfigInfo(const void *record, int deviceId);
int Tressa_GetAutoMaintainConfigInfo(void *record, int deviceId);
int Tressa_SaveAutoMaintainConfigInfo(const void *record, int deviceId);
int Tressa_GetUpgradeConfigInfo(void *record, int deviceId);
int Tressa_GetExportConfigInfo(void *record, int deviceId);
int Tressa_SaveImportConfigInfo(const void *record, int deviceId);
int Tressa_GetDecorderChannelState(void *record, int deviceId);
int Tressa_GetChannelModeConfigInfo(void *record, int deviceId);
int Tressa_SaveChannelModeConfigInfo(const void *record, int deviceId);
int Tressa_GetPlateCheckAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SavePlateCheckAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetBlurCheckAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveBlurCheckAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetFaceCheckAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveFaceCheckAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetUserManagerSafeQuestion(void *record, int deviceId);
int Tressa_SaveUserManagerSafeQuestion(const void *record, int deviceId);
int Tressa_GetVideoAnalyseAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveVideoAnalyseAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetSnapScheduleConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveSnapScheduleConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetFaceMotionCheckAlarmConfigInfo(void *record, int channel, int deviceId);
int Tressa_SaveFaceMotionCheckAlarmConfigInfo(const void *record, int channel, int deviceId);
int Tressa_GetChannelName(void *record, int deviceId);
/* Untyped network-service records; the module knows each service's size. */
int Tressa_NetServiceSize(int service);
int Tressa_GetNetServiceConfigInfo(void *record, int service, int deviceId);
int Tressa_SaveNetServiceConfigInfo(const void *record, int service, int deviceId);
/* A capability record (index 0 to 9) for a channel, through the JSON
 * callback; the record must hold Tressa_CapabilitySize(index, channel) bytes. */
int Tressa_CapabilitySize(int index, int channel);
int Tressa_GetCapability(int index, int channel, void *record, int deviceId);

#ifdef __cplusplus
}
#endif

#endif /* TRESSA_H */
