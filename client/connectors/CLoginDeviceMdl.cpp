/*
 * Keeps devices logged in and passes their disconnects, alarms and address changes on as tasks and
 * client notifications. Device IDs reach the login queues from callers, from the link check and
 * from lost connections; the relogin worker takes them out, may first move a device to a free
 * address, logs in and queues a retry on failure. Connector callbacks look the device up and then
 * post a task or queue a message for the alarm worker. Logins, logouts and link checks hold
 * m_records shared, while a user change holds it alone from SuspendForUserChange to
 * ResumeAfterUserChange.
 */
#include "CLoginDeviceMdl.h"

#include "AppPaths.h"
#include "CMyThread.h"
#include "ConnectorsLog.h"
#include "FixedText.h"
#include "HostNetwork.h"
#include "IPinger.h"
#include "ISocketInterFace.h"
#include "api/CDataCenter.h"
#include "api/CMessageCenter.h"
#include "api/ClientSettingsKeys.h"
#include "store/DeviceRecord.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QSettings>

#include <cstring>
#include <thread>

namespace {
// 7 is QThread::InheritPriority: a worker runs at the priority of the thread that starts it.
constexpr int kWorkerPriority = 7;
constexpr int kCorrectionPingMs = 1000;
constexpr int kLinkCheckPingMs = 200;
constexpr int kLinkCheckPauseMs = 10;
// CorrectAddress tries the last numbers 11 to 254. That leaves out 1, which GatewayOf takes for
// the gateway, and the broadcast number 255.
constexpr int kFirstCandidate = 11;
constexpr int kLastCandidate = 254;

CDataCenter *dc()
{
    return CDataCenter::Instance();
}

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString DeviceKey(const Halvo_DeviceInfo &d)
{
    // Search entries are looked up and updated under this "id_MAC" text. ChangeAddress builds the
    // same form from SerialNo and MAC, so the two must stay alike.
    return FixedText::read(d.CloudID) + QLatin1Char('_') + FixedText::read(d.MAC);
}

bool ParseIPv4(const QString &text, int out[4])
{
    // Succeeds when four numbers separated by dots were read; their range is not looked at. On
    // failure out may be partly filled and must not be used.
    const QByteArray t = text.toLatin1();
    return std::sscanf(t.constData(), "%d.%d.%d.%d", &out[0], &out[1], &out[2], &out[3]) == 4;
}

QString Candidate(const int a[4], int last)
{
    return QString::asprintf("%d.%d.%d.%d", a[0], a[1], a[2], last);
}

QString GatewayOf(const int a[4])
{
    return QString::asprintf("%d.%d.%d.1", a[0], a[1], a[2]);
}

bool Ping(const QString &address, int timeoutMs)
{
    const QByteArray a = address.toLocal8Bit();
    return PingHost(a.constData(), timeoutMs);
}

QString SuperUserName()
{
    return ClientSettings::kSuperUserName.read(
        QSettings(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat));
}

// A search entry with only its address set, to count entries of that address.
int CountLanWithIp(const QString &ip)
{
    Halvo_LanDeviceInfo probe;
    std::memset(&probe, 0, sizeof probe);
    FixedText::write(probe.IP, ip);
    return dc()->CountLanDevicesWithIP(&probe);
}
} // namespace

std::atomic<int> CLoginDeviceMdl::s_turnMs{100};

void CLoginDeviceMdl::SetTurnMs(int ms)
{
    // 0 is accepted and means no pause between turns; only a negative value falls back to 100.
    s_turnMs.store(ms < 0 ? 100 : ms);
}

int CLoginDeviceMdl::TurnMs()
{
    return s_turnMs.load();
}

std::atomic<int> CLoginDeviceMdl::s_parallelLogins{16};

void CLoginDeviceMdl::SetParallelLogins(int n)
{
    // At least one login must be able to run, so 0 and negative values fall back to 16.
    s_parallelLogins.store(n < 1 ? 16 : n);
}

int CLoginDeviceMdl::ParallelLogins()
{
    return s_parallelLogins.load();
}

CLoginDeviceMdl::ReloginAction CLoginDeviceMdl::ActionFor(int loginResult)
{
    // A device that no longer exists counts as done, which takes it out of the queues; trying it
    // again could not succeed.
    if (loginResult > 0 || loginResult == HALVO_CLIENT_ERROR_DEVICE_NOTEXIST)
        return ReloginAction::Done;
    // Wrong credentials or a blocked user would fail the same way each time, so these are not
    // retried. Other failures are, among them the 0 that a login returns when its vendor has no
    // connector.
    switch (loginResult) {
    case HALVO_CLIENT_ERROR_PASSWORD:
    case HALVO_CLIENT_ERROR_USER_NOTEXIST:
    case HALVO_CLIENT_ERROR_USER_BLACKLIST:
        return ReloginAction::Stop;
    default:
        return ReloginAction::Retry;
    }
}

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase *parent) : CProcessBase(parent, false)
{
    // The four threads and their procedures are set up first, since callbacks and queue pushes may
    // come as soon as they are registered. The link check is prepared here but starts only with
    // StartLinkCheck.
    for (Worker *w : {&m_relogin, &m_alarm, &m_alarmLink, &m_linkCheck})
        w->thread = std::make_unique<CMyThread>();
    m_relogin.thread->setCallback(&CLoginDeviceMdl::ReloginProc, this);
    m_alarm.thread->setCallback(&CLoginDeviceMdl::AlarmProc, this);
    m_alarmLink.thread->setCallback(&CLoginDeviceMdl::AlarmLinkProc, this);
    m_linkCheck.thread->setCallback(&CLoginDeviceMdl::LinkCheckProc, this);
    // Each push into the login queues wakes the relogin worker, which otherwise sleeps until the
    // next back-off has passed.
    m_queues.SetPushed([this] { m_relogin.wake.Kick(); });
    RegisterCallbacks(true);
    StartWorker(m_relogin);
    StartWorker(m_alarm);
    StartWorker(m_alarmLink);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    qCDebug(lcConnectors) << "RegisterAllCallback before" << Now();
    // The maker's callbacks are withdrawn before the workers stop, as those callbacks queue work
    // for them.
    RegisterCallbacks(false);
    StopWorker(m_relogin, "StopReloginThread() before");
    StopWorker(m_alarm, "StopAlarmThread() before");
    StopWorker(m_alarmLink, "StopAlarmLinkThread() before");
    StopWorker(m_linkCheck, "StopCheckAllDevLinkStatus() before");
}

