/*
 * Maps a configuration type number to the way it is served: either a record size with read and
 * write functions, or a network service number. Both tables are constant and are searched from the
 * front, and no type stands in both, so the order of the two lookups does not matter. The lambdas
 * in the first table bring module functions with different parameters to the common form of
 * record, channel and device id.
 */
#include "ConfigTypes.h"

#include "Tressa.h"

#include <cstring>

namespace ConfigTypes {

namespace {

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// ReadFn and WriteFn. This form drops the channel, for settings that belong to the whole device.
#define GET(f) [](void *r, int, int d) { return f(r, d); }
// Passes the channel on, in the order record, channel, device id. Choosing GET for a function that
// needs a channel fails to compile, since the argument count differs.
#define GET_CH(f) [](void *r, int c, int d) { return f(r, c, d); }
#define SAVE(f) [](const void *r, int, int d) { return f(r, d); }
// The write counterpart of GET_CH: the record stays const and is handed over by pointer, without a
// copy.
#define SAVE_CH(f) [](const void *r, int c, int d) { return f(r, c, d); }
// User and group records go by value, copied out of a record of their size.
#define SAVE_BY_VALUE(f, T)                                                                                            \
    [](const void *r, int, int d) {                                                                                    \
        T v;                                                                                                           \
        std::memcpy(&v, r, sizeof v);                                                                                  \
        return f(v, d);                                                                                                \
    }

// Type 0 has its own lambda because its function takes the device id before the channel; both are
// ints, so a swap would compile unnoticed. A null function marks a direction that is not served:
// types 55 to 61 can only be written, while 54 and 62 share one reader and can only be read. The
// functions receive no size, so the caller's record must hold at least the row's size. For type
// 37, read(r, 2, 7) asks for channel 2 of device 7, while type 39 would ignore the 2.
const Typed kTyped[] = {
    {0, TRESSA_SYSTEM_FUNCTION_SIZE, [](void *r, int c, int d) { return Tressa_GetSystemFunction(r, d, c); }, nullptr},
    {1, TRESSA_VERSION_SIZE, GET(Tressa_GetSystemVirsionInfo), nullptr},
    {2, TRESSA_NET_COMMON_SIZE, GET(Tressa_GetNetCommonConfigInfo), SAVE(Tressa_SaveNetCommonConfigInfo)},
    {22, TRESSA_WIFI_LIST_SIZE, GET(Tressa_SearchWifiDevices), nullptr},
    {36, TRESSA_DISK_SIZE, GET(Tressa_GetDiskInfo), SAVE(Tressa_SetDiskCtlInfo)},
    {37, TRESSA_RECORD_SIZE, GET_CH(Tressa_GetRecordConfigInfo), SAVE_CH(Tressa_SaveRecordConfigInfo)},
    {38, TRESSA_SNAPSHOT_SIZE, GET_CH(Tressa_GetSnapshotConfigInfo), SAVE_CH(Tressa_SaveSnapshotConfigInfo)},
    {39, TRESSA_GENERAL_SIZE, GET(Tressa_GetGeneralConfigInfo), SAVE(Tressa_SaveGeneralConfigInfo)},
    {40, TRESSA_DEFAULT_SIZE, GET(Tressa_GetDefaultSetInfo), SAVE(Tressa_ResumeDefault)},
    {44, TRESSA_PTZ_SIZE, GET(Tressa_GetPTZConfigInfo), SAVE(Tressa_SavePTZConfigInfo)},
    {45, TRESSA_CAMERA_SIZE, GET_CH(Tressa_GetCameraParamInfo), SAVE_CH(Tressa_SaveCameraParamInfo)},
    {46, TRESSA_ABNORMAL_SIZE, GET(Tressa_GetAbnormalAlarmConfigInfo), SAVE(Tressa_SaveAbnormalAlarmConfigInfo)},
    {47, TRESSA_MOTION_CONFIG_SIZE, GET_CH(Tressa_GetMotionAlarmConfigInfo), SAVE_CH(Tressa_SaveMotionAlarmConfigInfo)},
    {48, TRESSA_SHELTER_SIZE, GET_CH(Tressa_GetShelterAlarmConfigInfo), SAVE_CH(Tressa_SaveShelterAlarmConfigInfo)},
    {49, TRESSA_VIDEO_LOSS_SIZE, GET_CH(Tressa_GetVideoLossAlarmConfigInfo),
     SAVE_CH(Tressa_SaveVideoLossAlarmConfigInfo)},
    {51, TRESSA_ALARM_OUT_CONFIG_SIZE, GET(Tressa_GetAlarmOutConfigInfo), SAVE(Tressa_SaveAlarmOutConfigInfo)},
    {54, TRESSA_USER_MANAGE_SIZE, GET(Tressa_GetUserManagerConfigInfo), nullptr},
    {62, TRESSA_USER_MANAGE_SIZE, GET(Tressa_GetUserManagerConfigInfo), nullptr},
    {55, TRESSA_USER_SIZE, nullptr, SAVE_BY_VALUE(Tressa_AddUserInfo, Tressa_UserInfo)},
    {56, TRESSA_GROUP_SIZE, nullptr, SAVE_BY_VALUE(Tressa_AddGroupInfo, Tressa_GroupInfo)},
    {57, TRESSA_MODIFY_USER_SIZE, nullptr, SAVE_BY_VALUE(Tressa_ModifyUserInfo, Tressa_ModifyUser)},
    {58, TRESSA_MODIFY_GROUP_SIZE, nullptr, SAVE_BY_VALUE(Tressa_ModifyGroupInfo, Tressa_ModifyGroup)},
    {59, TRESSA_MODIFY_PASSWORD_SIZE, nullptr, SAVE_BY_VALUE(Tressa_ModifyPassword, Tressa_ModifyPsw)},
    {60, TRESSA_USER_SIZE, nullptr, SAVE_BY_VALUE(Tressa_DeleteUserInfo, Tressa_UserInfo)},
    {61, TRESSA_GROUP_SIZE, nullptr, SAVE_BY_VALUE(Tressa_DeleteGroupInfo, Tressa_GroupInfo)},
    {64, TRESSA_REMOTE_CHANNEL_SIZE, GET(Tressa_GetDigRemoteChannelInfo), nullptr},
    {66, TRESSA_IP_SET_SIZE, nullptr, SAVE(Tressa_ModifyDeviceCommNetInfo)},
    {67, TRESSA_UART_SIZE, GET(Tressa_GetUartConfigInfo), SAVE(Tressa_SaveUartConfigInfo)},
    {69, TRESSA_EXPORT_SIZE, GET(Tressa_GetExportConfigInfo), SAVE(Tressa_SaveImportConfigInfo)},
    {70, TRESSA_DECODER_STATE_SIZE, GET(Tressa_GetDecorderChannelState), nullptr},
    {71, TRESSA_CHANNEL_MODE_SIZE, GET(Tressa_GetChannelModeConfigInfo), SAVE(Tressa_SaveChannelModeConfigInfo)},
    {72, TRESSA_PLATE_CHECK_SIZE, GET_CH(Tressa_GetPlateCheckAlarmConfigInfo),
     SAVE_CH(Tressa_SavePlateCheckAlarmConfigInfo)},
    {73, TRESSA_BLUR_CHECK_SIZE, GET_CH(Tressa_GetBlurCheckAlarmConfigInfo),
     SAVE_CH(Tressa_SaveBlurCheckAlarmConfigInfo)},
    {74, TRESSA_FACE_CHECK_SIZE, GET_CH(Tressa_GetFaceCheckAlarmConfigInfo),
     SAVE_CH(Tressa_SaveFaceCheckAlarmConfigInfo)},
    {75, TRESSA_SAFE_QUESTION_SIZE, GET(Tressa_GetUserManagerSafeQuestion), SAVE(Tressa_SaveUserManagerSafeQuestion)},
    {76, TRESSA_VIDEO_ANALYSE_SIZE, GET_CH(Tressa_GetVideoAnalyseAlarmConfigInfo),
     SAVE_CH(Tressa_SaveVideoAnalyseAlarmConfigInfo)},
    {252, TRESSA_SNAP_SCHEDULE_SIZE, GET_CH(Tressa_GetSnapScheduleConfigInfo),
     SAVE_CH(Tressa_SaveSnapScheduleConfigInfo)},
    {344, TRESSA_FACE_MOTION_SIZE, GET_CH(Tressa_GetFaceMotionCheckAlarmConfigInfo),
     SAVE_CH(Tressa_SaveFaceMotionCheckAlarmConfigInfo)},
};

// Each row holds the type, the service and whether it can be read. Type 3 leads to service 22, for
// example, and types 6 and 25 are the ones not readable. Service numbers may be 0 (type 13) or
// negative (type 30), so neither value can stand for "no service".
const NetService kServices[] = {
    {3, 22, true},  {4, 25, true},  {5, 3, true},      {6, 1006, false},  {7, 12, true},  {11, 6, true},
    {13, 0, true},  {16, 5, true},  {17, 8, true},     {18, 9, true},     {19, 10, true}, {20, 11, true},
    {21, 13, true}, {23, 14, true}, {24, 29, true},    {25, 1005, false}, {26, 20, true}, {27, 21, true},
    {28, 32, true}, {29, 24, true}, {30, -1004, true}, {31, 23, true},    {32, 28, true}, {33, 26, true},
    {34, 45, true}, {35, 35, true},
};

} // namespace

// The result points into the static table, so it stays valid for the whole run and must not be
// freed. Finding a row does not mean both directions work: check read or write for null before
// calling it.
const Typed *FindTyped(int type)
{
    for (const Typed &t : kTyped)
        if (t.type == type)
            return &t;
    return nullptr;
}

// Null is the only sign of an unknown type, as the service number itself may be 0 or below.
const NetService *FindService(int type)
{
    for (const NetService &s : kServices)
        if (s.type == type)
            return &s;
    return nullptr;
}

} // namespace ConfigTypes
