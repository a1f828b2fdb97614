// The recording tasks of the monitor module (157 to 165), the one-second
// recording check and the notifications of closed files.
#include "CMonitorMdl.h"

#include "CPreviewSession.h"
#include "DiskSpace.h"
#include "LiveTask.h"
#include "RecordClock.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/CRecordSettingManager.h"
#include "store/CSelvaneManager.h"

#include <QCoreApplication>
#include <QThread>

#include <cstring>

namespace {

// The Type values go out as Param4 of notification 10, while the Kind values are compared with
// Param2 of the alarm tasks and choose the schedule bit. The two sets stay separate even where
// their numbers agree.
constexpr int kManualType = 4;
constexpr int kMotionType = 2;
constexpr int kAlarmInputType = 1;
constexpr int kManualPackageMinutes = 3;
constexpr int kMotionKind = 2;
constexpr int kAlarmInputKind = 1;
constexpr auto kCheckPeriod = std::chrono::milliseconds(1000);

int ClientType()
{
    return CRecordSettingManager::clientType();
}

bool SelvaneProgram()
{
    return ClientType() == HalvoClientType_Selvane;
}

// Param4 for a scheduled file: 3 in the Selvane program, otherwise 4, which equals the manual
// type, so there the type alone does not tell the two apart.
int ScheduleType()
{
    return SelvaneProgram() ? 3 : 4;
}

// Writes text as UTF-8 into one half of the payload, half 0 or 1. Text of kHalf bytes or more is
// refused and leaves the half as it was; the clearing before the copy guarantees a terminating
// zero.
void SetHalf(TaskRecord &r, int half, const QString &text)
{
    char *field = r.Payload + half * LiveTask::kHalf;
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() >= LiveTask::kHalf)
        return; // a cut folder or name would name another file
    std::memset(field, 0, LiveTask::kHalf);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

// Seconds since a start, as an unsigned 32-bit difference: a start later
// than now counts as a very long recording.
uint32_t Elapsed(int64_t now, int64_t start)
{
    // With now 100 and start 160 the difference is 4294967236, which exceeds a 180-second package,
    // so a clock set back makes a file due at once.
    return uint32_t(now - start);
}

bool ChannelSchedule(int deviceId, int channel, Halvo_SelvaneTimeInfo &out)
{
    // Cleared first, so the caller holds defined contents even when there is no store and the
    // result is false.
    std::memset(&out, 0, sizeof out);
    CSelvaneManager *store = CSelvaneManager::Existing();
    return store && store->getTimes(&out, deviceId, channel, 1);
}

} // namespace

QString CMonitorMdl::AlarmTypeName(int type)
{
    // The alarm type is the index, so the order is fixed: 2 gives "Motion Detect", 9 or -1 gives
    // "Alarm 9" or "Alarm -1". The texts are also the translation keys in the context "QThread",
    // so editing one loses its translation.
    static const char *const kNames[] = {"Video Loss", "Exteranl",   "Motion Detect", "VideoAnalyse", "Video Blind",
                                         "Disk  Full", "Disk Error", "Blur Check",    "Human Detect"};
    if (type >= 0 && type < int(std::size(kNames)))
        return QCoreApplication::translate("QThread", kNames[type]);
    return QStringLiteral("Alarm %1").arg(type);
}

bool CMonitorMdl::IsOutsideSchedule(const Halvo_SelvaneTimeInfo &schedule, const QDateTime &time, int kind)
{
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to index 0 and leaves the
    // other days unchanged.
    const int day = time.date().dayOfWeek() % 7;
    // RecordType is a bit mask, so one period can serve several kinds: a value of 3 admits motion
    // (2) and alarm input (1) but not scheduled recording (4).
    const int bit = kind == kMotionKind ? 2 : kind == kAlarmInputKind ? 1 : 4;
    const QTime clock = time.time();
    const int seconds = clock.hour() * 3600 + clock.minute() * 60 + clock.second();
    for (const SelvanePeriod &p : schedule.Days[day].Periods) {
        // The end is exclusive: a period from 28800 to 64800 covers 08:00:00 to 17:59:59. A period
        // whose end lies before its start matches nothing, so one that crosses midnight needs an
        // entry on each day.
        if ((p.RecordType & bit) && p.StartTime <= seconds && seconds < p.EndTime)
            return false;
    }
    return true;
}