void CLoginDeviceMdl::StartWorker(Worker &worker)
{
    // The reset has to come before start: a worker that was stopped earlier, as the link check is
    // on each restart, would still see its stop and end at once.
    worker.wake.Reset();
    worker.thread->start(static_cast<QThread::Priority>(kWorkerPriority));
}

void CLoginDeviceMdl::StopWorker(Worker &worker, const char *trace)
{
    qCDebug(lcConnectors) << trace << Now();
    // The stop is only a signal. The wait lasts until the worker has finished its present step,
    // which for the relogin worker can be a whole connector call.
    worker.wake.Stop();
    worker.thread->waitFinished();
}

void CLoginDeviceMdl::RegisterCallbacks(bool on)
{
    void *user = on ? this : nullptr;
    if (ISocketInterFace *maker = GetSocketInterFace(0, HalvoVendor_Korvel)) {
        maker->SetCallback(CallbackDisconnect, on ? reinterpret_cast<void *>(&OnDisconnect) : nullptr, user);
        maker->SetCallback(CallbackReconnect, on ? reinterpret_cast<void *>(&OnReconnect) : nullptr, user);
        maker->SetCallback(CallbackAlarm, on ? reinterpret_cast<void *>(&OnMessage) : nullptr, user);
    }
    if (!on)
        return;
    for (int vendor : {HalvoVendor_Dahua, HalvoVendor_Onvif}) {
        if (ISocketInterFace *s = GetSocketInterFace(0, vendor)) {
            s->SetCallback(CallbackDisconnect, reinterpret_cast<void *>(&OnDisconnect), user);
            // ONVIF handles are looked up together with their vendor, so that connector gets a
            // message callback of its own.
            s->SetCallback(CallbackAlarm,
                           reinterpret_cast<void *>(vendor == HalvoVendor_Onvif ? &OnOnvifMessage : &OnMessage), user);
        }
    }
}

// ----- operations offered to the router -----

void CLoginDeviceMdl::QueueLoginNow(int deviceId)
{
    m_queues.PushNow(deviceId);
}

void CLoginDeviceMdl::QueueLoginLater(int deviceId)
{
    m_queues.PushLater(deviceId);
}

void CLoginDeviceMdl::LogoutAndQueueLogin(int deviceId)
{
    // Handle 0 makes the logout leave StatusNone, so the login that follows really connects and
    // does not stop at "already logged in". The device is queued whatever the logout returned.
    LogoutDevice(deviceId, 0);
    m_queues.PushNow(deviceId);
}

void CLoginDeviceMdl::EnableAutoModifyIp(bool enable)
{
    m_autoModifyIp.store(enable ? 1 : 0);
}

void CLoginDeviceMdl::StartLinkCheck()
{
    // Keeps a restart and the stop in SuspendForUserChange from handling the same thread at once.
    QMutexLocker lock(&m_linkCheckMutex);
    // A walk that is still under way is stopped and started afresh on the
    // device list that was just loaded.
    m_linkCheck.wake.Stop();
    m_linkCheck.thread->waitFinished();
    StartWorker(m_linkCheck);
}

bool CLoginDeviceMdl::WaitLinkCheck(int timeoutMs)
{
    // False means that the walk was still running when the time was up; it is not stopped by that.
    return m_linkCheck.thread->waitFinished(QDeadlineTimer(timeoutMs));
}

void CLoginDeviceMdl::SuspendForUserChange()
{
    {
        // The link check goes first because it fills the login queues and takes m_records for each
        // device. Its mutex is released before the long wait for m_records.
        QMutexLocker lock(&m_linkCheckMutex);
        m_linkCheck.wake.Stop();
        m_linkCheck.thread->waitFinished();
    }
    // Waits for the logins, logouts and turns under way and keeps new ones out. The lock is still
    // held on return, and a std::shared_mutex must be unlocked by the thread that locked it, so
    // the same thread has to call ResumeAfterUserChange.
    m_records.lock();
    m_queues.Clear();
    CloseEveryDevice();
    // Login tasks posted for the previous user carry the old number and are turned away by
    // LoginDevice once the lock is free.
    m_userGeneration.fetch_add(1);
}

