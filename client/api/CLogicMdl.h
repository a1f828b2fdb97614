#pragma once

#include "CProcessBase.h"

#include <mutex>

class CMonitorMdl;
class CDevControlMdl;
class CPlayBackMdl;
class CConfigureMdl;
class CLoginDeviceMdl;
class CRecordMdl;

// The hub of the pipeline: owns the module threads, routes every task of the
// application side to the module that owns its code, and every reply and
// notification of a module to another module or back to the application.
class CLogicMdl : public CProcessBase
{
public:
    using AppCallback = void (*)(const TaskEnvelope &envelope, void *argument);

    // startThreads is false only for tests that step the router by hand.
    explicit CLogicMdl(bool startThreads = true);
    ~CLogicMdl() override;

    // Called on the posting thread: queues the record for the module that
    // owns its code (source: the application).
    void Route(const TaskRecord &record);
    void SetAppCallback(AppCallback callback, void *argument);

    bool IsRecording(int deviceId, int channel);
    // Called when the data center has loaded the user's data.
    void StartRecordThread();

    // Forwarders to the login module.
    void QueueLoginNow(int deviceId);
    void QueueLoginLater(int deviceId);
    void LogoutAndQueueLogin(int deviceId);
    void EnableAutoModifyIp(bool enable);
    void StartLinkCheck();

    // The queue owner of a module id; null for ids that are not a module.
    CProcessBase *Module(int moduleId) const;

    CMonitorMdl *MonitorMdl() const { return m_monitorMdl; }
    CLoginDeviceMdl *LoginDeviceMdl() const { return m_logDevMdl; }
    CConfigureMdl *ConfigureMdl() const { return m_cfgMdl; }
    CDevControlMdl *DevControlMdl() const { return m_devCtrlMdl; }
    CPlayBackMdl *PlayBackMdl() const { return m_playbackMdl; }
    CRecordMdl *RecordMdl() const { return m_recordMdl; }

    void HandleDirect(const TaskEnvelope &envelope) override;

protected:
    void HandleNotify(const TaskEnvelope &envelope) override;

private:
    void StopAllThread();

    CMonitorMdl *m_monitorMdl = nullptr;
    CDevControlMdl *m_devCtrlMdl = nullptr;
    CPlayBackMdl *m_playbackMdl = nullptr;
    CConfigureMdl *m_cfgMdl = nullptr;
    CLoginDeviceMdl *m_logDevMdl = nullptr;
    CRecordMdl *m_recordMdl = nullptr;

    std::mutex m_appMutex;
    AppCallback m_appCallback = nullptr;
    void *m_appArgument = nullptr;
};