// Names and times are read from the session's record, so the call belongs after the stop and
// before a restart, while the record still describes the closed file.
void CMonitorMdl::PostRecordClosed(CPreviewSession &session, int kind, int continueFlag, int recordType)
{
    const CPreviewSession::RecordFile &r = session.Record(CPreviewSession::RecordKind(kind));
    TaskRecord n = TaskRecord::zeroed();
    n.Code = TaskCode::VideoEvent10;
    n.DeviceId = session.DeviceId();
    n.Param1 = session.Channel();
    n.Param2 = continueFlag;
    n.Param3 = session.WindowNo();
    n.Param4 = recordType;
    n.Time1 = r.startTime;
    n.Time2 = r.stopTime;
    SetHalf(n, 0, r.fileName);
    SetHalf(n, 1, r.rootDir);
    PostToApp(n);
}

// Runs while the session still exists, because the notification is built from it. Without
// manualToo a manual recording keeps running; motion and alarm recordings are not touched here.
void CMonitorMdl::StopRecordingsBeforeClose(CPreviewSession &session, bool manualToo)
{
    if (manualToo && session.IsManualRecording()) {
        session.StopManualRecord();
        PostRecordClosed(session, CPreviewSession::Manual, 0, kManualType);
    }
    if (session.IsScheduleRecording()) {
        session.StopScheduleRecord();
        PostRecordClosed(session, CPreviewSession::Schedule, 0, kManualType);
    }
}

int CMonitorMdl::HandleRecordingTask(const TaskEnvelope &envelope)
{
    // Code 161 returns 1, and 162 and 163 return 0 whatever their handler did; the others pass on
    // their handler's result.
    switch (envelope.Task.Code) {
    case 157:
        return HandleStartManualRecord(envelope);
    case 158:
        return HandleStopManualRecord(envelope);
    case 159:
        return HandleStartScheduleRecord(envelope);
    case 160:
        return HandleStopScheduleRecord(envelope);
    case 161:
        StopAllRecords();
        return 1;
    case 162:
        HandleStartAlarmRecord(envelope);
        return 0;
    case 163:
        HandleStopAlarmRecord(envelope);
        return 0;
    case 164:
        return HandleStartDevAlarmRecord(envelope);
    case 165:
        return HandleStopDevAlarmRecord(envelope);
    default:
        return -1;
    }
}

// Works on the session of window class 0 and never creates one: a channel without such a session,
// or one already recording manually, gets -1.
int CMonitorMdl::HandleStartManualRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session || session->IsManualRecording())
        return -1;
    const bool started = session->StartManualRecord(0, LiveTask::Text(t));
    // The flag is written on failure too, as 0, so that an earlier value does not outlive a failed
    // start.
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->SetChannelRecordFlag(CDataCenter::ChannelKey(t.DeviceId, t.Param1), started ? 1 : 0);
    if (!started)
        return -1;
    // Manual files are cut into packages only by the check pass, so the check has to run from here
    // on.
    StartRecordCheck();
    Answer(envelope, 0);
    return 0;
}

int CMonitorMdl::HandleStopManualRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session || !session->IsManualRecording())
        return -1;
    // The file is closed before the answer and the notification go out, so whoever receives them
    // finds the recording already ended.
    session->StopManualRecord();
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->SetChannelRecordFlag(CDataCenter::ChannelKey(t.DeviceId, t.Param1), 0);
    Answer(envelope, 0);
    PostRecordClosed(*session, CPreviewSession::Manual, 0, kManualType);
    return 0;
}