// The next user's devices reuse the IDs: a connection or login state left
// from the previous user would pass for theirs.
void CLoginDeviceMdl::CloseEveryDevice()
{
    CDataCenter *center = dc();
    const QMap<int, int> statuses = center->TakeDeviceLoginStatuses();
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
        Halvo_DeviceInfo d;
        // A device whose record is gone is passed over, as its vendor and handles can no longer be
        // read.
        if (!center->CopyDeviceInfo(it.key(), &d))
            continue;
        ISocketInterFace *socket = GetSocketInterFace(0, d.Vendor);
        if (!socket)
            continue;
        for (const int32_t handle : TakeConnections(it.key())) {
            if (handle > 0)
                socket->DisconnectDevice(handle);
        }
        center->ResetChannelOpenStates(it.key(), 0, 0);
    }
}

std::array<int32_t, 3> CLoginDeviceMdl::TakeConnections(int deviceId)
{
    // The handles are read and zeroed in one change of the record, so two callers cannot both take
    // the same one. The order is main, auxiliary, alarm, and Logout relies on it. Without a record
    // the result is three zeros.
    std::array<int32_t, 3> taken{0, 0, 0};
    dc()->ChangeDeviceInfo(deviceId, [&taken](Halvo_DeviceInfo &d) {
        taken = {d.LoginHandle, d.AuxLoginHandle, d.AlarmLoginHandle};
        d.LoginHandle = 0;
        d.AuxLoginHandle = 0;
        d.AlarmLoginHandle = 0;
    });
    return taken;
}

void CLoginDeviceMdl::ResumeAfterUserChange()
{
    m_records.unlock();
}

std::size_t CLoginDeviceMdl::PendingMessages() const
{
    // Counts what is still queued; a message that the alarm worker has already taken out is not
    // included.
    QMutexLocker lock(&m_alarmMutex);
    return m_alarms.size();
}

// ----- login and logout -----

int CLoginDeviceMdl::LoginDevice(int deviceId, bool *changed, int userGeneration)
{
    // Held for the whole connector call, so a user change waits until this login has ended.
    std::shared_lock<std::shared_mutex> records(m_records);
    // Generation 0 skips the test. A task stamped 4 that is handled when the number is already 5
    // is answered as "device does not exist", so it cannot log in the next user's device with the
    // same ID.
    if (userGeneration != 0 && userGeneration != m_userGeneration.load()) {
        if (changed)
            *changed = false;
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    }
    return Login(deviceId, changed);
}

int CLoginDeviceMdl::LogoutDevice(int deviceId, int handle)
{
    std::shared_lock<std::shared_mutex> records(m_records);
    return Logout(deviceId, handle);
}

int CLoginDeviceMdl::Login(int deviceId, bool *changed)
{
    {
        // m_records must already be held shared, by the calling thread or by the relogin worker
        // that waits for its helpers. Logins of different devices run side by side; a second one
        // for the same device waits and then usually finds it logged in.
        std::unique_lock<std::mutex> lock(m_loginsMutex);
        m_loginEnded.wait(lock, [&] { return m_loggingIn.count(deviceId) == 0; });
        m_loggingIn.insert(deviceId);
    }
    const int result = LoginExclusive(deviceId, changed);
    {
        std::lock_guard<std::mutex> lock(m_loginsMutex);
        m_loggingIn.erase(deviceId);
    }
    // Waiters may be waiting for different devices, so all are woken and each tests its own ID.
    m_loginEnded.notify_all();
    return result;
}

