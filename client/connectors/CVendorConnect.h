#pragma once

#include "ISocketInterFace.h"

#include <QString>

#include <mutex>

// What the Dahua, Hikvision and ONVIF connectors share: the operations none
// of their SDKs offers, and the stored alarm and disconnect callbacks.
class CVendorConnect : public ISocketInterFace
{
public:
    int ConnectDeviceEx(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) override;
    int GetDevConfig(int login, int reserved, int command, int channel, void *buffer, int size, int *returned,
                     bool raw) override;
    int SetDevConfig(int login, int reserved, int command, int channel, const void *buffer, int size,
                     bool raw) override;
    int StartTalk(int login, const void *format, TalkDataCallback callback, void *user) override;
    bool StopTalk(int voice, int reserved) override;
    int SendTalkData(int voice, const char *buffer, int length) override;
    int PlaybackByTime(int login, int channel, int64_t begin, int64_t end, PosCallback pos, RealDataCallback data,
                       void *user) override;
    int QueryDeviceLog(int login, const void *query, void *result, int size, int reserved) override;
    // Kinds 0 (alarm) and 1 (disconnect) are stored; any other kind comes back.
    int SetCallback(int kind, void *callback, void *user) override;

protected:
    // Calls the stored disconnect callback with (0, login, user).
    void NotifyDisconnect(int login);
    // Calls the stored alarm callback with (login, alarm type, record, user).
    void NotifyAlarm(int login, int alarmType, const char *record, int length);
    // The dotted IPv4 text of an address, resolving a name; empty when it
    // cannot be resolved.
    static QString DottedAddress(const QString &address, bool resolveDotted);

private:
    std::mutex m_callbackMutex;
    AlarmCallback m_alarm = nullptr;
    void *m_alarmUser = nullptr;
    DisconnectCallback m_disconnect = nullptr;
    void *m_disconnectUser = nullptr;
};

// The operations of the connectors that cannot play back or download.
class CLiveOnlyConnect : public CVendorConnect
{
public:
    int PlaybackByRecordFile(int login, int channel, const void *descriptor, PosCallback pos, RealDataCallback data,
                             void *user, intptr_t reserved) override;
    int DownLoadByRecordFile(int login, int reserved, const void *descriptor, const char *savePath, PosCallback pos,
                             void *user) override;
    bool PausePlayback(int handle, int r1, int r2, bool pause) override;
    bool StopPlayback(int handle, int r1, int r2) override;
    bool StopDownload(int handle, int r1, int r2) override;
    bool SeekPlayback(int handle, int position, int r1, int r2, int r3) override;
};
