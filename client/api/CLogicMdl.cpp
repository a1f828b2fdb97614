/*
 * Creates, starts and stops the module threads and passes task envelopes between them. A task from
 * the application enters through Route, which addresses it to the module that owns its code and
 * puts it in the router's own queue. HandleDirect passes an envelope to the target module's queue,
 * to the application's callback, or handles it as the router's own. The module pointers are set in
 * the constructor and cleared in the destructor, so they are read without a lock in between.
 */
#include "CLogicMdl.h"

#include "ShutdownTrace.h"
#include "connectors/CConfigureMdl.h"
#include "connectors/CDevControlMdl.h"
#include "connectors/CLoginDeviceMdl.h"
#include "media/CMonitorMdl.h"
#include "media/CPlayBackMdl.h"
#include "media/CRecordMdl.h"

namespace {
constexpr int kInheritPriority = 7;

// Waits for the thread before deleting, as a running thread would go on using the freed object.
// The pointer comes by reference so that the member itself becomes null.
template <typename T> void DeleteModule(const char *trace, T *&module)
{
    TraceShutdownStep(trace);
    if (module)
        module->WaitFinished();
    delete module;
    module = nullptr;
}
} // namespace

CLogicMdl::CLogicMdl(bool startThreads) : CProcessBase(nullptr, true)
{
    // All modules are created before the first thread starts, so a module that looks up another
    // through the router finds it. The record module gets no router and is not started here;
    // StartRecordThread does that later.
    m_monitorMdl = new CMonitorMdl(this);
    m_logDevMdl = new CLoginDeviceMdl(this);
    m_cfgMdl = new CConfigureMdl(this);
    m_devCtrlMdl = new CDevControlMdl(this);
    m_playbackMdl = new CPlayBackMdl(this);
    m_recordMdl = new CRecordMdl();
    if (!startThreads)
        return;
    m_monitorMdl->Start(kInheritPriority);
    m_logDevMdl->Start(kInheritPriority);
    m_cfgMdl->Start(kInheritPriority);
    m_devCtrlMdl->Start(kInheritPriority);
    m_playbackMdl->Start(kInheritPriority);
    // The router starts last, when the modules it delivers to have been started.
    Start(kInheritPriority);
}

CLogicMdl::~CLogicMdl()
{
    TraceShutdownStep("StopThread() before");
    // The router's own thread ends first, so it no longer forwards envelopes to modules that are
    // about to be deleted.
    StopThread(-1);
    WaitFinished();
    TraceShutdownStep("StopAllThread() before");
    // All modules are told to stop before the first is deleted, since one that still runs could
    // reach another through the router.
    StopAllThread();
    DeleteModule("SAFE_DELETE(m_monitorMdl) before", m_monitorMdl);
    DeleteModule("SAFE_DELETE(m_logDevMdl) before", m_logDevMdl);
    DeleteModule("SAFE_DELETE(m_cfgMdl) before", m_cfgMdl);
    DeleteModule("SAFE_DELETE(m_devCtrlMdl) before", m_devCtrlMdl);
    DeleteModule("SAFE_DELETE(m_playbackMdl) before", m_playbackMdl);
    delete m_recordMdl;
    m_recordMdl = nullptr;
}

void CLogicMdl::StopAllThread()
{
    TraceShutdownStep("m_recordMdl->stopRecordThread() before");
    m_recordMdl->stopRecordThread();
    TraceShutdownStep("m_monitorMdl->StopThread() before");
    m_monitorMdl->StopThread(-1);
    TraceShutdownStep(" m_logDevMdl->StopThread before");
    m_logDevMdl->StopThread(-1);
    TraceShutdownStep("m_cfgMdl->StopThread() before");
    m_cfgMdl->StopThread(-1);
    TraceShutdownStep("m_devCtrlMdl->StopThread() before");
    m_devCtrlMdl->StopThread(-1);
    TraceShutdownStep("  m_playbackMdl->StopThread() before");
    m_playbackMdl->StopThread(-1);
    TraceShutdownStep("  m_playbackMdl->StopThread() after");
}

