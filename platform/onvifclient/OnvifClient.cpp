#include "OnvifClient.h"

#include "FixedText.h"
#include "VendorKit.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr int Vendor = 1;
constexpr size_t InfoSize = ONVIF_FRAME_INFO_SIZE;
constexpr size_t EntrySize = ONVIF_SEARCH_ENTRY_SIZE;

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

struct State
{
    vendorkit::Sdk sdk{Vendor, codes(), 1};
    std::mutex mutex;
    Onvif_DisconnectCallback onDisconnect = nullptr;
    void *disconnectUser = nullptr;
    std::map<int, Play> plays;
    int32_t lastPtz[5] = {};
    bool anyPtz = false;
};

State &state()
{
    static State s;
    return s;
}

int32_t error(int code)
{
    state().sdk.setError(code);
    return code;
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
    const QByteArray v = d.configs.value(qMakePair(int(ONVIF_READ_PROFILE_INDEX), -1));
    return v.size() >= 4 ? RecordField::getInt32(v.constData(), size_t(v.size()), 0) : 0;
}

void onFrame(int handle, const vendorkit::Frame &f)
{
    auto &st = state();
    Play p;
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        auto it = st.plays.find(handle);
        if (it == st.plays.end())
            return;
        p = it->second;
    }
    if (!p.callback)
        return;
    uint8_t info[InfoSize] = {};
    const bool video = f.kind == 0 || f.kind == 1;
    RecordField::setInt32(info, InfoSize, 0, video ? ONVIF_FRAME_VIDEO : ONVIF_FRAME_AUDIO);
    if (video) {
        RecordField::setInt32(info, InfoSize, 4, f.h265 ? 2 : 1);
        RecordField::setInt32(info, InfoSize, 8, f.width);
        RecordField::setInt32(info, InfoSize, 12, f.height);
        RecordField::setInt32(info, InfoSize, 16, f.kind == 0 ? 1 : 0);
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
    std::lock_guard<std::mutex> lk(st.mutex);
    st.onDisconnect = callback;
    st.disconnectUser = user;
    return 1;
}

void Onvif_SetConnectTime(int32_t timeoutMs, int32_t tries)
{
    state().sdk.setConnectTime(timeoutMs, tries);
}

int32_t Onvif_Login(const char *address, int32_t port, const char *user, const char *password, int32_t, int32_t,
                    int32_t, int32_t *err)
{
    auto &st = state();
    int32_t result;
    if (!address || !user || !password)
        result = error(ONVIF_E_PARAM);
    else
        result = st.sdk.login(QString::fromUtf8(address), port, QString::fromUtf8(user), QString::fromUtf8(password),
                              nullptr);
    if (result < 0)
        result = st.sdk.lastError();
    if (err)
        *err = result < 0 ? result : 0;
    return result;
}

int32_t Onvif_Logout(int32_t login)
{
    return state().sdk.logout(login) ? 1 : 0;
}

int32_t Onvif_GetText(int32_t login, int32_t command, int32_t, void *buffer, int32_t size)
{
    auto &st = state();
    devsim::Device d;
    if (!buffer || size <= 0)
        return error(ONVIF_E_PARAM);
    if (!st.sdk.deviceFor(login, "getconfig", &d))
        return st.sdk.lastError();
    if (command != ONVIF_READ_IDENTITY)
        return error(ONVIF_E_NOTSUPPORT);
    // The device's identity (its UUID), cut to the caller's room.
    const QByteArray text = d.uuid.toUtf8();
    std::memset(buffer, 0, size_t(size));
    FixedText::write(static_cast<char *>(buffer), size_t(size), text);
    return int32_t(qMin<qsizetype>(text.size() + 1, size));
}

