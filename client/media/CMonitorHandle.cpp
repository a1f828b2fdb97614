#include "CMonitorHandle.h"

#include "api/CMessageCenter.h"

void CMonitorHandle::HandleResponse(const TaskRecord &request, const TaskRecord &reply)
{
    if (request.Code == TaskCode::LoginDevice)
        CMessageCenter::NotifyClient(1, 3, request.DeviceId, 0, reply.Result, 0, 0, 0);
}

void CMonitorHandle::HandleNotify(const TaskRecord &) {}
