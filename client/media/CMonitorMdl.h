#pragma once

#include "api/CProcessBase.h"

#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPreviewSession;
struct Halvo_SelvaneTimeInfo;

// The module thread of live view (codes 152 to 199): opens and closes the
// video of device channels in play windows, takes snapshots, and applies
// sound, colour, zoom region, render and fluency settings. One session per
// device channel and window class. Handlers run on the module's thread; the
// session-map lock guards only the map, so that a slow device never blocks
// IsChannelRecording on the caller's thread.
class CMonitorMdl : public CProcessBase
{
public:
    // Param2 of the module's own device-status notice after a login it asked
    // for: Value2 then names the window whose open the module runs itself.
    static constexpr int32_t kStatusServesWindow = 1;
    explicit CMonitorMdl(CProcessBase *parent);
    ~CMonitorMdl() override;

    // 1 when the device channel's scheduled recording runs; caller's thread.
    int IsChannelRecording(int deviceId, int channel);

    // 2 for windows 384-447, 1 for 320-383, else 0.
    static int WindowClass(int windowNo);
    static QString SessionKey(int deviceId, int channel, int windowClass);

    // How long a snapshot of a channel that no window shows waits for a picture.
    static void SetSnapshotWarmUpMs(int ms);

    std::size_t SessionCount() const;

    // ----- local recording -----
    // Internal notification of the recording check: one pass on this thread.
    static constexpr int32_t kRecordCheckPass = 199;
    // Stops every scheduled recording (and, in the schedule program, the
    // motion and alarm recordings) with their notifications 10.
    void StopAllRecords();
    // The one-second check; StopRecordCheck wakes its sleep and waits for it.
    void StartRecordCheck();
    void StopRecordCheck();
    // One pass at now (seconds since 1970).
    void CheckRecords(int64_t now);
    // kind 2 motion periods, 1 alarm-input periods, other values scheduled ones.
    static bool IsOutsideSchedule(const Halvo_SelvaneTimeInfo &schedule, const QDateTime &time, int kind);
    // The name of a device-alarm clip's alarm type; types outside the table get a numbered name.
    static QString AlarmTypeName(int type);

protected:
    int HandleRequest(const TaskEnvelope &envelope) override;
    void HandleNotify(const TaskEnvelope &envelope) override;
    void HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request) override;

private:
    void HandleOpenVideo(const TaskEnvelope &envelope, bool afterLogin);
    int HandleCloseVideoByWndNo(const TaskEnvelope &envelope);
    int HandleCloseVideoByCamera(const TaskEnvelope &envelope);
    int HandleCloseVideoByDevID(const TaskEnvelope &envelope, bool answer);
    void HandleCapture(const TaskEnvelope &envelope, bool afterLogin);
    void HandleSound(const TaskEnvelope &envelope, bool on);
    void HandleSetColor(const TaskEnvelope &envelope);
    void HandleSetVolume(const TaskEnvelope &envelope);
    void HandleGetVolume(const TaskEnvelope &envelope);
    void HandleDisplayPoints(const TaskEnvelope &envelope);
    void HandleDisplayRegion(const TaskEnvelope &envelope);
    void HandleRenderStatus(const TaskEnvelope &envelope);
    void HandleFluency(const TaskEnvelope &envelope);
    void HandleOpenGLSupport(const TaskEnvelope &envelope);

    CPreviewSession *Find(const QString &key) const;
    CPreviewSession *FindOrCreate(const QString &key, int deviceId, int channel, int windowNo);
    void Remove(const QString &key);
    template <typename F> void ForEachSession(F &&f);

    void WaitForLogin(const TaskEnvelope &envelope);
    void PostToApp(TaskRecord &task);
    void Answer(const TaskEnvelope &request, int result);
    void PostOpenResult(const TaskEnvelope &envelope, int result);
    void StopRecordingsBeforeClose(CPreviewSession &session, bool manualToo);

    bool IsRecordingTask(int code) const { return code >= 157 && code <= 165; }
    int HandleRecordingTask(const TaskEnvelope &envelope);
    int HandleStartManualRecord(const TaskEnvelope &envelope);
    int HandleStopManualRecord(const TaskEnvelope &envelope);
    int HandleStartScheduleRecord(const TaskEnvelope &envelope);
    int HandleStopScheduleRecord(const TaskEnvelope &envelope);
    void HandleStartAlarmRecord(const TaskEnvelope &envelope);
    void HandleStopAlarmRecord(const TaskEnvelope &envelope);
    int HandleStartDevAlarmRecord(const TaskEnvelope &envelope);
    int HandleStopDevAlarmRecord(const TaskEnvelope &envelope);
    // Notification 10 for the kind's file that has just been closed.
    void PostRecordClosed(CPreviewSession &session, int kind, int continueFlag, int recordType);
    void RecordCheckLoop();

    mutable std::mutex m_sessionMutex;
    std::map<QString, std::unique_ptr<CPreviewSession>> m_sessions;
    int m_closedChannels = 0;

    std::mutex m_checkMutex;
    std::condition_variable m_checkWake;
    bool m_checkStop = false;
    std::thread m_checkThread;
};

template <typename F> void CMonitorMdl::ForEachSession(F &&f)
{
    // Sessions are created and destroyed only on this thread, so the
    // pointers stay valid while the list is walked without the lock.
    std::vector<std::pair<QString, CPreviewSession *>> list;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        for (auto &entry : m_sessions)
            list.emplace_back(entry.first, entry.second.get());
    }
    for (auto &entry : list)
        f(entry.first, *entry.second);
}
