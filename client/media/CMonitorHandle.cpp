/*
 * Turns window and device operations into TaskRecords posted through CAppThread, and applies the
 * answers and notices that come back to the PlayWindow objects held by CMessageCenter. An int
 * result of 1 from a call that posts a task means it was posted, not that it succeeded. A close
 * can be answered after its window was opened again, so StartPreview stamps the window from a
 * running start counter and closes carry the counter's value, which HandleResponse compares. Opens
 * also stay in a map under its own mutex until answered or closed, so that a login can post them
 * again. The tour and alarm-link cyclers and the alarm uploads are started and stopped here too.
 */
#include "CMonitorHandle.h"

#include "CAlarmLinkProcess.h"
#include "CMonitorProcess.h"
#include "CTcpSocket.h"

#include "AppPaths.h"
#include "CDecodeChannel.h"
#include "CDecodeChannelManager.h"
#include "CMonitorMdl.h"
#include "FixedText.h"
#include "LiveDevices.h"
#include "LiveTask.h"
#include "MediaLog.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/ClientSettingsKeys.h"
#include "store/CSelvaneManager.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>

#include <cstring>
#include <vector>

namespace {

// StartPreview looks once and then up to three more times, 5 ms apart, so a window that never
// appears blocks the caller for about 15 ms.
constexpr int kLookTries = 4;
constexpr int kLookWaitMs = 5;
// Alarm windows are numbered from here in open results: window 390 is alarm index 6.
constexpr int kAlarmWindowBase = 384;
// Open results of windows numbered from here up raise no client events.
constexpr int kReportedWindowLimit = 320;

// The last argument lands in Param1, which is a channel for most tasks but the first window for
// 178 and the level for 179. Fields not set here or by the caller stay zero.
TaskRecord Task(int code, int kind, int deviceId, int channel)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = kind;
    r.DeviceId = deviceId;
    r.Param1 = channel;
    return r;
}

void Post(TaskRecord r)
{
    CAppThread::PostTask(r);
}

void Notify(int category, int code, int p1, int p2, int p3, intptr_t data = 0, intptr_t p4 = 0, intptr_t p5 = 0)
{
    CMessageCenter::NotifyClient(category, code, p1, p2, p3, data, p4, p5);
}

CDecodeChannel *DecoderOf(int window)
{
    return CDecodeChannelManager::Instance()->getChannel(window);
}

} // namespace

// Carried in the payload of close requests 152 and 153, which use no text:
// the start count when the close was posted and, for 153, the windows that
// showed the channel then.
struct CMonitorHandle::CloseScope
{
    uint32_t StartsBefore = 0;
    // One bit per window, eight to a byte: windows 3 and 10 give Live[0] = 8 and Live[1] = 4.
    uint8_t Live[kLiveWindowCount / 8] = {};
    uint8_t Alarm[(CMessageCenter::kAlarmWindows + 7) / 8] = {};

    static bool Has(const uint8_t *bits, int i) { return (bits[i / 8] >> (i % 8)) & 1; }
    static void Add(uint8_t *bits, int i) { bits[i / 8] |= uint8_t(1u << (i % 8)); }
    // Raw bytes go into the payload, so the struct must stay plain data without pointers or
    // members that own memory, and such a request can't carry text as well.
    void WriteTo(TaskRecord &r) const { std::memcpy(r.Payload, this, sizeof *this); }
    static CloseScope Of(const TaskRecord &r)
    {
        // Copied into a local instead of read through a cast, so the payload needs no particular
        // alignment.
        CloseScope scope;
        std::memcpy(&scope, r.Payload, sizeof scope);
        return scope;
    }
};

CMonitorHandle::CloseScope CMonitorHandle::ScopeNow() const
{
    static_assert(kLiveWindowCount == CMessageCenter::kLiveWindows, "one start count per live window");
    static_assert(sizeof(CloseScope) <= sizeof(TaskRecord::Payload), "a close scope fits the payload");
    CloseScope scope;
    scope.StartsBefore = m_starts.load();
    return scope;
}

// True if StartPreview stamped this window after the scope was taken and it still shows the same
// channel. With the counter at 7 when the close was posted, the next open is stamped 8, and 8 > 7
// counts as opened since; a window stamped 7 or lower does not. The range check comes first
// because the window number is read from a task record.
bool CMonitorHandle::OpenedSince(const CloseScope &scope, int window, int deviceId, int channel) const
{
    return window >= 0 && window < int(m_startedAt.size()) && m_startedAt[size_t(window)].load() > scope.StartsBefore &&
           ShowsChannel(LiveWindow(window), deviceId, channel);
}