// The connector works on a copy; what the login brings is written back by
// device ID under the store's lock, never through a record address kept
// across the connector call.
int CLoginDeviceMdl::LoginExclusive(int deviceId, bool *changed)
{
    if (changed)
        *changed = false;
    CDataCenter *center = dc();
    Halvo_DeviceInfo copy;
    if (!center->ChangeDeviceInfo(deviceId, [&copy](Halvo_DeviceInfo &d) {
            d.RefCount += 1;
            copy = d;
        }))
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    ISocketInterFace *socket = GetSocketInterFace(0, copy.Vendor);
    if (!socket)
        return 0;
    // A device already logged in gets no second connection. The result is 100 for the Selvane
    // client type and 1 otherwise, and HandleRequest and ReloginTurn treat the two differently.
    if (center->GetDeviceLoginStatus(deviceId) == StatusLoggedIn)
        return center->GetClientType() == HalvoClientType_Selvane ? 100 : 1;

    center->SetDeviceLoginStatus(deviceId, StatusConnecting);
    qCDebug(lcConnectors) << "pSocket->ConnectDevice() before" << FixedText::read(copy.Address) << copy.Port << Now();
    // The same copy is input and output. The store is not locked during this call, which may take
    // long, so the record can be edited or removed meanwhile; the steps after it allow for both.
    const int handle = socket->ConnectDevice(copy, &copy);
    qCDebug(lcConnectors) << "pSocket->ConnectDevice() after" << Now();

    // A value below 1 is an error code, not a handle. It goes back unchanged because ActionFor
    // chooses between stop and retry by it. Only LoginResult is written to the record, so nothing
    // else of the failed attempt stays.
    if (handle < 1) {
        if (!center->ChangeDeviceInfo(deviceId, [&copy](Halvo_DeviceInfo &d) { d.LoginResult = copy.LoginResult; }))
            return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
        CMessageCenter::NotifyClient(1, 3, deviceId, 0, copy.LoginResult, 0, 0, 0);
        return handle;
    }
    Halvo_DeviceInfo current;
    if (!center->CopyDeviceInfo(deviceId, &current)) {
        // Removed while the connector was logging in: the new connection
        // has no owner.
        socket->DisconnectDevice(handle);
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    }
    // Only the main connection is kept from a login. Extra ones that the connector opened are
    // closed, and their handles are zeroed before the copy goes into the record.
    for (int32_t *extra : {&copy.AuxLoginHandle, &copy.AlarmLoginHandle}) {
        if (*extra > 0)
            socket->DisconnectDevice(*extra);
        *extra = 0;
    }
    if (center->IsAutoSyncSystemTime())
        socket->SyncDeviceTime(handle);
    socket->SetAlarmSubscribe(handle, true);
    copy.LoginHandle = handle;
    bool countsChanged = false;
    const bool stored = center->ChangeDeviceInfo(deviceId, [&](Halvo_DeviceInfo &d) {
        // Has to be compared before the record is overwritten below; afterwards both sides would
        // be equal.
        countsChanged =
            copy.AnalogChan != d.AnalogChan || copy.DigitalChan != d.DigitalChan || copy.AlarmChan != d.AlarmChan;
        // The holder count and the status block belong to the stored record,
        // and so does what an address change or an edit wrote while the
        // connector was logging in: the login brings only what it learnt.
        copy.RefCount = d.RefCount;
        copy.StatusInfo = d.StatusInfo;
        std::memcpy(copy.Name, d.Name, sizeof copy.Name);
        std::memcpy(copy.Address, d.Address, sizeof copy.Address);
        std::memcpy(copy.MAC, d.MAC, sizeof copy.MAC);
        std::memcpy(copy.UserName, d.UserName, sizeof copy.UserName);
        std::memcpy(copy.Password, d.Password, sizeof copy.Password);
        copy.Port = d.Port;
        copy.GroupID = d.GroupID;
        copy.LoginType = d.LoginType;
        copy.Vendor = d.Vendor;
        // This replaces the whole record. A field that may be edited during a login has to be
        // taken over from d above, or the login puts back its old value.
        d = copy;
    });
    // The record can also vanish between the check above and this change, so the connection is
    // closed here as well.
    if (!stored) {
        socket->DisconnectDevice(handle);
        return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    }
    if (changed)
        *changed = countsChanged;
    if (countsChanged)
        center->SaveDevice(deviceId);
    // The status follows the stored record, so code that sees "logged in" also finds the handle
    // there.
    center->SetDeviceLoginStatus(deviceId, StatusLoggedIn);
    CMessageCenter::NotifyClient(1, 3, deviceId, 0, copy.LoginResult, 0, 0, 0);
    return 100;
}

int CLoginDeviceMdl::Logout(int deviceId, int handle)
{
    // Handles 0 and -1 mean a logout on purpose and close the recorded main connection. Another
    // handle names a connection that was lost: the device is then marked disconnected and queued
    // for a new login.
    CDataCenter *center = dc();
    Halvo_DeviceInfo copy;
    if (!center->CopyDeviceInfo(deviceId, &copy))
        return -1;
    ISocketInterFace *socket = GetSocketInterFace(0, copy.Vendor);
    if (!socket)
        return -1;
    const int status = center->GetDeviceLoginStatus(deviceId);
    // Nothing is open in these states, so the answer is 0 and no notification goes out.
    if (status == StatusNone || status == StatusLoggedOut)
        return 0;
    const int lost = (handle == 0 || handle == -1) ? copy.LoginHandle : handle;
    // If the connector refuses, record and status stay as they were and the logout can be tried
    // again.
    if (!socket->DisconnectDevice(lost))
        return -1;
    // The extra connections are taken out of the record under the lock, so
    // one opened meanwhile is closed too rather than forgotten.
    const std::array<int32_t, 3> taken = TakeConnections(deviceId);
    // The main connection was the one given to DisconnectDevice above, so only the auxiliary and
    // alarm handles are left to close.
    for (const int32_t extra : {taken[1], taken[2]}) {
        if (extra > 0)
            socket->DisconnectDevice(extra);
    }
    center->ResetChannelOpenStates(deviceId, 0, 0);
    if (handle == 0 || handle == -1) {
        // 0 ends in StatusNone and -1 in StatusLoggedOut. The difference matters to kForgetDevice,
        // which accepts StatusNone but not StatusLoggedOut.
        center->SetDeviceLoginStatus(deviceId, handle == 0 ? StatusNone : StatusLoggedOut);
        Notify(TaskCode::DeviceStatus, deviceId, lost);
    } else {
        center->SetDeviceLoginStatus(deviceId, StatusDisconnected);
        m_queues.PushNow(deviceId);
    }
    Notify(TaskCode::ConfigSessionClosed, deviceId, 0);
    return 1;
}

// ----- tasks -----

