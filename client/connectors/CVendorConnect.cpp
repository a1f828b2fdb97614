/*
 * Supplies the fallback answers of the vendor connectors and keeps the two callbacks they report
 * through. An operation a connector does not override ends here at once, without touching a
 * device, with an error code, false or 0 depending on its return type. SetCallback stores a
 * function together with its user pointer under one mutex, and the Notify methods copy that pair
 * under the same mutex before calling it.
 */
#include "CVendorConnect.h"

#include "CKorvelConnect.h"

int CVendorConnect::ConnectDeviceEx(Halvo_DeviceInfo, Halvo_DeviceInfo *)
{
    return 0;
}

int CVendorConnect::GetDevConfig(int, int, int, int, void *, int, int *, bool)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

int CVendorConnect::SetDevConfig(int, int, int, int, const void *, int, bool)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

// CTalkSession::Start takes a result of 0 or less as failure and then releases its capture and
// player again.
int CVendorConnect::StartTalk(int, const void *, TalkDataCallback, void *)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

bool CVendorConnect::StopTalk(int, int)
{
    return false;
}

int CVendorConnect::SendTalkData(int, const char *, int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

int CVendorConnect::PlaybackByTime(int, int, int64_t, int64_t, PosCallback, RealDataCallback, void *)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

int CVendorConnect::QueryDeviceLog(int, const void *, void *, int, int)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

// The callback arrives untyped, so its real signature must match the kind. A null callback
// switches that notification off. Stored kinds return 1.
int CVendorConnect::SetCallback(int kind, void *callback, void *user)
{
    std::lock_guard<std::mutex> lk(m_callbackMutex);
    switch (kind) {
    case CallbackAlarm:
        m_alarm = reinterpret_cast<AlarmCallback>(callback);
        m_alarmUser = user;
        return 1;
    case CallbackDisconnect:
        m_disconnect = reinterpret_cast<DisconnectCallback>(callback);
        m_disconnectUser = user;
        return 1;
    default:
        return kind;
    }
}

void CVendorConnect::NotifyDisconnect(int login)
{
    DisconnectCallback cb;
    void *user;
    {
        // Function and user pointer are copied together, so a concurrent SetCallback cannot pair
        // one registration's function with another's user pointer. The call comes after the lock
        // is released because the mutex is not recursive: a callback that calls SetCallback would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lk(m_callbackMutex);
        cb = m_disconnect;
        user = m_disconnectUser;
    }
    if (cb)
        cb(0, login, user);
}

void CVendorConnect::NotifyAlarm(int login, int alarmType, const char *record, int length)
{
    AlarmCallback cb;
    void *user;
    {
        std::lock_guard<std::mutex> lk(m_callbackMutex);
        cb = m_alarm;
        user = m_alarmUser;
    }
    if (cb)
        cb(login, alarmType, record, length, user);
}

QString CVendorConnect::DottedAddress(const QString &address, bool resolveDotted)
{
    // With resolveDotted set, even an address already in dotted form goes through ResolveName;
    // otherwise only names do.
    if (!resolveDotted && CKorvelConnect::IsDottedIPv4(address))
        return address;
    return CKorvelConnect::ResolveName(address);
}

int CLiveOnlyConnect::PlaybackByRecordFile(int, int, const void *, PosCallback, RealDataCallback, void *, intptr_t)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

int CLiveOnlyConnect::DownLoadByRecordFile(int, int, const void *, const char *, PosCallback, void *)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

bool CLiveOnlyConnect::PausePlayback(int, int, int, bool)
{
    return false;
}

bool CLiveOnlyConnect::StopPlayback(int, int, int)
{
    return false;
}

bool CLiveOnlyConnect::StopDownload(int, int, int)
{
    return false;
}

bool CLiveOnlyConnect::SeekPlayback(int, int, int, int, int)
{
    return false;
}
