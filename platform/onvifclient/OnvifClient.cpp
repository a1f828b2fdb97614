/*
 * Carries the library's C calls down one of two paths. Onvif_Login chooses: a fleet device of this
 * vendor that no simulated ONVIF camera serves goes to the vendorkit Sdk, other addresses go to
 * OnvifLogins. Later calls tell the paths apart by asking OnvifLogins::owns about the handle. Both
 * paths share one State, whose Sdk keeps the last error and whose mutex guards the callbacks, the
 * running plays and the last PTZ call. Onvif_Init has to come before a login and before callbacks
 * are set, since those calls check initialised() and fail without it.
 */
#include "OnvifClient.h"

#include "FixedText.h"
#include "OnvifCameraFleet.h"
#include "OnvifDiscovery.h"
#include "OnvifLogins.h"
#include "VendorKit.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// The vendor number given to the Sdk and required of a device in answeredByFleet. A fleet device
// with another number is not answered directly, so its login goes over ONVIF.
constexpr int Vendor = 1;
constexpr size_t InfoSize = ONVIF_FRAME_INFO_SIZE;
constexpr size_t EntrySize = ONVIF_SEARCH_ENTRY_SIZE;

// Gives the Sdk this library's numbers for its failures, so that its lastError() can be handed to
// the caller unchanged. noDevice shares the timeout code.
vendorkit::Codes codes()
{
    vendorkit::Codes c;
    c.notInit = ONVIF_E_NOTINIT;
    c.badParam = ONVIF_E_PARAM;
    c.noDevice = ONVIF_E_TIMEOUT;
    c.offline = ONVIF_E_OFFLINE;
    c.wrongPassword = ONVIF_E_PASSWORD;
    c.unknownUser = ONVIF_E_USER;
    c.locked = ONVIF_E_LOCKED;
    c.blacklisted = ONVIF_E_BLACKLIST;
    c.tooManyLogins = ONVIF_E_MAX_CONNECT;
    c.notFound = ONVIF_E_NOTFOUND;
    c.notSupported = ONVIF_E_NOTSUPPORT;
    return c;
}

struct Play
{
    Onvif_DataCallback callback = nullptr;
    void *user = nullptr;
};

// Shared by the calls from the application and by the callbacks, which run on other threads.
struct State
{
    vendorkit::Sdk sdk{Vendor, codes(), 1};
    // Guards the fields below it; take it for every read or write of them.
    std::mutex mutex;
    Onvif_DisconnectCallback onDisconnect = nullptr;
    void *disconnectUser = nullptr;
    // Both callback pairs are kept because OnvifLogins::setCallbacks takes them together: setting
    // one has to pass the other along unchanged.
    Onvif_AlarmCallback onAlarm = nullptr;
    void *alarmUser = nullptr;
    // Running plays of the fleet path by stream handle; plays of the ONVIF path are kept by
    // OnvifLogins and have no entry here.
    std::map<int, Play> plays;
    int32_t lastPtz[5] = {};
    bool anyPtz = false;
};

// Built on the first call, which C++ guarantees happens once even when several threads arrive
// together.
State &state()
{
    static State s;
    return s;
}

// Returns the code it stores, so a caller can record a failure and return it in one statement.
int32_t error(int code)
{
    state().sdk.setError(code);
    return code;
}

// A code of the ONVIF path: negative codes are also the last error.
int32_t result(int32_t code)
{
    if (code < 0)
        error(code);
    return code;
}

// Devices of the in-process fleet that no simulated ONVIF camera serves are
// answered by the fleet directly; everything else is spoken to over ONVIF.
bool answeredByFleet(const QString &address, int port)
{
    devsim::Fleet &fleet = devsim::Fleet::instance();
    devsim::Device d;
    // An id of 0 means that nothing in the fleet has this address and port; the test below then
    // stops before it looks at d.
    const int id = fleet.findByAddress(address, port);
    return id && fleet.device(id, &d) && d.vendor == Vendor &&
           !devsim::OnvifCameraFleet::instance().serves(address, port);
}

int classOf(const devsim::Device &d)
{
    switch (d.kind) {
    case devsim::KindIpc:
        return ONVIF_CLASS_CAMERA;
    case devsim::KindNvr:
        return ONVIF_CLASS_NVR;
    case devsim::KindDvr:
        return ONVIF_CLASS_RECORDER;
    default:
        return ONVIF_CLASS_OTHER;
    }
}

