/*
 * Runs the live-view tasks on preview sessions, which are kept in one map by device, channel and
 * window class. Requests, notifications and login replies enter through three handlers, which find
 * or create the session, act on it and post an answer or a notification back. A task whose device
 * is not logged in can be parked while a login request is posted, and the reply to that login
 * resumes it. The map is guarded by m_sessionMutex, but sessions are used and destroyed outside
 * it, so a session pointer must not be used after its key has been removed.
 */
#include "CMonitorMdl.h"
#include "CDecodeSoftChannel.h"

#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "CPreviewSession.h"
#include "LiveDevices.h"
#include "LiveTask.h"
#include "MediaLog.h"
#include "RecordClock.h"
#include "api/CDataCenter.h"

#include <QDebug>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kStatusNeverTried = 0;
constexpr int kStatusLoggedIn = 2;
// The decoder port on which a snapshot opens a channel that has no open video.
constexpr int kSharedWindow = CDecodeChannelManager::kSharedPort;
constexpr int kWarmUpStepMs = 20;
// Atomic, so the time can be changed while another thread is waiting in WarmUp.
std::atomic<int> g_warmUpMs{2000};

// Without a data center the status reads as never tried, which sends an open through WaitForLogin
// instead of dropping it.
int LoginStatus(int deviceId)
{
    CDataCenter *dc = CDataCenter::Existing();
    return dc ? dc->GetDeviceLoginStatus(deviceId) : kStatusNeverTried;
}

void StoreChannelOpen(int deviceId, int channel, int open, int stream)
{
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->SetChannelOpenState(CDataCenter::ChannelKey(deviceId, channel), open, stream);
}

// Copies just the device and Param1 from the task; the handlers add the other fields, and whatever
// they leave out stays 0.
TaskRecord Notification(int code, const TaskRecord &from)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = TaskKind_Notify;
    r.DeviceId = from.DeviceId;
    r.Param1 = from.Param1;
    return r;
}

// Waits for the first decoded picture of a channel opened only for a
// snapshot, up to the warm-up time.
void WarmUp(CPreviewSession &session)
{
    // The steady clock keeps the wait right when the system time is changed. With 2000 ms and
    // steps of 20 ms there are at most about 100 looks; a time of 0 skips the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_warmUpMs.load());
    while (std::chrono::steady_clock::now() < until) {
        // Looked up again in every round, because the decoder may not exist yet when the wait
        // begins. If the time runs out, the caller still tries its capture.
        CDecodeChannel *channel = CDecodeChannelManager::Instance()->getChannel(session.DecodePort());
        int w = 0, h = 0;
        if (channel && channel->GetPictureSize(&w, &h) && w > 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWarmUpStepMs));
    }
}

} // namespace

CMonitorMdl::CMonitorMdl(CProcessBase *parent) : CProcessBase(parent, false) {}

CMonitorMdl::~CMonitorMdl()
{
    // Stop the thread before the sessions go, so no handler runs on them.
    if (isRunning())
        StopThread(-1);
    WaitFinished();
    // Recordings end while their sessions still exist, so this has to stay ahead of the swap
    // below.
    StopAllRecords();
    StopRecordCheck();
    std::map<QString, std::unique_ptr<CPreviewSession>> sessions;
    {
        // The map is emptied under the lock, but the sessions are destroyed after it is released,
        // since closing a video can take long.
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        sessions.swap(m_sessions);
    }
    sessions.clear(); // each closes its open video
}

void CMonitorMdl::SetSnapshotWarmUpMs(int ms)
{
    g_warmUpMs.store(ms);
}

// Windows 320 to 383 are class 1, 384 to 447 class 2, and every other number, negative ones
// included, class 0. So 383 gives 1, 384 gives 2 and 448 gives 0.
int CMonitorMdl::WindowClass(int windowNo)
{
    if (windowNo >= 384 && windowNo < 448)
        return 2;
    if (windowNo >= 320 && windowNo < 384)
        return 1;
    return 0;
}

// Device 3, channel 0 in window 330 gives "3:0:1". A channel can therefore have one session per
// window class, and these open and close independently.
QString CMonitorMdl::SessionKey(int deviceId, int channel, int windowClass)
{
    return QString("%1:%2:%3").arg(deviceId).arg(channel).arg(windowClass);
}

std::size_t CMonitorMdl::SessionCount() const
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    return m_sessions.size();
}

// Looks at the class 0 session alone. The lock is held during the query, so Remove cannot destroy
// the session meanwhile.
int CMonitorMdl::IsChannelRecording(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    auto it = m_sessions.find(SessionKey(deviceId, channel, 0));
    return it != m_sessions.end() && it->second->ScheduleRecordRuns() ? 1 : 0;
}