int CMonitorMdl::HandleStartScheduleRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    QStringList disks;
    int64_t reserveMiB = 0;
    {
        // The settings lock is taken before, never inside, the session-map lock.
        CRecordSettingManager *settings = CRecordSettingManager::Instance();
        // The values are copied out and the lock is released before the disks are queried and the
        // session is looked up.
        QMutexLocker lock(&settings->mutex());
        settings->LoadSelvaneSettings();
        disks = settings->activeDisks();
        reserveMiB = settings->activeReserveMiB();
    }
    // One disk with enough room is sufficient, and a disk that cannot be queried counts as full.
    // The limit itself is refused: with a reserve of 1024 MiB, exactly 1024 MiB free is too
    // little.
    bool room = false;
    for (const QString &disk : disks) {
        DiskSpace::Space space;
        if (DiskSpace::query(disk, space) && space.freeBytes / (1024 * 1024) > reserveMiB)
            room = true;
    }
    if (!room)
        return -1;
    const int window = t.Param2;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, WindowClass(window)));
    if (!session)
        return -1;
    // A second start for the same window is refused. A recording bound to another window of the
    // same class is stopped first, so that it can start again under the new window number.
    if (session->IsScheduleRecording()) {
        if (session->WindowNo() == window)
            return -1;
        session->StopScheduleRecord();
    }
    // Set before the start because notification 10 later reports the session's window number.
    session->SetWindowNo(window);
    CMessageCenter::NotifyClient(1, 13, t.DeviceId, t.Param1, window, 0, 0, 0);
    if (!session->StartScheduleRecord(LiveTask::Text(t)))
        return -1;
    StartRecordCheck();
    Answer(envelope, 0);
    return 0;
}

int CMonitorMdl::HandleStopScheduleRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session || !session->IsScheduleRecording())
        return -1;
    session->StopScheduleRecord();
    CMessageCenter::NotifyClient(1, 14, t.DeviceId, t.Param1, -1, 0, 0, 0);
    Answer(envelope, 0);
    // The type tells whose recording it is: recycling frees room with its own program's files.
    PostRecordClosed(*session, CPreviewSession::Schedule, 0, ScheduleType());
    return 0;
}

// Manual and device-alarm recordings are left running.
void CMonitorMdl::StopAllRecords()
{
    const bool selvane = SelvaneProgram();
    ForEachSession([&](const QString &, CPreviewSession &session) {
        if (session.IsScheduleRecording()) {
            session.StopScheduleRecord();
            PostRecordClosed(session, CPreviewSession::Schedule, 0, ScheduleType());
        }
        // Leaves only the lambda; the walk goes on with the next session.
        if (!selvane)
            return;
        if (session.IsMotionRecording()) {
            session.StopMotionRecord();
            PostRecordClosed(session, CPreviewSession::Motion, 1, kMotionType);
        }
        if (session.IsAlarmRecording()) {
            session.StopAlarmRecord();
            PostRecordClosed(session, CPreviewSession::Alarm, 1, kAlarmInputType);
        }
    });
}

// Starts a recording for a motion or alarm-input event, provided that the channel has a session of
// class 0, a stored schedule and a period for this kind now. The other cases end silently, without
// an answer.
void CMonitorMdl::HandleStartAlarmRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    Halvo_SelvaneTimeInfo schedule;
    if (!session || !ChannelSchedule(t.DeviceId, t.Param1, schedule))
        return;
    const int kind = t.Param2;
    if (kind != kMotionKind && kind != kAlarmInputKind)
        return;
    if (IsOutsideSchedule(schedule, RecordClock::now(), kind))
        return;
    const auto recordKind = kind == kMotionKind ? CPreviewSession::Motion : CPreviewSession::Alarm;
    CPreviewSession::RecordFile &r = session->Record(recordKind);
    const bool running = kind == kMotionKind ? session->IsMotionRecording() : session->IsAlarmRecording();
    // Overlapping alarms share one file: three starts bring the count to 3, and three stops are
    // needed before the check pass may end it.
    if (running) {
        ++r.activeAlarms;
        return;
    }
    // Assigned rather than incremented, so a count left over from an earlier recording has no
    // effect.
    r.activeAlarms = 1;
    QString folder;
    {
        // The folder is copied under the lock, which is released before the recorder starts.
        CRecordSettingManager *settings = CRecordSettingManager::Instance();
        QMutexLocker lock(&settings->mutex());
        folder = settings->recordFolder();
    }
    if (folder.isEmpty())
        return;
    const bool started = kind == kMotionKind ? session->StartMotionRecord(folder) : session->StartAlarmRecord(folder);
    if (!started)
        return;
    StartRecordCheck();
    Answer(envelope, 0);
}

