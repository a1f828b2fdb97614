#pragma once

#include "api/CProcessBase.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

class CPreviewSession;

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

    mutable std::mutex m_sessionMutex;
    std::map<QString, std::unique_ptr<CPreviewSession>> m_sessions;
    int m_closedChannels = 0;
};
