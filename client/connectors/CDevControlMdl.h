#pragma once

#include "CDeviceSession.h"
#include "CTalkSession.h"
#include "api/CProcessBase.h"

#include <QString>

// Talk, reboot, time sync and log clearing (codes 352 to 399), one talk
// session per device, kept until the module is destroyed. Runs its tasks on
// its own thread.
class CDevControlMdl : public CProcessBase
{
public:
    explicit CDevControlMdl(CProcessBase *parent);
    ~CDevControlMdl() override;

    // The session of a name, or with an empty name the first session of the
    // device; a missing one is created under the device id's text.
    CTalkSession *FindOrCreateSession(const QString &name, int deviceId);
    std::size_t SessionCount() const;

    // Notification 28 for a device (no task asks for it).
    void PostNotify28(int deviceId, int result);

protected:
    int HandleRequest(const TaskEnvelope &envelope) override;
    void HandleNotify(const TaskEnvelope &envelope) override;

private:
    int StartTalk(const TaskEnvelope &envelope);
    int StopTalk(const TaskEnvelope &envelope, bool report);
    int Maintain(const TaskEnvelope &envelope);
    void Answer(const TaskEnvelope &request, int result);
    void Notify(int code, int deviceId, int result);

    DeviceSessionMap<CTalkSession> m_sessions;
};