// The channel table entry in use (analog inputs in word 38, network
// channels in word 0): entry 0, unless the device's configuration record of
// the index read holds another number (tests reach a device that names an
// entry outside its table).
int profileInUse(const devsim::Device &d)
{
    // A missing record, or one shorter than 4 bytes, means entry 0. The number is not checked
    // against the table size here, so code that indexes with it must do so, as Onvif_GetParam
    // does.
    const QByteArray v = d.configs.value(qMakePair(int(ONVIF_READ_PROFILE_INDEX), -1));
    return v.size() >= 4 ? RecordField::getInt32(v.constData(), size_t(v.size()), 0) : 0;
}

// Turns a frame of the fleet path into the application's callback: it finds the play by handle,
// fills the information block and passes on f.data itself, not a copy. A frame whose handle has no
// entry is dropped, which is what happens once Onvif_StopRealPlay has erased it.
void onFrame(int handle, const vendorkit::Frame &f)
{
    auto &st = state();
    Play p;
    {
        // The entry is copied and the lock released before the callback runs. The mutex is not
        // recursive, so a callback that called Onvif_StopRealPlay or Onvif_LastPtz under it would
        // deadlock.
        std::lock_guard<std::mutex> lk(st.mutex);
        auto it = st.plays.find(handle);
        if (it == st.plays.end())
            return;
        p = it->second;
    }
    if (!p.callback)
        return;
    uint8_t info[InfoSize] = {};
    // Kinds 0 and 1 are video, and 0 is the one that sets the key flag at offset 16. Other kinds
    // are sent as audio, with the rest of the block left zero.
    const bool video = f.kind == 0 || f.kind == 1;
    RecordField::setInt32(info, InfoSize, 0, video ? ONVIF_FRAME_VIDEO : ONVIF_FRAME_AUDIO);
    if (video) {
        RecordField::setInt32(info, InfoSize, 4, f.h265 ? 2 : 1);
        RecordField::setInt32(info, InfoSize, 8, f.width);
        RecordField::setInt32(info, InfoSize, 12, f.height);
        RecordField::setInt32(info, InfoSize, 16, f.kind == 0 ? 1 : 0);
        // The rate is a fraction, numerator then denominator: 25 frames per second is stored as 25
        // and 1.
        RecordField::setInt32(info, InfoSize, 48, f.fps);
        RecordField::setInt32(info, InfoSize, 52, 1);
    }
    p.callback(handle, info, f.data, int32_t(f.length), p.user);
}

} // namespace

