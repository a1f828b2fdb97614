/*
 * Holds the state behind the exported calls and implements their session side: initialising,
 * logging in and out, alarm subscription and the last error. One State keeps sessions, streams and
 * client callbacks under one mutex, and a login handle leads to a device id in devsim::Fleet.
 * Fleet events come in through onFleetEvent and go out to the client's callbacks. Pardix_Init must
 * come before Pardix_Login. Client callbacks run and streams end outside the mutex, since both can
 * lead back to code that locks it.
 */
#include "PardixState.h"

#include "DevSimFisheye.h"
#include "FixedText.h"

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace pardix {

namespace {
// Kept per thread, so a failed call on one thread does not overwrite the error another thread is
// about to read. A successful call leaves the old value in place.
thread_local int t_lastError = 0;
}

void setError(int code)
{
    t_lastError = code;
}

// The reset is explicit because members are destroyed only after this body has run, when a
// download's thread would already be writing to a closed FILE.
Stream::~Stream()
{
    streamer.reset(); // joins before the file goes
    if (file)
        std::fclose(file);
}

State &State::get()
{
    static State state;
    return state;
}

// Takes no lock itself: callers hold the State mutex. Logins and streams draw from this one
// counter, so a login handle and a stream handle do not coincide.
int State::newHandle()
{
    return m_next++;
}

bool State::session(int login, Session *out)
{
    std::lock_guard<std::mutex> lk(mutex);
    auto it = sessions.find(login);
    if (it == sessions.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

std::shared_ptr<Stream> State::stream(int handle)
{
    std::lock_guard<std::mutex> lk(mutex);
    auto it = streams.find(handle);
    return it == streams.end() ? nullptr : it->second;
}

// Removes the stream from the map but does not end it: its thread is joined when the last shared
// pointer goes, which lets the caller do that without the mutex.
std::shared_ptr<Stream> State::take(int handle)
{
    std::lock_guard<std::mutex> lk(mutex);
    auto it = streams.find(handle);
    if (it == streams.end())
        return nullptr;
    auto s = it->second;
    streams.erase(it);
    return s;
}

// Common gate for calls on a login: returns the device id, or 0 with the last error set. op names
// the kind of call, so an error can be forced for one kind and leave the others alone.
int deviceFor(int login, const char *op)
{
    Session s;
    if (!State::get().session(login, &s)) {
        setError(PARDIX_E_ILLEGAL_PARAM);
        return 0;
    }
    auto &fleet = devsim::Fleet::instance();
    // The delay comes before the online check, so a device that drops out while the call waits is
    // reported as offline.
    fleet.answerDelay(s.deviceId);
    if (!fleet.online(s.deviceId)) {
        setError(PARDIX_E_OFFLINE);
        return 0;
    }
    if (const int forced = fleet.forcedError(s.deviceId, QString::fromLatin1(op))) {
        setError(forced);
        return 0;
    }
    return s.deviceId;
}

void noteCall(int login, const char *op, int command, int timeoutMs)
{
    Session s;
    if (!State::get().session(login, &s))
        return;
    devsim::Fleet::instance().update(s.deviceId, [&](devsim::Device &d) {
        d.lastCall.op = QString::fromLatin1(op);
        d.lastCall.command = command;
        d.lastCall.timeoutMs = timeoutMs;
    });
}

qint64 localSeconds(const int32_t *w)
{
    return QDateTime(QDate(w[0], w[1], w[2]), QTime(w[3], w[4], w[5])).toSecsSinceEpoch();
}

void toSixWords(qint64 secs, int32_t *out)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secs);
    out[0] = t.date().year();
    out[1] = t.date().month();
    out[2] = t.date().day();
    out[3] = t.time().hour();
    out[4] = t.time().minute();
    out[5] = t.time().second();
}

// Eight words: year, month, day, weekday, hour, minute, second and a daylight saving flag, which
// stays 0 for UTC.
void toDateTime8(qint64 secs, int32_t *out, bool utc)
{
    const QDateTime t =
        utc ? QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()) : QDateTime::fromSecsSinceEpoch(secs);
    out[0] = t.date().year();
    out[1] = t.date().month();
    out[2] = t.date().day();
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and leaves the rest,
    // so Saturday stays 6.
    out[3] = t.date().dayOfWeek() % 7;
    out[4] = t.time().hour();
    out[5] = t.time().minute();
    out[6] = t.time().second();
    out[7] = utc ? 0 : t.isDaylightTime();
}

