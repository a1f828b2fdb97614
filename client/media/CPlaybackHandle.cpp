/*
 * Runs the playback windows and the downloads. Play type 2 is a remote playback, steered by task
 * records posted to the playback module; type 3 is a local file, steered straight through the
 * window's decode channel. A request carries only an id, so its file list or time span is stored
 * in the session table before it is posted. File ends are handled on the handle's event thread and
 * progress on a second thread, while callers use their own. m_mutex guards the watch map, the
 * local windows and the request counter; m_replyMutex guards the answers that PostAndWait
 * collects.
 */
#include "CPlaybackHandle.h"

#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "CPlaybackSessionTable.h"
#include "FixedText.h"
#include "LocalRecordIndex.h"
#include "MediaLog.h"
#include "PlaybackTask.h"
#include "api/CAppThread.h"
#include "api/CMessageCenter.h"
#include "api/PlayWindow.h"

#include <QDateTime>
#include <QMetaObject>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Shared by all handles and atomic, since it may be set while other threads wait; each wait reads
// it once at its start, so a change affects later waits only.
std::atomic<int> g_replyTimeoutMs{5000};
// Returned by PostAndWait on a time-out. Its callers test only for 0, so a missing answer counts
// as a refusal.
constexpr int kNoReply = -100;
constexpr int kKeptReplies = 256;
constexpr int kProgressPeriodMs = 1000;
// The kind byte of a manually recorded local file.
constexpr uint8_t kManualRecordKind = 2;

// Per mille of t inside [begin, end); 0 for an empty span.
int PerMille(int64_t t, int64_t begin, int64_t end)
{
    // Also keeps the division below from a zero divisor.
    if (end <= begin)
        return 0;
    // With begin 100 and end 300, t 150 gives 50 * 1000 / 200 = 250; t 400 gives 1500 and is cut
    // to 1000, t 50 gives -250 and is raised to 0.
    return int(qBound(int64_t(0), (t - begin) * 1000 / (end - begin), int64_t(1000)));
}

// Fields a caller leaves alone stay 0, and some requests rely on it: a pause with DeviceId 0 is
// the one sent to resume.
TaskRecord Request(int code)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = TaskKind_Request;
    return r;
}

} // namespace

void CPlaybackHandle::SetReplyTimeoutMs(int ms)
{
    g_replyTimeoutMs = ms;
}

// The object moves to its own event thread, so the queued Sig_FileEnd runs Slot_FileEnd there and
// not on the player's thread that emits it. The progress thread starts last, after the event
// thread is running.
CPlaybackHandle::CPlaybackHandle()
{
    m_eventThread.setObjectName(QStringLiteral("PlaybackHandle"));
    moveToThread(&m_eventThread);
    connect(this, &CPlaybackHandle::Sig_FileEnd, this, &CPlaybackHandle::Slot_FileEnd, Qt::QueuedConnection);
    m_eventThread.start();
    m_progress = std::thread([this] { ProgressLoop(); });
}

CPlaybackHandle::~CPlaybackHandle()
{
    // Both threads end first, so that no file-end slot can open a next file and no progress round
    // can run while the windows below are being stopped.
    StopThreads();
    std::set<int> local;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied, because StopWindow takes m_mutex itself and also erases from this set; looping
        // under the lock would deadlock and upset the iteration.
        local = m_localWindows;
    }
    for (int window : local)
        StopWindow(window, nullptr);
}

void CPlaybackHandle::StopThreads()
{
    {
        // Set under the lock that ProgressLoop holds between its test of the flag and its wait, so
        // the wake-up cannot fall between the two and be missed.
        std::lock_guard<std::mutex> lock(m_progressMutex);
        m_stopProgress = true;
    }
    m_progressWake.notify_all();
    // A progress round that is already running finishes first, including the list callbacks it
    // makes.
    if (m_progress.joinable())
        m_progress.join();
    m_eventThread.quit();
    m_eventThread.wait();
}

int CPlaybackHandle::NextRequestId()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextRequest++;
}

// Null when there is no message center or the number is below kFirstWindow. Callers must test the
// result, as they do for a window that does not exist.
PlayWindow *CPlaybackHandle::Window(int window) const
{
    CMessageCenter *center = CMessageCenter::Existing();
    return center && window >= kFirstWindow ? center->GetPlaybackWindow(window) : nullptr;
}

CDecodeChannel *CPlaybackHandle::Channel(int window) const
{
    return window >= 0 ? CDecodeChannelManager::Instance()->getChannel(window) : nullptr;
}

// PostTask gives the task its sequence number in place; the same number comes back in the request
// of OnTaskReply and pairs an answer with its waiter.
int CPlaybackHandle::Post(TaskRecord &task)
{
    CAppThread::PostTask(task);
    return task.Sequence;
}

