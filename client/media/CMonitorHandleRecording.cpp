// The recording posts of the live-view front and the index entry of every
// closed recording file.
#include "CMonitorHandle.h"

#include "CPreviewSession.h"
#include "LiveDevices.h"
#include "LiveTask.h"
#include "RecordRecovery.h"
#include "api/CAppThread.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/CRecordSettingManager.h"
#include "api/PlayWindow.h"
#include "store/CStorageManager.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// The by-channel schedule operations search windows 0 to 35 and no further, while the manual ones
// go through all kLiveWindowCount.
constexpr int kPlanWindows = 36;

// Starts from a zeroed record, so a field that the caller does not set is posted as 0 and not as
// leftover memory.
TaskRecord Request(int code, int deviceId, int channel)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = code;
    r.Kind = TaskKind_Request;
    r.DeviceId = deviceId;
    r.Param1 = channel;
    return r;
}

// Accepts null, so the result of LiveWindow can be passed in unchecked.
bool Plays(PlayWindow *w)
{
    return w && w->GetPlayState() == 1;
}

// The payload holds two texts in fixed halves. strnlen stops at the end of the half, so a text
// that fills it without a terminator does not run on into the next one.
QString Half(const TaskRecord &r, int half)
{
    const char *field = r.Payload + half * LiveTask::kHalf;
    return QString::fromUtf8(field, qsizetype(strnlen(field, LiveTask::kHalf)));
}

} // namespace

// Posts task 157 and leaves the window's recording mark alone; HandleRecordClosed sets that mark
// from a later notification.
int CMonitorHandle::StartManualRecord(int window, const QString &folder)
{
    CDataCenter *dc = CDataCenter::Instance();
    const QString text = folder.isEmpty() ? dc->RecordPath() : folder;
    auto post = [&](int n, PlayWindow &w) {
        TaskRecord r = Request(157, w.GetDeviceId(), w.GetChannel());
        LiveTask::SetArg11(r, n);
        LiveTask::SetText(r, text);
        CAppThread::PostTask(r);
    };
    if (window >= 0) {
        PlayWindow *w = LiveWindow(window);
        if (!w)
            return HALVO_CLIENT_ERROR_INVALID_PARAM;
        if (w->GetRecording())
            return -1;
        post(window, *w);
        return 1;
    }
    // A negative window means windows 0 to 255. Those not playing are passed over, and the result
    // is 1 even when none plays.
    for (int n = 0; n < kLiveWindowCount; ++n) {
        PlayWindow *w = LiveWindow(n);
        if (!Plays(w))
            continue;
        if (w->GetRecording())
            return -1;
        post(n, *w);
    }
    return 1;
}

int CMonitorHandle::StopManualRecord(int window)
{
    // One loop serves both cases: -1 walks windows 0 to 255, while 5 runs for window 5 alone.
    for (int n = window < 0 ? 0 : window; n < (window < 0 ? kLiveWindowCount : window + 1); ++n) {
        PlayWindow *w = LiveWindow(n);
        // The recording mark decides here, not the play state, so a marked window is asked to stop
        // even if it no longer plays.
        if (!w || !w->GetRecording())
            continue;
        TaskRecord r = Request(158, w->GetDeviceId(), w->GetChannel());
        LiveTask::SetArg11(r, n);
        CAppThread::PostTask(r);
    }
    return 1;
}

void CMonitorHandle::StartScheduleRecord(int window, const QString &folder)
{
    PlayWindow *w = LiveWindow(window);
    // An empty folder is refused here; a manual recording falls back to the data center's record
    // path instead.
    if (!Plays(w) || folder.isEmpty())
        return;
    TaskRecord r = Request(159, w->GetDeviceId(), w->GetChannel());
    // The window number travels in Param2 for this task, not in Arg11 as in the manual ones.
    r.Param2 = window;
    LiveTask::SetText(r, folder);
    CAppThread::PostTask(r);
}

void CMonitorHandle::StopScheduleRecord(int window)
{
    PlayWindow *w = LiveWindow(window);
    if (!Plays(w))
        return;
    TaskRecord r = Request(160, w->GetDeviceId(), w->GetChannel());
    CAppThread::PostTask(r);
}

void CMonitorHandle::StartScheduleRecordByChannel(int deviceId, int channel, const QString &folder)
{
    // Stops at the first playing window that shows the channel, so a channel shown twice still
    // gets one task.
    for (int n = 0; n < kPlanWindows; ++n) {
        if (PlayWindow *w = LiveWindow(n); Plays(w) && ShowsChannel(w, deviceId, channel)) {
            StartScheduleRecord(n, folder);
            return;
        }
    }
}

void CMonitorHandle::StopScheduleRecordByChannel(int deviceId, int channel)
{
    // This may find another window than the start did. That does no harm, as task 160 carries the
    // device and channel but no window.
    for (int n = 0; n < kPlanWindows; ++n) {
        if (PlayWindow *w = LiveWindow(n); Plays(w) && ShowsChannel(w, deviceId, channel)) {
            StopScheduleRecord(n);
            return;
        }
    }
}

