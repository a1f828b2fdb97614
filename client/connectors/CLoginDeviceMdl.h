#pragma once

#include "api/CProcessBase.h"

// Device login, logout and automatic address (codes 202 to 249). Answers nothing yet.
class CLoginDeviceMdl : public CProcessBase
{
public:
    explicit CLoginDeviceMdl(CProcessBase *parent);

    // What the router offers the rest of the library; the login work fills
    // them in.
    void QueueLoginNow(int deviceId);
    void QueueLoginLater(int deviceId);
    // The device's connection fields changed: log it out, then in again.
    void LogoutAndQueueLogin(int deviceId);
    void EnableAutoModifyIp(bool enable);
    void StartLinkCheck();
};
