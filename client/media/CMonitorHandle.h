#pragma once

#include "api/CMessageCenter.h"
#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class CAlarmLinkProcess;
class CMonitorProcess;
class CTcpSocket;
class PlayWindow;
struct Halvo_DeviceInfo;

// The front of live view on the caller's side. Operations run on the
// caller's thread, update the play windows and post a task; none waits for
// its answer. Answers and notifications come back on the dispatch thread
// through HandleResponse and HandleNotify, which report client events.
class CMonitorHandle : public LazySingleton<CMonitorHandle>
{
public:
    void StartPreview(int deviceId, int channel, int window, int streamType, int request, int ignored, int batchOpen,
                      bool stopFirst);
    void StopPreviewByWnd(int window, int flag);
    void StopPreview(int deviceId, int channel);
    void StopAllPreview();
    void CloseDevice(int deviceId);
    void LoginDevice(int deviceId);
    void LogoutDevice(int deviceId);
    void LogoutDeviceHandle(int deviceId, int loginHandle);
    void StopTalk(int deviceId);
    void NotifyDeviceGone(int deviceId);

    // 1 when the window exists, else 0.
    int DisplayRegion(int window, int x1, int y1, int x2, int y2, int width, int height, bool enable);
    int GetVideoSize(int window, int *width, int *height);
    int CaptureByWnd(int window, const QString &path);
    int CaptureByChannel(int deviceId, int channel, const QString &path, int value);
    int OpenSound(int window);
    int CloseSound(int window);
    int SetColorInfo(int window, int brightness, int contrast, int saturation, int hue);
    int GetColorInfo(int window, int *brightness, int *contrast, int *saturation, int *hue);
    int SetPlayRenderStatus(int firstWindow, int endWindow, int flag);
    int SetFluencylevel(int level);
    int IsSupportOpenGL();
    void SendPTZCommand(int window, int command, int speed, int value);

    // Tours and alarm linking: the tour state of the message center and the
    // tour cycler that walks the windows.
    int StartTour(int firstWindow);
    int StopTour();
    int GetTourState() const;
    int StartAlarmLink(int firstWindow);
    int StopAlarmLink();

    // Sends the alarm of the live window's device channel to the alarm-upload
    // server on the calling thread's event loop: 1 started; 0 when the window
    // shows no known device, or when no server is set (reported as event
    // (7, 2) "Please set ip or port !").
    int UploadAlarm(int window, int alarm);
    // {"uid":...,"chNo":channel+1,"type":1,"alarm":value}, the cloud id one
    // JSON string whatever it holds.
    static QString UploadMessage(const QString &cloudId, int channel, int alarm);

    // "%1/%2.bmp": the capture folder and the local time as yyyyMMddhhmmsszzz.
    static QString DefaultSnapshotPath();

    // ----- local recording -----
    // 1, or -1 when the window (a negative one: any playing window) already records.
    int StartManualRecord(int window, const QString &folder);
    int StopManualRecord(int window);
    void StartScheduleRecord(int window, const QString &folder);
    void StopScheduleRecord(int window);
    void StartScheduleRecordByChannel(int deviceId, int channel, const QString &folder);
    void StopScheduleRecordByChannel(int deviceId, int channel);
    void StopAllRecord();
    void StartDevAlarmRecord(int deviceId, int channel, int alarmType, int64_t start, int64_t end, int window);
    void StopDevAlarmRecord(int deviceId, int channel, int alarmType, int window);
    void StartAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b);
    void StopAlarmRecord(int deviceId, int channel, int kind, int64_t a, int64_t b);
    // Lets the schedule checks of the record settings reach these operations.
    static void BindScheduleActions();

    void HandleResponse(const TaskRecord &request, const TaskRecord &reply);
    void HandleNotify(const TaskRecord &notification);

private:
    friend class LazySingleton<CMonitorHandle>;
    CMonitorHandle();
    ~CMonitorHandle();

    void StopTourCycler();

    void HandleDeviceStatus(const TaskRecord &n);
    void HandleOpenResult(const TaskRecord &n);
    // Notification 10: a recording file was closed.
    void HandleRecordClosed(const TaskRecord &n);
    static PlayWindow *LiveWindow(int window);
    static bool ShowsChannel(PlayWindow *w, int deviceId, int channel);
    void PostClose(PlayWindow &w, int flag);
    int PostSound(int window, int code);

    // Opens posted for a window and not answered yet, by window: an open the
    // monitor could not run because its device was still connecting is
    // posted again once the device reports that it logged in.
    void Await(int window, const TaskRecord &open);
    void Answered(int window);
    // Posts again the opens that wait for the device, but for exceptWindow.
    void RepostAwaiting(int deviceId, int exceptWindow = -1);
    // The schedule program's recording plan: opens every planned channel of
    // the device that has just logged in.
    void OpenPlannedChannels(const Halvo_DeviceInfo &record);

    // A close answered after the same channel was opened again in one of its
    // windows must leave that window alone: each open of a live window gets
    // the next start count, and a close carries the count at its post.
    static constexpr int kLiveWindowCount = 256;
    struct CloseScope;
    CloseScope ScopeNow() const;
    bool OpenedSince(const CloseScope &scope, int window, int deviceId, int channel) const;

    std::atomic<uint32_t> m_starts{0};
    // By window number, every live window up to the last decode port.
    std::array<std::atomic<uint32_t>, CMessageCenter::kLiveWindowEnd> m_startedAt{};
    std::mutex m_awaitMutex;
    std::map<int, TaskRecord> m_awaiting;
    std::mutex m_tourMutex;
    std::unique_ptr<CMonitorProcess> m_tour;
    std::unique_ptr<CAlarmLinkProcess> m_alarmLink;

    // The alarm uploads under way. An upload ends by itself, but not before
    // its answer timeout: UnInit ends those still running, so that none
    // outlives the library it reports to. The set is shared with each
    // upload's end, which may come on the upload's own thread.
    struct Uploads
    {
        std::mutex mutex;
        std::set<CTcpSocket *> running;
    };
    void CancelUploads();
    std::shared_ptr<Uploads> m_uploads = std::make_shared<Uploads>();
};
