#include "CConfigureMdl.h"

#include <cstring>

namespace {

// The last word of the payload carries the id of a task waiting for a login.
constexpr int kPendingOffset = sizeof(TaskRecord::Payload) - sizeof(int32_t);

int32_t PendingId(const TaskRecord &r)
{
    int32_t v;
    std::memcpy(&v, r.Payload + kPendingOffset, sizeof v);
    return v;
}

void SetPendingId(TaskRecord &r, int32_t v)
{
    std::memcpy(r.Payload + kPendingOffset, &v, sizeof v);
}

} // namespace

CConfigureMdl::CConfigureMdl(CProcessBase *parent) : CProcessBase(parent, false) {}

int CConfigureMdl::HandleRequest(const TaskEnvelope &envelope)
{
    const int code = envelope.Task.Code;
    if (code >= 253 && code <= 262)
        return HandlePtz(envelope, false);
    return -1;
}

void CConfigureMdl::Answer(const TaskEnvelope &request, int result)
{
    TaskEnvelope reply;
    MakeReply(request, reply, result);
    PostTask(reply);
}

void CConfigureMdl::NotifyDirection(const TaskRecord &task, int result)
{
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task.Code = kPtzDirectionNotify;
    e.Task.Kind = TaskKind_Notify;
    e.Task.DeviceId = task.DeviceId;
    e.Task.Param1 = task.Param1;
    e.Task.Param2 = task.Param2;
    e.Task.Result = result;
    e.Source = Module_Configure;
    e.Target = Module_App;
    PostTask(e);
}

void CConfigureMdl::WaitForLogin(const TaskEnvelope &envelope)
{
    const int pending = StorePendingTask(envelope);
    TaskEnvelope login = envelope;
    login.Task.Code = TaskCode::LoginDevice;
    login.Task.Kind = TaskKind_Request;
    SetPendingId(login.Task, pending);
    login.Source = Module_Configure;
    login.Target = Module_LoginDevice;
    PostTask(login);
}

void CConfigureMdl::HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request)
{
    if (reply.Task.Code != TaskCode::LoginDevice)
        return;
    TaskEnvelope waiting;
    if (TakePendingTask(PendingId(request.Task), waiting) != 0)
        return;
    // The task runs again whatever the login gave: without a login handle it
    // answers -1, so the caller is never left waiting.
    const int result = HandlePtz(waiting, true);
    if (result != 0)
        Answer(waiting, result);
}