// Gives null for a number outside the live windows and while there is no message center, so
// callers test the result before using it.
PlayWindow *CMonitorHandle::LiveWindow(int window)
{
    CMessageCenter *center = CMessageCenter::Existing();
    return center && CMessageCenter::IsLiveWindow(window) ? center->GetPlayWindow(window) : nullptr;
}

// Accepts null, so results of the window lookups can be passed in unchecked.
bool CMonitorHandle::ShowsChannel(PlayWindow *w, int deviceId, int channel)
{
    return w && w->GetDeviceId() == deviceId && w->GetChannel() == channel;
}

QString CMonitorHandle::DefaultSnapshotPath()
{
    CDataCenter *dc = CDataCenter::Instance();
    return QString("%1/%2.bmp").arg(dc->CapturePath(), QDateTime::currentDateTime().toString("yyyyMMddhhmmsszzz"));
}

// Marks the window as playing before the open is answered, so that a stop issued meanwhile finds
// it and closes it. HandleOpenResult later confirms these fields or resets the window.
void CMonitorHandle::StartPreview(int deviceId, int channel, int window, int streamType, int request, int,
                                  int batchOpen, bool stopFirst)
{
    PlayWindow *w = LiveWindow(window);
    for (int look = 1; !w && look < kLookTries; ++look) {
        QThread::msleep(kLookWaitMs);
        w = LiveWindow(window);
    }
    if (!w)
        return;
    // The close must be posted before the new start number is taken. With the counter at 7 the
    // close carries 7 and this open is stamped 8, so the answer to the close leaves the reopened
    // window alone.
    if (w->GetPlayType() == 1 && stopFirst)
        StopPreviewByWnd(window, 0);
    m_startedAt[size_t(window)].store(++m_starts);
    TaskRecord r = Task(TaskCode::OpenLiveVideo, TaskKind_Notify, deviceId, channel);
    r.Param2 = streamType;
    r.Param4 = batchOpen;
    r.Object = w->GetDisplayHandle();
    r.Value2 = window;
    w->SetDeviceId(deviceId);
    w->SetChannel(channel);
    w->SetStreamType(streamType);
    w->SetPlayState(1);
    w->SetPlayType(1);
    w->SetPreviewRequested(request);
    // Entered before posting: an answer that came first would find nothing to erase, and the entry
    // would stay behind and be posted again at the next login.
    Await(window, r);
    Post(r);
}

// One entry per window; a newer open replaces the older, so only the latest is ever posted again.
void CMonitorHandle::Await(int window, const TaskRecord &open)
{
    std::lock_guard<std::mutex> lock(m_awaitMutex);
    m_awaiting[window] = open;
}

void CMonitorHandle::Answered(int window)
{
    std::lock_guard<std::mutex> lock(m_awaitMutex);
    m_awaiting.erase(window);
}

// Entries are copied under the lock and posted after it is released, so posting never runs with
// m_awaitMutex held. They stay in the map until answered. An exceptWindow of -1 leaves no live
// window out.
void CMonitorHandle::RepostAwaiting(int deviceId, int exceptWindow)
{
    std::vector<TaskRecord> again;
    {
        std::lock_guard<std::mutex> lock(m_awaitMutex);
        for (const auto &entry : m_awaiting)
            if (entry.second.DeviceId == deviceId && entry.first != exceptWindow)
                again.push_back(entry.second);
    }
    for (const TaskRecord &open : again)
        Post(open);
}

// Everything the close needs is read from the window before Reset. Param2 and Value2 carry the
// window number and aux handle that HandleResponse compares when the answer comes.
void CMonitorHandle::PostClose(PlayWindow &w, int flag)
{
    TaskRecord r = Task(TaskCode::CloseWindowVideo, TaskKind_Request, w.GetDeviceId(), w.GetChannel());
    r.Param2 = w.GetWindowNumber();
    r.Param3 = w.GetRecording();
    r.Object = w.GetDisplayHandle();
    r.Value2 = w.GetAuxHandle();
    r.Value3 = flag ? 1 : 0;
    ScopeNow().WriteTo(r);
    // Without this, a login of the device would post the open again for a window that has just
    // been closed.
    Answered(w.GetWindowNumber());
    Post(r);
    w.Reset();
}

void CMonitorHandle::StopPreviewByWnd(int window, int flag)
{
    PlayWindow *w = LiveWindow(window);
    if (w && w->GetPlayType() == 1)
        PostClose(*w, flag);
}