void CLogicMdl::Route(const TaskRecord &record)
{
    TaskEnvelope envelope;
    envelope.Task = record;
    envelope.Source = Module_App;
    envelope.Target = TaskCode::OwnerOf(record.Code);
    // Stamped when the task is posted, not when it is delivered, so the envelope shows the user
    // generation it belongs to even if the user changes while it is queued.
    envelope.UserGeneration = m_logDevMdl ? m_logDevMdl->UserGeneration() : 0;
    Enqueue(envelope);
}

// Shares its mutex with the call in HandleDirect. Once this returns, the old callback is no longer
// running and its argument may go. The callback itself must not call this method: the mutex is not
// recursive and the thread would block itself.
void CLogicMdl::SetAppCallback(AppCallback callback, void *argument)
{
    std::lock_guard<std::mutex> lock(m_appMutex);
    m_appCallback = callback;
    m_appArgument = argument;
}

bool CLogicMdl::IsRecording(int deviceId, int channel)
{
    return m_monitorMdl->IsChannelRecording(deviceId, channel) == 1;
}

void CLogicMdl::StartRecordThread()
{
    m_recordMdl->startRecordThread();
}

void CLogicMdl::QueueLoginNow(int deviceId)
{
    m_logDevMdl->QueueLoginNow(deviceId);
}

void CLogicMdl::QueueLoginLater(int deviceId)
{
    m_logDevMdl->QueueLoginLater(deviceId);
}

void CLogicMdl::LogoutAndQueueLogin(int deviceId)
{
    m_logDevMdl->LogoutAndQueueLogin(deviceId);
}

void CLogicMdl::EnableAutoModifyIp(bool enable)
{
    m_logDevMdl->EnableAutoModifyIp(enable);
}

void CLogicMdl::StartLinkCheck()
{
    m_logDevMdl->StartLinkCheck();
}

// The application and the router itself give null, which HandleDirect relies on to tell them from
// modules. The record module has no id here.
CProcessBase *CLogicMdl::Module(int moduleId) const
{
    switch (moduleId) {
    case Module_Monitor:
        return m_monitorMdl;
    case Module_DevControl:
        return m_devCtrlMdl;
    case Module_PlayBack:
        return m_playbackMdl;
    case Module_Configure:
        return m_cfgMdl;
    case Module_LoginDevice:
        return m_logDevMdl;
    default:
        return nullptr;
    }
}

void CLogicMdl::HandleDirect(const TaskEnvelope &envelope)
{
    if (CProcessBase *module = Module(envelope.Target)) {
        module->Enqueue(envelope);
        return;
    }
    if (envelope.Target == Module_App) {
        // Held while calling, so that pushes into the inbox stay in order.
        std::lock_guard<std::mutex> lock(m_appMutex);
        // Without a callback the envelope is dropped.
        if (m_appCallback)
            m_appCallback(envelope, m_appArgument);
        return;
    }
    // The router has no parent, so its own requests get no reply.
    HandleByKind(envelope, nullptr);
}

// Reacts to DeviceOffline only. The monitor module is told to close the device and the control
// module to stop its talk, each with its own code. Both go straight into the module queues, not
// through HandleDirect.
void CLogicMdl::HandleNotify(const TaskEnvelope &envelope)
{
    if (envelope.Task.Code != TaskCode::DeviceOffline)
        return;
    TaskEnvelope forward = TaskEnvelope::zeroed();
    forward.Task.Kind = TaskKind_Notify;
    forward.Task.DeviceId = envelope.Task.DeviceId;
    forward.Source = Module_Logic;
    forward.Target = Module_Monitor;
    forward.Task.Code = TaskCode::MonitorCloseDevice;
    m_monitorMdl->Enqueue(forward);
    forward.Target = Module_DevControl;
    forward.Task.Code = TaskCode::DevCtrlStopDeviceTalk;
    m_devCtrlMdl->Enqueue(forward);
}
