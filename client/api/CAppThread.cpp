/*
 * Carries results from the modules to whoever waits for them, on a thread of its own. PostTask
 * tracks a request in the message center and routes it to the logic module; answers come back
 * through OnModuleResult into the center's inbox, where run picks them up one at a time. Dispatch
 * then pairs a reply with its tracked request, or sends a notification on by its code, to a
 * handle, the data center or the client callback. The message center is the shared meeting point
 * of these steps, so the thread has to end before the center is released.
 */
#include "CAppThread.h"

#include "ApiLog.h"
#include "CDataCenter.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "connectors/CConfigureHandle.h"
#include "connectors/CDevCtrlHandle.h"
#include "connectors/ISocketInterFace.h"
#include "media/CAlarmHandle.h"
#include "media/CDecodeChannelManager.h"
#include "media/CMonitorHandle.h"
#include "media/CPlaybackHandle.h"

#include <QDebug>

namespace {

// DispatchReply asks this before it tests the configure range, so a code listed here goes to the
// monitor handle even if it also lies inside that range.
bool IsMonitorReply(int code)
{
    switch (code) {
    case TaskCode::CloseWindowVideo:
    case TaskCode::CloseChannelVideo:
    case TaskCode::CloseDeviceVideo:
    case TaskCode::ManualRecordStart:
    case TaskCode::ManualRecordStop:
    case TaskCode::RecordStop166:
    case TaskCode::Snapshot:
    case TaskCode::LoginDevice:
    case TaskCode::ConfigureReply285:
    case TaskCode::TalkStart:
    case TaskCode::TalkStop:
        return true;
    default:
        return false;
    }
}

// Asked last, after the configure range; a request code that matches none of the three tests has
// its reply dropped without a message.
bool IsPlaybackReply(int code)
{
    switch (code) {
    case TaskCode::RecordFileQuery:
    case TaskCode::PlaybackStart:
    case TaskCode::DownloadStop:
    case TaskCode::PlaybackPause:
    case TaskCode::PlaybackSeek:
    case TaskCode::PlaybackReply415:
    case 408: // speed and frame steps: their callers wait for their own answers
    case 409:
    case 410:
    case 411:
        return true;
    default:
        return false;
    }
}

// The address itself travels through a numeric argument of NotifyClient; nothing is copied here,
// so the receiver sees the record's own payload.
intptr_t PayloadOf(const TaskRecord &record)
{
    return reinterpret_cast<intptr_t>(record.Payload);
}
} // namespace

CAppThread::CAppThread()
{
    AcquireMakerConnector();
    CDecodeChannelManager::Instance()->Init(CDecodeChannelManager::kDefaultChannels);
    // Registered before the thread starts: a result that arrives in between is pushed to the inbox
    // and found there by the first pass of run.
    CMessageCenter::Instance()->GetLogicMdl()->SetAppCallback(&CAppThread::OnModuleResult, this);
    m_stop.store(false);
    // Comes last so that m_stop is already cleared when run first reads it.
    start(QThread::InheritPriority);
}

CAppThread::~CAppThread()
{
    // Nothing below may run while run is still dispatching, because the dispatch functions use the
    // singletons released here.
    StopAndWait();
    // Every thread stops before anything it uses is released: the alarm
    // thread pushes into the message center's inbox, the playback handle's
    // threads read its play windows.
    CAlarmHandle::WithExisting([](CAlarmHandle &alarms) { alarms.StopThread(-1); });
    CPlaybackHandle::WithExisting([](CPlaybackHandle &playback) { playback.StopThreads(); });
    // The data center's loader asks the message center for its modules.
    if (CDataCenter *data = CDataCenter::Existing())
        data->StopLoadAndWait();
    qCDebug(lcApi) << "CMessageCenter::Release"
                   << "before";
    // PostTask and OnModuleResult look the center up with Existing, so calls that come after it is
    // gone return without doing anything.
    CMessageCenter::Release();
    qCDebug(lcApi) << "CMonitorHandle::UnInstance"
                   << "before";
    CMonitorHandle::UnInstance();
    qCDebug(lcApi) << "CPlaybackHandle::UnInstance"
                   << "before";
    CPlaybackHandle::UnInstance();
    qCDebug(lcApi) << "CAlarmHandle::UnInstance"
                   << "before";
    CAlarmHandle::UnInstance();
    qCDebug(lcApi) << "CConfigureHandle::UnInstance"
                   << "before";
    CConfigureHandle::UnInstance();
    qCDebug(lcApi) << "CDataCenter::UnInstance"
                   << "before";
    // Its destructor still saves the media paths and frees the user stores, so this is more than
    // dropping a pointer.
    ReleaseDataCenter();
    qCDebug(lcApi) << "CDataCenter::UnInstance"
                   << "after";
    qCDebug(lcApi) << "ReleaseMakerConnector"
                   << "before";
    ReleaseMakerConnector();
    qCDebug(lcApi) << "~CAppThread"
                   << "after";
}

