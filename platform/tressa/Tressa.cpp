/*
 * Turns exported configuration calls into numbered commands on callbacks that the client registers
 * for each device id. Tressa_init stores the callbacks in g_instances; Read, Write and
 * Tressa_GetCapability fetch them through Find and answer TRESSA_E_NOT_INIT when there are none.
 * The macros generate the plain record calls, with the command built by Cmd or NotedCmd. Motion
 * settings travel twice, as a whole record and as a smaller device block. Bit rates and record
 * sizes are worked out here without a callback.
 */
#include "Tressa.h"

#include "FixedText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The callbacks and user pointer of one device id. json may be null, and then Tressa_GetCapability
// fails while the record calls still work.
struct Instance
{
    Tressa_GetConfigCallback get = nullptr;
    Tressa_SetConfigCallback set = nullptr;
    Tressa_JsonConfigCallback json = nullptr;
    void *user = nullptr;
};

// The device command of each whole record: the record base plus a number of
// the module's own (mostly the configuration type the client gives it).
enum Record : int
{
    RecVersion = 1,
    RecNetCommon = 2,
    RecWifi = 22,
    RecDisk = 36,
    RecRecord = 37,
    RecSnapshot = 38,
    RecGeneral = 39,
    RecDefault = 40,
    RecEncode = 41,
    RecDisplay = 42,
    RecPtz = 44,
    RecCamera = 45,
    RecAbnormal = 46,
    RecMotion = 47,
    RecShelter = 48,
    RecVideoLoss = 49,
    RecAlarmIn = 50,
    RecUserManage = 54,
    RecDigital = 63,
    RecRemoteChannel = 64,
    RecLocalDevices = 65,
    RecDeviceList = 165,
    RecUart = 67,
    RecAutoMaintain = 68,
    RecUpgradeInfo = 168,
    RecExport = 69,
    RecDecoderState = 70,
    RecChannelMode = 71,
    RecPlateCheck = 72,
    RecBlurCheck = 73,
    RecFaceCheck = 74,
    RecSafeQuestion = 75,
    RecVideoAnalyse = 76,
    RecSnapSchedule = 252,
    RecFaceMotion = 344,
    RecChannelNames = 267,
};

// Actions the device performs without a record to read back.
enum Noted : int
{
    // 40 is also RecDefault's number; this one counts from TRESSA_CMD_NOTED_FIRST and that one
    // from TRESSA_CMD_RECORD_BASE.
    NoteResumeDefault = 40,
    NoteAddUser = 55,
    NoteAddGroup = 56,
    NoteModifyUser = 57,
    NoteModifyGroup = 58,
    NoteModifyPassword = 59,
    NoteDeleteUser = 60,
    NoteDeleteGroup = 61,
    NoteDeviceAddress = 66,
};

constexpr int Cmd(int record)
{
    return TRESSA_CMD_RECORD_BASE + record;
}

constexpr int NotedCmd(int note)
{
    return TRESSA_CMD_NOTED_FIRST + note;
}

// Offsets of the motion record the client reads.
constexpr size_t MotionRule = 8;
constexpr size_t MotionRows = 24;
constexpr size_t MotionCols = 28;
// The 36 row masks take four bytes each from 40 on and end before 184. The enable byte exists once
// per channel, 1056 bytes apart: channel 0 at 2728, channel 1 at 3784, channel 63 at 69256.
constexpr size_t MotionMasks = 40;
constexpr int MotionMaxRows = 36;
constexpr size_t MotionEnable = 2728;
constexpr size_t MotionChannelStride = 1056;
constexpr int MotionChannels = 64;

// number is the client's service id and may be negative; size is in bytes and must not be 0,
// because Tressa_NetServiceSize answers 0 for an unknown service.
struct Service
{
    int number;
    int size;
};

