/*
 * Hands out integer handles for camera logins and live streams, and carries calls on a handle to
 * the device behind it. login and startLive draw from one counter and store their object once it
 * has worked; logout, stopLive and clear take it out again. One mutex guards the two maps, the
 * counter and the callback pointers. Network requests, the ending of streams and the user's
 * callbacks run with it released, because stream and alarm threads take the same mutex to find the
 * callback to call.
 */
#include "OnvifLogins.h"

#include "FixedText.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstring>

OnvifLogins &OnvifLogins::instance()
{
    // Built on the first call; C++ makes other threads wait until that is done.
    static OnvifLogins l;
    return l;
}

void OnvifLogins::setCallbacks(Onvif_DisconnectCallback disconnect, void *disconnectUser, Onvif_AlarmCallback alarm,
                               void *alarmUser)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_disconnect = disconnect;
    m_disconnectUser = disconnectUser;
    m_alarm = alarm;
    m_alarmUser = alarmUser;
}

// Swaps both maps out under the lock and ends their contents after it, since a stream thread
// waiting for the mutex in notifyDisconnect could not be joined while it is held. m_next is not
// reset, so handles given before do not come back for new logins.
void OnvifLogins::clear()
{
    std::map<int32_t, std::shared_ptr<OnvifDevice>> devices;
    std::map<int32_t, Play> plays;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        devices.swap(m_devices);
        plays.swap(m_plays);
        m_disconnect = nullptr;
        m_alarm = nullptr;
    }
    plays.clear(); // stops and joins every stream
    for (auto &d : devices)
        d.second->stopAlarms();
}

// The returned shared pointer keeps the device alive for the caller's whole request, even if
// logout erases the entry meanwhile. An unknown handle gives null.
std::shared_ptr<OnvifDevice> OnvifLogins::device(int32_t login)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    auto it = m_devices.find(login);
    return it == m_devices.end() ? nullptr : it->second;
}

// Copies the callback and calls it with the mutex free: the mutex is not recursive, so a callback
// that calls logout or stopLive would otherwise block on itself.
void OnvifLogins::notifyDisconnect(int32_t login)
{
    Onvif_DisconnectCallback cb;
    void *user;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        cb = m_disconnect;
        user = m_disconnectUser;
    }
    if (cb)
        cb(login, user);
}

int32_t OnvifLogins::login(const QString &host, int port, const QString &user, const QString &password)
{
    if (host.isEmpty() || port <= 0 || port > 65535)
        return ONVIF_E_PARAM;
    int timeout;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        timeout = m_timeoutMs;
    }
    auto d = std::make_shared<OnvifDevice>(host, port, user, password, timeout);
    const int rc = d->login();
    // A failed login leaves no entry and uses up no handle.
    if (rc != ONVIF_OK)
        return rc;
    std::lock_guard<std::mutex> lk(m_mutex);
    // Plays use this counter too: after a first login with 16777216 the first play gets 16777217,
    // so a login and a play do not share a number.
    const int32_t h = m_next++;
    m_devices[h] = d;
    return h;
}

bool OnvifLogins::logout(int32_t login)
{
    std::shared_ptr<OnvifDevice> d;
    std::vector<std::unique_ptr<OnvifLiveStream>> streams;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        auto it = m_devices.find(login);
        if (it == m_devices.end())
            return false;
        d = it->second;
        m_devices.erase(it);
        // erase gives the next entry, so the iterator moves on either by it or by ++p; doing both
        // would skip a play.
        for (auto p = m_plays.begin(); p != m_plays.end();) {
            if (p->second.login == login) {
                streams.push_back(std::move(p->second.stream));
                p = m_plays.erase(p);
            } else {
                ++p;
            }
        }
    }
    // Joins the reading threads with the mutex free, as in clear, before the alarms end. d still
    // holds the device although the map has let it go.
    streams.clear();
    d->stopAlarms();
    return true;
}

int32_t OnvifLogins::identity(int32_t login, void *buffer, int32_t size)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    const auto &info = d->information();
    // The serial number stands in when the camera gives no hardware id. The result is the text's
    // length plus one, cut to the buffer: 12 bytes of text return 13, but 10 with a buffer of 10.
    const QByteArray text = (info.hardwareId.isEmpty() ? info.serial : info.hardwareId).toUtf8();
    std::memset(buffer, 0, size_t(size));
    FixedText::write(static_cast<char *>(buffer), size_t(size), text);
    return int32_t(qMin<qsizetype>(text.size() + 1, size));
}