// The pointer is still owned by the map and the lock is released on return, so it holds only until
// Remove is called for the key.
CPreviewSession *CMonitorMdl::Find(const QString &key) const
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    auto it = m_sessions.find(key);
    return it == m_sessions.end() ? nullptr : it->second.get();
}

// windowNo matters only for a new session; one that exists keeps its own window. Look-up and
// insertion take the lock separately, so sessions must not be created for the same key from two
// threads at once.
CPreviewSession *CMonitorMdl::FindOrCreate(const QString &key, int deviceId, int channel, int windowNo)
{
    if (CPreviewSession *s = Find(key))
        return s;
    auto session = std::make_unique<CPreviewSession>(deviceId, channel, windowNo);
    CPreviewSession *raw = session.get();
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    m_sessions[key] = std::move(session);
    return raw;
}

// An unknown key is ignored. For a known one, all pointers to the session are invalid after this
// call.
void CMonitorMdl::Remove(const QString &key)
{
    std::unique_ptr<CPreviewSession> gone;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        auto it = m_sessions.find(key);
        if (it == m_sessions.end())
            return;
        gone = std::move(it->second);
        m_sessions.erase(it);
    }
    // Destroyed outside the lock: closing waits for the device.
}

void CMonitorMdl::PostToApp(TaskRecord &task)
{
    CProcessBase::PostToApp(task, Module_Monitor);
}

void CMonitorMdl::Answer(const TaskEnvelope &request, int result)
{
    PostReply(request, result);
}

// Parks the task and posts a copy of it recoded as a login request. The parking number travels in
// Arg11 of the copy, and HandleResponse uses it to find the task again.
void CMonitorMdl::WaitForLogin(const TaskEnvelope &envelope)
{
    // Stored before the copy is changed, so the parked task keeps its own code, kind and Arg11.
    const int pending = StorePendingTask(envelope);
    TaskEnvelope login = envelope;
    login.Task.Code = TaskCode::LoginDevice;
    login.Task.Kind = TaskKind_Request;
    LiveTask::SetArg11(login.Task, pending);
    login.Source = Module_Monitor;
    login.Target = Module_LoginDevice;
    PostTask(login);
}

void CMonitorMdl::HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request)
{
    TaskEnvelope waiting;
    // The parked task is taken out before the reply's code is checked, so it does not stay parked
    // when the reply is of another kind.
    if (TakePendingTask(LiveTask::Arg11(request.Task), waiting) != 0)
        return;
    if (reply.Task.Code != TaskCode::LoginDevice)
        return;
    TaskRecord status = Notification(TaskCode::DeviceStatus, waiting.Task);
    // This notification carries the device number in Param1 and 0 as its device, so both values
    // copied by Notification are replaced.
    status.DeviceId = 0;
    status.Param1 = waiting.Task.DeviceId;
    if (waiting.Task.Code == TaskCode::OpenLiveVideo) {
        // This module runs that window's open itself below; the handle must
        // not post it a second time when it re-runs the device's waiting opens.
        status.Param2 = kStatusServesWindow;
        status.Value2 = waiting.Task.Value2;
    }
    // Posted for a refused login too, and ahead of the result of the open that is resumed below.
    PostToApp(status);
    // The login module answers a login with 0, 1 or 100; its login state
    // tells for certain.
    const int result = reply.Task.Result;
    const bool loggedIn =
        result == 0 || result == 1 || result == 100 || LoginStatus(waiting.Task.DeviceId) == kStatusLoggedIn;
    if (waiting.Task.Code == TaskCode::Snapshot) {
        // Passing true skips the login check; otherwise the task could park itself again and ask
        // for another login.
        if (loggedIn)
            HandleCapture(waiting, true);
        else if (waiting.Task.Param4 == 0)
            Answer(waiting, -1);
    } else if (waiting.Task.Code == TaskCode::OpenLiveVideo) {
        // The open that waited for the login runs now; a refused login is
        // reported as a failed open, so the window does not stay "playing".
        if (loggedIn)
            HandleOpenVideo(waiting, true);
        else
            PostOpenResult(waiting, -1);
    }
}