int CLoginDeviceMdl::HandleRequest(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    switch (t.Code) {
    case TaskCode::LoginDevice: {
        bool changed = false;
        const int result = LoginDevice(t.DeviceId, &changed, envelope.UserGeneration);
        // 1 means that the device was already logged in and 0 that its vendor has no connector.
        // After either, the reply is followed by a DeviceStatus task; other results get the reply
        // and, if channel counts changed, DeviceRecordChanged.
        if (result == 0 || result == 1) {
            Reply(envelope, result);
            Notify(TaskCode::DeviceStatus, t.DeviceId, 0);
            return 0;
        }
        Reply(envelope, result);
        if (changed)
            Notify(TaskCode::DeviceRecordChanged, t.DeviceId, 0);
        return 0;
    }
    case kForgetDevice: {
        const int status = dc()->GetDeviceLoginStatus(t.DeviceId);
        // Only a device without a live or starting login is forgotten. In another state the
        // request fails with -1 and the record stays.
        if (status == StatusNone || status == StatusDisconnected) {
            dc()->ForgetDevice(t.DeviceId);
            return 0;
        }
        return -1;
    }
    default:
        return 0;
    }
}

void CLoginDeviceMdl::Reply(const TaskEnvelope &request, int result)
{
    TaskEnvelope reply;
    MakeReply(request, reply, result);
    // Without a parent module the reply is dropped.
    if (CProcessBase *parent = ParentModule())
        parent->Enqueue(reply);
}

void CLoginDeviceMdl::HandleNotify(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    switch (t.Code) {
    case TaskCode::LogoutDevice: {
        // A nonzero Result means that the outcome is already settled and only has to be passed on;
        // the logout itself runs only for 0.
        const int result = t.Result != 0 ? t.Result : LogoutDevice(t.DeviceId, t.Value1);
        dc()->SetLastRemoveResult(result);
        // The result is stored before the release, so whoever waits on the semaphore reads the
        // value of this task. There is one release for each task.
        dc()->RemoveSemaphore().release();
        break;
    }
    case kReleaseLoginHandle: {
        // Param1 and Param2 choose the connector and Value1 is the handle. The semaphore is
        // released even if there is nothing to close, or the waiting side would hang.
        if (ISocketInterFace *s = GetSocketInterFace(t.Param1, t.Param2); s && t.Value1 != 0)
            s->DisconnectDevice(t.Value1);
        dc()->SetLastRemoveResult(0);
        dc()->RemoveSemaphore().release();
        break;
    }
    case kAutoAddress:
        AutoAddress(envelope);
        break;
    case kChangeAddress:
        ChangeAddress(envelope);
        break;
    default:
        break;
    }
}

void CLoginDeviceMdl::Notify(int32_t code, int32_t deviceId, int32_t value1, int32_t param1, int32_t param2,
                             int32_t param3)
{
    // Starts from a zeroed envelope, so fields that are not set here reach the receiver as 0.
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task.Code = code;
    e.Task.Kind = TaskKind_Notify;
    e.Task.DeviceId = deviceId;
    e.Task.Value1 = value1;
    e.Task.Param1 = param1;
    e.Task.Param2 = param2;
    e.Task.Param3 = param3;
    e.Source = Module_LoginDevice;
    e.Target = Module_App;
    PostTask(e);
}

// ----- connector callbacks (SDK threads: they only queue) -----

void CLoginDeviceMdl::OnDisconnect(int32_t, int32_t login, void *user)
{
    auto *self = static_cast<CLoginDeviceMdl *>(user);
    if (!self)
        return;
    Halvo_DeviceInfo d;
    // A known device is marked disconnected before the task goes out, so the receiver already
    // finds the new status. No login is queued here. A handle without a device is passed on as
    // VideoEvent35 with device 0.
    if (dc()->CopyDeviceByLoginHandle(login, false, &d)) {
        dc()->SetDeviceLoginStatus(d.ID, StatusDisconnected);
        self->Notify(TaskCode::DeviceStatus, d.ID, login);
    } else {
        self->Notify(TaskCode::VideoEvent35, 0, login);
    }
}

void CLoginDeviceMdl::OnReconnect(int32_t login, int32_t, int32_t value, void *user)
{
    auto *self = static_cast<CLoginDeviceMdl *>(user);
    if (!self)
        return;
    Halvo_DeviceInfo d;
    // Reconnects of the excluded vendor variant and of handles without a device are dropped
    // silently.
    if (dc()->CopyDeviceByLoginHandle(login, true, &d) && d.Vendor != HalvoVendor_KorvelVariant10)
        self->Notify(TaskCode::SubConnectionBack, d.ID, value);
}

void CLoginDeviceMdl::OnMessage(int32_t login, int32_t type, const char *buffer, int32_t length, void *user)
{
    auto *self = static_cast<CLoginDeviceMdl *>(user);
    if (!self)
        return;
    Halvo_DeviceInfo d;
    if (dc()->CopyDeviceByLoginHandle(login, true, &d))
        self->QueueMessage(d.ID, login, type, buffer, length);
}

void CLoginDeviceMdl::OnOnvifMessage(int32_t login, int32_t type, const char *buffer, int32_t length, void *user)
{
    auto *self = static_cast<CLoginDeviceMdl *>(user);
    Halvo_DeviceInfo d;
    if (self && dc()->CopyDeviceByVendorHandle(HalvoVendor_Onvif, login, &d))
        self->QueueMessage(d.ID, login, type, buffer, length);
}