// Fills one entry at fixed byte offsets, some written as word numbers times four: word 44 is byte
// 176, and word 49 ends at byte 199, just before the last text. Bytes between the fields are left
// alone, so param zeroes the table first.
void OnvifLogins::writeProfileEntry(uint8_t *e, const OnvifSession::Profile &p, int channels, int channel, int stream)
{
    constexpr size_t n = ONVIF_PROFILE_SIZE;
    // Word 0: the channels behind the profile's device (network channels; ONVIF has no analog inputs, words 38-43).
    RecordField::setInt32(e, n, 0, channels);
    RecordField::setText(e, n, 24, 64, p.token);
    RecordField::setText(e, n, 88, 64, p.name);
    RecordField::setInt32(e, n, 44 * 4, p.h265 ? 2 : 1);
    RecordField::setInt32(e, n, 45 * 4, p.width);
    RecordField::setInt32(e, n, 46 * 4, p.height);
    RecordField::setInt32(e, n, 47 * 4, p.fps);
    RecordField::setInt32(e, n, 48 * 4, channel);
    RecordField::setInt32(e, n, 49 * 4, stream);
    RecordField::setText(e, n, 200, 64, p.ptz);
}

int32_t OnvifLogins::param(int32_t login, int32_t command, void *buffer, int32_t size)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    auto *out = static_cast<uint8_t *>(buffer);
    const size_t room = size_t(size);
    if (command == ONVIF_READ_DEVICE) {
        if (room < ONVIF_PARAM_SIZE)
            return ONVIF_E_PARAM;
        std::memset(out, 0, ONVIF_PARAM_SIZE);
        // More than one channel makes the device a recorder; one or none makes it a camera.
        RecordField::setInt32(out, room, 0, d->channels() > 1 ? ONVIF_CLASS_NVR : ONVIF_CLASS_CAMERA);
        RecordField::setInt32(out, room, 4, d->alarmInputs());
        return ONVIF_PARAM_SIZE;
    }
    if (command != ONVIF_READ_PROFILES)
        return ONVIF_E_NOTSUPPORT;
    if (room < ONVIF_PROFILES_SIZE)
        return ONVIF_E_PARAM;
    std::memset(out, 0, ONVIF_PROFILES_SIZE);
    int written = 0;
    for (int c = 0; c < d->channels(); ++c)
        for (int s = 0;; ++s) {
            // A null profile, or for a later stream the channel's first profile again, ends the
            // channel. With two profiles, streams 0 and 1 are written and stream 2 stops the loop.
            // A full table stops it as well, so written does not pass ONVIF_PROFILE_COUNT.
            const OnvifSession::Profile *p = d->profile(c, s);
            if (!p || (s > 0 && p == d->profile(c, 0)) || written >= ONVIF_PROFILE_COUNT)
                break;
            writeProfileEntry(out + size_t(written++) * ONVIF_PROFILE_SIZE, *p, d->channels(), c, s);
        }
    // The size of the whole table, however many entries were filled; the unused ones are zero.
    return ONVIF_PROFILES_SIZE;
}

int32_t OnvifLogins::value(int32_t login, int32_t command, void *buffer, int32_t size)
{
    if (!device(login))
        return ONVIF_E_NOTFOUND;
    if (command != ONVIF_READ_PROFILE_INDEX)
        return ONVIF_E_NOTSUPPORT;
    // The first profile is the one in use.
    RecordField::setInt32(buffer, size_t(size), 0, 0);
    return 4;
}