// Posts a single close for the channel however many windows show it. Unlike PostClose it leaves
// the windows as they are; HandleResponse resets the ones recorded in the scope.
void CMonitorHandle::StopPreview(int deviceId, int channel)
{
    CMessageCenter *center = CMessageCenter::Existing();
    if (!center)
        return;
    PlayWindow *last = nullptr;
    // Taken before the windows are scanned, so an open that starts during the scan already counts
    // as later than the close.
    CloseScope scope = ScopeNow();
    for (int n = 0; n < CMessageCenter::kLiveWindows; ++n)
        if (PlayWindow *w = center->GetPlayWindow(n); ShowsChannel(w, deviceId, channel)) {
            // The bit is set for a window that shows the channel whatever its play type, but only
            // one of play type 1 can cause the close to be posted.
            CloseScope::Add(scope.Live, n);
            if (w->GetPlayType() == 1)
                last = w;
        }
    for (int i = 0; i < CMessageCenter::kAlarmWindows; ++i)
        if (PlayWindow *w = center->GetAlarmWindow(i); ShowsChannel(w, deviceId, channel)) {
            CloseScope::Add(scope.Alarm, i);
            if (w->GetPlayType() == 1)
                last = w;
        }
    if (!last)
        return;
    TaskRecord r = Task(TaskCode::CloseChannelVideo, TaskKind_Request, deviceId, channel);
    // The aux handle is that of the last playing window found; the alarm windows are scanned
    // second and so win over live ones.
    r.Value2 = last->GetAuxHandle();
    scope.WriteTo(r);
    Post(r);
}

// Posts one close per playing live window; alarm windows are not touched.
void CMonitorHandle::StopAllPreview()
{
    for (int n = 0; n < CMessageCenter::kLiveWindows; ++n)
        if (PlayWindow *w = LiveWindow(n); w && w->GetPlayType() == 1)
            PostClose(*w, 0);
}

// Windows are reset and the close is posted only for a known device with a positive login handle.
// The talk stop is posted in either case.
void CMonitorHandle::CloseDevice(int deviceId)
{
    Halvo_DeviceInfo device;
    CMessageCenter *center = CMessageCenter::Existing();
    if (center && LiveDevices::Find(deviceId, device) && device.LoginHandle > 0) {
        for (int n = 0; n < CMessageCenter::kLiveWindows; ++n)
            if (PlayWindow *w = center->GetPlayWindow(n); w && w->GetDeviceId() == deviceId)
                w->Reset();
        for (int i = 0; i < CMessageCenter::kAlarmWindows; ++i)
            if (PlayWindow *w = center->GetAlarmWindow(i); w && w->GetDeviceId() == deviceId)
                w->Reset();
        // The 1 matters: HandleResponse posts a logout after a successful close only if Param1 is
        // not 0.
        TaskRecord r = Task(TaskCode::CloseDeviceVideo, TaskKind_Request, deviceId, 1);
        Post(r);
    }
    StopTalk(deviceId);
}

void CMonitorHandle::LoginDevice(int deviceId)
{
    Post(Task(TaskCode::LoginDevice, TaskKind_Request, deviceId, 0));
}

void CMonitorHandle::LogoutDevice(int deviceId)
{
    // The close is posted ahead of the logout. The -1 stands where HandleDeviceStatus passes the
    // handle of one particular login.
    CloseDevice(deviceId);
    LogoutDeviceHandle(deviceId, -1);
}

void CMonitorHandle::LogoutDeviceHandle(int deviceId, int loginHandle)
{
    TaskRecord r = Task(TaskCode::LogoutDevice, TaskKind_Notify, deviceId, 0);
    r.Value1 = loginHandle;
    Post(r);
}

void CMonitorHandle::StopTalk(int deviceId)
{
    Post(Task(TaskCode::TalkStop, TaskKind_Request, deviceId, 0));
}

void CMonitorHandle::NotifyDeviceGone(int deviceId)
{
    Post(Task(TaskCode::DeviceOffline, TaskKind_Notify, deviceId, 0));
}

int CMonitorHandle::DisplayRegion(int window, int x1, int y1, int x2, int y2, int width, int height, bool enable)
{
    PlayWindow *w = LiveWindow(window);
    if (!w)
        return 0;
    TaskRecord r = Task(177, TaskKind_Notify, w->GetDeviceId(), w->GetChannel());
    r.Object = w->GetDisplayHandle();
    r.Param2 = width;
    r.Param3 = height;
    r.Param4 = enable ? 1 : 0;
    LiveTask::SetPoint(r, 0, QPoint(x1, y1));
    LiveTask::SetPoint(r, 1, QPoint(x2, y2));
    Post(r);
    return 1;
}

