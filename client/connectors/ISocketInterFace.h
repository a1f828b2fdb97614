#pragma once

#include "HalvoClient.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

// Records that cross the connector interface. They keep the sizes and
// offsets the device modules rely on.

// Date and time of the devices' records: eight int32 words.
struct DeviceDateTime
{
    int32_t Year = 0;
    int32_t Month = 0; // 1-12
    int32_t Day = 0;
    int32_t WeekDay = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    int32_t Dst = 0;
};
static_assert(sizeof(DeviceDateTime) == 32, "DeviceDateTime is 32 bytes");

// One record file found by a record query.
struct RecordFileItem
{
    int32_t Channel = 0;
    int32_t Size = 0;
    int32_t RecordKind = 0; // 1 alarm, 2 motion, 3 regular, 4 manual
    char FileName[108] = {};
    DeviceDateTime Begin;
    DeviceDateTime End;
    int32_t Extra = 0;
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
};
static_assert(sizeof(RecordFileItem) == 196, "RecordFileItem is 196 bytes");
static_assert(offsetof(RecordFileItem, FileName) == 12, "FileName at 12");
static_assert(offsetof(RecordFileItem, Begin) == 120, "Begin at 120");
static_assert(offsetof(RecordFileItem, End) == 152, "End at 152");
static_assert(offsetof(RecordFileItem, Extra) == 184, "Extra at 184");

// A record query as the playback module builds it (passed by value).
struct RecordQuery
{
    int32_t Unused[2] = {};
    int32_t Login = 0;
    int32_t Key = 0; // handed back to the record callback (the device id)
    int32_t Channel = 0;
    int32_t Begin = 0; // seconds since 1970, local time
    int32_t End = 0;
    int32_t Type = 0;     // record-type filter, 0 all
    int32_t Capacity = 0; // page capacity in entries
    int32_t Rest[65] = {};
};
static_assert(sizeof(RecordQuery) == 296, "RecordQuery is 296 bytes");
static_assert(offsetof(RecordQuery, Login) == 8, "Login at 8");
static_assert(offsetof(RecordQuery, Capacity) == 32, "Capacity at 32");

// New network settings for a found device, changed without logging in.
struct LanAddressChange
{
    Halvo_LanDeviceInfo Lan;
    char UserName[64] = {};
    char Password[64] = {};
    char HostMac[32] = {};
    int32_t Flag = 0;
};
static_assert(sizeof(LanAddressChange) == 588, "LanAddressChange is 588 bytes");
static_assert(offsetof(LanAddressChange, UserName) == 424, "UserName at 424");
static_assert(offsetof(LanAddressChange, HostMac) == 552, "HostMac at 552");
static_assert(offsetof(LanAddressChange, Flag) == 584, "Flag at 584");

// PTZ values: speed or preset, two further values, stop flag.
struct PtzParams
{
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    int32_t Value3 = 0;
    int32_t Stop = 0; // low byte
};

// The playback module's description of a device file: channel byte at 7,
// begin and end seconds at 12 and 16, file name at 20, size word at 128.
constexpr size_t PlaybackFileDescriptorSize = 132;

// Callbacks. Every user value is pointer-sized. They run on the SDKs' threads.
using RealDataCallback = void (*)(int32_t handle, int32_t dataType, const uint8_t *buffer, int32_t length, void *user);
using PosCallback = void (*)(int32_t handle, int32_t total, int32_t current, void *user);
using RecordCallback = void (*)(int32_t key, RecordFileItem *items, int32_t count, void *user);
using AlarmCallback = void (*)(int32_t login, int32_t alarmType, const char *buffer, int32_t length, void *user);
using DisconnectCallback = void (*)(int32_t zero, int32_t login, void *user);
using ReconnectCallback = void (*)(int32_t login, int32_t type, int32_t value, void *user);
using TalkDataCallback = void (*)(int32_t voice, const char *buffer, int32_t length, int32_t flag, void *user);

struct PlayCallbackEntry
{
    RealDataCallback Callback = nullptr;
    void *User = nullptr;
};

// Kinds of SetCallback.
enum ConnectorCallbackKind
{
    CallbackAlarm = 0,
    CallbackDisconnect = 1,
    CallbackReconnect = 2
};

// Every device operation goes through one of these, chosen by the device's
// vendor id (GetSocketInterFace). Handles are 32-bit. Operations may be
// called from any thread.
class ISocketInterFace
{
public:
    virtual ~ISocketInterFace() = default;

