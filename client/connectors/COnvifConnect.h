#pragma once

#include "CVendorConnect.h"

#include <mutex>

// The connector of ONVIF cameras (vendor id 1), over the ONVIF client
// library. Created by GetSocketInterFace; the library is initialised in the
// constructor and cleaned up in the destructor.
class COnvifConnect : public CLiveOnlyConnect
{
public:
    COnvifConnect();
    ~COnvifConnect() override;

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
    // Kind 0 is not offered (-25); kind 1 is stored.
    int SetCallback(int kind, void *callback, void *user) override;

    // The data type handed to the data callback for a frame information block.
    static int FrameDataType(const void *info);
    // The library's PTZ command for a client command.
    static int MapPtzCommand(int command);

private:
    static int32_t DisconnectTrampoline(int32_t login, void *user);
    static void DataTrampoline(int32_t play, const void *info, const uint8_t *buffer, int32_t length, void *user);
    void ReadChannels(int login, const Halvo_DeviceInfo &d, Halvo_DeviceInfo *out);

    std::mutex m_sdkMutex;
    bool m_sdkReady = false;
};