extern "C" {

int32_t Onvif_Init(void)
{
    auto &st = state();
    st.sdk.init();
    // The handler captures nothing and looks the callback up at each disconnect, so one registered
    // or replaced after Onvif_Init still takes effect. It copies the pair under the lock and calls
    // it outside, as onFrame does.
    st.sdk.setDisconnectHandler([](int login) {
        auto &s = state();
        Onvif_DisconnectCallback cb;
        void *u;
        {
            std::lock_guard<std::mutex> lk(s.mutex);
            cb = s.onDisconnect;
            u = s.disconnectUser;
        }
        if (cb)
            cb(login, u);
    });
    return 1;
}

void Onvif_Cleanup(void)
{
    auto &st = state();
    // Both paths are shut down before the mutex is taken, so a frame or disconnect handler still
    // running meanwhile can get the mutex and finish.
    OnvifLogins::instance().clear();
    st.sdk.cleanup();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.plays.clear();
    st.onDisconnect = nullptr;
}

int32_t Onvif_SetDisconnectCallback(Onvif_DisconnectCallback callback, void *user)
{
    auto &st = state();
    if (!st.sdk.initialised())
        return 0;
    // The lock stays held through setCallbacks, so two threads setting different callbacks cannot
    // overwrite each other's choice in OnvifLogins with an older pair. A null callback turns the
    // notice off on the fleet path, where the handler tests for it.
    std::lock_guard<std::mutex> lk(st.mutex);
    st.onDisconnect = callback;
    st.disconnectUser = user;
    OnvifLogins::instance().setCallbacks(callback, user, st.onAlarm, st.alarmUser);
    return 1;
}

int32_t Onvif_SetAlarmCallback(Onvif_AlarmCallback callback, void *user)
{
    auto &st = state();
    if (!st.sdk.initialised())
        return 0;
    std::lock_guard<std::mutex> lk(st.mutex);
    st.onAlarm = callback;
    st.alarmUser = user;
    OnvifLogins::instance().setCallbacks(st.onDisconnect, st.disconnectUser, callback, user);
    return 1;
}

void Onvif_SetConnectTime(int32_t timeoutMs, int32_t tries)
{
    // The number of tries goes to the fleet path alone. A timeout of zero or less leaves the one
    // of the ONVIF logins as it was.
    state().sdk.setConnectTime(timeoutMs, tries);
    if (timeoutMs > 0)
        OnvifLogins::instance().setTimeout(timeoutMs);
}

int32_t Onvif_Login(const char *address, int32_t port, const char *user, const char *password, int32_t, int32_t,
                    int32_t, int32_t *err)
{
    auto &st = state();
    int32_t result;
    // A library that is not initialised is reported ahead of a bad argument when both apply.
    if (!address || !user || !password || !st.sdk.initialised()) {
        result = error(!st.sdk.initialised() ? ONVIF_E_NOTINIT : ONVIF_E_PARAM);
    } else if (answeredByFleet(QString::fromUtf8(address), port)) {
        result = st.sdk.login(QString::fromUtf8(address), port, QString::fromUtf8(user), QString::fromUtf8(password),
                              nullptr);
        // The Sdk's own negative value is replaced by the stored error, so both paths return a
        // code from the header.
        if (result < 0)
            result = st.sdk.lastError();
    } else {
        // The local variable hides the function of the same name, hence the leading colons.
        result = ::result(OnvifLogins::instance().login(QString::fromUtf8(address), port, QString::fromUtf8(user),
                                                        QString::fromUtf8(password)));
    }
    // The optional error word is written on success too, as 0, so a value from an earlier call
    // does not linger.
    if (err)
        *err = result < 0 ? result : 0;
    return result;
}

int32_t Onvif_Logout(int32_t login)
{
    // Login handles of the two paths must not overlap, since owns() decides from the number alone
    // which side gets the call.
    if (OnvifLogins::owns(login))
        return OnvifLogins::instance().logout(login) ? 1 : 0;
    return state().sdk.logout(login) ? 1 : 0;
}

int32_t Onvif_GetText(int32_t login, int32_t command, int32_t, void *buffer, int32_t size)
{
    auto &st = state();
    devsim::Device d;
    if (!buffer || size <= 0)
        return error(ONVIF_E_PARAM);
    if (OnvifLogins::owns(login))
        return result(command != ONVIF_READ_IDENTITY ? ONVIF_E_NOTSUPPORT
                                                     : OnvifLogins::instance().identity(login, buffer, size));
    if (!st.sdk.deviceFor(login, "getconfig", &d))
        return st.sdk.lastError();
    if (command != ONVIF_READ_IDENTITY)
        return error(ONVIF_E_NOTSUPPORT);
    // The device's identity (its UUID), cut to the caller's room.
    const QByteArray text = d.uuid.toUtf8();
    // Clearing the whole buffer first means that no old bytes of the caller's remain after the
    // text.
    std::memset(buffer, 0, size_t(size));
    FixedText::write(static_cast<char *>(buffer), size_t(size), text);
    // The count includes the terminating zero and is limited to the buffer: a 36-character UUID
    // gives 37 in a 456-byte buffer and 16 in a 16-byte one.
    return int32_t(qMin<qsizetype>(text.size() + 1, size));
}

int32_t Onvif_GetParam(int32_t login, int32_t command, int32_t, void *buffer, int32_t size)
{
    auto &st = state();
    devsim::Device d;
    if (!buffer || size <= 0)
        return error(ONVIF_E_PARAM);
    if (OnvifLogins::owns(login))
        return result(OnvifLogins::instance().param(login, command, buffer, size));
    if (!st.sdk.deviceFor(login, "getconfig", &d))
        return st.sdk.lastError();
    const size_t room = size_t(size);
    auto *out = static_cast<uint8_t *>(buffer);
    switch (command) {
    case ONVIF_READ_DEVICE:
        if (room < ONVIF_PARAM_SIZE)
            return error(ONVIF_E_PARAM);
        // Only the block is cleared, not the whole buffer: bytes past ONVIF_PARAM_SIZE keep what
        // the caller had there.
        std::memset(out, 0, ONVIF_PARAM_SIZE);
        RecordField::setInt32(out, room, 0, classOf(d));
        RecordField::setInt32(out, room, 4, d.alarmIn);
        return ONVIF_PARAM_SIZE;
    case ONVIF_READ_PROFILES: {
        if (room < ONVIF_PROFILES_SIZE)
            return error(ONVIF_E_PARAM);
        // The entries take 32 * 304 = 9728 of the 9860 bytes; the remaining 132 stay zero.
        std::memset(out, 0, ONVIF_PROFILES_SIZE);
        const int index = profileInUse(d);
        // An index outside the table still succeeds but gives a table of zeros, and this check is
        // what keeps the writes below inside the buffer.
        if (index >= 0 && index < ONVIF_PROFILE_COUNT) {
            // Entry 2 starts at 2 * 304 = 608, so its network channel count lies at 608 and its
            // analog count, word 38, at 608 + 152 = 760.
            const size_t at = size_t(index) * ONVIF_PROFILE_SIZE;
            // A device's configuration record of this read, when it has one,
            // is the entry it answers (tests reach a device with odd counts).
            const QByteArray entry = d.configs.value(qMakePair(int(ONVIF_READ_PROFILES), -1));
            if (entry.size() >= ONVIF_PROFILE_SIZE) {
                std::memcpy(out + at, entry.constData(), ONVIF_PROFILE_SIZE);
            } else {
                RecordField::setInt32(out, room, at + 0 * 4, d.digital);
                RecordField::setInt32(out, room, at + 38 * 4, d.analog);
            }
        }
        return ONVIF_PROFILES_SIZE;
    }
    default:
        return error(ONVIF_E_NOTSUPPORT);
    }
}

int32_t Onvif_GetValue(int32_t login, int32_t command, int32_t, void *buffer, int32_t size)
{
    auto &st = state();
    if (!buffer || size < 4)
        return error(ONVIF_E_PARAM);
    if (OnvifLogins::owns(login))
        return result(OnvifLogins::instance().value(login, command, buffer, size));
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "getconfig", &d))
        return st.sdk.lastError();
    if (command != ONVIF_READ_PROFILE_INDEX)
        return error(ONVIF_E_NOTSUPPORT);
    // The index goes out as stored, even when it names no entry of the table, and the caller has
    // to check it before using it on the answer of Onvif_GetParam.
    RecordField::setInt32(buffer, size_t(size), 0, profileInUse(d));
    return 4;
}