// The return value is separate from the posted answer. A close by window or channel that finds no
// device or session returns -1 and posts nothing, while a snapshot returns 0 at once, even if it
// is still waiting for the login.
int CMonitorMdl::HandleRequest(const TaskEnvelope &envelope)
{
    if (IsRecordingTask(envelope.Task.Code))
        return HandleRecordingTask(envelope);
    switch (envelope.Task.Code) {
    case TaskCode::CloseWindowVideo:
        return HandleCloseVideoByWndNo(envelope);
    case TaskCode::CloseChannelVideo:
        return HandleCloseVideoByCamera(envelope);
    case TaskCode::CloseDeviceVideo:
        return HandleCloseVideoByDevID(envelope, true);
    case TaskCode::Snapshot:
        HandleCapture(envelope, false);
        return 0;
    default:
        return -1;
    }
}

void CMonitorMdl::HandleNotify(const TaskEnvelope &envelope)
{
    switch (envelope.Task.Code) {
    case TaskCode::OpenLiveVideo:
        HandleOpenVideo(envelope, false);
        return;
    case 171:
    case 172:
        HandleSound(envelope, envelope.Task.Code == 171);
        return;
    case 173:
        HandleSetColor(envelope);
        return;
    case 174:
        HandleSetVolume(envelope);
        return;
    case 175:
        HandleGetVolume(envelope);
        return;
    case 176:
        HandleDisplayPoints(envelope);
        return;
    case 177:
        HandleDisplayRegion(envelope);
        return;
    case 178:
        HandleRenderStatus(envelope);
        return;
    case 179:
        HandleFluency(envelope);
        return;
    case 180:
        HandleOpenGLSupport(envelope);
        return;
    case TaskCode::MonitorCloseDevice:
        HandleCloseVideoByDevID(envelope, false);
        return;
    // The record check arrives as a notification like the others, so it takes its turn with the
    // open and close handlers.
    case kRecordCheckPass:
        CheckRecords(RecordClock::nowSeconds());
        return;
    default:
        return;
    }
}

// The layout differs from that of Notification: the result is in Param1, the stream type in
// Param2, the window in Param3, the channel in Param4 and the device in Value3.
void CMonitorMdl::PostOpenResult(const TaskEnvelope &envelope, int result)
{
    const TaskRecord &t = envelope.Task;
    TaskRecord n = TaskRecord::zeroed();
    n.Code = TaskCode::VideoOpened;
    n.Param1 = result;
    n.Param2 = t.Param2;
    n.Param3 = t.Value2;
    n.Param4 = t.Param1;
    n.DeviceId = 0;
    n.Value3 = t.DeviceId;
    PostToApp(n);
}

// Finds the session for the window's class, reuses it if it already shows the same stream in the
// same window, and otherwise opens the video. afterLogin is true when HandleResponse resumes a
// parked open.
void CMonitorMdl::HandleOpenVideo(const TaskEnvelope &envelope, bool afterLogin)
{
    qCDebug(lcMedia) << "CMonitorMdl::HandleOpenVideo() before";
    const TaskRecord &t = envelope.Task;
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(t.DeviceId, device)) {
        qCDebug(lcMedia) << "CMonitorMdl::HandleOpenVideo() after";
        return;
    }
    const int status = LoginStatus(t.DeviceId);
    if (!afterLogin && status == kStatusNeverTried) {
        WaitForLogin(envelope);
        return;
    }
    // A login was tried but is not complete. The open is dropped without a result; the front keeps
    // unanswered opens and posts them again once the device logs in.
    if (!afterLogin && status != kStatusLoggedIn) {
        qCDebug(lcMedia) << "CMonitorMdl::HandleOpenVideo() after";
        return;
    }
    const int windowNo = int(t.Value2);
    const uintptr_t window = uintptr_t(LiveTask::WindowHandle(windowNo, t.Object));
    const QString key = SessionKey(t.DeviceId, t.Param1, WindowClass(windowNo));
    CPreviewSession *session = FindOrCreate(key, t.DeviceId, t.Param1, windowNo);
    // Asking again for the same stream in the same window just hands over the window handle and
    // reports success. A change of stream, say from 0 to 1, or of window goes on to OpenVideo with
    // the same session.
    if (session->IsOpen() && session->StreamType() == t.Param2 && session->WindowNo() == windowNo) {
        session->ChangePlayWnd(window);
        qCDebug(lcMedia) << "CMonitorMdl::HandleOpenVideo() Mid after";
        PostOpenResult(envelope, 0);
        return;
    }
    session->SetStreamType(t.Param2);
    session->SetBatchOpen(t.Param4 != 0);
    qCDebug(lcMedia) << "pRealsession->OpenVideo()";
    const bool opened = session->OpenVideo(window, windowNo);
    // The open state is stored on success only. A failed open leaves its session in the map, where
    // the next open finds it.
    if (opened)
        StoreChannelOpen(t.DeviceId, t.Param1, 1, t.Param2);
    PostOpenResult(envelope, opened ? 0 : -1);
    qCDebug(lcMedia) << "CMonitorMdl::HandleOpenVideo() after";
}