// Asks the decoder directly instead of posting a task, so the size is there on return. Play states
// 0 and 3 are refused, as are null pointers.
int CMonitorHandle::GetVideoSize(int window, int *width, int *height)
{
    PlayWindow *w = LiveWindow(window);
    if (!w || w->GetPlayState() == 0 || w->GetPlayState() == 3 || !width || !height)
        return 0;
    CDecodeChannel *channel = DecoderOf(window);
    return channel && channel->GetPictureSize(width, height) ? 1 : 0;
}

int CMonitorHandle::CaptureByWnd(int window, const QString &path)
{
    PlayWindow *w = LiveWindow(window);
    if (!w || w->GetPlayType() != 1)
        return 0;
    TaskRecord r = Task(TaskCode::Snapshot, TaskKind_Request, w->GetDeviceId(), w->GetChannel());
    r.Param2 = window;
    r.Param3 = w->GetPreviewRequested();
    // The payload holds a path in both cases; Param4 tells whether the caller chose it (1) or it
    // was generated (0).
    r.Param4 = path.isEmpty() ? 0 : 1;
    LiveTask::SetText(r, path.isEmpty() ? DefaultSnapshotPath() : path);
    Post(r);
    return 1;
}

int CMonitorHandle::CaptureByChannel(int deviceId, int channel, const QString &path, int value)
{
    TaskRecord r = Task(TaskCode::Snapshot, TaskKind_Request, deviceId, channel);
    // No window belongs to this snapshot, so its event reports window -1. The caller's value
    // travels in Value1 and comes back as the event's last argument.
    r.Param2 = -1;
    r.Value1 = value;
    LiveTask::SetText(r, path.isEmpty() ? DefaultSnapshotPath() : path);
    Post(r);
    return 1;
}

// Sound tasks 171 (on) and 172 (off) for a window that shows live video.
int CMonitorHandle::PostSound(int window, int code)
{
    PlayWindow *w = LiveWindow(window);
    if (!w || w->GetPlayType() != 1)
        return 0;
    Post(Task(code, TaskKind_Notify, w->GetDeviceId(), w->GetChannel()));
    return 1;
}

int CMonitorHandle::OpenSound(int window)
{
    return PostSound(window, 171);
}

int CMonitorHandle::CloseSound(int window)
{
    return PostSound(window, 172);
}

int CMonitorHandle::SetColorInfo(int window, int brightness, int contrast, int saturation, int hue)
{
    PlayWindow *w = LiveWindow(window);
    if (!w || w->GetPlayState() == 0)
        return 0;
    TaskRecord r = Task(173, TaskKind_Notify, w->GetDeviceId(), w->GetChannel());
    r.Param2 = brightness;
    r.Param3 = contrast;
    LiveTask::SetArg11(r, saturation);
    r.Sequence = hue; // a notification keeps what its sender puts there
    Post(r);
    return 1;
}

int CMonitorHandle::GetColorInfo(int window, int *brightness, int *contrast, int *saturation, int *hue)
{
    PlayWindow *w = LiveWindow(window);
    if (!w)
        return 0;
    if (w->GetPlayState() == 0)
        return 0;
    // Null pointers are no failure: the 1 still tells that the window exists and its play state is
    // not 0.
    if (!brightness || !contrast || !saturation || !hue)
        return 1;
    *brightness = *contrast = *saturation = *hue = 64;
    // Without a decoder for the window the preset 64s are what the caller gets.
    if (CDecodeChannel *channel = DecoderOf(window))
        channel->GetColor(brightness, contrast, saturation, hue);
    return 1;
}

int CMonitorHandle::SetPlayRenderStatus(int firstWindow, int endWindow, int flag)
{
    // The module gets a range of windows that exist, never the caller's.
    const LiveTask::WindowRange range = LiveTask::ClampWindowRange(firstWindow, endWindow);
    // This task names no device; the channel field carries the first window of the range.
    TaskRecord r = Task(178, TaskKind_Notify, 0, range.First);
    r.Param2 = range.End;
    r.Param3 = flag ? 1 : 0;
    Post(r);
    return 1;
}

int CMonitorHandle::SetFluencylevel(int level)
{
    Post(Task(179, TaskKind_Notify, 0, level));
    return 1;
}

