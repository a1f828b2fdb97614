#include "CDevCtrlHandle.h"

#include "api/CAppThread.h"
#include "api/CMessageCenter.h"

namespace {

enum : int32_t
{
    TaskRebootDevice = 355,
    TaskSycDeviceTime = 356,
    TaskClearDevLog = 358,
    TaskPtzDirection = 260,
    TaskPtzPresetCall = 262,
    PtzCommandPreset = 19,
    PtzCommandCruiseStart = 28,
    PtzCommandCruiseStop = 29,
};

void Post(int code, int deviceId, TaskRecord r = TaskRecord::zeroed())
{
    r.Code = code;
    r.Kind = TaskKind_Request;
    r.DeviceId = deviceId;
    CAppThread::PostTask(r);
}

} // namespace

void CDevCtrlHandle::StartTalk(int deviceId)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Param1 = kTalkModeAlaw;
    Post(TaskCode::TalkStart, deviceId, r);
}

void CDevCtrlHandle::StopTalk(int deviceId)
{
    Post(TaskCode::TalkStop, deviceId);
}

void CDevCtrlHandle::RebootDevice(int deviceId)
{
    Post(TaskRebootDevice, deviceId);
}

void CDevCtrlHandle::ClearDevLog(int deviceId)
{
    Post(TaskClearDevLog, deviceId);
}

void CDevCtrlHandle::SycDeviceTime(int deviceId)
{
    Post(TaskSycDeviceTime, deviceId);
}

void CDevCtrlHandle::SendPTZCtrl(int deviceId, int channel, int command, int value, int)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Param1 = channel;
    int code = TaskPtzDirection;
    // A preset call goes through the preset-call task like a cruise start or
    // stop: the preset-removal task would drop the called preset from the
    // client's preset list once the device had moved to it.
    if (command == PtzCommandPreset || command == PtzCommandCruiseStart || command == PtzCommandCruiseStop) {
        code = TaskPtzPresetCall;
        r.Param2 = command;
        r.Param3 = value;
        r.Value1 = value;
    }
    Post(code, deviceId, r);
}

int CDevCtrlHandle::HandleNotify(const TaskRecord &n)
{
    // Notification code to client event code of category 1.
    static constexpr int32_t kEvents[][2] = {
        {TaskCode::RebootEnded, 7},
        {TaskCode::TimeSyncEnded, 9},
        {TaskCode::DevCtrl28, 8},
        {TaskCode::DeviceLogCleared, 17},
    };
    for (const auto &row : kEvents)
        if (row[0] == n.Code)
            CMessageCenter::NotifyClient(1, row[1], n.DeviceId, 0, n.Result, 0, 0, 0);
    return 0;
}