    virtual int ConnectDeviceEx(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) = 0;
    virtual int ConnectDevice(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) = 0;
    virtual bool DisconnectDevice(int login) = 0;
    virtual int ConnectChanel(int login, int channel, int stream, int reserved, RealDataCallback callback,
                              void *user) = 0;
    virtual bool DisconnectChanel(int play, int reserved1, int reserved2) = 0;
    virtual int GetDevConfig(int login, int reserved, int command, int channel, void *buffer, int size, int *returned,
                             bool raw) = 0;
    virtual int SetDevConfig(int login, int reserved, int command, int channel, const void *buffer, int size,
                             bool raw) = 0;
    virtual int MakeKeyFrame(int login, int channel, int stream) = 0;
    virtual bool PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t r1, int r2,
                            int r3) = 0;
    virtual int StartTalk(int login, const void *format, TalkDataCallback callback, void *user) = 0;
    virtual bool StopTalk(int voice, int reserved) = 0;
    virtual int SendTalkData(int voice, const char *buffer, int length) = 0;
    virtual int QueryRecordFile(RecordQuery query, RecordCallback callback, void *user) = 0;
    virtual int PlaybackByRecordFile(int login, int channel, const void *descriptor, PosCallback pos,
                                     RealDataCallback data, void *user, intptr_t reserved) = 0;
    // nameBuffer receives the name of the file written (no terminator added;
    // at most 32 bytes).
    virtual int DownLoadByTime(int login, int channel, int64_t begin, int64_t end, char *nameBuffer,
                               const char *savePath, PosCallback pos, intptr_t reserved, void *user);
    virtual int DownLoadByRecordFile(int login, int reserved, const void *descriptor, const char *savePath,
                                     PosCallback pos, void *user) = 0;
    virtual int PlaybackByTime(int login, int channel, int64_t begin, int64_t end, PosCallback pos,
                               RealDataCallback data, void *user) = 0;
    virtual bool PausePlayback(int handle, int r1, int r2, bool pause) = 0;
    virtual bool StopPlayback(int handle, int r1, int r2) = 0;
    virtual bool StopDownload(int handle, int r1, int r2) = 0;
    virtual bool SeekPlayback(int handle, int position, int r1, int r2, int r3) = 0;
    virtual bool SlowPlayback(int handle, int reserved, int level);
    virtual bool FastPlayback(int handle, int reserved, int level);
    virtual bool SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs) = 0;
    virtual bool SearchDeviceCallback(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs, int mode);
    virtual bool SyncDeviceTime(int login) = 0;
    virtual int ModifyIPWithoutLogin(const LanAddressChange *change) = 0;
    virtual bool SetAlarmSubscribe(int login, bool on) = 0;
    virtual int QueryDeviceLog(int login, const void *query, void *result, int size, int reserved) = 0;
    virtual bool RebootDevice(int login) = 0;
    virtual bool ClearDeviceLog(int login) = 0;
    virtual int SetCallback(int kind, void *callback, void *user) = 0;

    // Play-handle map: the SDK trampolines find the caller's data callback here.
    int SetPlayCallback(int handle, RealDataCallback callback, void *user);
    int GetPlayCallback(int handle, PlayCallbackEntry *out);
    int RemovePlayCallback(int handle);
    // Hands stream data to the handle's callback; dropped (false) when the
    // handle is unknown or its callback or user is null.
    bool DispatchPlayData(int handle, int dataType, const uint8_t *buffer, int length);

private:
    std::mutex m_mapMutex;
    std::map<int, PlayCallbackEntry> m_playCallbacks;
};

// The connector of a vendor id: 0, 8, 9, 10 the maker's; 1 ONVIF, 2
// Hikvision, 3 Dahua; others null. The
// first argument is ignored.
ISocketInterFace *GetSocketInterFace(int ignored, int vendor);
// Whether the vendor id is one of the maker's own protocol families.
bool IsMakerFamily(int vendor);
void ReleaseSocketInterFace(int ignored, int vendor);

// An SDK result as a client result code; kind 0 the maker's SDK, 1 ONVIF,
// 2 Hikvision, 3 Dahua.
int TranslateSdkError(int64_t code, int kind);
// The result of an SDK call that failed: its code translated, where a code
// that translates to success (the maker's translation takes every code >= 0
// for success) or to nothing known gives 0, never a success.
int TranslateSdkFailure(int64_t code, int kind);

// The device type (0 DVR, 1 NVR, 2 IP camera) of a device whose SDK tells
// only its channel counts: one analog channel is a camera, digital channels
// without analog ones a network recorder.
int DeviceTypeOfChannels(int analog, int digital);

// Seconds since 1970 to local date and time, with weekday and daylight flag.
DeviceDateTime SecondsToDeviceTime(int64_t seconds);
// To year, month, day, hour, minute, second (local time).
void SecondsToSixWords(int64_t seconds, int32_t out[6]);
int64_t DeviceTimeToSeconds(const DeviceDateTime &t);