// Blocks the caller until OnTaskReply files the answer or the time-out passes. It must not run on
// the thread that delivers the replies, or it would always sit out the whole time-out.
int CPlaybackHandle::PostAndWait(TaskRecord &task)
{
    const int sequence = Post(task);
    std::unique_lock<std::mutex> lock(m_replyMutex);
    // The condition is tested before the first sleep, so an answer that arrives between the post
    // and this lock is still found.
    const bool answered = m_replyWake.wait_for(lock, std::chrono::milliseconds(g_replyTimeoutMs.load()),
                                               [&] { return m_replies.count(sequence) != 0; });
    if (!answered)
        return kNoReply;
    const int result = m_replies[sequence];
    // Taken out once read, so that answers already used do not fill the limited store.
    m_replies.erase(sequence);
    return result;
}

void CPlaybackHandle::OnTaskReply(const TaskRecord &request, const TaskRecord &reply)
{
    {
        std::lock_guard<std::mutex> lock(m_replyMutex);
        m_replies[request.Sequence] = reply.Result;
        // Answers nobody waits for are kept only for a while.
        while (m_replies.size() > size_t(kKeptReplies))
            m_replies.erase(m_replies.begin());
    }
    m_replyWake.notify_all();
}

// State is 0 for a start and 1 for a stop; remote is 1 for a device playback and 0 for a local
// file.
void CPlaybackHandle::NotifyPlaybackState(int deviceId, int channel, int state, int window, int remote)
{
    CMessageCenter::NotifyClient(3, 15, deviceId, channel, state, 0, window, remote);
}

// ----- remote playback -----

bool CPlaybackHandle::PlaybackDeviceFiles(const PlaybackFileList &list)
{
    // The window's old playback is stopped before its fields are overwritten, since the stop needs
    // the old handle, type, device and channel.
    StopPlayback(list.Window);
    PlayWindow *w = Window(list.Window);
    if (!w || !list.IndexInside())
        return false;
    // Stored before the post below, because the request names the list by id alone. True from this
    // method means the open was posted, not that the device accepted it.
    CPlaybackSessionTable::Instance()->StoreFileList(list.RequestId, list);
    w->SetDeviceId(list.DeviceId);
    w->SetChannel(list.Channel);
    w->SetPlayHandle(list.RequestId);
    w->SetPlaySpeed(PlayWindow::kNormalSpeed);
    w->SetPlayType(2);
    w->SetPlayState(1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_watch[list.Window] = list.Window;
    }
    TaskRecord open = Request(TaskCode::PlaybackStart);
    open.Param1 = list.RequestId;
    open.Param2 = PlaybackKind_File;
    Post(open);
    NotifyPlaybackState(list.DeviceId, list.Channel, 0, list.Window, 1);
    return true;
}

// Ends the file that plays and, unless last is set, opens another one of the same list. A negative
// nextIndex means the following entry. It returns false, with nothing posted, when the list is
// gone or the window has since taken another handle.
bool CPlaybackHandle::StopOrNextFile(int id, bool last, int nextIndex, int *sequence)
{
    PlaybackFileList list;
    if (!CPlaybackSessionTable::Instance()->FindFileList(id, &list))
        return false;
    PlayWindow *w = Window(list.Window);
    if (!w || w->GetPlayHandle() != id)
        return false;
    // The stop is posted ahead of the next open under the same id, so the order of the two posts
    // matters. DeviceId tells a final stop (1) from a change of file (0).
    TaskRecord stop = Request(TaskCode::DownloadStop);
    stop.Param1 = id;
    stop.Param2 = PlaybackKind_File;
    stop.DeviceId = last ? 1 : 0;
    stop.Value2 = list.Window;
    stop.Param4 = w->GetChannel();
    stop.Value3 = w->GetDeviceId();
    const int seq = Post(stop);
    if (sequence)
        *sequence = seq;
    if (last) {
        w->Reset();
        return true;
    }
    // Read now, because the window goes back to normal speed before the next open.
    const int speed = w->GetPlaySpeed();
    bool inside = false;
    CPlaybackSessionTable::Instance()->UpdateFileList(id, [&](PlaybackFileList &l) {
        l.CurrentIndex = nextIndex >= 0 ? nextIndex : l.CurrentIndex + 1;
        inside = l.IndexInside();
    });
    // Reached when the new index lies outside the list, and also when the list vanished before the
    // update, as inside then stays false.
    if (!inside) {
        w->Reset();
        return true;
    }
    // ApplySpeed counts its steps from normal speed. Without this reset, a window at twice normal
    // would take one more step and be recorded at four times normal.
    w->SetPlaySpeed(PlayWindow::kNormalSpeed);
    TaskRecord open = Request(TaskCode::PlaybackStart);
    open.Param1 = id;
    open.Param2 = PlaybackKind_File;
    Post(open);
    // The next file plays at the speed the last one had.
    ApplySpeed(list.Window, speed, true);
    return true;
}