// Does not close the file: it lowers the alarm count and notes the end time, and CheckRecords
// closes the file on a later pass once the count is 0 or less.
void CMonitorMdl::HandleStopAlarmRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    CPreviewSession *session = Find(SessionKey(t.DeviceId, t.Param1, 0));
    if (!session || (t.Param2 != kMotionKind && t.Param2 != kAlarmInputKind))
        return;
    CPreviewSession::RecordFile &r =
        session->Record(t.Param2 == kMotionKind ? CPreviewSession::Motion : CPreviewSession::Alarm);
    --r.activeAlarms;
    r.stopTime = t.Time2;
}

int CMonitorMdl::HandleStartDevAlarmRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    const int window = t.Param3;
    // The full window number takes the place of the window class in this key, and
    // HandleStopDevAlarmRecord has to build the same key to find the session.
    const QString key = SessionKey(t.DeviceId, t.Param1, window);
    CPreviewSession *session = FindOrCreate(key, t.DeviceId, t.Param1, window);
    int64_t start = t.Time1, end = t.Time2;
    // A video opened just for this clip gets one second to deliver a picture, and both times move
    // along to keep the length: 100 to 130 becomes 101 to 131. Other tasks of the module wait
    // meanwhile.
    if (!session->IsOpen()) {
        session->OpenVideo(0, window);
        // No lock is held while the picture warms up.
        QThread::msleep(1000);
        ++start;
        ++end;
    }
    if (session->IsPlayerRecording())
        return -1;
    // Built from the shifted start time; the milliseconds are 000 because start counts whole
    // seconds.
    const QString name = AlarmTypeName(t.Param2) + QStringLiteral("_") +
                         QDateTime::fromSecsSinceEpoch(start).toString("yyyyMMddhhmmsszzz") + QStringLiteral(".avi");
    CDataCenter *dc = CDataCenter::Existing();
    const QString folder = dc ? dc->AlarmRecordPath() : QString();
    return session->StartPlayerRecord(0, folder, name, start, end) ? 1 : -1;
}

int CMonitorMdl::HandleStopDevAlarmRecord(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    const QString key = SessionKey(t.DeviceId, t.Param1, t.Param3);
    CPreviewSession *session = Find(key);
    if (!session || !session->IsPlayerRecording())
        return -1;
    session->StopPlayerRecord();
    // The order matters: the notification reads the session, and Remove destroys it, so the
    // pointer must not be used afterwards.
    PostRecordClosed(*session, CPreviewSession::Named, 1, kAlarmInputType);
    session->CloseVideo(0, 0);
    Remove(key);
    return 0;
}