void CAppThread::AcquireMakerConnector()
{
    // The maker's SDK is initialised before any device logs in.
    GetSocketInterFace(0, 0);
}

void CAppThread::ReleaseMakerConnector()
{
    // The ONVIF connector goes too: cleaning up its library ends the threads
    // that pull a camera's alarms, which must not outlive the client.
    for (int vendor : {0, 8, 9, 10, 1})
        ReleaseSocketInterFace(0, vendor);
}

void CAppThread::ReleaseDataCenter()
{
    CDataCenter::UnInstance();
}

// Only the device ID is taken from the notification; what gets stored is the data center's own
// record of that device.
void CAppThread::StoreChangedDeviceRecord(const TaskRecord &notification)
{
    CDataCenter::Instance()->SaveDevice(notification.DeviceId);
}

int CAppThread::PostTask(TaskRecord &record)
{
    CMessageCenter *center = CMessageCenter::Existing();
    if (!center)
        return 0;
    // Tracking has to precede Route: a module may answer from another thread at once, and
    // DispatchReply drops a reply whose sequence is not tracked yet. The record is passed by
    // reference because tracking writes the sequence id into it.
    if (record.Kind == TaskKind_Request)
        center->TrackRequest(record);
    center->GetLogicMdl()->Route(record);
    return 0;
}

void CAppThread::StopAndWait()
{
    // The flag is set before the wake-up. The other way round, the loop could wake, still read
    // false and go back to an unlimited wait.
    m_stop.store(true, std::memory_order_release);
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->WakeInboxWaiters();
    // Blocks until run has marked the fence, so it must not be called from the dispatch thread
    // itself.
    m_fence.wait(*this);
}

// Only queues the task, so the module that reports a result does not run handle or client code
// here; that happens later in run. The context pointer is ignored because the center is looked up
// anew.
void CAppThread::OnModuleResult(const TaskEnvelope &envelope, void *)
{
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->PushResult(envelope.Task);
}

void CAppThread::run()
{
    // Kept for the whole loop, which is why the center may be released only after StopAndWait has
    // returned.
    CMessageCenter *center = CMessageCenter::Instance();
    TaskRecord record;
    // The flag is tested before each entry, so entries still queued when the stop comes are not
    // dispatched.
    while (!m_stop.load(std::memory_order_acquire)) {
        if (center->TakeFirst(record) == 0)
            Dispatch(record);
        else
            center->WaitForInbox(-1); // until a result arrives or the stop wakes it
    }
    // Stays the last statement: once the fence is marked, the waiting side goes on to release what
    // the loop used.
    m_fence.markFinished();
}

// Records of another kind, such as requests, are ignored.
void CAppThread::Dispatch(const TaskRecord &record)
{
    if (record.Kind == TaskKind_Reply)
        DispatchReply(record);
    else if (record.Kind == TaskKind_Notify)
        DispatchNotify(record);
}

// Finds the receiver from the code of the original request, not from the reply, and hands both
// records over. A reply without a tracked request is dropped.
void CAppThread::DispatchReply(const TaskRecord &reply)
{
    CMessageCenter *center = CMessageCenter::Existing();
    TaskRecord request;
    if (!center || center->TakeTrackedRequest(reply.Sequence, request) != 0)
        return;
    const int code = request.Code;
    if (IsMonitorReply(code))
        CMonitorHandle::Instance()->HandleResponse(request, reply);
    else if (code >= TaskCode::ConfigureReplyFirst && code <= TaskCode::ConfigureReplyLast)
        CConfigureHandle::Instance()->HandleResponse(request, reply);
    else if (IsPlaybackReply(code))
        CPlaybackHandle::Instance()->OnTaskReply(request, reply);
}

