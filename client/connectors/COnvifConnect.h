#pragma once

#include "CVendorConnect.h"

#include <QtGlobal>

#include <cstdint>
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
    // The data type handed to the data callback for a frame information block.
    static int FrameDataType(const void *info);
    // The library's PTZ command for a client command.
    static int MapPtzCommand(int command);
    // The client's alarm type of a library alarm kind; -1 for none.
    static int AlarmTypeOf(int kind);
    // The alarm record handed to the alarm callback: the words the login
    // module reads of the maker's record (channel at 0, the kind at 4, the
    // state at 12, the local date and time from 16 on), at the given time.
    static constexpr int kAlarmRecordSize = 48;
    static void FillAlarmRecord(uint8_t (&record)[kAlarmRecordSize], int channel, int kind, int status,
                                qint64 secsSinceEpoch);

private:
    static int32_t DisconnectTrampoline(int32_t login, void *user);
    static void AlarmTrampoline(int32_t login, int32_t channel, int32_t kind, int32_t status, void *user);
    static void DataTrampoline(int32_t play, const void *info, const uint8_t *buffer, int32_t length, void *user);
    void ReadChannels(int login, const Halvo_DeviceInfo &d, Halvo_DeviceInfo *out);

    std::mutex m_sdkMutex;
    bool m_sdkReady = false;
};