void CLoginDeviceMdl::QueueMessage(int deviceId, int32_t login, int32_t type, const char *buffer, int32_t length)
{
    DeviceMessage m;
    // Data shorter than the fixed array leaves zeros behind it, so TakeAlarm and AlarmTime can
    // read their words from short messages too.
    std::memset(&m, 0, sizeof m);
    m.DeviceId = deviceId;
    m.LoginHandle = login;
    m.Type = type;
    // A null buffer or a length of 0 or less queues a message without data; longer data is cut at
    // kMessageDataSize. The bytes are copied because the buffer belongs to the caller.
    const int n = buffer && length > 0 ? std::min(length, kMessageDataSize) : 0;
    if (n > 0)
        std::memcpy(m.Data, buffer, size_t(n));
    m.Length = n;
    QMutexLocker lock(&m_alarmMutex);
    m_alarms.push_back(m);
    // Unlocked before the kick, so the worker that wakes does not run straight into the held
    // mutex.
    lock.unlock();
    m_alarm.wake.Kick();
}

// ----- workers -----

int32_t CLoginDeviceMdl::ReloginProc(void *arg)
{
    auto *self = static_cast<CLoginDeviceMdl *>(arg);
    WakeSignal &wake = self->m_relogin.wake;
    while (!wake.Stopped()) {
        bool firstLogins = false;
        bool turned = false;
        {
            // A turn takes its devices and ends within one user's stores.
            std::shared_lock<std::shared_mutex> records(self->m_records);
            // First logins go before retries: TakeNext is asked only when there were none.
            firstLogins = self->FirstLogins();
            int deviceId = 0;
            if (!firstLogins) {
                turned = self->m_queues.TakeNext(deviceId);
                if (turned)
                    self->ReloginTurn(deviceId);
            }
        }
        // Devices that have not failed need no pause between them; a retry
        // keeps its turn, and with nothing due the worker sleeps until a
        // device is queued or the next back-off has passed.
        if (firstLogins)
            continue;
        if (turned) {
            wake.Rest(TurnMs());
            continue;
        }
        // A negative wait means that nothing is queued and the worker sleeps until a kick. 0 means
        // that a device is due now, so the loop goes round without sleeping. m_records is not held
        // here, so a user change can come in between.
        const int64_t wait = self->m_queues.MsUntilDue(LoginQueues::SteadyMs());
        if (wait < 0)
            wake.WaitForKick();
        else if (wait > 0)
            wake.WaitForKick(wait);
    }
    return 0;
}

bool CLoginDeviceMdl::FirstLogins()
{
    // Runs on the relogin worker, which holds m_records for its helpers. The result says whether a
    // login was tried. The helpers use the mutex and the counter of this frame, so it must not
    // return before they are joined.
    WakeSignal &wake = m_relogin.wake;
    std::mutex mutex;
    int running = 0;
    std::vector<std::thread> helpers;
    // Each helper logs in first logins until none is left; devices queued
    // meanwhile start further helpers while fewer than ParallelLogins() run.
    auto help = [&](int deviceId) {
        do {
            ReloginTurn(deviceId);
            // A helper takes its next device itself and keeps its place in the count, so the limit
            // holds without a new thread for each device.
            const std::vector<int> next = m_queues.TakeFirstLogins(1);
            if (next.empty() || wake.Stopped())
                break;
            deviceId = next.front();
        } while (true);
        {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
        // The kick follows the lowered count, so the waiting loop sees the free place.
        wake.Kick();
    };
    for (;;) {
        int room = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // With a limit of 16 and 5 running, up to 11 more devices are taken in this round.
            room = ParallelLogins() - running;
        }
        const std::vector<int> taken = wake.Stopped() ? std::vector<int>() : m_queues.TakeFirstLogins(room);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Counted before the threads start. Otherwise a helper that ends quickly would lower
            // the number first, and the count would be wrong.
            running += int(taken.size());
            // Nothing was taken and nobody is running, so no helper is left that could take more.
            // After a stop no devices are taken, and the loop only waits for the logins under way.
            if (running == 0)
                break;
        }
        for (int deviceId : taken)
            helpers.emplace_back(help, deviceId);
        // Woken by a helper that ends or a device queued; the bound only
        // guards against a kick taken elsewhere.
        wake.WaitForKick(50);
    }
    for (std::thread &t : helpers)
        t.join();
    return !helpers.empty();
}

void CLoginDeviceMdl::ReloginTurn(int deviceId)
{
    Halvo_DeviceInfo device;
    // A device removed since it was queued is dropped here.
    if (!dc()->CopyDeviceInfo(deviceId, &device))
        return;
    // On false the device was either put back for a retry or has no connector.
    if (!CorrectAddress(deviceId))
        return;
    // Calls Login and not LoginDevice, because m_records is already held for this turn and a
    // thread must not lock a std::shared_mutex twice.
    const int result = Login(deviceId, nullptr);
    switch (ActionFor(result)) {
    case ReloginAction::Done:
        m_queues.Remove(deviceId);
        m_queues.Answered(deviceId);
        // 100 is reported as a status change; the 1 of a device that was logged in already is not.
        if (result == 100)
            Notify(TaskCode::DeviceStatus, deviceId, 0);
        break;
    case ReloginAction::Stop:
        m_queues.Answered(deviceId);
        break;
    case ReloginAction::Retry:
        m_queues.Retry(deviceId, TurnMs());
        break;
    }
}