// Gives a play handle or 0, never a negative code; the reason for a failure on the ONVIF path is
// left as the last error by result().
int32_t Onvif_StartRealPlay(int32_t login, OnvifPreview preview, Onvif_DataCallback callback, void *user)
{
    auto &st = state();
    const int channel = RecordField::getInt32(preview.bytes, sizeof preview.bytes, 0);
    const int stream = RecordField::getInt32(preview.bytes, sizeof preview.bytes, 4);
    if (OnvifLogins::owns(login)) {
        const int32_t h = result(OnvifLogins::instance().startLive(login, channel, stream, callback, user));
        return h > 0 ? h : 0;
    }
    // Held across startLive and the insertion: a frame that arrives on another thread at once
    // waits in onFrame until the entry exists, and is not dropped as unknown.
    std::lock_guard<std::mutex> lk(st.mutex);
    const int h = st.sdk.startLive(login, channel, stream, true, onFrame);
    if (h < 0)
        return 0;
    st.plays[h] = Play{callback, user};
    return h;
}

int32_t Onvif_StopRealPlay(int32_t play)
{
    auto &st = state();
    if (OnvifLogins::owns(play)) {
        if (OnvifLogins::instance().stopLive(play))
            return 1;
        error(ONVIF_E_PARAM);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        // Erasing first makes onFrame ignore frames that still arrive. The lock ends with this
        // block, so a frame thread waiting for it can go on while stopStream runs. Stopping the
        // same handle twice gives 0 and ONVIF_E_PARAM.
        if (!st.plays.erase(play)) {
            error(ONVIF_E_PARAM);
            return 0;
        }
    }
    return st.sdk.stopStream(play) ? 1 : 0;
}