void CMonitorHandle::StopAllRecord()
{
    TaskRecord r = Request(161, 0, 0);
    CAppThread::PostTask(r);
}

void CMonitorHandle::StartDevAlarmRecord(int deviceId, int channel, int alarmType, int64_t start, int64_t end,
                                         int window)
{
    TaskRecord r = Request(164, deviceId, channel);
    r.Param2 = alarmType;
    r.Param3 = window;
    r.Time1 = start;
    r.Time2 = end;
    CAppThread::PostTask(r);
}

void CMonitorHandle::StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window)
{
    TaskRecord r = Request(165, deviceId, channel);
    r.Param2 = alarmType;
    r.Param3 = window;
    CAppThread::PostTask(r);
}

namespace {
// Start and stop fill the same fields, so the task code alone tells them apart.
void PostAlarmTask(int code, int deviceId, int channel, int kind, int64_t a, int64_t b)
{
    TaskRecord r = Request(code, deviceId, channel);
    r.Param2 = kind;
    r.Time1 = a;
    r.Time2 = b;
    CAppThread::PostTask(r);
}
} // namespace

void CMonitorHandle::StartAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b)
{
    PostAlarmTask(162, deviceId, channel, kind, a, b);
}

void CMonitorHandle::StopAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b)
{
    PostAlarmTask(163, deviceId, channel, kind, a, b);
}

// The actions capture nothing and look up the singleton at each call. Folders arrive as bytes in
// the local 8-bit encoding and are converted before they reach the operations.
void CMonitorHandle::BindScheduleActions()
{
    CRecordSettingManager::ScheduleActions actions;
    actions.startWindow = [](int window, const QByteArray &folder) {
        Instance()->StartScheduleRecord(window, QString::fromLocal8Bit(folder));
    };
    actions.stopWindow = [](int window) { Instance()->StopScheduleRecord(window); };
    actions.startChannel = [](int deviceId, int channel, const QByteArray &folder) {
        Instance()->StartScheduleRecordByChannel(deviceId, channel, QString::fromLocal8Bit(folder));
    };
    actions.stopChannel = [](int deviceId, int channel) { Instance()->StopScheduleRecordByChannel(deviceId, channel); };
    CRecordSettingManager::Instance()->setScheduleActions(actions);
}

// Updates the recording marks first and then indexes the file, so a notification without a file
// name still changes the marks.
void CMonitorHandle::HandleRecordClosed(const TaskRecord &n)
{
    const int device = n.DeviceId, channel = n.Param1;
    PlayWindow *window = nullptr;
    for (int i = 0; i < kLiveWindowCount && !window; ++i) {
        PlayWindow *w = LiveWindow(i);
        if (w && w->GetPlayType() == 1 && ShowsChannel(w, device, channel))
            window = w;
    }
    Halvo_DeviceInfo record;
    if (!LiveDevices::Find(device, record))
        return;
    // 0 and 2 clear the mark; any other value, such as 1 or 3, sets it.
    const uint8_t flag = n.Param2 != 0 && n.Param2 != 2 ? 1 : 0;
    if (CDataCenter *dc = CDataCenter::Existing())
        dc->SetChannelRecordFlag(CDataCenter::ChannelKey(device, channel), flag);
    if (window)
        window->SetRecording(flag);

    const QString fileName = Half(n, 0), folder = Half(n, 1);
    if (fileName.isEmpty() || folder.isEmpty())
        return;
    // The notification names the base folder and the file; the channel's own folder between them
    // is worked out from the channel and the device name.
    const QString path =
        CPreviewSession::ChannelFolderOf(folder, channel, QString::fromUtf8(record.Name)) + "/" + fileName;
    const QFileInfo file(path);
    if (!file.exists())
        return;
    // One copy of the list serves both the deletion test and the index entry, so both judge by the
    // same disks.
    const QStringList disks = CRecordSettingManager::Instance()->disksCopy();
    if (!RecordRecovery::HoldsPictures(path)) {
        // Every file with a picture is indexed, however short; one without
        // is no recording. Only a recording of our own inside the record
        // folders is ever deleted.
        if (CRecordSettingManager::isInsideRecordFolders(path, disks))
            QFile::remove(path);
        return;
    }
    LocalRecordEntry entry;
    entry.DevID = device;
    entry.Channel = uint8_t(channel);
    entry.Wnd = uint8_t(n.Param3);
    entry.Type = uint8_t(n.Param4);
    entry.StartTime = n.Time1;
    entry.EndTime = n.Time2;
    // Whole kilobytes, rounded down: 2500000 bytes give 2441, and a file under 1024 bytes gives 0.
    entry.FileSize = int32_t(file.size() / 1024);
    entry.FilePath = QFile::encodeName(path);
    entry.Provider = record.Vendor;
    entry.Address = QByteArray(record.Address, int(strnlen(record.Address, sizeof record.Address)));
    if (CStorageManager *storage = CStorageManager::Instance())
        storage->insertManualRecord(entry, disks);
}