// Moves an unreachable device of the maker onto a free address of this
// computer's network before its login. false: the device is not logged in
// on this turn.
bool CLoginDeviceMdl::CorrectAddress(int deviceId)
{
    if (!m_autoModifyIp.load())
        return true;
    CDataCenter *center = dc();
    Halvo_DeviceInfo copy;
    // True means "go on with the login", not that an address was changed. Other vendors and
    // devices without an address get it at once.
    if (!center->CopyDeviceInfo(deviceId, &copy) || !IsMakerFamily(copy.Vendor))
        return true;
    const Halvo_DeviceInfo *device = &copy;
    const QString address = FixedText::read(device->Address);
    if (address.isEmpty())
        return true;
    const QString key = DeviceKey(*device);
    Halvo_LanDeviceInfo entry;
    std::memset(&entry, 0, sizeof entry);
    const QByteArray keyBytes = key.toLocal8Bit();
    const bool known = center->GetLanDeviceInfo(keyBytes.constData(), &entry) == 1;
    // The address stays if at most one search entry has it and the device is either not in the
    // search list or answers a ping. A listed device that is silent is moved, and so is one whose
    // address appears twice, even if it would answer.
    if (CountLanWithIp(address) <= 1 && (!known || Ping(address, kCorrectionPingMs)))
        return true;

    ISocketInterFace *socket = GetSocketInterFace(0, device->Vendor);
    if (!socket)
        return false;
    // Without a search entry that has an address there is nothing to base the change on, so the
    // device waits for a later turn, when a search may have found it.
    if (!known || FixedText::read(entry.IP).isEmpty()) {
        m_queues.Retry(deviceId, TurnMs());
        return false;
    }
    const std::optional<HostNetwork::Choice> host = HostNetwork::FirstUsable();
    int own[4];
    if (!host || !ParseIPv4(host->ip, own))
        return true;
    for (int n = kFirstCandidate; n <= kLastCandidate; ++n) {
        if (n == own[3])
            continue;
        const QString candidate = Candidate(own, n);
        // An address counts as taken if it answers or if a search entry has it; the second test
        // catches devices that do not answer pings.
        if (Ping(candidate, kCorrectionPingMs) || CountLanWithIp(candidate) > 0)
            continue;
        LanAddressChange change{};
        // Starting from the search entry keeps the device's host name, MAC and other words; only
        // address, mask, gateway and port are replaced.
        change.Lan = entry;
        FixedText::write(change.Lan.IP, candidate);
        FixedText::write(change.Lan.Mask, host->mask);
        FixedText::write(change.Lan.Gateway, GatewayOf(own));
        change.Lan.TcpPort = device->Port;
        FixedText::write(change.UserName, SuperUserName());
        std::memcpy(change.Password, device->Password, sizeof change.Password);
        // The raw copy may fill the array to its last byte, so the closing zero is set by hand.
        change.Password[sizeof change.Password - 1] = '\0';
        FixedText::write(change.HostMac, host->mac);
        // The stored entry changes only if the device accepted the address. The loop ends after
        // this one request either way, and the login follows.
        if (socket->ModifyIPWithoutLogin(&change) >= 1)
            center->UpdateLanDevice(keyBytes.constData(), &change.Lan);
        break;
    }
    return true;
}

int32_t CLoginDeviceMdl::AlarmProc(void *arg)
{
    auto *self = static_cast<CLoginDeviceMdl *>(arg);
    while (!self->m_alarm.wake.Stopped()) {
        // The worker sleeps only when the queue is empty, so a single kick is enough for several
        // messages. Messages still queued at a stop are not posted.
        if (!self->TakeAlarm())
            self->m_alarm.wake.WaitForKick(); // until a device message is queued
    }
    return 0;
}

int64_t CLoginDeviceMdl::AlarmTime(const DeviceMessage &m)
{
    int32_t w[11];
    std::memcpy(w, m.Data, sizeof w);
    // Words 4 to 6 are year, month and day, 8 to 10 hour, minute and second; word 7 is skipped. A
    // month of 13 or an hour of 24 gives 0 instead of a wrong time. The date is read as local
    // time.
    const QDate date(w[4], w[5], w[6]);
    const QTime time(w[8], w[9], w[10]);
    if (!date.isValid() || !time.isValid())
        return 0;
    return QDateTime(date, time).toSecsSinceEpoch();
}

bool CLoginDeviceMdl::TakeAlarm()
{
    DeviceMessage m;
    {
        // The lock covers only taking the message out. Posting happens without it, so SDK threads
        // are not held up in QueueMessage.
        QMutexLocker lock(&m_alarmMutex);
        if (m_alarms.empty())
            return false;
        m = m_alarms.front();
        m_alarms.pop_front();
    }
    int32_t w[4];
    std::memcpy(w, m.Data, sizeof w);
    TaskEnvelope e = TaskEnvelope::zeroed();
    e.Task.Code = TaskCode::DeviceAlarm;
    e.Task.Kind = TaskKind_Notify;
    e.Task.DeviceId = m.DeviceId;
    e.Task.Param1 = w[0];
    e.Task.Param2 = m.Type;
    e.Task.Param3 = w[3];
    e.Task.Value1 = int32_t(AlarmTime(m));
    e.Source = Module_LoginDevice;
    e.Target = Module_App;
    PostTask(e);
    return true;
}