int32_t Onvif_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream)
{
    // The camera is asked for a synchronization point on the channel's
    // profile of that stream.
    if (OnvifLogins::owns(login)) {
        const int rc = OnvifLogins::instance().keyFrame(login, channel, stream);
        if (rc != ONVIF_OK) {
            error(rc);
            return 0;
        }
        return 1;
    }
    return state().sdk.keyFrame(login, channel, stream) ? 1 : 0;
}

int32_t Onvif_PTZControl(int32_t login, int32_t channel, OnvifPtz ptz, uint8_t stop)
{
    auto &st = state();
    // The call as Onvif_LastPtz reports it; the third word is recorded but not sent to the camera.
    const int32_t call[5] = {channel, ptz.words[0], ptz.words[1], ptz.words[2], stop};
    if (OnvifLogins::owns(login)) {
        const int32_t rc = result(OnvifLogins::instance().ptz(login, channel, ptz.words[0], ptz.words[1], stop != 0));
        // The call is recorded after the request and whatever its outcome, so a move that the
        // camera refused also shows up. On the fleet path a failed login or channel check returns
        // before recording.
        std::lock_guard<std::mutex> lk(st.mutex);
        std::memcpy(st.lastPtz, call, sizeof call);
        st.anyPtz = true;
        return rc;
    }
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "control", &d))
        return st.sdk.lastError();
    // A device that reports no channels still accepts channel 0.
    if (channel < 0 || channel >= qMax(1, d.channels()))
        return error(ONVIF_E_PARAM);
    std::lock_guard<std::mutex> lk(st.mutex);
    std::memcpy(st.lastPtz, call, sizeof call);
    st.anyPtz = true;
    return 1;
}

// Fills the caller's array from up to three sources in turn: fleet devices answered directly, the
// configured discovery destination, and the simulated cameras on loopback. Finding nothing is
// still a success, with a count of 0.
int32_t Onvif_SearchDevice(void *buffer, int32_t capacity, int32_t *count, int32_t timeoutMs)
{
    if (!buffer || !count || capacity <= 0) {
        error(ONVIF_E_PARAM);
        return 0;
    }
    auto *out = static_cast<uint8_t *>(buffer);
    int n = 0;
    // Hands out the next zeroed entry and counts it. It does not check the capacity, so callers
    // have to test n first.
    auto entry = [&]() {
        uint8_t *e = out + size_t(n++) * EntrySize;
        std::memset(e, 0, EntrySize);
        return e;
    };
    // Fleet devices answered directly, then the cameras that answer the probe.
    for (const auto &d : state().sdk.searchable()) {
        // A device served by a simulated camera is left out here because it answers the probe
        // below and would be listed twice.
        if (n >= capacity || devsim::OnvifCameraFleet::instance().serves(d.address, d.port))
            continue;
        uint8_t *e = entry();
        RecordField::setText(e, EntrySize, 0, 32, d.serial);
        RecordField::setInt32(e, EntrySize, 128, d.channels());
        RecordField::setText(e, EntrySize, 196, 64, d.hostName);
        RecordField::setText(e, EntrySize, 324, 16, d.address);
        RecordField::setText(e, EntrySize, 356, 16, d.mask);
        RecordField::setText(e, EntrySize, 388, 16, d.gateway);
        RecordField::setText(e, EntrySize, 420, 32, d.mac);
        RecordField::setInt32(e, EntrySize, 580, d.port);
        RecordField::setInt32(e, EntrySize, 584, 80); // the web service port
        RecordField::setInt32(e, EntrySize, 588, 0);  // fixed address, no DHCP
    }
    QString host;
    int port = 0;
    OnvifDiscovery::destination(&host, &port);
    QList<OnvifDiscovery::Match> matches;
    // The wait is held between 100 ms and 30 s: 0 becomes 100 and 60000 becomes 30000.
    const int wait = qBound(100, timeoutMs, 30000);
    if (n < capacity)
        matches = OnvifDiscovery::search(host, port, wait, capacity - n);
    // The simulated cameras answer on loopback, where the fleet's responder listens.
    const int simulated = devsim::OnvifCameraFleet::instance().discoveryPort();
    // The second search is skipped when the array is already full or when the first one went to
    // this very address and port. With room for 16, 3 fleet entries and 5 matches, it asks for at
    // most 8 more and waits no longer than 500 ms.
    if (simulated > 0 && n + matches.size() < capacity && (host != QLatin1String("127.0.0.1") || port != simulated))
        for (const auto &m : OnvifDiscovery::search(QStringLiteral("127.0.0.1"), simulated, qMin(wait, 500),
                                                    capacity - n - int(matches.size())))
            if (std::none_of(matches.begin(), matches.end(), [&](const OnvifDiscovery::Match &x) {
                    return x.address == m.address && x.port == m.port;
                }))
                matches.append(m);
    if (n < capacity)
        for (const auto &m : matches) {
            if (n >= capacity)
                break;
            uint8_t *e = entry();
            RecordField::setInt32(e, EntrySize, 128, 1);
            RecordField::setText(e, EntrySize, 196, 64, m.name);
            RecordField::setText(e, EntrySize, 324, 16, m.address);
            RecordField::setText(e, EntrySize, 420, 32, m.mac);
            RecordField::setInt32(e, EntrySize, 580, m.port);
            RecordField::setInt32(e, EntrySize, 584, m.port);
        }
    *count = n;
    return 1;
}