// Brings a freshly opened file from normal speed to the given one by single doublings or halvings,
// at most three either way.
void CPlaybackHandle::ApplySpeed(int window, int speed, bool remote)
{
    int steps = 0;
    // Four times normal is halved twice, giving 2 steps; a quarter of normal is doubled twice in
    // the next loop, giving -2. The limit of three also ends that loop for a speed of 0, which
    // doubling would never raise.
    for (int s = speed; s > PlayWindow::kNormalSpeed && steps < 3; s /= 2)
        ++steps;
    for (int s = speed; s < PlayWindow::kNormalSpeed && steps > -3; s *= 2)
        --steps;
    if (!remote) {
        // Each local step goes through SpeedStep, which changes the decoder, records the speed and
        // tells the client.
        for (; steps > 0; --steps)
            FastPlayback(window);
        for (; steps < 0; ++steps)
            SlowPlayback(window);
        return;
    }
    // Remote: the steps follow the open in the module's queue; nobody waits.
    PlayWindow *w = Window(window);
    if (!w)
        return;
    for (; steps != 0; steps += steps > 0 ? -1 : 1) {
        const bool faster = steps > 0;
        TaskRecord step = Request(faster ? 408 : 409);
        step.DeviceId = w->GetPlayHandle();
        step.Value2 = window;
        Post(step);
        // The speed is recorded without waiting for the answer, unlike in SpeedStep.
        w->SetPlaySpeed(faster ? w->GetPlaySpeed() * 2 : w->GetPlaySpeed() / 2);
    }
}

void CPlaybackHandle::StopPlayback(int window)
{
    StopWindow(window, nullptr);
}

// Ends whatever the window plays; a window of another type than 2 or 3 is left alone.
// stopSequence, if given, is written only when a remote stop was posted, so a caller can start it
// at 0 and see whether there is an answer to wait for.
void CPlaybackHandle::StopWindow(int window, int *stopSequence)
{
    PlayWindow *w = Window(window);
    if (!w)
        return;
    // Type, device and channel are read before Reset so that the notification can still name what
    // was stopped.
    const int type = w->GetPlayType();
    const int deviceId = w->GetDeviceId();
    const int channel = w->GetChannel();
    if (type == 2) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_watch.erase(window);
        }
        StopOrNextFile(w->GetPlayHandle(), true, -1, stopSequence);
        // StopOrNextFile returns early when the list is gone or the handle differs; this reset
        // frees the window in those cases too.
        w->Reset();
        NotifyPlaybackState(deviceId, channel, 1, window, 1);
    } else if (type == 3) {
        if (CDecodeChannel *c = Channel(window)) {
            // The callback comes off before the stop and the close, so that an end reported while
            // closing cannot queue a move to the next file.
            c->SetFileEndCallback(nullptr, nullptr);
            c->CloseSound();
            c->Stop();
            c->CloseFile();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_watch.erase(window);
            m_localWindows.erase(window);
        }
        w->Reset();
        NotifyPlaybackState(deviceId, channel, 1, window, 0);
    }
}

void CPlaybackHandle::StopAllPlayback()
{
    for (int window = kFirstWindow; window <= kLastWindow; ++window)
        StopPlayback(window);
}

int CPlaybackHandle::GetPlaybackStatus(int window, int *playType)
{
    PlayWindow *w = Window(window);
    if (!w)
        return 0;
    if (playType)
        *playType = w->GetPlayType();
    return w->GetPlayState();
}

// Answers for local playback only: a remote or idle window gives -23, the same as a window that
// does not exist.
int CPlaybackHandle::GetPlaySpeed(int window)
{
    PlayWindow *w = Window(window);
    if (!w || w->GetPlayType() != 3)
        return -23;
    return w->GetPlaySpeed();
}