void CMonitorMdl::CheckRecords(int64_t now)
{
    // Limits are in minutes and the delay in seconds. They are copied under the settings lock, so
    // that it is not held while sessions stop and start files.
    int manualPackage = kManualPackageMinutes;
    int schedulePackage = 0, motionPackage = 0, delay = 0;
    {
        CRecordSettingManager *settings = CRecordSettingManager::Instance();
        QMutexLocker lock(&settings->mutex());
        schedulePackage = settings->activePackageMinutes();
        motionPackage = settings->selvaneSettings().filePacketTime;
        delay = settings->selvaneSettings().alarmRecordDelayTime;
    }
    const bool selvane = SelvaneProgram();
    const QDateTime at = QDateTime::fromSecsSinceEpoch(now);
    ForEachSession([&](const QString &, CPreviewSession &session) {
        CPreviewSession::RecordFile &manual = session.Record(CPreviewSession::Manual);
        if (manual.running && Elapsed(now, manual.startTime) >= uint32_t(manualPackage) * 60) {
            // Copied because manual refers to the live record, which the stop and restart work on.
            // The cut comes at 180 seconds, and the notification sits between stop and start to
            // describe the old file.
            const QString root = manual.rootDir;
            session.StopManualRecord();
            PostRecordClosed(session, CPreviewSession::Manual, 1, kManualType);
            session.StartManualRecord(0, root);
        }
        CPreviewSession::RecordFile &plan = session.Record(CPreviewSession::Schedule);
        // A package length of 0 cuts nothing; a file at its size limit is cut like a package.
        const bool planDue = schedulePackage > 0 && Elapsed(now, plan.startTime) >= uint32_t(schedulePackage) * 60;
        // Unlike the manual file, a scheduled one is not restarted in this pass; the notification
        // carries continue flag 1.
        if (plan.running && (planDue || session.IsRecordFull(CPreviewSession::Schedule))) {
            session.StopScheduleRecord();
            PostRecordClosed(session, CPreviewSession::Schedule, 1, ScheduleType());
        }
        if (!selvane)
            return;
        for (const auto kind : {CPreviewSession::Motion, CPreviewSession::Alarm}) {
            CPreviewSession::RecordFile &r = session.Record(kind);
            if (!r.running)
                continue;
            const int type = kind == CPreviewSession::Motion ? kMotionType : kAlarmInputType;
            Halvo_SelvaneTimeInfo schedule;
            // A schedule that cannot be read counts as outside, which ends the recording.
            const bool outside =
                !ChannelSchedule(session.DeviceId(), session.Channel(), schedule) ||
                IsOutsideSchedule(schedule, at, kind == CPreviewSession::Motion ? kMotionKind : kAlarmInputKind);
            const uint32_t elapsed = Elapsed(now, r.startTime);
            const bool due =
                (motionPackage > 0 && elapsed >= uint32_t(motionPackage) * 60) || session.IsRecordFull(kind);
            const auto stop = [&] {
                if (kind == CPreviewSession::Motion)
                    session.StopMotionRecord();
                else
                    session.StopAlarmRecord();
                PostRecordClosed(session, kind, 1, type);
            };
            if (due || outside) {
                // Taken before the stop so that the next file goes to the same root.
                const QString root = session.StartedRoot(kind);
                stop();
                // Outside its period the recording ends instead of opening a new file every pass.
                if (!outside) {
                    if (kind == CPreviewSession::Motion)
                        session.StartMotionRecord(root);
                    else
                        session.StartAlarmRecord(root);
                }
            } else if (r.activeAlarms <= 0 && elapsed >= uint32_t(qMax(delay, 0))) {
                // The delay counts from the start of the file, not from the end of the alarm. With
                // a delay of 30, an alarm from second 0 to 5 is closed at about 30, one from 0 to
                // 50 at about 50. A negative delay counts as 0.
                stop();
            }
        }
    });
}

void CMonitorMdl::StartRecordCheck()
{
    std::lock_guard<std::mutex> lock(m_checkMutex);
    // Each handler that starts a recording may call this; a running check is kept. The new thread
    // first needs m_checkMutex, so it begins after m_checkThread is assigned.
    if (m_checkThread.joinable())
        return;
    m_checkStop = false;
    m_checkThread = std::thread([this] { RecordCheckLoop(); });
}

void CMonitorMdl::StopRecordCheck()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_checkMutex);
        m_checkStop = true;
        // The thread is taken out under the lock but joined without it, since the loop needs the
        // mutex to see the stop flag; joining inside would deadlock. A second caller finds an
        // empty thread and returns.
        thread.swap(m_checkThread);
    }
    m_checkWake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CMonitorMdl::RecordCheckLoop()
{
    std::unique_lock<std::mutex> lock(m_checkMutex);
    while (!m_checkStop) {
        // Released while posting, so that StopRecordCheck does not wait on the queue. The first
        // pass is posted at once, the next ones a second apart.
        lock.unlock();
        // The pass runs on the module's thread, between its tasks, so it
        // never works on a session a task is changing.
        TaskEnvelope pass = TaskEnvelope::zeroed();
        pass.Task.Code = kRecordCheckPass;
        pass.Task.Kind = TaskKind_Notify;
        pass.Source = Module_Monitor;
        pass.Target = Module_Monitor;
        Enqueue(pass);
        lock.lock();
        // The predicate is tested under the mutex before sleeping, so a stop set during the
        // posting is not missed.
        m_checkWake.wait_for(lock, kCheckPeriod, [this] { return m_checkStop; });
    }
}