// A result of 1 says only that task 180 was posted with the display handle of window 0, not that
// OpenGL is available.
int CMonitorHandle::IsSupportOpenGL()
{
    PlayWindow *w = LiveWindow(0);
    if (!w)
        return 0;
    TaskRecord r = Task(180, TaskKind_Notify, 0, 0);
    r.Object = w->GetDisplayHandle();
    Post(r);
    return 1;
}

// Maps a command number to a task code and spreads value over the fields that code uses. Numbers
// outside the branches, such as 14 to 16 or 20 to 25, post nothing.
void CMonitorHandle::SendPTZCommand(int window, int command, int speed, int value)
{
    PlayWindow *w = LiveWindow(window);
    if (!w || w->GetPlayType() != 1)
        return;
    // Code 0 is filled in by the branches below; the last one returns before the record can be
    // posted without a code.
    TaskRecord r = Task(0, TaskKind_Request, w->GetDeviceId(), w->GetChannel());
    r.Param2 = command;
    if (command >= 0 && command <= 13) {
        // Commands 0 to 7 become 260, and 8 to 13 become 261.
        r.Code = command <= 7 ? 260 : 261;
        r.Param3 = speed;
        r.Value2 = value;
    } else if (command >= 17 && command <= 19) {
        // 17, 18 and 19 become 253, 254 and 255.
        r.Code = 253 + (command - 17);
        r.Value1 = value;
    } else if (command == 26 || command == 27) {
        r.Code = command == 26 ? 257 : 258;
        // Three numbers are packed in value: the low byte, the next byte and the upper 16 bits.
        // 0x00050203 gives Param3 = 3, Param4 = 2 and Value1 = 5.
        r.Param3 = value & 0xFF;
        r.Param4 = (value >> 8) & 0xFF;
        // The unsigned cast keeps the sign bit from being spread by the shift, so the result is 0
        // to 65535 even for a negative value.
        r.Value1 = int32_t(uint32_t(value) >> 16);
    } else if (command == 28 || command == 29) {
        r.Code = 262;
        r.Param3 = value;
    } else if (command == 30) {
        r.Code = 259;
        r.Param3 = value & 0xFF;
    } else {
        return;
    }
    Post(r);
}

CMonitorHandle::CMonitorHandle() : m_alarmLink(std::make_unique<CAlarmLinkProcess>()) {}

CMonitorHandle::~CMonitorHandle()
{
    // Stops only the cycler; StopTour would also close the previews and change the tour state.
    StopTourCycler();
    m_alarmLink->Stop();
    CancelUploads();
}

void CMonitorHandle::CancelUploads()
{
    // Uploads of the current thread are gathered first and deleted after the lock is released.
    // Their destroyed handler takes the same mutex and erases from the set, so deleting inside the
    // loop would deadlock.
    std::vector<CTcpSocket *> here;
    {
        // An upload that ends meanwhile waits in its end for this lock, so
        // none is freed while it is looked at.
        std::lock_guard<std::mutex> lock(m_uploads->mutex);
        for (CTcpSocket *upload : m_uploads->running) {
            if (upload->thread() == QThread::currentThread())
                here.push_back(upload);
            else // a QObject is deleted on its own thread; dropped if it ends first
                QMetaObject::invokeMethod(
                    upload, [upload] { delete upload; }, Qt::QueuedConnection);
        }
    }
    // Deleting closes the connection at once and reports nothing.
    for (CTcpSocket *upload : here)
        delete upload;
}

// The object is kept after stopping, so StartTour can start it again. The mutex covers its
// creation as well as its use.
void CMonitorHandle::StopTourCycler()
{
    std::lock_guard<std::mutex> lock(m_tourMutex);
    if (m_tour)
        m_tour->Stop();
}

int CMonitorHandle::StartTour(int firstWindow)
{
    // Must run before the lock below is taken: it locks m_tourMutex itself, and that mutex can't
    // be locked twice by one thread. It also sets the tour state to 0, so state 1 is set only at
    // the end.
    StopTour();
    {
        std::lock_guard<std::mutex> lock(m_tourMutex);
        if (!m_tour)
            m_tour = std::make_unique<CMonitorProcess>();
        m_tour->SetFirstWindow(firstWindow);
        m_tour->Start();
    }
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->SetTourState(1);
    return 1;
}

int CMonitorHandle::StopTour()
{
    StopTourCycler();
    StopAllPreview();
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->SetTourState(0);
    return 1;
}

// 0 is neither cycler, or no message center; 1 is set by StartTour and 2 by StartAlarmLink.
int CMonitorHandle::GetTourState() const
{
    CMessageCenter *center = CMessageCenter::Existing();
    return center ? center->GetTourState() : 0;
}

