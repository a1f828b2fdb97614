#pragma once

#include <cstdint>
#include <cstring>

// One unit of work, result or event of the request pipeline. Internal to the
// library: it never reaches a file or another process, so the pointer-like
// fields are real pointers. Records are copied whole at every hop.
struct TaskRecord
{
    int32_t Code;     // command or notification code (TaskCode)
    int32_t Kind;     // TaskKind
    int32_t Sequence; // id of a request; a reply carries the id it answers
    int32_t Result;   // result of a reply, status of a notification
    int32_t Param1;
    int32_t Param2;
    int32_t Param3;
    int32_t Param4;
    intptr_t Object; // native window handle, caller buffer, callback
    intptr_t Flags;  // small flags, or a second caller buffer
    int32_t DeviceId;
    int32_t Value1;
    int32_t Value2;
    intptr_t Value3;
    char Payload[516]; // last 4 bytes: pending-task id of a deferred login
    // Times in seconds since 1970 of the recording requests and notices.
    int64_t Time1;
    int64_t Time2;

    static TaskRecord zeroed()
    {
        TaskRecord r;
        std::memset(&r, 0, sizeof r);
        return r;
    }
};
static_assert(sizeof(TaskRecord::Payload) == 516, "payload size is part of the task format");

// A queue entry: the record and where it comes from and goes to.
struct TaskEnvelope
{
    TaskRecord Task;
    int32_t Source; // ModuleId
    int32_t Target; // ModuleId
    // The login module's count of user changes when the application made
    // the request; 0 when nobody stamped it.
    int32_t UserGeneration;

    static TaskEnvelope zeroed()
    {
        TaskEnvelope e;
        std::memset(&e, 0, sizeof e);
        return e;
    }
};

// Owners of task queues.
enum ModuleId : int32_t
{
    Module_Logic = 0,
    Module_Monitor = 1,
    Module_DevControl = 2,
    Module_PlayBack = 3,
    Module_Configure = 4,
    Module_Unassigned = 5, // handled by the router itself
    Module_App = 6,        // results and events for the application side
    Module_LoginDevice = 7,
};

enum TaskKind : int32_t
{
    TaskKind_Request = 0, // tracked, answered by at most one reply
    TaskKind_Reply = 1,
    TaskKind_Notify = 2, // never answered
};

// Command and notification codes the pipeline itself routes or dispatches.
// Each owning module names the rest of its codes where it handles them.
namespace TaskCode {
// Notifications towards the application (target Module_App).
constexpr int32_t DeviceStatus = 1;
constexpr int32_t DeviceAlarm = 2;
constexpr int32_t VideoOpened = 3;
constexpr int32_t AlarmVideoObject = 4;
constexpr int32_t AlarmEvent = 5;
constexpr int32_t VideoEvent6 = 6;
constexpr int32_t PlaybackEvent = 7;
constexpr int32_t DeviceRecordChanged = 8;
constexpr int32_t VideoEvent10 = 10;
constexpr int32_t VideoEvent11 = 11;
constexpr int32_t VideoEvent12 = 12;
constexpr int32_t ConfigFirst = 16;
constexpr int32_t ConfigLast = 25;
constexpr int32_t RebootEnded = 26;
constexpr int32_t TimeSyncEnded = 27;
constexpr int32_t DevCtrl28 = 28;
constexpr int32_t PtzMoveEnded = 29;
constexpr int32_t MonitorEvent30 = 30;
constexpr int32_t MonitorEvent31 = 31;
constexpr int32_t UpgradeProgress = 32;
constexpr int32_t ConfigSessionClosed = 34;
constexpr int32_t VideoEvent35 = 35;
constexpr int32_t DeviceLogCleared = 36;
constexpr int32_t SubConnectionBack = 37;
constexpr int32_t DevCtrl38 = 38;

// Between modules.
constexpr int32_t DeviceOffline = 101;
constexpr int32_t MonitorCloseDevice = 181;
constexpr int32_t DevCtrlStopDeviceTalk = 354;

// Requests and notifications posted by the handles.
constexpr int32_t CloseWindowVideo = 152;
constexpr int32_t CloseChannelVideo = 153;
constexpr int32_t CloseDeviceVideo = 154;
constexpr int32_t ManualRecordStart = 157;
constexpr int32_t ManualRecordStop = 158;
constexpr int32_t RecordStop166 = 166;
constexpr int32_t OpenLiveVideo = 168;
constexpr int32_t Snapshot = 170;
constexpr int32_t LoginDevice = 202;
constexpr int32_t LogoutDevice = 204;
constexpr int32_t DeviceLogQuery = 276;
constexpr int32_t DeviceLogQueryEnded = 277;
constexpr int32_t ConfigureReplyFirst = 278;
constexpr int32_t ConfigureReplyLast = 284;
constexpr int32_t ConfigureReply285 = 285;
constexpr int32_t TalkStart = 352;
constexpr int32_t TalkStop = 353;
constexpr int32_t RecordFileQuery = 402;
constexpr int32_t PlaybackStart = 403;
constexpr int32_t DownloadStop = 404;
constexpr int32_t PlaybackPause = 406;
constexpr int32_t PlaybackSeek = 407;
constexpr int32_t PlaybackReply415 = 415;

// Code ranges owned by the module threads; every other code stays with the router.
struct Range
{
    int32_t first;
    int32_t last;
    ModuleId owner;
};
constexpr Range kOwnerRanges[] = {
    {152, 199, Module_Monitor},    {202, 249, Module_LoginDevice}, {252, 349, Module_Configure},
    {352, 399, Module_DevControl}, {402, 499, Module_PlayBack},
};

constexpr ModuleId OwnerOf(int32_t code)
{
    for (const Range &r : kOwnerRanges)
        if (code >= r.first && code <= r.last)
            return r.owner;
    return Module_Logic;
}
} // namespace TaskCode