int CMonitorMdl::HandleCloseVideoByWndNo(const TaskEnvelope &envelope)
{
    qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByWndNo() before";
    const TaskRecord &t = envelope.Task;
    Halvo_DeviceInfo device;
    int result = -1;
    // The class comes from the window being closed, so closing window 330 leaves the channel's
    // class 0 session alone.
    const QString key = SessionKey(t.DeviceId, t.Param1, WindowClass(t.Param2));
    if (LiveDevices::Find(t.DeviceId, device))
        if (CPreviewSession *session = Find(key)) {
            // The channel has moved on to another window of the class since
            // this window's close was asked: that move already stopped this
            // window's decoder, and the other window keeps the video.
            if (session->IsOpen() && session->WindowNo() != t.Param2) {
                // Answered as done, since nothing is left to close. For example, a channel opened
                // in window 2 and then in window 5 keeps playing in 5 when the close of 2 arrives.
                Answer(envelope, 0);
                qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByWndNo() after";
                return 0;
            }
            // Recordings are stopped first, while the session still has its video.
            StopRecordingsBeforeClose(*session, t.Param3 != 0);
            session->CloseVideo(uintptr_t(LiveTask::WindowHandle(t.Param2, t.Object)), int(t.Flags));
            Remove(key);
            StoreChannelOpen(t.DeviceId, t.Param1, 0, 0);
            Answer(envelope, 0);
            result = 0;
        }
    qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByWndNo() after";
    return result;
}

// Closes the class 0 session of the channel; its sessions in windows 320 to 447 stay open.
int CMonitorMdl::HandleCloseVideoByCamera(const TaskEnvelope &envelope)
{
    qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByCamera() before";
    const TaskRecord &t = envelope.Task;
    Halvo_DeviceInfo device;
    int result = -1;
    const QString key = SessionKey(t.DeviceId, t.Param1, 0);
    if (LiveDevices::Find(t.DeviceId, device))
        if (CPreviewSession *session = Find(key)) {
            // Without a decode port there is no video to close, so the session is simply dropped
            // and still answered with 0.
            if (session->DecodePort() >= 0) {
                StopRecordingsBeforeClose(*session, true);
                session->CloseVideo(0, 0);
                StoreChannelOpen(t.DeviceId, t.Param1, 0, 0);
            }
            Remove(key);
            Answer(envelope, 0);
            result = 0;
        }
    qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByCamera() after";
    return result;
}

// Closes the device's open sessions of every window class. It does not look the device up, so it
// also works once the device is gone from the list. With answer false it posts no reply and leaves
// the stored open state as it is.
int CMonitorMdl::HandleCloseVideoByDevID(const TaskEnvelope &envelope, bool answer)
{
    if (answer)
        qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByDevID() before";
    const int deviceId = envelope.Task.DeviceId;
    // The callback calls Remove, which takes m_sessionMutex and destroys the session. The walk
    // must therefore not hold that lock during the callback or touch the session afterwards.
    ForEachSession([&](const QString &key, CPreviewSession &session) {
        if (session.DeviceId() != deviceId || !session.IsOpen())
            return;
        StopRecordingsBeforeClose(session, true);
        qCDebug(lcMedia) << "close channel " << ++m_closedChannels;
        // Read before Remove, because the session no longer exists when the open state is stored.
        const int channel = session.Channel();
        session.CloseVideo(0, 0);
        Remove(key);
        if (answer)
            StoreChannelOpen(deviceId, channel, 0, 0);
    });
    if (answer) {
        Answer(envelope, 0);
        qCDebug(lcMedia) << "CMonitorMdl::HandleCloseVideoByDevID() after";
    }
    return 0;
}