int CMonitorHandle::StartAlarmLink(int firstWindow)
{
    // Only the tour's cycler is stopped, so the state goes straight to 2 without passing through
    // 0.
    StopTourCycler();
    const QSettings ini(AppPaths::inDataRoot(QStringLiteral("config.ini")), QSettings::IniFormat);
    // The cycler starts from the count reported here and follows the setting
    // at each poll, so the count reported at the stop is the one it used.
    const int count = CAlarmLinkProcess::WindowCountSetting(ClientSettings::kAlarmWndNum.read(ini));
    m_alarmLink->SetFirstWindow(firstWindow);
    m_alarmLink->SetWindowCount(count);
    m_alarmLink->Start();
    StopAllPreview();
    Notify(3, 17, 0, 0, count);
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->SetTourState(2);
    return 1;
}

int CMonitorHandle::StopAlarmLink()
{
    m_alarmLink->Stop();
    m_alarmLink->SetFirstWindow(0);
    StopAllPreview();
    if (CMessageCenter *center = CMessageCenter::Existing())
        center->SetTourState(0);
    Notify(3, 17, 0, 0, m_alarmLink->WindowCount());
    return 1;
}

QString CMonitorHandle::UploadMessage(const QString &cloudId, int channel, int alarm)
{
    // The writer escapes the id; the fields keep the server's order.
    QByteArray uid = QJsonDocument(QJsonArray{cloudId}).toJson(QJsonDocument::Compact);
    uid = uid.mid(1, uid.size() - 2);
    return QStringLiteral("{\"uid\":%1,\"chNo\":%2,\"type\":%3,\"alarm\":%4}")
        .arg(QString::fromUtf8(uid))
        .arg(channel + 1)
        .arg(1)
        .arg(alarm);
}

// Returns 1 once the upload is under way, which says nothing about its delivery. The address is
// read from the settings on each call, so a change applies from the next alarm.
int CMonitorHandle::UploadAlarm(int window, int alarm)
{
    PlayWindow *w = LiveWindow(window);
    Halvo_DeviceInfo device;
    if (!w || !LiveDevices::Find(w->GetDeviceId(), device))
        return 0;
    const QSettings ini(AppPaths::inDataRoot(QStringLiteral("config.ini")), QSettings::IniFormat);
    const QString ip = ClientSettings::kUploadIp.read(ini);
    const QString port = ClientSettings::kUploadPort.read(ini);
    if (ip.isEmpty() || port.isEmpty()) {
        Notify(7, 2, 0, 0, 0, reinterpret_cast<intptr_t>("Please set ip or port !"));
        return 0;
    }
    const QString message = UploadMessage(FixedText::read(device.CloudID), w->GetChannel(), alarm);
    auto *upload = new CTcpSocket(ip, port, message);
    {
        std::lock_guard<std::mutex> lock(m_uploads->mutex);
        // Registered, and its removal connected, before Connect is called, so CancelUploads can
        // find the upload from the start and an early end still takes it off the set.
        m_uploads->running.insert(upload);
    }
    // Captures the pointer to the shared set and not this handle, so the handler doesn't reach
    // through the handle. The upload's address serves only as a key, since the object is already
    // being destroyed.
    QObject::connect(upload, &QObject::destroyed, [uploads = m_uploads, upload] {
        std::lock_guard<std::mutex> lock(uploads->mutex);
        uploads->running.erase(upload);
    });
    upload->Connect();
    return 1;
}

