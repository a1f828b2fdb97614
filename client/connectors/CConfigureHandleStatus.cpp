// The device status query through the configure front (task 269).
#include "CConfigureHandle.h"

#include "api/CAppThread.h"

namespace {

constexpr int32_t TaskGetOemDeviceStatus = 269;

} // namespace

int CConfigureHandle::GetOemDeviceStatusInfo(int deviceId)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = TaskGetOemDeviceStatus;
    r.Kind = TaskKind_Request;
    r.DeviceId = deviceId;
    CAppThread::PostTask(r);
    return 1;
}