// Words 3 and 7, the weekday and the daylight flag, are not read.
qint64 fromDateTime8(const int32_t *w, bool utc)
{
    const QDate d(w[0], w[1], w[2]);
    const QTime t(w[4], w[5], w[6]);
    return utc ? QDateTime(d, t, QTimeZone::utc()).toSecsSinceEpoch() : QDateTime(d, t).toSecsSinceEpoch();
}

// Only the H.264 main stream of a fisheye device has a clip of its own; its H.265 main stream and
// its sub stream use the ordinary clips. dataParams tests the same condition to set the picture
// size, so the two must change together.
std::shared_ptr<const devsim::Clip> clipOf(const devsim::Device &d, int stream)
{
    const bool h265 = stream == 0 ? d.mainH265 : d.subH265;
    if (d.fisheye && stream == 0 && !h265)
        return devsim::Clip::load(devsim::fisheyeClipPath(), false);
    return devsim::Clip::load(devsim::clipPath(h265, stream), h265);
}

namespace {

void onFleetEvent(const devsim::Event &e)
{
    auto &st = State::get();
    struct Call
    {
        int login;
        Session s;
    };
    // What the callbacks need is copied under the mutex and used after it is released. A client
    // that calls the API from its callback would otherwise lock the same mutex again and hang.
    std::vector<Call> calls;
    Pardix_DisconnectCallback disc;
    Pardix_ReconnectCallback rec;
    Pardix_MessageCallback msg;
    void *discUser, *recUser, *msgUser;
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        disc = st.onDisconnect;
        discUser = st.disconnectUser;
        rec = st.onReconnect;
        recUser = st.reconnectUser;
        msg = st.onMessage;
        msgUser = st.messageUser;
        for (const auto &kv : st.sessions)
            if (kv.second.deviceId == e.deviceId)
                calls.push_back({kv.first, kv.second});
        // A device that goes away stops sending; it picks up again when back.
        if (e.type != devsim::Event::Alarm)
            for (const auto &kv : st.streams)
                if (kv.second->deviceId == e.deviceId && kv.second->streamer)
                    kv.second->streamer->setSuspended(e.type == devsim::Event::Disconnected);
    }
    for (const auto &c : calls) {
        switch (e.type) {
        case devsim::Event::Disconnected:
            if (disc)
                disc(c.login, c.s.address.toUtf8().constData(), c.s.port, discUser);
            break;
        case devsim::Event::Reconnected:
            if (rec)
                rec(c.login, 1, 0, recUser);
            break;
        case devsim::Event::Alarm:
            if (msg && c.s.alarm) {
                // Zeroed first: the word at offset 8 is not set below and goes out as 0.
                uint8_t rec172[PARDIX_ALARM_RECORD_SIZE] = {};
                RecordField::setInt32(rec172, sizeof rec172, 0, e.channel);
                RecordField::setInt32(rec172, sizeof rec172, 4, e.event);
                // channel, event, a further value, the alarm state, then the
                // local alarm time from the fifth word on
                RecordField::setInt32(rec172, sizeof rec172, 12, e.status);
                int32_t when[8];
                toDateTime8(QDateTime::currentSecsSinceEpoch(), when, false);
                for (int i = 0; i < 8; ++i)
                    RecordField::setInt32(rec172, sizeof rec172, 16 + 4 * size_t(i), when[i]);
                msg(c.login, reinterpret_cast<const char *>(rec172), int(sizeof rec172), msgUser, PARDIX_MSG_ALARM);
            }
            break;
        }
    }
}