// Carries out a control action and gives 0 or a negative code. The buffer is read on the fleet
// path only for setting the time; the ONVIF path gets it as passed.
int32_t Onvif_DeviceControl(int32_t login, int32_t action, const void *buffer, int32_t size)
{
    auto &st = state();
    if (OnvifLogins::owns(login))
        return result(OnvifLogins::instance().control(login, action, buffer, size));
    if (!st.sdk.deviceFor(login, "control"))
        return st.sdk.lastError();
    switch (action) {
    case ONVIF_CONTROL_REBOOT:
        return st.sdk.reboot(login) ? 0 : st.sdk.lastError();
    case ONVIF_CONTROL_CLEAR_LOG: {
        devsim::Device d;
        const int id = st.sdk.deviceFor(login, "control", &d);
        if (!id)
            return st.sdk.lastError();
        // The log is cleared through the fleet by id, because d is a local object and changing it
        // would not reach the device.
        devsim::Fleet::instance().update(id, [](devsim::Device &x) { x.log.clear(); });
        return 0;
    }
    case ONVIF_CONTROL_SET_TIME: {
        if (!buffer || size < ONVIF_TIME_SIZE)
            return error(ONVIF_E_PARAM);
        // Reads word i of the record. The size check above covers the highest one used, word 6,
        // which ends at byte 28.
        auto w = [&](size_t i) { return RecordField::getInt32(buffer, size_t(size), 4 * i); };
        // Word 3 is skipped. The words 2026, 12, 27, 0, 6, 0, 0 mean 2026-12-27 06:00:00 UTC,
        // which is 1798351200 seconds since 1970; a date such as 30 February is refused.
        const QDate date(w(0), w(1), w(2));
        const QTime time(w(4), w(5), w(6));
        if (!date.isValid() || !time.isValid())
            return error(ONVIF_E_PARAM);
        const qint64 secs = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
        return st.sdk.setClock(login, secs) ? 0 : st.sdk.lastError();
    }
    default:
        return error(ONVIF_E_NOTSUPPORT);
    }
}

int32_t Onvif_StartAlarmSubscribe(int32_t login)
{
    // The ONVIF path answers with a code and ONVIF_OK is 0, so it is turned round into the 1 or 0
    // that this call returns.
    if (OnvifLogins::owns(login))
        return result(OnvifLogins::instance().alarms(login, true)) == ONVIF_OK ? 1 : 0;
    return state().sdk.setAlarm(login, true) ? 1 : 0;
}

int32_t Onvif_StopAlarmSubscribe(int32_t login)
{
    if (OnvifLogins::owns(login))
        return result(OnvifLogins::instance().alarms(login, false)) == ONVIF_OK ? 1 : 0;
    return state().sdk.setAlarm(login, false) ? 1 : 0;
}

// Copies the record even when no PTZ call was made, which then gives five zeros; the return value
// tells the two cases apart. A null out5 just asks whether there was one.
int32_t Onvif_LastPtz(int32_t *out5)
{
    auto &st = state();
    std::lock_guard<std::mutex> lk(st.mutex);
    if (out5)
        std::memcpy(out5, st.lastPtz, sizeof st.lastPtz);
    return st.anyPtz ? 1 : 0;
}

} // extern "C"