// The network services and the size of each one's record.
constexpr Service kServices[] = {
    {22, 264}, {25, 84},  {3, 716},  {1006, 716},   {12, 472}, {1001, 324}, {2, 1680},  {6, 212},  {19, 412}, {0, 516},
    {5, 216},  {8, 1720}, {9, 464},  {10, 208},     {11, 16},  {13, 452},   {14, 1380}, {29, 232}, {1005, 4}, {20, 56},
    {21, 140}, {32, 228}, {24, 140}, {-1004, 2104}, {23, 144}, {28, 9064},  {26, 212},  {45, 168}, {35, 392},
};

std::mutex g_mutex;
std::map<int, Instance> g_instances;

// Copies the instance out under the lock, so the callback runs unlocked and may itself call into
// this module. The copy also outlives a Tressa_UnInit on another thread, so user has to stay valid
// until calls in progress have returned.
bool Find(int deviceId, Instance &out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_instances.find(deviceId);
    if (it == g_instances.end())
        return false;
    out = it->second;
    return true;
}

// Reads a device block through the instance's get callback.
int Read(int deviceId, int command, int channel, void *buffer, int length)
{
    Instance in;
    if (!buffer)
        return TRESSA_E_PARAM;
    if (!Find(deviceId, in) || !in.get)
        return TRESSA_E_NOT_INIT;
    int returned = 0;
    return in.get(command, channel, buffer, length, in.user, &returned);
}

int Write(int deviceId, int command, int channel, const void *buffer, int length)
{
    Instance in;
    if (!buffer)
        return TRESSA_E_PARAM;
    if (!Find(deviceId, in) || !in.set)
        return TRESSA_E_NOT_INIT;
    return in.set(command, channel, buffer, length, in.user, 0);
}

// Maps a service number to its command: 22 becomes the service base plus 22, while 1006 becomes
// noted command 6. Note numbers 5 and 6 are therefore taken, and a new Noted value must avoid
// them.
int ServiceCommand(int service)
{
    // The mail test and service 1005 are actions, not settings.
    if (service == 1005 || service == 1006)
        return NotedCmd(service - 1000);
    return TRESSA_CMD_SERVICE_BASE + service;
}

// The device's motion block of a channel from the record's fields, and back.
void MotionToBlock(const uint8_t *r, int channel, uint8_t *b)
{
    // The block is a run of 32-bit values: enable at 0, rule at 4, rows at 8, columns at 12, then
    // the 36 row masks from 16 to 159. Enable and rule are single bytes in the record and are
    // widened here; only enable is picked by channel.
    constexpr size_t size = TRESSA_MOTION_CONFIG_SIZE, n = TRESSA_MOTION_BLOCK_SIZE;
    RecordField::setInt32(b, n, 0,
                          RecordField::getUInt8(r, size, MotionEnable + MotionChannelStride * size_t(channel)));
    RecordField::setInt32(b, n, 4, RecordField::getUInt8(r, size, MotionRule));
    RecordField::setInt32(b, n, 8, RecordField::getInt32(r, size, MotionRows));
    RecordField::setInt32(b, n, 12, RecordField::getInt32(r, size, MotionCols));
    for (int row = 0; row < MotionMaxRows; ++row)
        RecordField::setInt32(b, n, 16 + 4 * size_t(row),
                              RecordField::getInt32(r, size, MotionMasks + 4 * size_t(row)));
}

// Writes only the fields the block holds and leaves the rest of the record as it was, so the
// record has to be filled first. Enable and rule keep just their low eight bits: 1 stays 1, 256
// would become 0.
void BlockToMotion(const uint8_t *b, int channel, uint8_t *r)
{
    constexpr size_t size = TRESSA_MOTION_CONFIG_SIZE, n = TRESSA_MOTION_BLOCK_SIZE;
    RecordField::setUInt8(r, size, MotionRule, uint8_t(RecordField::getInt32(b, n, 4)));
    RecordField::setInt32(r, size, MotionRows, RecordField::getInt32(b, n, 8));
    RecordField::setInt32(r, size, MotionCols, RecordField::getInt32(b, n, 12));
    for (int row = 0; row < MotionMaxRows; ++row)
        RecordField::setInt32(r, size, MotionMasks + 4 * size_t(row),
                              RecordField::getInt32(b, n, 16 + 4 * size_t(row)));
    RecordField::setUInt8(r, size, MotionEnable + MotionChannelStride * size_t(channel),
                          uint8_t(RecordField::getInt32(b, n, 0)));
}

