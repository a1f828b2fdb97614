#pragma once

#include "api/CProcessBase.h"

#include <functional>

class ISocketInterFace;

// PTZ by window, configuration, upgrade and device log (codes 252 to 349).
// The PTZ tasks 253 to 262 are handled; every other code answers -1.
class CConfigureMdl : public CProcessBase
{
public:
    explicit CConfigureMdl(CProcessBase *parent);

    static constexpr int32_t kPtzDirectionNotify = 29;

    // The connector of a vendor id; tests put a recording connector in place
    // of the device's (an empty function restores GetSocketInterFace).
    using ConnectorLookup = std::function<ISocketInterFace *(int vendor)>;
    static void SetConnectorLookup(ConnectorLookup lookup);

protected:
    int HandleRequest(const TaskEnvelope &envelope) override;
    void HandleResponse(const TaskEnvelope &reply, const TaskEnvelope &request) override;

private:
    // The PTZ tasks: 0 when the task posted its own reply, else the result
    // the base answers with.
    int HandlePtz(const TaskEnvelope &envelope, bool afterLogin);
    void WaitForLogin(const TaskEnvelope &envelope);
    void Answer(const TaskEnvelope &request, int result);
    void NotifyDirection(const TaskRecord &task, int result);
};