// Toggles between playing and paused, and also leaves single-step mode. The result is true on
// every path, so a refusal shows only in the unchanged play state.
bool CPlaybackHandle::PausePlayback(int window)
{
    PlayWindow *w = Window(window);
    if (!w)
        return true;
    const int type = w->GetPlayType();
    if (type != 2 && type != 3)
        return true;
    const int state = w->GetPlayState();
    if (type == 2) {
        TaskRecord pause = Request(TaskCode::PlaybackPause);
        pause.Param1 = w->GetPlayHandle();
        pause.Value2 = window;
        pause.Param4 = -1;
        // State 2 sends DeviceId 0 and goes on to 1; state 1 sends DeviceId 1 and goes to 2; state
        // 4, set by a remote frame step, sends Value1 1 and returns to 1. For other states a pause
        // is sent and the state is kept.
        int next = state;
        if (state == 2) {
            next = 1;
        } else if (state == 1) {
            pause.DeviceId = 1;
            next = 2;
        } else if (state == 4) {
            pause.Value1 = 1;
            next = 1;
        } else {
            pause.DeviceId = 1;
        }
        // The state follows only a pause the device took.
        if (PostAndWait(pause) == 0) {
            w->SetPlayState(next);
            w->SetPlaySpeed(PlayWindow::kNormalSpeed);
        }
        return true;
    }
    CDecodeChannel *c = Channel(window);
    if (!c)
        return true;
    w->SetPlaySpeed(PlayWindow::kNormalSpeed);
    bool paused = false;
    if (state == 4) {
        c->StartPreview();
        w->SetPlayState(1);
    } else {
        // Pauses only from state 1; from any other state here it resumes.
        c->Pause(state == 1);
        paused = state == 1;
        w->SetPlayState(paused ? 2 : 1);
    }
    CMessageCenter::NotifyClient(3, 14, w->GetDeviceId(), w->GetChannel(), paused ? 1 : 0, 0, 0, 0);
    return true;
}

// One doubling or halving for both kinds of playback. The window's speed and the client's notice
// follow only after the step has been taken, so a refused remote step leaves them as they were.
bool CPlaybackHandle::SpeedStep(int window, bool faster)
{
    PlayWindow *w = Window(window);
    if (!w)
        return false;
    const int type = w->GetPlayType();
    const int speed = w->GetPlaySpeed();
    CDecodeChannel *c = Channel(window);
    // Steps are refused while paused and at either speed limit. A decode channel is required for
    // remote playback as well, although only the local branch uses it.
    if ((type != 2 && type != 3) || w->GetPlayState() == 2 || !c || (faster && speed >= kMaxSpeed) ||
        (!faster && speed <= kMinSpeed))
        return false;
    const int next = faster ? speed * 2 : speed / 2;
    if (type == 2) {
        TaskRecord step = Request(faster ? 408 : 409);
        step.DeviceId = w->GetPlayHandle();
        step.Param1 = next;
        step.Value2 = window;
        // A step the device refused changes neither the speed nor the level.
        if (PostAndWait(step) != 0)
            return false;
    } else if (faster) {
        c->Fast();
    } else {
        c->Slow();
    }
    w->SetPlaySpeed(next);
    CMessageCenter::NotifyClient(3, 16, w->GetDeviceId(), w->GetChannel(), next, 0, 0, type == 2 ? 1 : 0);
    return true;
}

bool CPlaybackHandle::FastPlayback(int window)
{
    return SpeedStep(window, true);
}

bool CPlaybackHandle::SlowPlayback(int window)
{
    return SpeedStep(window, false);
}

// Position is per mille of the file. A window that plays nothing reports true, while a remote seek
// reports whether the module answered 0 in time.
bool CPlaybackHandle::SeekPlayback(int window, int position)
{
    PlayWindow *w = Window(window);
    if (!w)
        return true;
    // Out-of-range positions are pulled to the ends: -5 becomes 0 and 1200 becomes 1000. The local
    // player takes a fraction, so 250 is passed on as 0.25.
    const int p = qBound(0, position, 1000);
    if (w->GetPlayType() == 2) {
        TaskRecord seek = Request(TaskCode::PlaybackSeek);
        seek.Param1 = w->GetPlayHandle();
        seek.Value1 = p;
        seek.Value2 = window;
        seek.Param4 = -1;
        return PostAndWait(seek) == 0;
    }
    if (w->GetPlayType() == 3)
        if (CDecodeChannel *c = Channel(window))
            return c->SetPlayPos(float(p) / 1000.0f);
    return true;
}

bool CPlaybackHandle::PlaybackNextFrame(int window)
{
    PlayWindow *w = Window(window);
    if (!w)
        return true;
    if (w->GetPlayType() == 2) {
        TaskRecord step = Request(410);
        step.DeviceId = w->GetPlayHandle();
        step.Value2 = window;
        // A step the session refuses leaves the window as it was.
        if (PostAndWait(step) != 0)
            return false;
        // State 4 marks a remote window in single-step mode; PausePlayback uses it to send the
        // request that returns to normal play.
        w->SetPlayState(4);
        return true;
    }
    if (w->GetPlayType() == 3)
        if (CDecodeChannel *c = Channel(window))
            if (c->NextFrame()) {
                // A local step leaves the window in the paused state 2, so the next PausePlayback
                // resumes it and speed steps are refused until then.
                w->SetPlayState(2);
                return true;
            }
    return false;
}

