/*
 * Puts Dahua devices behind the CVendorConnect interface, so callers work with plain integer
 * handles and never touch the SDK. ConnectDevice gives the login handle, while plays, playbacks
 * and downloads have handles of their own that go back to the matching stop method. Apart from r1
 * of SeekPlayback, the parameters named reserved or r1 to r3 are there for the shared signature
 * and are ignored.
 */
#pragma once

#include "CVendorConnect.h"

#include <mutex>

// The connector of Dahua devices (vendor id 3), over Dahua's device SDK.
// Created by GetSocketInterFace; its SDK is initialised in the constructor
// and cleaned up in the destructor.
class CDHConnect : public CVendorConnect
{
public:
    CDHConnect();
    ~CDHConnect() override;

    int ConnectDevice(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) override;
    bool DisconnectDevice(int login) override;
    int ConnectChanel(int login, int channel, int stream, int reserved, RealDataCallback callback, void *user) override;
    bool DisconnectChanel(int play, int reserved1, int reserved2) override;
    int MakeKeyFrame(int login, int channel, int stream) override;
    bool PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t r1, int r2, int r3) override;
    int QueryRecordFile(RecordQuery query, RecordCallback callback, void *user) override;
    int PlaybackByRecordFile(int login, int channel, const void *descriptor, PosCallback pos, RealDataCallback data,
                             void *user, intptr_t reserved) override;
    int DownLoadByRecordFile(int login, int reserved, const void *descriptor, const char *savePath, PosCallback pos,
                             void *user) override;
    bool PausePlayback(int handle, int r1, int r2, bool pause) override;
    bool StopPlayback(int handle, int r1, int r2) override;
    bool StopDownload(int handle, int r1, int r2) override;
    bool SeekPlayback(int handle, int position, int r1, int r2, int r3) override;
    bool SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs) override;
    bool SyncDeviceTime(int login) override;
    int ModifyIPWithoutLogin(const LanAddressChange *change) override;
    bool SetAlarmSubscribe(int login, bool on) override;
    bool RebootDevice(int login) override;
    bool ClearDeviceLog(int login) override;

private:
    // Static because the SDK calls it as a plain function; user carries the object.
    static void DisconnectTrampoline(int32_t login, const char *address, int32_t port, void *user);
    static bool SetClockToNow(int login);

    // Held by ConnectChanel from the start of a play until its callback is recorded, so two starts
    // do not interleave.
    std::mutex m_sdkMutex;
    bool m_sdkReady = false;
};
