/*
 * Routes the configure module's requests by task code to the methods that serve them, and posts
 * its notifications and delayed answers. Requests and tasks resumed after a login run under
 * m_taskMutex, so they do not overlap. A task that lacks a login is stored by WaitForLogin, whose
 * login request carries the stored id. HandleResponse takes the task back by that id and runs it
 * again.
 */
#include "CConfigureMdl.h"

#include "CDeviceConfigSession.h"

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

CConfigureMdl::CConfigureMdl(CProcessBase *parent)
    : CProcessBase(parent, false), m_logSearch([this](const TaskRecord &n) { NotifyApp(n); }, &CConfigureMdl::Connector)
{
    RegisterUpgradeTarget(true);
}

CConfigureMdl::~CConfigureMdl()
{
    // No upgrade callback reaches the module from here on.
    RegisterUpgradeTarget(false);
    std::vector<int> upgrading;
    {
        // Only the ids are collected under the lock; EndUpgrade then runs with the mutex free and
        // with no iteration over m_upgrades in progress.
        std::lock_guard<std::mutex> lock(m_upgradeMutex);
        for (const auto &entry : m_upgrades)
            upgrading.push_back(entry.first);
    }
    for (int device : upgrading)
        EndUpgrade(device);
    // Each session closes its configuration-module instance.
    m_sessions.Clear();
}

int CConfigureMdl::HandleRequest(const TaskEnvelope &envelope)
{
    // HandleResponse and WithSession take the same mutex, so a synchronous session call waits for
    // a running task.
    std::lock_guard<std::mutex> lock(m_taskMutex);
    return Dispatch(envelope);
}

void CConfigureMdl::HandleNotify(const TaskEnvelope &envelope)
{
    if (envelope.Task.Code == kLanSearchRequest)
        SearchLanDevices();
}

// HandleRequest already holds m_taskMutex here; a handler that locked it again would deadlock.
int CConfigureMdl::Dispatch(const TaskEnvelope &envelope)
{
    const int code = envelope.Task.Code;
    if (code >= 253 && code <= 262)
        return HandlePtz(envelope, false);
    switch (code) {
    case 263:
    case kBitRateTask:
    case kBitRateFrameTask:
        return GetDeviceConfig(envelope);
    case 264:
        return SetDeviceConfig(envelope);
    case 267:
        return GetChannelNames(envelope);
    case 268:
        return GetDecoderStatus(envelope);
    case 269:
        return GetOemDeviceStatus(envelope);
    case 270:
    case 271:
        return ConfigByFunction(envelope, code == 271);
    case 273:
        return SetFishEyeMode(envelope);
    case 272:
        return StartUpgrade(envelope);
    case 274:
        return ReleaseSession(envelope);
    case 276:
        return m_logSearch.Run(envelope.Task);
    case 278:
        return ReadDeviceInfoBlock(envelope);
    case 280:
    case 281:
    case 283:
    case 285:
        return DecoderCommand(envelope, false);
    default:
        return -1;
    }
}

void CConfigureMdl::Answer(const TaskEnvelope &request, int result)
{
    TaskEnvelope reply;
    MakeReply(request, reply, result);
    PostTask(reply);
}

void CConfigureMdl::NotifyApp(TaskRecord fields)
{
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task = fields;
    e.Task.Kind = TaskKind_Notify;
    e.Source = Module_Configure;
    e.Target = Module_App;
    PostTask(e);
}

// Everything but these four fields stays zero, so callers set Object, Result and the other
// parameters afterwards.
TaskRecord CConfigureMdl::NotificationOf(int32_t code, const TaskRecord &task)
{
    TaskRecord n = TaskRecord::zeroed();
    n.Code = code;
    n.DeviceId = task.DeviceId;
    n.Param1 = task.Param1;
    n.Param2 = task.Param2;
    return n;
}

void CConfigureMdl::NotifyDirection(const TaskRecord &task, int result)
{
    TaskRecord n = NotificationOf(kPtzDirectionNotify, task);
    n.Result = result;
    NotifyApp(n);
}

void CConfigureMdl::WaitForLogin(const TaskEnvelope &envelope)
{
    // Stored first, because the login request needs the id and its reply must find the task.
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
    // The id is read from the login request this module posted, not from the reply.
    TaskEnvelope waiting;
    if (TakePendingTask(PendingId(request.Task), waiting) != 0)
        return;
    // The task runs again whatever the login gave: without a login handle it
    // answers -1, so the caller is never left waiting.
    std::lock_guard<std::mutex> lock(m_taskMutex);
    // Passing true marks the second run, after the login attempt. A result of 0 posts no answer
    // here.
    const int result = waiting.Task.Code == 285 ? DecoderCommand(waiting, true) : HandlePtz(waiting, true);
    if (result != 0)
        Answer(waiting, result);
}