bool CPlaybackHandle::PlaybackPreFrame(int window)
{
    PlayWindow *w = Window(window);
    if (!w)
        return true;
    if (w->GetPlayType() == 2) {
        TaskRecord step = Request(411);
        step.DeviceId = w->GetPlayHandle();
        step.Value2 = window;
        // A step the session refuses leaves the window as it was.
        if (PostAndWait(step) != 0)
            return false;
        w->SetPlayState(4);
        return true;
    }
    if (w->GetPlayType() == 3)
        if (CDecodeChannel *c = Channel(window))
            if (c->PrevFrame()) {
                w->SetPlayState(2);
                return true;
            }
    return false;
}

bool CPlaybackHandle::OpenSound(int window)
{
    PlayWindow *w = Window(window);
    if (!w || w->GetPlayState() != 1)
        return false;
    if (w->GetPlayType() == 3) {
        CDecodeChannel *c = Channel(window);
        return c && c->OpenSound();
    }
    // Sent as a notification with no answer awaited, so true means only that it was posted. It
    // names the device and channel, not the play handle.
    TaskRecord n = TaskRecord::zeroed();
    n.Code = 413;
    n.Kind = TaskKind_Notify;
    n.DeviceId = w->GetDeviceId();
    n.Param1 = w->GetChannel();
    Post(n);
    return true;
}

bool CPlaybackHandle::CloseSound(int window)
{
    PlayWindow *w = Window(window);
    if (!w || w->GetPlayState() != 1)
        return false;
    if (w->GetPlayType() == 3) {
        CDecodeChannel *c = Channel(window);
        return c && c->CloseSound();
    }
    TaskRecord n = TaskRecord::zeroed();
    n.Code = 414;
    n.Kind = TaskKind_Notify;
    n.DeviceId = w->GetDeviceId();
    n.Param1 = w->GetChannel();
    Post(n);
    return true;
}

bool CPlaybackHandle::DisplayRegion(int window, int x1, int y1, int x2, int y2, int width, int height, bool enable)
{
    PlayWindow *w = Window(window);
    if (!w)
        return false;
    if (w->GetPlayType() == 3) {
        CDecodeChannel *c = Channel(window);
        return c && c->SetDisplayRegion(uintptr_t(w->GetDisplayHandle()), x1, y1, x2, y2, width, height, enable);
    }
    TaskRecord n = TaskRecord::zeroed();
    n.Code = 412;
    n.Kind = TaskKind_Notify;
    n.Object = w->GetDisplayHandle();
    n.DeviceId = w->GetDeviceId();
    n.Param1 = w->GetChannel();
    n.Param2 = width;
    n.Param3 = height;
    n.Value1 = w->GetByTime();
    // The two corners travel as raw 32-bit pairs in the two halves of the payload: x1, y1 at its
    // start and x2, y2 at offset kTextSize. The receiver must read them with the same layout.
    const int32_t a[2] = {x1, y1}, b[2] = {x2, y2};
    std::memcpy(n.Payload, a, sizeof a);
    std::memcpy(n.Payload + PlaybackTask::kTextSize, b, sizeof b);
    n.Param4 = enable ? 1 : 0;
    Post(n);
    return true;
}

bool CPlaybackHandle::GetVideoSize(int window, int *width, int *height)
{
    PlayWindow *w = Window(window);
    if (!w || w->GetPlayState() == 0)
        return false;
    CDecodeChannel *c = Channel(window);
    return c && c->GetPictureSize(width, height);
}

// ----- local playback -----

