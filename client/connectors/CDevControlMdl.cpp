/*
 * Carries out talk and maintenance tasks for a device: start and stop talk, reboot, clock sync and
 * log clearing. HandleRequest and HandleNotify pick the task by its code, and the work is done by
 * a talk session found or created for the device id. Outcomes leave by two ways: a message to the
 * client or app, and a reply to the requester through Answer. The module holds the sessions and
 * clears them in its destructor.
 */
#include "CDevControlMdl.h"

#include "CTalkSession.h"
#include "ConnectorsLog.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"

#include <QDebug>

namespace {

enum : int32_t
{
    TaskRebootDevice = 355,
    TaskSycDeviceTime = 356,
    TaskClearDevLog = 358,
};

// Kept apart from -1, which StartTalk uses when the device is not known.
constexpr int kTalkFailed = -3;

} // namespace

CDevControlMdl::CDevControlMdl(CProcessBase *parent) : CProcessBase(parent, false) {}

CDevControlMdl::~CDevControlMdl()
{
    // Each session stops its talk as it goes.
    m_sessions.Clear();
}

CTalkSession *CDevControlMdl::FindOrCreateSession(const QString &name, int deviceId)
{
    return m_sessions.FindOrCreate(name, deviceId);
}

std::size_t CDevControlMdl::SessionCount() const
{
    return m_sessions.Size();
}

// Returns -1 for a code it does not handle; otherwise the result of the task's own method.
int CDevControlMdl::HandleRequest(const TaskEnvelope &envelope)
{
    switch (envelope.Task.Code) {
    case TaskCode::TalkStart:
        return StartTalk(envelope);
    case TaskCode::TalkStop:
        return StopTalk(envelope, true);
    case TaskRebootDevice:
    case TaskSycDeviceTime:
    case TaskClearDevLog:
        return Maintain(envelope);
    default:
        return -1;
    }
}

// Both codes stop the talk, but only TalkStop tells the client about it.
void CDevControlMdl::HandleNotify(const TaskEnvelope &envelope)
{
    if (envelope.Task.Code == TaskCode::TalkStop)
        StopTalk(envelope, true);
    else if (envelope.Task.Code == TaskCode::DevCtrlStopDeviceTalk)
        StopTalk(envelope, false);
}

// Stop tasks can also come in as notifications, which nobody waits on, so only a request gets a
// reply.
void CDevControlMdl::Answer(const TaskEnvelope &request, int result)
{
    if (request.Task.Kind != TaskKind_Request)
        return;
    TaskEnvelope reply;
    MakeReply(request, reply, result);
    PostTask(reply);
}

void CDevControlMdl::Notify(int code, int deviceId, int result)
{
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task.Code = code;
    e.Task.Kind = TaskKind_Notify;
    e.Task.DeviceId = deviceId;
    e.Task.Result = result;
    e.Source = Module_DevControl;
    e.Target = Module_App;
    PostTask(e);
}

void CDevControlMdl::PostNotify28(int deviceId, int result)
{
    Notify(TaskCode::DevCtrl28, deviceId, result);
}

// Returns 0 when the talk runs, -1 for an unknown device and -3 when the session could not start.
// The client is told in each case, but a reply is posted only on success.
int CDevControlMdl::StartTalk(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CTalkSession *session = FindOrCreateSession(QString(), t.DeviceId);
    CDataCenter *dc = CDataCenter::Existing();
    if (!dc || !dc->GetDeviceInfo(t.DeviceId)) {
        // The requester learns of the refusal like of any failed start.
        CMessageCenter::NotifyClient(1, 5, t.DeviceId, -1, 0, 0, 0, 0);
        return -1;
    }
    // The mode has to be set before Start, which opens the talk.
    session->SetTalkMode(t.Param1);
    const bool ok = session->Start();
    const int result = ok ? 0 : kTalkFailed;
    qCDebug(lcConnectors) << "********************Open Talk******************** result = " << ok;
    CMessageCenter::NotifyClient(1, 5, t.DeviceId, result, 0, 0, 0, 0);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

// With report false the talk is stopped silently: no client message, no reply, and 0 whatever the
// session returned.
int CDevControlMdl::StopTalk(const TaskEnvelope &envelope, bool report)
{
    const TaskRecord &t = envelope.Task;
    CTalkSession *session = FindOrCreateSession(QString(), t.DeviceId);
    const int result = session->Stop() ? 1 : 0;
    if (!report)
        return 0;
    qCDebug(lcConnectors) << "********************Stop Talk******************** result = " << result;
    CMessageCenter::NotifyClient(1, 6, t.DeviceId, result, 0, 0, 0, 0);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

// Runs one maintenance call on the session and raises the notification that belongs to it,
// whatever the result. The reply to the requester follows only on a result of 0.
int CDevControlMdl::Maintain(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CTalkSession *session = FindOrCreateSession(QString(), t.DeviceId);
    uint8_t result = 0;
    int notify = TaskCode::RebootEnded;
    switch (t.Code) {
    case TaskRebootDevice:
        result = session->RebootDevice();
        break;
    case TaskClearDevLog:
        result = session->ClearDeviceLog();
        notify = TaskCode::DeviceLogCleared;
        break;
    // Stands for the clock sync, the only other code HandleRequest sends here. A new code added
    // there without a case of its own would set the device's clock.
    default:
        result = session->SyncDeviceTime();
        notify = TaskCode::TimeSyncEnded;
        break;
    }
    Notify(notify, t.DeviceId, result);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}