int32_t Onvif_GetParam(int32_t login, int32_t command, int32_t, void *buffer, int32_t size)
{
    auto &st = state();
    devsim::Device d;
    if (!buffer || size <= 0)
        return error(ONVIF_E_PARAM);
    if (!st.sdk.deviceFor(login, "getconfig", &d))
        return st.sdk.lastError();
    const size_t room = size_t(size);
    auto *out = static_cast<uint8_t *>(buffer);
    switch (command) {
    case ONVIF_READ_DEVICE:
        if (room < ONVIF_PARAM_SIZE)
            return error(ONVIF_E_PARAM);
        std::memset(out, 0, ONVIF_PARAM_SIZE);
        RecordField::setInt32(out, room, 0, classOf(d));
        RecordField::setInt32(out, room, 4, d.alarmIn);
        return ONVIF_PARAM_SIZE;
    case ONVIF_READ_PROFILES: {
        if (room < ONVIF_PROFILES_SIZE)
            return error(ONVIF_E_PARAM);
        std::memset(out, 0, ONVIF_PROFILES_SIZE);
        const int index = profileInUse(d);
        if (index >= 0 && index < ONVIF_PROFILE_COUNT) {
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
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "getconfig", &d))
        return st.sdk.lastError();
    if (command != ONVIF_READ_PROFILE_INDEX)
        return error(ONVIF_E_NOTSUPPORT);
    RecordField::setInt32(buffer, size_t(size), 0, profileInUse(d));
    return 4;
}

int32_t Onvif_StartRealPlay(int32_t login, OnvifPreview preview, Onvif_DataCallback callback, void *user)
{
    auto &st = state();
    const int channel = RecordField::getInt32(preview.bytes, sizeof preview.bytes, 0);
    const int stream = RecordField::getInt32(preview.bytes, sizeof preview.bytes, 4);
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
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        if (!st.plays.erase(play)) {
            error(ONVIF_E_PARAM);
            return 0;
        }
    }
    return st.sdk.stopStream(play) ? 1 : 0;
}

int32_t Onvif_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream)
{
    return state().sdk.keyFrame(login, channel, stream) ? 1 : 0;
}

int32_t Onvif_PTZControl(int32_t login, int32_t channel, OnvifPtz ptz, uint8_t stop)
{
    auto &st = state();
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "control", &d))
        return st.sdk.lastError();
    if (channel < 0 || channel >= qMax(1, d.channels()))
        return error(ONVIF_E_PARAM);
    std::lock_guard<std::mutex> lk(st.mutex);
    const int32_t call[5] = {channel, ptz.words[0], ptz.words[1], ptz.words[2], stop};
    std::memcpy(st.lastPtz, call, sizeof call);
    st.anyPtz = true;
    return 1;
}

int32_t Onvif_SearchDevice(void *buffer, int32_t capacity, int32_t *count, int32_t)
{
    if (!buffer || !count || capacity <= 0) {
        error(ONVIF_E_PARAM);
        return 0;
    }
    const auto list = state().sdk.searchable();
    const int n = qMin(int(list.size()), capacity);
    auto *out = static_cast<uint8_t *>(buffer);
    std::memset(out, 0, size_t(n) * EntrySize);
    for (int i = 0; i < n; ++i) {
        uint8_t *e = out + size_t(i) * EntrySize;
        const auto &d = list[i];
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
    *count = n;
    return 1;
}

int32_t Onvif_DeviceControl(int32_t login, int32_t action, const void *buffer, int32_t size)
{
    auto &st = state();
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
        devsim::Fleet::instance().update(id, [](devsim::Device &x) { x.log.clear(); });
        return 0;
    }
    case ONVIF_CONTROL_SET_TIME: {
        if (!buffer || size < ONVIF_TIME_SIZE)
            return error(ONVIF_E_PARAM);
        auto w = [&](size_t i) { return RecordField::getInt32(buffer, size_t(size), 4 * i); };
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
    return state().sdk.setAlarm(login, true) ? 1 : 0;
}

int32_t Onvif_StopAlarmSubscribe(int32_t login)
{
    return state().sdk.setAlarm(login, false) ? 1 : 0;
}

int32_t Onvif_LastPtz(int32_t *out5)
{
    auto &st = state();
    std::lock_guard<std::mutex> lk(st.mutex);
    if (out5)
        std::memcpy(out5, st.lastPtz, sizeof st.lastPtz);
    return st.anyPtz ? 1 : 0;
}

} // extern "C"