bool CPlaybackHandle::PlaybackLocalFiles(const PlaybackFileList &list, bool wait)
{
    // Called with wait set for a new playback, and without it by Slot_FileEnd for the next file of
    // a list. An empty list or an unknown window returns before anything playing is disturbed.
    PlayWindow *w = Window(list.Window);
    if (list.Entries.empty() || !w)
        return false;
    if (wait) {
        // A remote playback of the window ends first; the wait is for the
        // module's answer to that stop, and it has a time-out.
        int stop = 0;
        // stop stays 0 unless a remote stop was posted, so an idle or local window costs no wait.
        // After a time-out the local file is opened all the same.
        StopWindow(list.Window, &stop);
        if (stop != 0) {
            std::unique_lock<std::mutex> lock(m_replyMutex);
            m_replyWake.wait_for(lock, std::chrono::milliseconds(g_replyTimeoutMs.load()),
                                 [&] { return m_replies.count(stop) != 0; });
            m_replies.erase(stop);
        }
        // Only a new playback stores its list; for a following file the stored copy already holds
        // the advanced index.
        CPlaybackSessionTable::Instance()->StoreFileList(list.RequestId, list);
    } else {
        StopWindow(list.Window, nullptr);
    }
    if (!list.IndexInside())
        return false;
    const PlaybackFileEntry &entry = list.Current();
    const QByteArray name = FixedText::bytes(entry.FileName);
    // A recording whose path is longer than the field comes as a name the
    // index resolves.
    const QByteArray path = LocalRecordIndex::PathOf(name);
    if (path.isEmpty()) {
        qCWarning(lcMedia).noquote() << "local playback of" << name << "refused: the index holds no such recording";
        return false;
    }
    CDecodeChannel *c = Channel(list.Window);
    if (!c || !c->OpenFile(list.PlayerType, path.constData()))
        return false;
    // Only the first open seeks to the requested start time; files that follow play from their
    // beginning.
    if (wait)
        PositionFirstFile(*c, list);
    c->SetPlayWnd(uintptr_t(list.NativeWindow));
    if (!c->StartPreview()) {
        // The file was opened above, so a failed start has to close it again; the window's fields
        // have not been touched yet.
        c->CloseFile();
        return false;
    }
    // Passes this handle as the callback's user pointer, which is why StopWindow clears it and the
    // destructor stops the local windows.
    c->SetFileEndCallback(&CPlaybackHandle::OnFileEnd, this);
    w->SetSoundOn(0);
    w->SetDeviceId(list.DeviceId);
    w->SetChannel(list.Channel);
    w->SetPlayType(3);
    w->SetPlayHandle(list.RequestId);
    w->SetPlaySpeed(PlayWindow::kNormalSpeed);
    w->SetPlayState(1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_localWindows.insert(list.Window);
        m_watch[c->GetPort()] = list.Window;
    }
    NotifyPlaybackState(list.DeviceId, list.Channel, 0, list.Window, 0);
    return true;
}

// Reads the start time from the first 14 characters of the file name, taken as year to second in
// local time. Returns 0 when they do not form a valid time.
int64_t CPlaybackHandle::ParseFileNameTime(const QByteArray &path)
{
    // Backslashes become slashes first, so one search finds the last separator of either style;
    // with no separator at all the whole text is the name.
    QString name = QString::fromUtf8(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1).left(14);
    const QDateTime at = QDateTime::fromString(name, QStringLiteral("yyyyMMddhhmmss"));
    const int64_t seconds = at.isValid() ? at.toSecsSinceEpoch() : 0;
    qCDebug(lcMedia) << "record file time" << seconds;
    return seconds;
}

// Seeks a newly opened file to the list's start time, using the entry's own span or, failing that,
// the span the index holds for a manual recording. If neither contains the start, the file plays
// from its beginning.
void CPlaybackHandle::PositionFirstFile(CDecodeChannel &channel, const PlaybackFileList &list)
{
    const PlaybackFileEntry &entry = list.Current();
    // Both comparisons are strict, which also makes the divisor positive. Begin 1000, End 1600 and
    // StartTime 1150 give 150 / 600 = 0.25.
    if (list.CurrentIndex == 0 && list.StartTime > entry.Begin && list.StartTime < entry.End) {
        channel.SetPlayPos(float(list.StartTime - entry.Begin) / float(entry.End - entry.Begin));
        return;
    }
    if (entry.Kind != kManualRecordKind)
        return;
    const int64_t named = ParseFileNameTime(FixedText::bytes(entry.FileName));
    int64_t begin = 0, end = 0;
    // Only a start inside the span: a span of no length, or one the start
    // lies past, gives no position.
    if (named > 0 && LocalRecordIndex::Span(list.DeviceId, list.Channel, named, &begin, &end) &&
        begin < list.StartTime && list.StartTime < end)
        channel.SetPlayPos(float(list.StartTime - begin) / float(end - begin));
}

void CPlaybackHandle::OnFileEnd(int32_t port, void *user)
{
    // On the player's thread: the slot runs on the handle's own thread.
    if (auto *self = static_cast<CPlaybackHandle *>(user))
        emit self->Sig_FileEnd(port);
}