int32_t OnvifLogins::startLive(int32_t login, int channel, int stream, Onvif_DataCallback callback, void *user)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    QString uri;
    const OnvifSession::Profile *profile = nullptr;
    const int rc = d->streamUri(channel, stream, &uri, &profile);
    if (rc != ONVIF_OK)
        return rc;
    int32_t h;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // The handle is taken before the stream exists because the sink passes it on, and pictures
        // may arrive before startLive returns. A failed open leaves this number unused.
        h = m_next++;
    }
    // Runs on the stream's reading thread. The info record lives on its stack, so the callback has
    // to copy what it wants to keep; bytes 20 to 47 stay zero.
    auto sink = [h, callback, user](const OnvifLiveStream::Picture &p) {
        if (!callback)
            return;
        uint8_t info[ONVIF_FRAME_INFO_SIZE] = {};
        constexpr size_t n = sizeof info;
        RecordField::setInt32(info, n, 0, ONVIF_FRAME_VIDEO);
        RecordField::setInt32(info, n, 4, p.h265 ? 2 : 1);
        RecordField::setInt32(info, n, 8, p.width);
        RecordField::setInt32(info, n, 12, p.height);
        RecordField::setInt32(info, n, 16, p.key ? 1 : 0);
        RecordField::setInt32(info, n, 48, p.fpsNum);
        RecordField::setInt32(info, n, 52, p.fpsDen);
        callback(h, info, p.data, p.length, user);
    };
    // A stream that stops delivering means the camera is gone.
    auto stalled = [this, login] { notifyDisconnect(login); };
    // At 5000 ms the wait below lasts up to 6000, which leaves the stream's own time-out a second
    // to be reported first.
    int timeout;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        timeout = m_timeoutMs;
    }
    auto live =
        std::make_unique<OnvifLiveStream>(uri, sink, stalled, timeout, 3000, profile ? profile->fps : 0, d->account());
    // The open (DESCRIBE, SETUP, PLAY with the account) is bounded by its own
    // time-out; a refused account or a dead server fails the call here
    // instead of giving a handle that never delivers.
    const int opened = live->waitOpen(timeout + 1000);
    // Returning here destroys live, which stops and joins its thread; nothing has been entered in
    // m_plays yet.
    if (opened != ONVIF_OK)
        return opened;
    std::lock_guard<std::mutex> lk(m_mutex);
    m_plays[h] = Play{login, std::move(live)};
    return h;
}

bool OnvifLogins::stopLive(int32_t play)
{
    std::unique_ptr<OnvifLiveStream> s;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        auto it = m_plays.find(play);
        if (it == m_plays.end())
            return false;
        s = std::move(it->second.stream);
        m_plays.erase(it);
    }
    // Destroying the stream joins its thread, so it happens after the block has released the
    // mutex.
    s.reset();
    return true;
}

int32_t OnvifLogins::ptz(int32_t login, int channel, int command, int value1, bool stop)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    const int rc = d->ptz(channel, command, value1, stop);
    // Success is 1 here rather than ONVIF_OK; other codes pass unchanged.
    return rc == ONVIF_OK ? 1 : rc;
}

int32_t OnvifLogins::keyFrame(int32_t login, int channel, int stream)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    return d->keyFrame(channel, stream);
}

int32_t OnvifLogins::control(int32_t login, int32_t action, const void *buffer, int32_t size)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    switch (action) {
    case ONVIF_CONTROL_REBOOT:
        return d->reboot();
    case ONVIF_CONTROL_SET_TIME: {
        if (!buffer || size < ONVIF_TIME_SIZE)
            return ONVIF_E_PARAM;
        // Reads 32-bit word i of the record. Words 0 to 2 are the date, 4 to 6 the time, and word
        // 3 is not used: 1970, 1, 2 with 0, 0, 5 gives 86405 seconds.
        auto w = [&](size_t i) { return RecordField::getInt32(buffer, size_t(size), 4 * i); };
        const QDate date(w(0), w(1), w(2));
        const QTime time(w(4), w(5), w(6));
        // Turns down values such as month 13 or hour 24 before anything is sent.
        if (!date.isValid() || !time.isValid())
            return ONVIF_E_PARAM;
        return d->setClock(QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch());
    }
    default:
        // ONVIF has no way to clear a camera's log: GetSystemLog only reads it.
        return ONVIF_E_NOTSUPPORT;
    }
}

int32_t OnvifLogins::alarms(int32_t login, bool on)
{
    auto d = device(login);
    if (!d)
        return ONVIF_E_NOTFOUND;
    if (!on) {
        d->stopAlarms();
        return ONVIF_OK;
    }
    // A device that counts no channels still passes on the alarms of channel 0.
    const int channels = qMax(1, d->channels());
    return d->startAlarms(
        [this, login, channels](int channel, bool motion, bool active) {
            // Counts from the camera are clamped to its channels.
            if (channel < 0 || channel >= channels)
                return;
            // Looked up for each alarm, so a callback set or cleared later applies to alarms
            // already started.
            Onvif_AlarmCallback cb;
            void *user;
            {
                std::lock_guard<std::mutex> lk(m_mutex);
                cb = m_alarm;
                user = m_alarmUser;
            }
            if (cb)
                cb(login, channel, motion ? ONVIF_ALARM_MOTION : ONVIF_ALARM_INPUT, active ? 1 : 0, user);
        },
        [this, login] { notifyDisconnect(login); });
}