// Pixels of the encode record's 32 resolutions (PAL).
constexpr int64_t kPixels[32] = {405504,  202752,  202752,  101376,  25344,   307200,  76800,   230400,
                                 20480,   46080,   534528,  921600,  1228800, 1920000, 2073600, 2304000,
                                 2635776, 3145728, 5271552, 1019520, 3939840, 6291456, 7990272, 12000000,
                                 8847360, 460800,  589824,  230400,  1572864, 1969920, 2635776, 4423680};

// Bit rates follow the stream's setting in the encode record: its
// resolution, frame rate and quality give the rate that suits it (about
// 0.02 + 0.02 x quality bits a pixel), offered between a quarter and twice
// that, in steps of 32 kb/s. The same record, channel and stream always
// give the same values.
int BitRates(void *out, const void *encode, int channel, int stream, const void *, size_t)
{
    // encode has to span TRESSA_ENCODE_SIZE bytes, and out receives six 32-bit values. Only
    // streams 0 and 1 are accepted, for the two formats read below.
    if (!out || !encode || stream < 0 || stream > 1)
        return TRESSA_E_PARAM;
    const auto *e = static_cast<const uint8_t *>(encode);
    constexpr size_t size = TRESSA_ENCODE_SIZE;
    // The digital table is 64 rows of 64 entries: 64 x 396 = 25344 bytes a row, and 2258640 + 64 x
    // 25344 = 3880656, exactly where the own entries start. Changing one of these numbers means
    // rechecking the others.
    constexpr size_t digital = 2258640, rowStride = 25344, own = 3880656, entrySize = 396;
    const int analog = RecordField::getInt32(e, size, 16);
    size_t entry = own + entrySize * size_t(channel < 0 || channel > 63 ? 0 : channel);
    if (channel >= 0 && channel < 64 && channel + 1 > analog && RecordField::getInt32(e, size, 20) != 0) {
        const size_t home = digital + rowStride * size_t(channel) + entrySize * size_t(channel);
        const int position = RecordField::getUInt8(e, size, home + 40) == 1 ? channel : 0;
        const int row = channel - analog;
        // With analog = 4, channel 5 lands in row 1, which starts at 2258640 + 25344 = 2283984. A
        // negative analog count could push row past 63; the channel then keeps its own entry.
        if (row >= 0 && row < 64)
            entry = digital + rowStride * size_t(row) + entrySize * size_t(position);
    }
    // The second stream's format lies 132 bytes after the first. Within a format the resolution is
    // at 4, the quality at 12 and the frame rate at 16.
    const size_t format = entry + (stream == 0 ? 0 : 132);
    const int resolution = RecordField::getInt32(e, size, format + 4);
    // A resolution outside the table counts as entry 3, 101376 pixels.
    const int64_t pixels = kPixels[resolution < 0 || resolution > 31 ? 3 : resolution];
    const int64_t fps = std::clamp<int64_t>(RecordField::getInt32(e, size, format + 16), 1, 30);
    const int64_t quality = std::clamp<int64_t>(RecordField::getInt32(e, size, format + 12), 1, 6);
    // For 921600 pixels, 25 frames and quality 4 this is 921600 x 25 x 10 / 100000 = 2304 kb/s.
    // The product can pass 32 bits: 12000000 x 30 x 14 is 5040000000, hence int64_t.
    const int64_t suited = pixels * fps * (2 + 2 * quality) / 100000;
    auto *values = static_cast<uint8_t *>(out);
    const int64_t steps[6] = {1, 2, 3, 4, 6, 8}; // quarters of the suited rate
    int64_t last = 0;
    for (int i = 0; i < 6; ++i) {
        // Dividing by 32 and multiplying again rounds down to a step: a suited rate of 2304 gives
        // 576, 1152, 1728, 2304, 3456 and 4608.
        int64_t v = std::clamp<int64_t>(suited * steps[i] / 4 / 32 * 32, 32, 20480);
        // Small rates collapse onto the lower limit, so each value is pushed at least 32 above the
        // one before: a suited rate of 1 gives 32, 64, 96, 128, 160 and 192. At the top, this push
        // can go beyond 20480.
        if (v <= last)
            v = last + 32;
        RecordField::setInt32(values, TRESSA_BIT_RATE_SIZE, 4 * size_t(i), int32_t(v));
        last = v;
    }
    return 0;
}

} // namespace

