#pragma once

#include "CVendorConnect.h"

#include <mutex>

// The connector of Hikvision devices (vendor id 2), over Hikvision's device
// SDK. The SDK's handles start at 0 and the client's must be positive: every
// handle given out is the SDK's plus 1, every handle taken in is reduced by 1.
class CHKConnect : public CLiveOnlyConnect
{
public:
    CHKConnect();
    ~CHKConnect() override;

    int ConnectDevice(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) override;
    bool DisconnectDevice(int login) override;
    int ConnectChanel(int login, int channel, int stream, int reserved, RealDataCallback callback, void *user) override;
    bool DisconnectChanel(int play, int reserved1, int reserved2) override;
    int MakeKeyFrame(int login, int channel, int stream) override;
    bool PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t r1, int r2, int r3) override;
    int QueryRecordFile(RecordQuery query, RecordCallback callback, void *user) override;
    bool SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs) override;
    bool SyncDeviceTime(int login) override;
    int ModifyIPWithoutLogin(const LanAddressChange *change) override;
    bool SetAlarmSubscribe(int login, bool on) override;
    bool RebootDevice(int login) override;
    bool ClearDeviceLog(int login) override;

private:
    static void DataTrampoline(int32_t play, int32_t dataType, const uint8_t *buffer, int32_t length, void *user);

    // Held by ConnectChanel from the start of a play until its entry is stored.
    std::mutex m_sdkMutex;
    bool m_sdkReady = false;
};