// Works from the fields of the request, which comes back with its reply; the reply contributes
// only its Result.
void CMonitorHandle::HandleResponse(const TaskRecord &request, const TaskRecord &reply)
{
    const int device = request.DeviceId, channel = request.Param1;
    switch (request.Code) {
    case TaskCode::CloseWindowVideo: {
        // The channel may be open again by now in another window; only a
        // window opened again with this channel since the close is left alone.
        const int window = request.Param2;
        // A reopened window gets no event either, or the client would be told that a window now
        // playing had closed.
        if (OpenedSince(CloseScope::Of(request), window, device, channel))
            return;
        PlayWindow *w = LiveWindow(window);
        // The aux handle must be the one the close was posted with, so a window showing the same
        // channel under another handle is not reset. The events below go out whether or not it
        // was.
        if (ShowsChannel(w, device, channel) && w->GetAuxHandle() == int(request.Value2))
            w->Reset();
        if (window >= 385)
            Notify(3, 1, device, channel, window);
        else if (window < kReportedWindowLimit) {
            Notify(2, 1, device, channel, window);
            Notify(3, 1, device, channel, window);
        }
        return;
    }
    case TaskCode::CloseChannelVideo: {
        // The windows that showed the channel when the close was asked are
        // closed, but for one opened again with it since; a window that shows
        // it only since then plays the new open.
        Halvo_DeviceInfo record;
        CMessageCenter *center = CMessageCenter::Existing();
        // If the device is no longer known, no window is reset and no event is sent.
        if (!center || !LiveDevices::Find(device, record))
            return;
        const CloseScope scope = CloseScope::Of(request);
        for (int n = 0; n < CMessageCenter::kLiveWindows; ++n)
            if (PlayWindow *w = center->GetPlayWindow(n); CloseScope::Has(scope.Live, n) &&
                                                          ShowsChannel(w, device, channel) &&
                                                          !OpenedSince(scope, n, device, channel)) {
                Notify(3, 1, device, channel, n);
                Notify(2, 1, device, channel, n);
                w->Reset();
            }
        // Start numbers exist only for live windows, so the recorded bit and the channel decide
        // here. No events are sent for these.
        for (int i = 0; i < CMessageCenter::kAlarmWindows; ++i)
            if (PlayWindow *w = center->GetAlarmWindow(i);
                CloseScope::Has(scope.Alarm, i) && ShowsChannel(w, device, channel))
                w->Reset();
        return;
    }
    case TaskCode::CloseDeviceVideo:
        if (reply.Result == 0 && request.Param1 != 0)
            Post(Task(TaskCode::LogoutDevice, TaskKind_Notify, device, 0));
        return;
    case TaskCode::ManualRecordStart:
    case TaskCode::ManualRecordStop:
        // Arg11 names the window. The recording flag is read from the data center, not assumed
        // from the request, so a start that failed is not shown as recording.
        if (PlayWindow *w = LiveWindow(LiveTask::Arg11(request)))
            if (CDataCenter *dc = CDataCenter::Existing())
                w->SetRecording(dc->GetChannelRecordFlag(CDataCenter::ChannelKey(device, channel)));
        return;
    case TaskCode::Snapshot:
        // A failed snapshot is answered too; its event carries no path.
        Notify(3, 2, device, channel, request.Param2,
               reply.Result == 0 ? reinterpret_cast<intptr_t>(request.Payload) : 0, 0, request.Value1);
        return;
    case TaskCode::LoginDevice:
        Notify(1, 3, device, 0, reply.Result);
        // The opens that waited are posted again only at login status 2, and not in the schedule
        // program, which opens its channels from the plan in HandleDeviceStatus.
        if (CDataCenter *dc = CDataCenter::Existing();
            dc && dc->GetDeviceLoginStatus(device) == 2 && dc->GetClientType() != HalvoClientType_Selvane)
            RepostAwaiting(device);
        return;
    default:
        return;
    }
}

void CMonitorHandle::HandleNotify(const TaskRecord &n)
{
    switch (n.Code) {
    case TaskCode::DeviceStatus:
        HandleDeviceStatus(n);
        return;
    case TaskCode::VideoOpened:
        HandleOpenResult(n);
        return;
    case TaskCode::VideoEvent35:
        m_alarmLink->OnDeviceLogout(int(n.Value1));
        return;
    case TaskCode::VideoEvent10:
        HandleRecordClosed(n);
        return;
    case TaskCode::AlarmVideoObject:
        if (CMessageCenter *center = CMessageCenter::Existing()) {
            CMessageCenter::EventObject object;
            center->TakeEventObject(n.Param1, object);
        }
        return;
    default:
        return;
    }
}