// For records of the whole device, with -1 passed as the channel. The caller's buffer has to hold
// size bytes, since the function takes a bare pointer and cannot check it.
#define TRESSA_GET(name, record, size)                                                                                 \
    int name(void *r, int deviceId)                                                                                    \
    {                                                                                                                  \
        return Read(deviceId, Cmd(record), -1, r, size);                                                               \
    }
#define TRESSA_SAVE(name, record, size)                                                                                \
    int name(const void *r, int deviceId)                                                                              \
    {                                                                                                                  \
        return Write(deviceId, Cmd(record), -1, r, size);                                                              \
    }
#define TRESSA_GET_CH(name, record, size)                                                                              \
    int name(void *r, int channel, int deviceId)                                                                       \
    {                                                                                                                  \
        return Read(deviceId, Cmd(record), channel, r, size);                                                          \
    }
#define TRESSA_SAVE_CH(name, record, size)                                                                             \
    int name(const void *r, int channel, int deviceId)                                                                 \
    {                                                                                                                  \
        return Write(deviceId, Cmd(record), channel, r, size);                                                         \
    }
// An action takes its data by value and goes out under a noted command. size is given apart from
// type, so a new line must pair the two correctly.
#define TRESSA_NOTE(name, type, note, size)                                                                            \
    int name(type value, int deviceId)                                                                                 \
    {                                                                                                                  \
        return Write(deviceId, NotedCmd(note), -1, value.bytes, size);                                                 \
    }