void CAppThread::DispatchNotify(const TaskRecord &n)
{
    const int code = n.Code;
    switch (code) {
    case TaskCode::DeviceStatus:
    case TaskCode::VideoOpened:
    case TaskCode::AlarmVideoObject:
    case TaskCode::VideoEvent6:
    case TaskCode::VideoEvent10:
    case TaskCode::VideoEvent11:
    case TaskCode::VideoEvent12:
    case TaskCode::VideoEvent35:
        CMonitorHandle::Instance()->HandleNotify(n);
        return;
    case TaskCode::DeviceAlarm:
        CAlarmHandle::Instance()->AddAlarmMessage(n);
        return;
    case TaskCode::AlarmEvent:
        // The event's second number comes from the notification's Param2 here, while the other
        // client events in this switch use fixed numbers.
        CMessageCenter::NotifyClient(8, n.Param2, n.DeviceId, n.Param1, n.Value1, n.Value2, 0, 0);
        return;
    case TaskCode::PlaybackEvent:
        CPlaybackHandle::Instance()->HandleNotify(n);
        return;
    case TaskCode::DeviceRecordChanged:
        StoreChangedDeviceRecord(n);
        return;
    case TaskCode::RebootEnded:
    case TaskCode::TimeSyncEnded:
    case TaskCode::DevCtrl28:
    case TaskCode::DeviceLogCleared:
    case TaskCode::DevCtrl38:
        CDevCtrlHandle::Instance()->HandleNotify(n);
        return;
    case TaskCode::PtzMoveEnded:
    case TaskCode::MonitorEvent30:
        // Both codes share one call: PtzMoveEnded becomes event (3, 18) and MonitorEvent30 becomes
        // (3, 19).
        CMessageCenter::NotifyClient(3, code == TaskCode::PtzMoveEnded ? 18 : 19, n.DeviceId, n.Param1, n.Param2,
                                     n.Value2, 0, 0);
        return;
    case TaskCode::MonitorEvent31:
        CMessageCenter::NotifyClient(3, 20, n.DeviceId, n.Param1, n.Param2, 0, 0, 0);
        return;
    case TaskCode::UpgradeProgress:
        // The client hears of the progress before the configure handle processes it. A device ID
        // of -1 is still passed to both and only logged in addition.
        CMessageCenter::NotifyClient(4, 10, n.DeviceId, n.Param1, n.Param2, n.Param3, n.Param4, n.Value1);
        CConfigureHandle::Instance()->OnUpgradeNotify(n);
        if (n.DeviceId == -1)
            qCDebug(lcApi) << "LOT_Notify_UpdateDeviceUpgradeProgress   lDeviceID = -1";
        return;
    case TaskCode::ConfigSessionClosed:
        CConfigureHandle::Instance()->ReleaseConfigSession(n.DeviceId);
        return;
    case TaskCode::SubConnectionBack:
        CMessageCenter::NotifyClient(2, 4, n.DeviceId, n.Value1, 0, 0, 0, 0);
        return;
    case TaskCode::DeviceLogQuery:
        CMessageCenter::NotifyClient(1, 10, n.DeviceId, 0, n.Param1, PayloadOf(n), 0, 0);
        return;
    case TaskCode::DeviceLogQueryEnded:
        CMessageCenter::NotifyClient(1, 11, n.DeviceId, n.Param1, n.Param2, PayloadOf(n), 0, 0);
        return;
    // As a notification this code goes straight to the client, while as a reply it goes to the
    // playback handle. A failure puts the negative Result where success puts Param1 and sends no
    // payload: Result -5 gives (1, 12, device, Value1, -5, 0, 0, 0).
    case TaskCode::RecordFileQuery:
        if (n.Result < 0)
            CMessageCenter::NotifyClient(1, 12, n.DeviceId, n.Value1, n.Result, 0, 0, 0);
        else
            CMessageCenter::NotifyClient(1, 12, n.DeviceId, 0, n.Param1, PayloadOf(n), 0, 0);
        return;
    default:
        // Reached only by codes without a case of their own, so a configure code listed above
        // keeps its special handling. Codes outside the range are dropped.
        if (code >= TaskCode::ConfigFirst && code <= TaskCode::ConfigLast)
            CConfigureHandle::Instance()->HandleNotify(n);
        return;
    }
}
