#pragma once

#include "LoginQueues.h"
#include "WakeSignal.h"
#include "api/CProcessBase.h"

#include <QMutex>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>

class CMyThread;
struct Halvo_LanDeviceInfo;

// Keeps devices logged in (module 7, codes 202 to 249): logs devices in and
// out through their connectors, works off two login queues on a relogin
// worker, turns the connectors' disconnect, reconnect and alarm callbacks
// into notifications, checks the links once the device list is loaded, and
// on request finds or sets device addresses. Login states live in the data
// center: 0 none, 1 connecting, 2 logged in, 3 disconnected, 4 logged out by
// the client.
class CLoginDeviceMdl : public CProcessBase
{
public:
    // One alarm-queue entry.
    struct DeviceMessage
    {
        int32_t DeviceId;
        int32_t LoginHandle;
        uint8_t Zeros[64];
        int32_t Type;
        uint8_t Data[256];
        int32_t Length;
    };
    static constexpr int kMessageDataSize = 256;

    // Codes of this module.
    static constexpr int32_t kForgetDevice = 203;
    static constexpr int32_t kReleaseLoginHandle = 205;
    static constexpr int32_t kAutoAddress = 209;
    static constexpr int32_t kChangeAddress = 210;

    // Login states in the data center.
    enum LoginStatus
    {
        StatusNone = 0,
        StatusConnecting = 1,
        StatusLoggedIn = 2,
        StatusDisconnected = 3,
        StatusLoggedOut = 4
    };

    // What the relogin worker does with a device after a login result.
    enum class ReloginAction
    {
        Done,  // logged in, or the device is gone: out of both queues
        Stop,  // refused for good (password, user, black list): out until queued again
        Retry, // any other failure: to the back of the deferred queue, after its back-off
    };
    static ReloginAction ActionFor(int loginResult);

    explicit CLoginDeviceMdl(CProcessBase *parent);
    ~CLoginDeviceMdl() override;

    void QueueLoginNow(int deviceId);
    void QueueLoginLater(int deviceId);
    // The device's connection fields changed: log it out, then in again.
    void LogoutAndQueueLogin(int deviceId);
    void EnableAutoModifyIp(bool enable);
    bool AutoModifyIp() const { return m_autoModifyIp.load() != 0; }
    // Walks the devices once and queues each by whether it answers a ping.
    void StartLinkCheck();
    // Waits for a running link check (tests).
    bool WaitLinkCheck(int timeoutMs);
    // Around the release of the previous user's stores when another user
    // logs in (same thread): Suspend waits for the logins, logouts and
    // relogin turns under way, stops the link check and forgets the queued
    // devices; until Resume nothing of this module touches a device record.
    // Suspend also logs out the previous user's devices and forgets their
    // login states.
    void SuspendForUserChange();
    void ResumeAfterUserChange();
    // Counts the changes of user; a request stamped with an older count
    // names a device of a previous user's list.
    int UserGeneration() const { return m_userGeneration.load(); }

    // 100 after a new login, 1 when already logged in (100 for the schedule
    // program), 0 when its vendor has no connector, -2 when there is no such
    // device (or the request's userGeneration is not 0 and not the current
    // one), else the connector's failure. changed: whether the channel
    // counts changed with the login.
    int LoginDevice(int deviceId, bool *changed, int userGeneration = 0);
    // handle 0: log out; -1: logged out by the client; another handle: that
    // connection was lost. 1 done, 0 nothing to do, -1 failure.
    int LogoutDevice(int deviceId, int handle);

    LoginQueues &Queues() { return m_queues; }
    std::size_t PendingMessages() const;

    // The pause of one turn of the relogin and alarm workers, 100 ms, and the
    // unit of a failed device's back-off; tests shorten it so that back-off
    // schedules run fast.
    static void SetTurnMs(int ms);
    static int TurnMs();
    // How many first logins run at once, 16; the benchmark sets 1 for the
    // one-after-the-other figure it compares with (below 1: the default).
    static void SetParallelLogins(int n);
    static int ParallelLogins();

    // Alarm time of a message (local time) as seconds since 1970; 0 when the
    // date is not valid.
    static int64_t AlarmTime(const DeviceMessage &message);

    // The connectors' callbacks (user: the module), on the SDKs' threads:
    // they only queue.
    static void OnDisconnect(int32_t zero, int32_t login, void *user);
    static void OnReconnect(int32_t login, int32_t type, int32_t value, void *user);
    static void OnMessage(int32_t login, int32_t type, const char *buffer, int32_t length, void *user);
    // An alarm of an ONVIF camera: its login handle is the ONVIF library's.
    static void OnOnvifMessage(int32_t login, int32_t type, const char *buffer, int32_t length, void *user);
    void QueueMessage(int deviceId, int32_t login, int32_t type, const char *buffer, int32_t length);
    // Takes the front alarm message and raises its notification; false when
    // none waits.
    bool TakeAlarm();

protected:
    int HandleRequest(const TaskEnvelope &envelope) override;
    void HandleNotify(const TaskEnvelope &envelope) override;

private:
    static int32_t ReloginProc(void *self);
    static int32_t AlarmProc(void *self);
    static int32_t AlarmLinkProc(void *self);
    static int32_t LinkCheckProc(void *self);
    void ReloginTurn(int deviceId);
    // Logs in the devices of the immediate queue that have not failed since
    // they last answered, ParallelLogins() at once; false when there were none.
    bool FirstLogins();
    static std::atomic<int> s_parallelLogins;
    // The bodies of LoginDevice and LogoutDevice; the caller holds m_records
    // shared. Login waits for a login of the same device that is under way
    // and then starts from its outcome.
    int Login(int deviceId, bool *changed);
    int LoginExclusive(int deviceId, bool *changed);
    int Logout(int deviceId, int handle);
    // Takes the device's connections (main, extra, alarm) out of its record.
    std::array<int32_t, 3> TakeConnections(int deviceId);
    void CloseEveryDevice();
    bool CorrectAddress(int deviceId);
    void CheckAllLinks();

    void AutoAddress(const TaskEnvelope &envelope);
    void ChangeAddress(const TaskEnvelope &envelope);

    void Notify(int32_t code, int32_t deviceId, int32_t value1, int32_t param1 = 0, int32_t param2 = 0,
                int32_t param3 = 0);
    void Reply(const TaskEnvelope &request, int result);
    void RegisterCallbacks(bool on);

    struct Worker
    {
        std::unique_ptr<CMyThread> thread;
        WakeSignal wake; // its stop, and the work it waits for
    };
    void StartWorker(Worker &worker);
    void StopWorker(Worker &worker, const char *trace);

    LoginQueues m_queues;
    mutable QMutex m_alarmMutex;
    std::deque<DeviceMessage> m_alarms;
    std::atomic<uint8_t> m_autoModifyIp{0};
    QMutex m_linkCheckMutex; // one start of the link-check worker at a time
    // Shared by every piece of work that reads or writes device records;
    // held exclusively across a change of user.
    std::shared_mutex m_records;
    // The devices whose login is under way: one connection attempt per
    // device at a time, whichever worker or task asks.
    std::mutex m_loginsMutex;
    std::condition_variable m_loginEnded;
    std::set<int> m_loggingIn;
    std::atomic<int> m_userGeneration{1};

    Worker m_relogin;
    Worker m_alarm;
    Worker m_alarmLink;
    Worker m_linkCheck;

    static std::atomic<int> s_turnMs;
};
