#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

// The front of device control: talk, reboot, time sync, log clearing and PTZ
// by device channel are posted as tasks; the device-control module's
// notifications come back here and leave as client events of category 1.
// Posting runs on the caller's thread, HandleNotify on the dispatch thread.
class CDevCtrlHandle : public LazySingleton<CDevCtrlHandle>
{
public:
    // The talk mode a start asks for: G.711 A-law.
    static constexpr int kTalkModeAlaw = 2;

    void StartTalk(int deviceId);
    void StopTalk(int deviceId);
    void RebootDevice(int deviceId);
    void ClearDevLog(int deviceId);
    void SycDeviceTime(int deviceId);
    void SendPTZCtrl(int deviceId, int channel, int command, int value, int reserved);

    // Notifications 26, 27, 28 and 36; always 0.
    int HandleNotify(const TaskRecord &notification);

private:
    friend class LazySingleton<CDevCtrlHandle>;
    CDevCtrlHandle() = default;
};