// Takes the picture from the channel's open video, or opens the video just for the snapshot. Any
// status other than logged in leads to a login first, whereas an open is parked only if no login
// was ever tried.
void CMonitorMdl::HandleCapture(const TaskEnvelope &envelope, bool afterLogin)
{
    const TaskRecord &t = envelope.Task;
    if (!afterLogin && LoginStatus(t.DeviceId) != kStatusLoggedIn) {
        WaitForLogin(envelope);
        return;
    }
    const QString key = SessionKey(t.DeviceId, t.Param1, WindowClass(t.Param2));
    // Remembered so that the map ends as it began: a session created for this snapshot is removed,
    // one that was there stays.
    const bool existed = Find(key) != nullptr;
    CPreviewSession *session = FindOrCreate(key, t.DeviceId, t.Param1, kSharedWindow);
    bool openedHere = false;
    const bool wasOpen = session->IsOpen();
    if (!wasOpen) {
        openedHere = session->OpenVideo(0, kSharedWindow);
        if (openedHere)
            WarmUp(*session);
    }
    // A channel that did not open has no picture of its own: the shared
    // decoder still holds the last picture of the channel it showed before.
    const bool ok = (wasOpen || openedHere) && session->CapturePicture(LiveTask::Text(t));
    // Only a video opened for this snapshot is closed; one that was already playing goes on.
    if (openedHere)
        session->CloseVideo(0, 0);
    if (!existed)
        Remove(key);
    // A snapshot asked with the caller's own path is not answered; every
    // other one is, a failed one with -1.
    if (t.Param4 == 0)
        Answer(envelope, ok ? 0 : -1);
}

// Acts on the class 0 session. Without one nothing happens and no event is posted.
void CMonitorMdl::HandleSound(const TaskEnvelope &envelope, bool on)
{
    CPreviewSession *session = Find(SessionKey(envelope.Task.DeviceId, envelope.Task.Param1, 0));
    if (!session)
        return;
    on ? session->OpenSound() : session->CloseSound();
    TaskRecord n = Notification(TaskCode::MonitorEvent30, envelope.Task);
    n.Param2 = on ? 1 : 0;
    n.Param3 = -1;
    PostToApp(n);
}

void CMonitorMdl::HandleSetColor(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session)
        return;
    // The task's Sequence field carries the fourth colour value here, not an order number.
    session->SetColor(t.Param2, t.Param3, LiveTask::Arg11(t), t.Sequence);
    TaskRecord n = Notification(TaskCode::MonitorEvent31, t);
    n.Param2 = -1;
    PostToApp(n);
}

void CMonitorMdl::HandleSetVolume(const TaskEnvelope &envelope)
{
    if (CPreviewSession *session = Find(SessionKey(envelope.Task.DeviceId, envelope.Task.Param1, 0)))
        session->SetVolume(envelope.Task.Param2);
}

// Posts an answer even without a session, so a volume of 0 can also mean that none could be read.
void CMonitorMdl::HandleGetVolume(const TaskEnvelope &envelope)
{
    int volume = 0;
    if (CPreviewSession *session = Find(SessionKey(envelope.Task.DeviceId, envelope.Task.Param1, 0)))
        if (!session->GetVolume(volume))
            volume = 0;
    TaskRecord n = Notification(13, envelope.Task);
    n.Param2 = volume;
    PostToApp(n);
}

void CMonitorMdl::HandleDisplayPoints(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session)
        return;
    const QPoint a = LiveTask::Point(t, 0), b = LiveTask::Point(t, 1);
    session->SetDisplayArea(uintptr_t(t.Object), a.x(), a.y(), b.x(), b.y());
}

void CMonitorMdl::HandleDisplayRegion(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session)
        return;
    const QPoint a = LiveTask::Point(t, 0), b = LiveTask::Point(t, 1);
    session->SetDisplayRegion(uintptr_t(t.Object), a.x(), a.y(), b.x(), b.y(), t.Param2, t.Param3, t.Param4 != 0);
}

void CMonitorMdl::HandleRenderStatus(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    const bool on = t.Param3 != 0;
    // One pass over the sessions, not one per window number of the range.
    const LiveTask::WindowRange range = LiveTask::ClampWindowRange(t.Param1, t.Param2);
    ForEachSession([&](const QString &, CPreviewSession &session) {
        const int port = session.DecodePort();
        // End is exclusive: First 0 and End 4 reach ports 0 to 3. The decode port is compared, not
        // the window number stored in the session.
        if (port >= range.First && port < range.End)
            session.SetRenderStatus(on);
    });
}

void CMonitorMdl::HandleFluency(const TaskEnvelope &envelope)
{
    const int level = envelope.Task.Param1;
    // Also kept in the data center, so the level is recorded even when no session exists to take
    // it.
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->SetFluencyLevel(level);
    ForEachSession([&](const QString &, CPreviewSession &session) { session.SetFluencyLevel(level); });
}

// Nothing in the task is used, and no answer is posted from here.
void CMonitorMdl::HandleOpenGLSupport(const TaskEnvelope &)
{
    CDecodeSoftChannel::ProbeOpenGLOnce();
}