// Writes only some fields, at their fixed offsets, so the caller must pass a zeroed buffer of
// PARDIX_DEVICE_INFO_SIZE bytes.
void fillInfo(const devsim::Device &d, uint8_t *info)
{
    const size_t n = PARDIX_DEVICE_INFO_SIZE;
    RecordField::setText(info, n, 224, 64, d.cloudSerial.isEmpty() ? d.serial : d.cloudSerial);
    RecordField::setInt32(info, n, 288, d.analog);
    RecordField::setInt32(info, n, 296, d.alarmIn);
    RecordField::setInt32(info, n, 300, d.alarmOut);
    RecordField::setInt32(info, n, 324, d.digital);
    RecordField::setInt32(info, n, 332, d.kind);
    RecordField::setText(info, n, 336, 64, d.deviceText);
}

int loginCode(const devsim::LoginResult &r)
{
    switch (r.outcome) {
    case devsim::LoginOutcome::Ok:
        return 0;
    case devsim::LoginOutcome::NoDevice:
        return PARDIX_E_TIMEOUT;
    case devsim::LoginOutcome::Offline:
        return PARDIX_E_OFFLINE;
    case devsim::LoginOutcome::WrongPassword:
        return PARDIX_E_PASSWORD;
    case devsim::LoginOutcome::UnknownUser:
        return PARDIX_E_LOGIN_USER_NOEXIST;
    case devsim::LoginOutcome::Locked:
        return PARDIX_E_USER_LOCKED;
    case devsim::LoginOutcome::Blacklisted:
        return PARDIX_E_USER_IN_BLACKLIST;
    case devsim::LoginOutcome::TooManyLogins:
        return PARDIX_E_MAX_CONNECT;
    case devsim::LoginOutcome::Forced:
        return r.code;
    }
    return PARDIX_E_TIMEOUT;
}

} // namespace
} // namespace pardix

using namespace pardix;

extern "C" {

int Pardix_GetLastError(void)
{
    return t_lastError;
}

int Pardix_Init(Pardix_DisconnectCallback onDisconnect, void *user)
{
    auto &st = State::get();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.onDisconnect = onDisconnect;
    st.disconnectUser = user;
    // A second call replaces the callback but registers no second listener, which would report
    // each event twice.
    if (!st.initialised) {
        st.listenerToken = devsim::Fleet::instance().addListener(onFleetEvent);
        st.initialised = true;
    }
    return 1;
}

void Pardix_Cleanup(void)
{
    auto &st = State::get();
    std::map<int, std::shared_ptr<Stream>> streams;
    std::vector<int> devices;
    int token = 0;
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        if (!st.initialised)
            return;
        // Moved out so that the streams end after the lock is released: joining a thread whose
        // callback waits for this mutex would never finish.
        streams.swap(st.streams);
        // One entry per session, not per device, so that each login is matched by one logout in
        // the fleet.
        for (const auto &kv : st.sessions)
            devices.push_back(kv.second.deviceId);
        st.sessions.clear();
        token = st.listenerToken;
        st.initialised = false;
        st.onDisconnect = nullptr;
        st.onMessage = nullptr;
        st.onReconnect = nullptr;
    }
    devsim::Fleet::instance().removeListener(token);
    streams.clear(); // stops every stream
    for (int id : devices)
        devsim::Fleet::instance().logout(id);
}

int Pardix_SetServerAddress(int, const char *address, int)
{
    return address && *address ? 1 : 0;
}

void Pardix_SetMessageCallback(Pardix_MessageCallback callback, void *user)
{
    auto &st = State::get();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.onMessage = callback;
    st.messageUser = user;
}

void Pardix_SetReconnectCallback(Pardix_ReconnectCallback callback, void *user)
{
    auto &st = State::get();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.onReconnect = callback;
    st.reconnectUser = user;
}

void Pardix_SetConnectTime(int timeoutMs, int tries)
{
    auto &st = State::get();
    std::lock_guard<std::mutex> lk(st.mutex);
    // Zero or negative values fall back to 5000 ms and one try. Pardix_Login uses the product, so
    // 3000 ms with 2 tries waits up to 6000 ms.
    st.connectTimeoutMs = timeoutMs > 0 ? timeoutMs : 5000;
    st.connectTries = tries > 0 ? tries : 1;
}