// Moves a local playback on to its next file. With two entries, the first end raises the index
// from 0 to 1 and opens the second file; the next end raises it to 2, outside the list, and the
// window is stopped.
void CPlaybackHandle::Slot_FileEnd(int window)
{
    PlayWindow *w = Window(window);
    if (!w || w->GetPlayType() == 0)
        return;
    const int id = w->GetPlayHandle();
    PlaybackFileList list;
    if (!CPlaybackSessionTable::Instance()->FindFileList(id, &list))
        return;
    // Position -1 with time 0 tells the list's owner that a file has ended; ProgressLoop sends the
    // same pair for a window in state 0.
    if (list.Callback)
        list.Callback(window, -1, 0, list.User);
    bool inside = false;
    CPlaybackSessionTable::Instance()->UpdateFileList(id, [&](PlaybackFileList &l) {
        ++l.CurrentIndex;
        inside = l.IndexInside();
        // The copy is refreshed inside the update, so the open below sees the advanced index.
        list = l;
    });
    if (!inside) {
        StopWindow(window, nullptr);
        return;
    }
    // Saved before StopWindow resets the window, then given to ApplySpeed once the next file is
    // open.
    const int speed = w->GetPlaySpeed();
    StopWindow(window, nullptr);
    if (PlaybackLocalFiles(list, false))
        ApplySpeed(window, speed, false);
}

// ----- downloads and conversion -----

namespace {

// The download task carries its folder in a fixed half: a folder that would be
// cut there is refused, said in the log and answered with the download's end.
bool FolderFitsTheTask(const QByteArray &folder, int code, int result, int device, int channel, const QByteArray &name)
{
    // The caller chooses the notification code and the result, so each kind of download ends with
    // its own pair: 12 and -2 for files, 13 and -1 for a time span.
    if (PlaybackTask::Fits(folder))
        return true;
    qCWarning(lcMedia).noquote() << "download of" << name << "into" << folder
                                 << "refused: the download folder is not shorter than" << PlaybackTask::kTextSize
                                 << "bytes";
    CMessageCenter::NotifyClient(3, code, device, channel, result, reinterpret_cast<intptr_t>(name.constData()), 0, 0);
    return false;
}

} // namespace

// Returns the id that StopDownloadRecordFile takes, or 0 when the folder was refused. The list is
// taken by value so that the new id can be written into it before it is stored.
int CPlaybackHandle::StartDownloadRecordFile(PlaybackFileList list, const QByteArray &folder)
{
    const QByteArray name = list.IndexInside() ? FixedText::bytes(list.Current().FileName) : QByteArray();
    if (!FolderFitsTheTask(folder, 12, -2, list.DeviceId, list.Channel, name))
        return 0;
    list.RequestId = NextRequestId();
    CPlaybackSessionTable::Instance()->StoreFileList(list.RequestId, list);
    TaskRecord open = Request(TaskCode::PlaybackStart);
    open.Param1 = list.RequestId;
    open.Param2 = PlaybackKind_FileDownload;
    PlaybackTask::SetText(open, 1, folder);
    Post(open);
    return list.RequestId;
}

// Same course as the download by file, but a time span is stored and the target name travels in
// the second text half, next to the folder in the first.
int CPlaybackHandle::DownloadByTime(PlaybackTimeSpan span, const QByteArray &folder, const QByteArray &name)
{
    if (!FolderFitsTheTask(folder, 13, -1, span.DeviceId, span.Channel, name))
        return 0;
    span.RequestId = NextRequestId();
    CPlaybackSessionTable::Instance()->StoreTimeSpan(span.RequestId, span);
    TaskRecord open = Request(TaskCode::PlaybackStart);
    open.Param1 = span.RequestId;
    open.Param2 = PlaybackKind_TimeDownload;
    PlaybackTask::SetText(open, 1, folder);
    PlaybackTask::SetText(open, 2, name);
    Post(open);
    return span.RequestId;
}

void CPlaybackHandle::StopDownloadRecordFile(int id)
{
    TaskRecord stop = Request(TaskCode::DownloadStop);
    stop.Param1 = id;
    stop.Param2 = PlaybackKind_FileDownload;
    Post(stop);
}

void CPlaybackHandle::StopDownloadRecordByTime(int id)
{
    TaskRecord stop = Request(TaskCode::DownloadStop);
    stop.Param1 = id;
    stop.Param2 = PlaybackKind_TimeDownload;
    Post(stop);
}

void CPlaybackHandle::ChangedRecordFormatFromH264ToAVI(const QString &source, const QString &target, bool keep)
{
    {
        // Set before the conversion starts, because OnConvertProgress reads it when the work is
        // done. Without keep the path is empty, and the client's notice carries an empty text.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_keptAviPath = keep ? source.toUtf8() : QByteArray();
    }
    CDecodeChannelManager::Instance()->convertH264ToAvi(source.toUtf8().constData(), target.toUtf8().constData(),
                                                        &CPlaybackHandle::OnConvertProgress, this);
}