// Status 2 runs the waiting or planned opens and status 4 only raises an event. With any other
// status, a known device and a login handle in Value1, the login is treated as lost.
void CMonitorHandle::HandleDeviceStatus(const TaskRecord &n)
{
    // The disconnect notice names the device in Arg7, the login notices in Arg1.
    const int device = n.DeviceId != 0 ? n.DeviceId : n.Param1;
    CDataCenter *dc = CDataCenter::Existing();
    CMessageCenter *center = CMessageCenter::Existing();
    if (!dc || !center)
        return;
    const int status = dc->GetDeviceLoginStatus(device);
    Halvo_DeviceInfo record;
    const bool known = LiveDevices::Find(device, record);
    if (status == 2) {
        // The schedule program opens the channels of its recording plan, slot
        // r in window r - 1; the main program runs the opens that waited.
        if (dc->GetClientType() != HalvoClientType_Selvane)
            RepostAwaiting(device, n.Param2 == CMonitorMdl::kStatusServesWindow ? n.Value2 : -1);
        else if (known)
            OpenPlannedChannels(record);
        return;
    }
    if (status == 4) {
        Notify(1, 4, device, 0, 0);
        return;
    }
    if (!known || n.Value1 == 0)
        return;
    const bool mainProgram = dc->GetClientType() != HalvoClientType_Selvane;
    for (int w = 0; w < CMessageCenter::kLiveWindows; ++w) {
        PlayWindow *window = center->GetPlayWindow(w);
        // Only windows opened with request 1 are marked to open again; HandleOpenResult clears the
        // mark once an open succeeds.
        if (!window || window->GetPreviewRequested() != 1 || window->GetDeviceId() != device)
            continue;
        window->SetAutoOpen(1);
        if (mainProgram) {
            Notify(2, 3, device, window->GetChannel(), w, 0, 0, window->GetStreamType());
            Notify(3, 1, device, window->GetChannel(), w);
        }
    }
    if (mainProgram)
        Notify(1, 4, device, 0, 0);
    // Names the lost login by its handle, where LogoutDevice passes -1.
    LogoutDeviceHandle(device, n.Value1);
    NotifyDeviceGone(device);
}

void CMonitorHandle::OpenPlannedChannels(const Halvo_DeviceInfo &record)
{
    CSelvaneManager *plan = CSelvaneManager::Existing();
    if (!plan)
        return;
    std::vector<Halvo_SelvaneDeviceInfo> planned(HALVO_SELVANE_SLOTS);
    const int count = plan->getAllDevices(planned.data(), int(planned.size()));
    const int channels = record.AnalogChan + record.DigitalChan;
    for (int i = 0; i < count; ++i) {
        const Halvo_SelvaneDeviceInfo &slot = planned[size_t(i)];
        // Skips slots of other devices, channels the device doesn't have and ids outside 1 to
        // HALVO_SELVANE_SLOTS. The id check keeps the window number, id - 1, from going below 0.
        if (slot.DeviceID != record.ID || slot.RecordChannel < 0 || slot.RecordChannel >= channels || slot.ID <= 0 ||
            slot.ID > HALVO_SELVANE_SLOTS)
            continue;
        // Any positive stream type becomes 1. Request 1 is what lets HandleDeviceStatus find this
        // window when the login is lost.
        StartPreview(record.ID, slot.RecordChannel, slot.ID - 1, slot.StreamType > 0 ? 1 : 0, 1, 0, 0, true);
        qCDebug(lcMedia) << "Record Plan " << record.ID << slot.RecordChannel << slot.ID - 1;
    }
}

// In this notice DeviceId only tells an alarm window (not 0) from a live one (0); the device
// itself is in Value3 and the channel in Param4.
void CMonitorHandle::HandleOpenResult(const TaskRecord &n)
{
    const int result = n.Param1, stream = n.Param2, windowNo = n.Param3, channel = n.Param4;
    const int device = int(n.Value3);
    CMessageCenter *center = CMessageCenter::Existing();
    if (!center)
        return;
    const int alarmIndex = windowNo >= kAlarmWindowBase ? windowNo - kAlarmWindowBase : -1;
    PlayWindow *w = n.DeviceId ? center->GetAlarmWindow(alarmIndex) : LiveWindow(windowNo);
    if (!w)
        return;
    qCDebug(lcMedia) << QString("OnOpenVideoResult %1:%2").arg(windowNo).arg(result);
    // Done for failures too, so an open that was refused is not posted again at the next login.
    if (!n.DeviceId)
        Answered(windowNo);
    if (result != 0) {
        // The window may show another channel by now; then a late failure must not reset it.
        if (ShowsChannel(w, device, channel))
            w->Reset();
    } else {
        w->SetAutoOpen(0);
        w->SetPlayState(1);
        w->SetPlayType(1);
        w->SetDeviceId(device);
        w->SetChannel(channel);
        if (n.DeviceId)
            w->SetOpenTime(int32_t(QDateTime::currentSecsSinceEpoch()));
    }
    // Alarm windows, numbered from 384, get no events here.
    if (w->GetWindowNumber() < kReportedWindowLimit && windowNo < kReportedWindowLimit) {
        Notify(2, 0, device, channel, stream, 0, 0, result);
        // A failed open raises the same code 1 as a closed window. This event carries the window
        // number where the one above carries the stream.
        Notify(3, result != 0 ? 1 : 0, device, channel, windowNo, 0, 0, result);
    }
}