extern "C" {

// Calling this again for the same deviceId replaces the earlier callbacks. json is optional, get
// and set are not.
int Tressa_init(Tressa_GetConfigCallback get, Tressa_SetConfigCallback set, Tressa_JsonConfigCallback json, void *user,
                int deviceId)
{
    if (!get || !set)
        return TRESSA_E_PARAM;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_instances[deviceId] = Instance{get, set, json, user};
    return 0;
}

// Removes the device's callbacks; later calls that need them fail with TRESSA_E_NOT_INIT, as does
// a second Tressa_UnInit.
int Tressa_UnInit(int deviceId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_instances.erase(deviceId) ? 0 : TRESSA_E_NOT_INIT;
}

int Tressa_GetSystemFunction(void *record, int deviceId, int channel)
{
    return Read(deviceId, TRESSA_CMD_SYSTEM_FUNCTION, channel, record, TRESSA_SYSTEM_FUNCTION_SIZE);
}

// Each macro line defines one exported function. Where a record has both a get and a save line,
// the two must name the same record and size, or a saved record would not read back as written.
TRESSA_GET(Tressa_GetSystemVirsionInfo, RecVersion, TRESSA_VERSION_SIZE)
TRESSA_GET(Tressa_GetNetCommonConfigInfo, RecNetCommon, TRESSA_NET_COMMON_SIZE)
TRESSA_SAVE(Tressa_SaveNetCommonConfigInfo, RecNetCommon, TRESSA_NET_COMMON_SIZE)
TRESSA_GET(Tressa_SearchWifiDevices, RecWifi, TRESSA_WIFI_LIST_SIZE)
TRESSA_GET(Tressa_GetDiskInfo, RecDisk, TRESSA_DISK_SIZE)
TRESSA_SAVE(Tressa_SetDiskCtlInfo, RecDisk, TRESSA_DISK_SIZE)
TRESSA_GET_CH(Tressa_GetRecordConfigInfo, RecRecord, TRESSA_RECORD_SIZE)
TRESSA_SAVE_CH(Tressa_SaveRecordConfigInfo, RecRecord, TRESSA_RECORD_SIZE)
TRESSA_GET_CH(Tressa_GetSnapshotConfigInfo, RecSnapshot, TRESSA_SNAPSHOT_SIZE)
TRESSA_SAVE_CH(Tressa_SaveSnapshotConfigInfo, RecSnapshot, TRESSA_SNAPSHOT_SIZE)
TRESSA_GET(Tressa_GetGeneralConfigInfo, RecGeneral, TRESSA_GENERAL_SIZE)
TRESSA_SAVE(Tressa_SaveGeneralConfigInfo, RecGeneral, TRESSA_GENERAL_SIZE)
TRESSA_GET(Tressa_GetDefaultSetInfo, RecDefault, TRESSA_DEFAULT_SIZE)
// The record holds every channel's encoding; the channel picks nothing on the device.
int Tressa_GetEncodeConfigInfo(void *r, int, int deviceId)
{
    return Read(deviceId, Cmd(RecEncode), -1, r, TRESSA_ENCODE_SIZE);
}
TRESSA_SAVE(Tressa_SaveEncodeConfigInfo, RecEncode, TRESSA_ENCODE_SIZE)
TRESSA_GET(Tressa_GetDisplayConfigInfo, RecDisplay, TRESSA_DISPLAY_SIZE)
TRESSA_SAVE(Tressa_SaveDisplayConfigInfo, RecDisplay, TRESSA_DISPLAY_SIZE)
TRESSA_GET(Tressa_GetPTZConfigInfo, RecPtz, TRESSA_PTZ_SIZE)
TRESSA_SAVE(Tressa_SavePTZConfigInfo, RecPtz, TRESSA_PTZ_SIZE)
TRESSA_SAVE_CH(Tressa_SaveCameraParamInfo, RecCamera, TRESSA_CAMERA_SIZE)
TRESSA_GET(Tressa_GetAbnormalAlarmConfigInfo, RecAbnormal, TRESSA_ABNORMAL_SIZE)
TRESSA_SAVE(Tressa_SaveAbnormalAlarmConfigInfo, RecAbnormal, TRESSA_ABNORMAL_SIZE)
TRESSA_GET_CH(Tressa_GetShelterAlarmConfigInfo, RecShelter, TRESSA_SHELTER_SIZE)
TRESSA_SAVE_CH(Tressa_SaveShelterAlarmConfigInfo, RecShelter, TRESSA_SHELTER_SIZE)
TRESSA_GET_CH(Tressa_GetVideoLossAlarmConfigInfo, RecVideoLoss, TRESSA_VIDEO_LOSS_SIZE)
TRESSA_SAVE_CH(Tressa_SaveVideoLossAlarmConfigInfo, RecVideoLoss, TRESSA_VIDEO_LOSS_SIZE)
TRESSA_GET(Tressa_GetUserManagerConfigInfo, RecUserManage, TRESSA_USER_MANAGE_SIZE)
TRESSA_NOTE(Tressa_AddUserInfo, Tressa_UserInfo, NoteAddUser, TRESSA_USER_SIZE)
TRESSA_NOTE(Tressa_AddGroupInfo, Tressa_GroupInfo, NoteAddGroup, TRESSA_GROUP_SIZE)
TRESSA_NOTE(Tressa_ModifyUserInfo, Tressa_ModifyUser, NoteModifyUser, TRESSA_MODIFY_USER_SIZE)
TRESSA_NOTE(Tressa_ModifyGroupInfo, Tressa_ModifyGroup, NoteModifyGroup, TRESSA_MODIFY_GROUP_SIZE)
TRESSA_NOTE(Tressa_ModifyPassword, Tressa_ModifyPsw, NoteModifyPassword, TRESSA_MODIFY_PASSWORD_SIZE)
TRESSA_NOTE(Tressa_DeleteUserInfo, Tressa_UserInfo, NoteDeleteUser, TRESSA_USER_SIZE)
TRESSA_NOTE(Tressa_DeleteGroupInfo, Tressa_GroupInfo, NoteDeleteGroup, TRESSA_GROUP_SIZE)
TRESSA_GET(Tressa_GetDigChannelInfo, RecDigital, TRESSA_DIGITAL_CHANNEL_SIZE)
TRESSA_SAVE(Tressa_SaveDigChannelInfo, RecDigital, TRESSA_DIGITAL_CHANNEL_SIZE)
TRESSA_GET(Tressa_GetDigRemoteChannelInfo, RecRemoteChannel, TRESSA_REMOTE_CHANNEL_SIZE)
TRESSA_GET(Tressa_SearchLocalDeviceList, RecLocalDevices, TRESSA_LOCAL_DEVICES_SIZE)
TRESSA_GET(Tressa_GetUartConfigInfo, RecUart, TRESSA_UART_SIZE)
TRESSA_SAVE(Tressa_SaveUartConfigInfo, RecUart, TRESSA_UART_SIZE)
TRESSA_GET(Tressa_GetAutoMaintainConfigInfo, RecAutoMaintain, TRESSA_AUTO_MAINTAIN_SIZE)
TRESSA_SAVE(Tressa_SaveAutoMaintainConfigInfo, RecAutoMaintain, TRESSA_AUTO_MAINTAIN_SIZE)
TRESSA_GET(Tressa_GetUpgradeConfigInfo, RecUpgradeInfo, TRESSA_UPGRADE_INFO_SIZE)
TRESSA_GET(Tressa_GetExportConfigInfo, RecExport, TRESSA_EXPORT_SIZE)
TRESSA_SAVE(Tressa_SaveImportConfigInfo, RecExport, TRESSA_EXPORT_SIZE)
TRESSA_GET(Tressa_GetDecorderChannelState, RecDecoderState, TRESSA_DECODER_STATE_SIZE)
TRESSA_GET(Tressa_GetChannelModeConfigInfo, RecChannelMode, TRESSA_CHANNEL_MODE_SIZE)
TRESSA_SAVE(Tressa_SaveChannelModeConfigInfo, RecChannelMode, TRESSA_CHANNEL_MODE_SIZE)
TRESSA_GET_CH(Tressa_GetPlateCheckAlarmConfigInfo, RecPlateCheck, TRESSA_PLATE_CHECK_SIZE)
TRESSA_SAVE_CH(Tressa_SavePlateCheckAlarmConfigInfo, RecPlateCheck, TRESSA_PLATE_CHECK_SIZE)
TRESSA_GET_CH(Tressa_GetBlurCheckAlarmConfigInfo, RecBlurCheck, TRESSA_BLUR_CHECK_SIZE)
TRESSA_SAVE_CH(Tressa_SaveBlurCheckAlarmConfigInfo, RecBlurCheck, TRESSA_BLUR_CHECK_SIZE)
TRESSA_GET_CH(Tressa_GetFaceCheckAlarmConfigInfo, RecFaceCheck, TRESSA_FACE_CHECK_SIZE)
TRESSA_SAVE_CH(Tressa_SaveFaceCheckAlarmConfigInfo, RecFaceCheck, TRESSA_FACE_CHECK_SIZE)
TRESSA_GET(Tressa_GetUserManagerSafeQuestion, RecSafeQuestion, TRESSA_SAFE_QUESTION_SIZE)
TRESSA_SAVE(Tressa_SaveUserManagerSafeQuestion, RecSafeQuestion, TRESSA_SAFE_QUESTION_SIZE)
TRESSA_GET_CH(Tressa_GetVideoAnalyseAlarmConfigInfo, RecVideoAnalyse, TRESSA_VIDEO_ANALYSE_SIZE)
TRESSA_SAVE_CH(Tressa_SaveVideoAnalyseAlarmConfigInfo, RecVideoAnalyse, TRESSA_VIDEO_ANALYSE_SIZE)
TRESSA_GET_CH(Tressa_GetSnapScheduleConfigInfo, RecSnapSchedule, TRESSA_SNAP_SCHEDULE_SIZE)
TRESSA_SAVE_CH(Tressa_SaveSnapScheduleConfigInfo, RecSnapSchedule, TRESSA_SNAP_SCHEDULE_SIZE)
TRESSA_GET_CH(Tressa_GetFaceMotionCheckAlarmConfigInfo, RecFaceMotion, TRESSA_FACE_MOTION_SIZE)
TRESSA_SAVE_CH(Tressa_SaveFaceMotionCheckAlarmConfigInfo, RecFaceMotion, TRESSA_FACE_MOTION_SIZE)
TRESSA_GET(Tressa_GetChannelName, RecChannelNames, TRESSA_CHANNEL_NAMES_SIZE)
int Tressa_GetAlarmOutConfigInfo(void *record, int deviceId)
{
    return Read(deviceId, TRESSA_CMD_ALARM_OUT, -1, record, TRESSA_ALARM_OUT_CONFIG_SIZE);
}

int Tressa_SaveAlarmOutConfigInfo(const void *record, int deviceId)
{
    return Write(deviceId, TRESSA_CMD_ALARM_OUT, -1, record, TRESSA_ALARM_OUT_CONFIG_SIZE);
}

// Takes a record of the same size as Tressa_GetDefaultSetInfo fills, but sends it as an action
// under the noted command, not as a save of RecDefault.
int Tressa_ResumeDefault(const void *record, int deviceId)
{
    return Write(deviceId, NotedCmd(NoteResumeDefault), -1, record, TRESSA_DEFAULT_SIZE);
}

int Tressa_ModifyDeviceCommNetInfo(const void *record, int deviceId)
{
    return Write(deviceId, NotedCmd(NoteDeviceAddress), -1, record, TRESSA_IP_SET_SIZE);
}

// The protocol's low eight bits are added from bit 16 of the command upwards: protocol 2 adds
// 0x20000, and 256 counts as 0.
int Tressa_SearchDeviceList(void *record, int protocol, int deviceId)
{
    // The protocol picks the list the device answers with.
    return Read(deviceId, Cmd(RecDeviceList) + 0x10000 * (protocol & 0xff), -1, record, TRESSA_DEVICE_LIST_SIZE);
}

int Tressa_GetCameraParamInfo(void *record, int channel, int deviceId)
{
    // The camera page's limits follow the channel's camera ability; the
    // module asks it before the record, as the device expects.
    std::vector<uint8_t> ability(size_t(Tressa_CapabilitySize(0, channel)), 0);
    // The call matters for its order, not its answer, so a failure here, such as a missing json
    // callback, does not keep the record from being read.
    Tressa_GetCapability(0, channel, ability.data(), deviceId);
    return Read(deviceId, Cmd(RecCamera), channel, record, TRESSA_CAMERA_SIZE);
}

int Tressa_GetMotionAlarmConfigInfo(void *record, int channel, int deviceId)
{
    // The channel scales the enable offset in the record, so it is checked here before any
    // transfer; -1 for all channels is refused.
    if (!record || channel < 0 || channel >= MotionChannels)
        return TRESSA_E_PARAM;
    // The whole record as last saved, with the fields the device keeps in its
    // motion block of the channel.
    int result = Read(deviceId, Cmd(RecMotion), channel, record, TRESSA_MOTION_CONFIG_SIZE);
    if (result < 0)
        return result;
    std::vector<uint8_t> block(TRESSA_MOTION_BLOCK_SIZE, 0);
    result = Read(deviceId, TRESSA_CMD_MOTION, channel, block.data(), int(block.size()));
    if (result < 0)
        return result;
    // The block goes on top of the record last, so its values win over those of the saved record.
    // When the block read fails, record already holds the saved copy but the caller gets the
    // error.
    BlockToMotion(block.data(), channel, static_cast<uint8_t *>(record));
    return result;
}

int Tressa_SaveMotionAlarmConfigInfo(const void *record, int channel, int deviceId)
{
    if (!record || channel < 0 || channel >= MotionChannels)
        return TRESSA_E_PARAM;
    // Record first, then block: a refused record leaves the block unsent. If the block write
    // fails, the record has already been sent, and the next get still shows the device's block
    // values for the fields they share.
    const int result = Write(deviceId, Cmd(RecMotion), channel, record, TRESSA_MOTION_CONFIG_SIZE);
    if (result < 0)
        return result;
    std::vector<uint8_t> block(TRESSA_MOTION_BLOCK_SIZE, 0);
    MotionToBlock(static_cast<const uint8_t *>(record), channel, block.data());
    return Write(deviceId, TRESSA_CMD_MOTION, channel, block.data(), int(block.size()));
}

// The group's low eight bits are added from bit 16 upwards on top of RecAlarmIn, so group 1 adds
// 0x10000 and group -1 is sent as 255. The save call has to build the command in the same way.
int Tressa_GetAlarmInConfigInfo(void *record, int16_t group, int channel, int deviceId)
{
    // Each group of inputs is a record of its own on the device.
    return Read(deviceId, Cmd(RecAlarmIn) + 0x10000 * (group & 0xff), channel, record, TRESSA_ALARM_IN_SIZE);
}

int Tressa_SaveAlarmInConfigInfo(const void *record, int16_t group, int channel, int deviceId)
{
    return Write(deviceId, Cmd(RecAlarmIn) + 0x10000 * (group & 0xff), channel, record, TRESSA_ALARM_IN_SIZE);
}

int Tressa_GetCodeStreamValue(void *bitRates, const void *encode, int channel, int stream, int)
{
    return BitRates(bitRates, encode, channel, stream, nullptr, 0);
}

// For the same record, channel and stream this gives the same values as Tressa_GetCodeStreamValue;
// a new choice has to be in the encode record to count.
int Tressa_FrameChange(void *bitRates, const void *encode, int channel, Tressa_VideoFormat format, int stream, int)
{
    return BitRates(bitRates, encode, channel, stream, format.bytes, sizeof format.bytes);
}

int Tressa_NetServiceSize(int service)
{
    for (const Service &s : kServices)
        if (s.number == service)
            return s.size;
    return 0;
}

int Tressa_GetNetServiceConfigInfo(void *record, int service, int deviceId)
{
    const int size = Tressa_NetServiceSize(service);
    // Services 1005 and 1006 have sizes in the table but are actions, so they can be saved and not
    // read.
    if (size == 0 || service == 1005 || service == 1006)
        return TRESSA_E_PARAM;
    return Read(deviceId, ServiceCommand(service), -1, record, size);
}

int Tressa_SaveNetServiceConfigInfo(const void *record, int service, int deviceId)
{
    const int size = Tressa_NetServiceSize(service);
    if (size == 0)
        return TRESSA_E_PARAM;
    return Write(deviceId, ServiceCommand(service), -1, record, size);
}

// The channel matters only for index 0, where -1 selects the size for all cameras at once. An
// unknown index answers 0, which Tressa_GetCapability treats as a bad parameter.
int Tressa_CapabilitySize(int index, int channel)
{
    switch (index) {
    case 0:
        return channel == -1 ? TRESSA_CAP_CAMERA_ALL_SIZE : TRESSA_CAP_CAMERA_SIZE;
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
        return TRESSA_CAP_FLAGS_SIZE;
    case 5:
        return TRESSA_CAP_HEADER_SIZE;
    case 6:
        return TRESSA_CAP_VOICE_SIZE;
    case 7:
    case 8:
        return TRESSA_CAP_RULE_SIZE;
    default:
        return 0;
    }
}

// record has to hold the bytes Tressa_CapabilitySize gives for the same index and channel. This is
// the one call that goes through the json callback.
int Tressa_GetCapability(int index, int channel, void *record, int deviceId)
{
    const int size = Tressa_CapabilitySize(index, channel);
    Instance in;
    if (!record || size == 0)
        return TRESSA_E_PARAM;
    if (!Find(deviceId, in) || !in.json)
        return TRESSA_E_NOT_INIT;
    return in.json(index, channel, record, size, in.user, 0);
}

} // extern "C"