void CPlaybackHandle::OnConvertProgress(int32_t done, int32_t total, void *user)
{
    auto *self = static_cast<CPlaybackHandle *>(user);
    // Intermediate progress is dropped; the client hears only when done reaches total.
    if (!self || done != total)
        return;
    QByteArray kept;
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // Copied under the lock so that the client is notified without m_mutex held.
        kept = self->m_keptAviPath;
    }
    CMessageCenter::NotifyClient(3, 26, 0, 0, 0, reinterpret_cast<intptr_t>(kept.constData()), 0, 0);
}

// ----- progress -----

void CPlaybackHandle::HandleNotify(const TaskRecord &n)
{
    if (n.Param1 == 3 || n.Param1 == 4)
        OnDownloadOrPlayProgress(n);
}

// DeviceId carries the request id here, and Value1 the progress per mille, with 1000 meaning
// finished. Reports for an id no longer in the session table are dropped.
void CPlaybackHandle::OnDownloadOrPlayProgress(const TaskRecord &n)
{
    const int kind = n.Param2;
    const int id = n.DeviceId;
    const int value = n.Value1;
    const QByteArray file = PlaybackTask::Text(n, 1);
    const QByteArray local = PlaybackTask::Text(n, 2);
    CPlaybackSessionTable *table = CPlaybackSessionTable::Instance();
    if (kind == PlaybackKind_FileDownload) {
        if (!table->FindFileList(id, nullptr))
            return;
        // The progress of 1000 is reported before the stop's own report.
        CMessageCenter::NotifyClient(3, 10, int(n.Value2), n.Param3, id, reinterpret_cast<intptr_t>(file.constData()),
                                     reinterpret_cast<intptr_t>(local.constData()), value);
        // A finished download is stopped from here, so the client need not send a stop of its own.
        if (value == 1000)
            StopDownloadRecordFile(id);
    } else if (kind == PlaybackKind_TimeDownload) {
        if (!table->FindTimeSpan(id, nullptr))
            return;
        CMessageCenter::NotifyClient(3, 11, int(n.Value2), n.Param3, id, reinterpret_cast<intptr_t>(file.constData()),
                                     reinterpret_cast<intptr_t>(local.constData()), value);
        if (value == 1000)
            StopDownloadRecordByTime(id);
    } else if (kind == PlaybackKind_File && value == 1000) {
        PlaybackFileList list;
        if (!table->FindFileList(id, &list))
            return;
        PlayWindow *w = Window(list.Window);
        // The handle and type tests drop a late report when the window already plays something
        // else. With three entries, index 1 gives 2 >= 3, false, and the next file opens; index 2
        // gives 3 >= 3, and the stop is final.
        if (w && w->GetPlayHandle() == id && w->GetPlayType() == 2)
            StopOrNextFile(id, list.CurrentIndex + 1 >= int(list.Entries.size()));
    }
}

// About once a second, reports position and time to the callback of each watched window's list.
// Callbacks run on this thread, so a slow one delays the others and the shutdown.
void CPlaybackHandle::ProgressLoop()
{
    std::unique_lock<std::mutex> lock(m_progressMutex);
    while (!m_stopProgress) {
        m_progressWake.wait_for(lock, std::chrono::milliseconds(kProgressPeriodMs));
        if (m_stopProgress)
            break;
        // Released during the round so that StopThreads can set its flag while callbacks run; the
        // loop sees it once the lock is taken again.
        lock.unlock();
        std::map<int, int> watch;
        {
            std::lock_guard<std::mutex> l(m_mutex);
            // Works on a copy, so a callback may start or stop playback, which takes m_mutex,
            // without a deadlock or a change to the map being walked.
            watch = m_watch;
        }
        for (const auto &entry : watch) {
            const int window = entry.second;
            CDecodeChannel *c = Channel(entry.first);
            PlaybackFileList list;
            PlayWindow *w = Window(window);
            if (!c || !w || !CPlaybackSessionTable::Instance()->FindFileList(window, &list) || !list.Callback)
                continue;
            if (w->GetPlayState() == 0) {
                list.Callback(window, -1, 0, list.User);
                continue;
            }
            const int64_t t = c->GetPlayedTime();
            if (w->GetPlayType() == 3) {
                // The local player gives its position as a fraction, so 0.25 is reported as 250,
                // the same scale PerMille yields for remote files from the played time.
                list.Callback(window, int(c->GetPlayPos() * 1000), t, list.User);
            } else if (list.IndexInside()) {
                // The entry that plays, not the list's first.
                const PlaybackFileEntry &e = list.Current();
                list.Callback(window, PerMille(t, e.Begin, e.End), t, list.User);
            }
        }
        lock.lock();
    }
}