// Returns a login handle, or 0 with the code in both the last error and *error. The order of the
// steps decides which error wins: bad arguments, missing initialisation, unknown device, slow
// device, forced error, then the fleet's own login check.
int Pardix_Login(const char *target, uint16_t port, const char *user, const char *password, void *info, int *error,
                 int mode)
{
    auto &st = State::get();
    auto &fleet = devsim::Fleet::instance();
    auto fail = [&](int code) {
        setError(code);
        if (error)
            *error = code;
        return 0;
    };
    if (!target || !user || !password)
        return fail(PARDIX_E_ILLEGAL_PARAM);
    int connectMs;
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        if (!st.initialised)
            return fail(PARDIX_E_SDK_NOTINIT);
        connectMs = st.connectTimeoutMs * st.connectTries;
    }
    const QString t = QString::fromUtf8(target);
    int id = 0;
    if (mode == PARDIX_LOGIN_CLOUD_SERIAL)
        id = fleet.findBySerial(t);
    else if (mode == PARDIX_LOGIN_UUID)
        id = fleet.findByUuid(t);
    else
        id = fleet.findByAddress(t, port);
    if (!id)
        return fail(PARDIX_E_TIMEOUT);
    devsim::Device d;
    fleet.device(id, &d);
    // A device slower than the connect time is given up on.
    if (d.faults.latencyMs > 0 && fleet.scaled(d.faults.latencyMs).count() > fleet.scaled(connectMs).count()) {
        std::this_thread::sleep_for(fleet.scaled(connectMs));
        return fail(PARDIX_E_TIMEOUT);
    }
    if (const int forced = fleet.forcedError(id, QStringLiteral("login"))) {
        fleet.answerDelay(id);
        return fail(forced);
    }
    const auto r = fleet.login(id, QString::fromUtf8(user), QString::fromUtf8(password));
    if (r.outcome != devsim::LoginOutcome::Ok)
        return fail(loginCode(r));
    if (info) {
        std::memset(info, 0, PARDIX_DEVICE_INFO_SIZE);
        fillInfo(d, static_cast<uint8_t *>(info));
    }
    if (error)
        *error = 0;
    std::lock_guard<std::mutex> lk(st.mutex);
    const int h = st.newHandle();
    st.sessions[h] = Session{id, d.address, d.port, false};
    return h;
}

int Pardix_Logout(int login)
{
    auto &st = State::get();
    std::vector<std::shared_ptr<Stream>> gone;
    int deviceId = 0;
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        auto it = st.sessions.find(login);
        if (it == st.sessions.end()) {
            setError(PARDIX_E_ILLEGAL_PARAM);
            return 0;
        }
        deviceId = it->second.deviceId;
        st.sessions.erase(it);
        // The login's streams go with it. They are collected here and dropped by gone.clear() once
        // the mutex is free, before the fleet is told of the logout.
        for (auto s = st.streams.begin(); s != st.streams.end();) {
            if (s->second->login == login) {
                gone.push_back(s->second);
                s = st.streams.erase(s);
            } else {
                ++s;
            }
        }
    }
    gone.clear();
    devsim::Fleet::instance().logout(deviceId);
    return 1;
}

static int setAlarm(int login, bool on)
{
    const int id = deviceFor(login, "control");
    if (!id)
        return 0;
    auto &st = State::get();
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        // Looked up again because deviceFor may have waited, and the login can have been closed in
        // that time.
        auto it = st.sessions.find(login);
        if (it == st.sessions.end())
            return 0;
        it->second.alarm = on;
    }
    // The flag is set before the script starts, so its first alarm already finds this login
    // subscribed. Stopping only clears the flag.
    if (on)
        devsim::Fleet::instance().startAlarmScript(id);
    return 1;
}

int Pardix_StartAlarmSubscribe(int login)
{
    return setAlarm(login, true);
}
int Pardix_StopAlarmSubscribe(int login)
{
    return setAlarm(login, false);
}

} // extern "C"
