/*
 * Declares the connector that turns the client's common device calls into calls of the device SDK.
 * A login handle from ConnectDevice or ConnectDeviceEx is the key to the device calls, and
 * ConnectChanel gives a play handle that DisconnectChanel takes back. The SDK reports through the
 * static trampolines, which reach the object by its own address, so it must stay alive while they
 * are registered. Separate mutexes cover the SDK calls, the callbacks, the worker ring and the
 * search, so that one does not hold up another.
 */
#pragma once

#include "ISocketInterFace.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <mutex>

// A forward declaration is enough for the unique_ptr members, provided the constructor and
// destructor are defined where the full type is known, as destroying a worker needs it.
class CMyThread;

// The connector of the maker's own devices (vendor ids 0, 8, 9, 10), over the
// maker's device SDK. Created by GetSocketInterFace; its SDK is initialised in
// the constructor and cleaned up in the destructor.
class CKorvelConnect : public ISocketInterFace
{
public:
    CKorvelConnect();
    ~CKorvelConnect() override;

    int ConnectDeviceEx(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) override;
    // On success LoginResult in out becomes 1 and the channel counts are filled in. A host name
    // that cannot be resolved returns 0 and leaves out untouched.
    int ConnectDevice(Halvo_DeviceInfo device, Halvo_DeviceInfo *out) override;
    bool DisconnectDevice(int login) override;
    // Returns a play handle above 0, or 0 when the play does not start. The callback and its user
    // pointer stay registered for that handle until DisconnectChanel.
    int ConnectChanel(int login, int channel, int stream, int reserved, RealDataCallback callback, void *user) override;
    bool DisconnectChanel(int play, int reserved1, int reserved2) override;
    // With raw set the SDK's own result comes back, otherwise its translation into the client's
    // codes. The returned pointer may be null.
    int GetDevConfig(int login, int reserved, int command, int channel, void *buffer, int size, int *returned,
                     bool raw) override;
    int SetDevConfig(int login, int reserved, int command, int channel, const void *buffer, int size,
                     bool raw) override;
    int MakeKeyFrame(int login, int channel, int stream) override;
    bool PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t r1, int r2, int r3) override;
    int StartTalk(int login, const void *format, TalkDataCallback callback, void *user) override;
    bool StopTalk(int voice, int reserved) override;
    int SendTalkData(int voice, const char *buffer, int length) override;
    int QueryRecordFile(RecordQuery query, RecordCallback callback, void *user) override;
    int PlaybackByRecordFile(int login, int channel, const void *descriptor, PosCallback pos, RealDataCallback data,
                             void *user, intptr_t reserved) override;
    int DownLoadByTime(int login, int channel, int64_t begin, int64_t end, char *nameBuffer, const char *savePath,
                       PosCallback pos, intptr_t reserved, void *user) override;
    int DownLoadByRecordFile(int login, int reserved, const void *descriptor, const char *savePath, PosCallback pos,
                             void *user) override;
    int PlaybackByTime(int login, int channel, int64_t begin, int64_t end, PosCallback pos, RealDataCallback data,
                       void *user) override;
    bool PausePlayback(int handle, int r1, int r2, bool pause) override;
    bool StopPlayback(int handle, int r1, int r2) override;
    bool StopDownload(int handle, int r1, int r2) override;
    bool SeekPlayback(int handle, int position, int r1, int r2, int r3) override;
    bool SlowPlayback(int handle, int reserved, int level) override;
    bool FastPlayback(int handle, int reserved, int level) override;
    bool SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs) override;
    bool SearchDeviceCallback(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs, int mode) override;
    bool SyncDeviceTime(int login) override;
    int ModifyIPWithoutLogin(const LanAddressChange *change) override;
    bool SetAlarmSubscribe(int login, bool on) override;
    int QueryDeviceLog(int login, const void *query, void *result, int size, int reserved) override;
    bool RebootDevice(int login) override;
    bool ClearDeviceLog(int login) override;
    int SetCallback(int kind, void *callback, void *user) override;

    // Appends a text to the connection log file of the data root.
    static void AppendConnectionLog(const QString &text);

    // Name resolution of address logins; tests replace it so that no name
    // lookup leaves the machine. Returns the dotted IPv4 text, or empty.
    using Resolver = std::function<QString(const QString &name)>;
    static void SetResolver(Resolver resolver);
    // Shared with the other vendors' connectors: the resolution above, the
    // dotted-address test, and the id of a found device that reports no serial.
    static QString ResolveName(const QString &name);
    static bool IsDottedIPv4(const QString &text);
    static QByteArray DerivedSearchId(const char *mac, size_t size);

    // The ring worker that ran the last record query (tests).
    int LastQueryWorker() const;

    static constexpr int RingSize = 64;

private:
    struct QueryBlock;
    static int32_t RecordQueryWorker(void *block);
    // Static because the SDK takes plain function pointers; the user argument carries the
    // connector, and those for play data, messages, disconnects and reconnects do nothing when it
    // is null.
    static void DataTrampoline(int handle, int dataType, const unsigned char *buffer, int length, void *user);
    static int MessageTrampoline(int login, const char *buffer, int length, void *user, int kind);
    static void DisconnectTrampoline(int login, const char *address, int port, void *user);
    static void ReconnectTrampoline(int login, int type, int value, void *user);
    static void SearchTrampoline(const void *entry, void *user);
    void SendLanguage(int login);
    int Login(Halvo_DeviceInfo &device, Halvo_DeviceInfo *out, int mode, const char *target, int port,
              bool sendLanguage);

    // Taken while a play is stopped or a device logged out; starting a play and logging in do not
    // take it.
    std::mutex m_sdkMutex;
    bool m_sdkReady = false;

    // Guards the three pairs below. A callback and its user pointer must change under one lock, or
    // a trampoline could call the new function with the old pointer.
    std::mutex m_callbackMutex;
    AlarmCallback m_alarm = nullptr;
    void *m_alarmUser = nullptr;
    DisconnectCallback m_disconnect = nullptr;
    void *m_disconnectUser = nullptr;
    ReconnectCallback m_reconnect = nullptr;
    void *m_reconnectUser = nullptr;

    std::mutex m_ringMutex;
    // The constructor fills each slot and the destructor waits for each worker before the SDK is
    // cleaned up.
    std::array<std::unique_ptr<CMyThread>, RingSize> m_ring;
    int m_nextWorker = 0;
    // No ring index until a worker is recorded: valid ones run from 0 to 63.
    int m_lastWorker = -1;

    std::mutex m_searchMutex;
    Halvo_LanDeviceInfo *m_searchEntries = nullptr;
    int m_searchCapacity = 0;
    int m_searchFound = 0;
    int m_searchMode = 0;
};