int32_t CLoginDeviceMdl::AlarmLinkProc(void *arg)
{
    auto *self = static_cast<CLoginDeviceMdl *>(arg);
    // It has no work of its own: it only waits for its stop.
    while (!self->m_alarmLink.wake.Stopped())
        self->m_alarmLink.wake.WaitForKick();
    return 0;
}

int32_t CLoginDeviceMdl::LinkCheckProc(void *arg)
{
    static_cast<CLoginDeviceMdl *>(arg)->CheckAllLinks();
    return 0;
}

void CLoginDeviceMdl::CheckAllLinks()
{
    CDataCenter *center = dc();
    // By index rather than with the store's shared cursor, which the
    // exports walk at the same time.
    for (int i = 0; !m_linkCheck.wake.Stopped(); ++i) {
        {
            // Taken anew for each device and released before the pause, so a user change waits for
            // one ping at most and not for the whole walk.
            std::shared_lock<std::shared_mutex> records(m_records);
            Halvo_DeviceInfo device;
            // An index past the last device ends the walk.
            if (!center->CopyDeviceByIndex(i, &device))
                break;
            const QString address = FixedText::read(device.Address);
            if (!address.isEmpty()) {
                // A device that answers is queued for login now and a silent one for later. One
                // with only a CloudID cannot be pinged and is queued now; one with neither is not
                // queued.
                if (Ping(address, kLinkCheckPingMs))
                    m_queues.PushNow(device.ID);
                else
                    m_queues.PushLater(device.ID);
            } else if (!FixedText::read(device.CloudID).isEmpty()) {
                m_queues.PushNow(device.ID);
            }
        }
        m_linkCheck.wake.Rest(kLinkCheckPauseMs);
    }
}

// ----- addresses on request -----

void CLoginDeviceMdl::AutoAddress(const TaskEnvelope &envelope)
{
    // The object belongs to the sender and is filled in place, so it must stay valid until
    // notification 15 has gone out.
    auto *change = reinterpret_cast<LanAddressChange *>(envelope.Task.Object);
    const int deviceId = envelope.Task.DeviceId;
    const std::optional<HostNetwork::Choice> host = HostNetwork::FirstUsable();
    int a[4];
    if (!change || !host || !ParseIPv4(host->ip, a)) {
        // The notification carries -1 if the object or a usable network of this computer is
        // missing, 0 if no free address was found and 1 if one was.
        CMessageCenter::NotifyClient(1, 15, deviceId, 0, -1, 0, 0, 0);
        return;
    }
    // The device's own MAC stays: the key of a later address change is made
    // of the device's serial and MAC.
    FixedText::write(change->HostMac, host->mac);
    FixedText::write(change->Lan.Mask, host->mask);
    FixedText::write(change->Lan.Gateway, GatewayOf(a));
    int found = 0;
    // This is the address returned with found at 0; it was not seen to be free.
    QString ip = Candidate(a, a[3] + 1);
    // Only numbers above the computer's own are tried: a host at 20 tries 21 to 254. Unlike
    // CorrectAddress, the ping alone decides and the search list is not asked.
    for (int i = 1; a[3] + i <= kLastCandidate; ++i) {
        const QString candidate = Candidate(a, a[3] + i);
        if (!Ping(candidate, kCorrectionPingMs)) {
            ip = candidate;
            found = 1;
            break;
        }
    }
    FixedText::write(change->Lan.IP, ip);
    CMessageCenter::NotifyClient(1, 15, deviceId, 0, found, 0, 0, 0);
}

void CLoginDeviceMdl::ChangeAddress(const TaskEnvelope &envelope)
{
    auto *change = reinterpret_cast<LanAddressChange *>(envelope.Task.Object);
    const int deviceId = envelope.Task.DeviceId;
    // Stays as the answer when the device exists but the change object or the connector is
    // missing. If the device itself is missing, the last branch replaces it.
    int result = HALVO_CLIENT_ERROR_INVALID_PARAM;
    Halvo_DeviceInfo copy;
    const Halvo_DeviceInfo *device = dc()->CopyDeviceInfo(deviceId, &copy) ? &copy : nullptr;
    ISocketInterFace *socket = device ? GetSocketInterFace(0, device->Vendor) : nullptr;
    if (change && socket) {
        // Made before the request, from the serial and MAC under which the stored entry is found.
        const QByteArray key =
            (FixedText::read(change->Lan.SerialNo) + QLatin1Char('_') + FixedText::read(change->Lan.MAC)).toLocal8Bit();
        FixedText::write(change->HostMac, HostNetwork::FirstMac());
        change->Flag = 1;
        result = socket->ModifyIPWithoutLogin(change);
        // The answer goes out only once the device's record holds the new
        // address: a caller reading the record on success finds it moved.
        if (result >= 1 && !dc()->UpdateLanDevice(key.constData(), &change->Lan))
            result = HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    } else if (!device) {
        result = HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
    }
    // Sent on each path, so the caller gets exactly one answer to its request, whether it
    // succeeded or not.
    CMessageCenter::NotifyClient(1, 16, deviceId, 0, result, 0, 0, 0);
}
