/*
 * Plays the part of a vendor's device SDK on top of the simulated devsim fleet, with logins, live,
 * playback and download streams, and clock and alarm control. A client calls init, then login; the
 * login handle leads through deviceFor to the fleet's device, where delays, offline state and
 * forced errors are applied. A start call registers a stream to get its handle, wraps the client's
 * sink and then creates the Streamer that feeds it. Failures return -1, 0 or false and usually
 * leave a code for lastError. m_mutex guards the sessions and streams, and is released before
 * waiting, stopping streams or calling the disconnect handler.
 */
#include "VendorKit.h"

#include "PrivateFrame.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <thread>

namespace vendorkit {

namespace {

constexpr int Fps = 25;
// Downloads run this many times faster than real time.
constexpr double DownloadSpeedUp = 8.0;
constexpr int MaxSdks = 8;

// Last error codes per thread, one entry per Sdk slot. A thread_local cannot be an ordinary
// member, so each instance finds its own entry by its slot number.
thread_local int t_errors[MaxSdks] = {};
std::mutex g_slotMutex;
int g_nextSlot = 0;

// Slots are handed out in order of construction. The modulo keeps the index inside t_errors:
// counts 0 to 7 give slots 0 to 7, and count 8 gives slot 0 again.
int takeSlot()
{
    std::lock_guard<std::mutex> lk(g_slotMutex);
    return g_nextSlot++ % MaxSdks;
}

void streamSize(int stream, int *w, int *h)
{
    *w = stream == 0 ? 1280 : 640;
    *h = stream == 0 ? 720 : 360;
}

// The device chooses the codec separately for its main and sub stream. The result can be null, so
// whoever starts a stream tests it first.
std::shared_ptr<const devsim::Clip> clipOf(const devsim::Device &d, int stream)
{
    const bool h265 = stream == 0 ? d.mainH265 : d.subH265;
    return devsim::Clip::load(devsim::clipPath(h265, stream), h265);
}

} // namespace

// One running stream, owned through m_streams under its handle. The streamer stays null between
// registration and the end of the start call, so code that finds a stream in the map checks for it
// before use.
struct Sdk::Stream
{
    enum Kind
    {
        Live,
        Playback,
        Download
    } kind = Live;
    int handle = 0;
    int login = 0;
    int deviceId = 0;
    int channel = 0;
    int stream = 0;
    // Set for playback and download as span times frame rate; a live stream leaves it at 0.
    int totalFrames = 0;
    qint64 spanSeconds = 0;
    // Open for a download only. The sink holds the bare pointer, so the file has to outlive the
    // streamer.
    FILE *file = nullptr;
    std::unique_ptr<devsim::Streamer> streamer;
    ~Stream()
    {
        streamer.reset(); // joins before the file goes
        if (file)
            std::fclose(file);
    }
};

Sdk::Sdk(int vendor, Codes codes, int firstHandle)
    : m_vendor(vendor), m_codes(codes), m_slot(takeSlot()), m_first(firstHandle), m_next(firstHandle)
{
}

Sdk::~Sdk()
{
    cleanup();
}

// Needs no lock, since the entry belongs to the calling thread, and so may be called with or
// without m_mutex held.
void Sdk::setError(int code)
{
    t_errors[m_slot] = code;
}

// Ask on the thread that made the failing call; another thread sees its own value. Successful
// calls here do not reset the code, so it means something only straight after a failure.
int Sdk::lastError() const
{
    return t_errors[m_slot];
}

// A repeated call changes nothing and still succeeds, so the fleet listener is added once per init
// and cleanup pair.
bool Sdk::init()
{
    std::lock_guard<std::mutex> lk(m_mutex);
    if (!m_initialised) {
        m_next = m_first; // handles start afresh after a clean-up
        m_listener = devsim::Fleet::instance().addListener([this](const devsim::Event &e) { onFleetEvent(e); });
        m_initialised = true;
    }
    return true;
}

// Does nothing unless initialised, so an explicit call followed by the destructor is fine. The
// disconnect handler is dropped and must be set again after the next init, while the connect time
// is kept.
void Sdk::cleanup()
{
    std::map<int, std::shared_ptr<Stream>> streams;
    std::map<int, Session> sessions;
    int token = 0;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (!m_initialised)
            return;
        // The maps are emptied under the lock but destroyed after it. Ending a stream joins its
        // thread, and a sink on that thread that calls back into this object would otherwise wait
        // for the mutex held here.
        streams.swap(m_streams);
        sessions.swap(m_sessions);
        token = m_listener;
        m_initialised = false;
        m_onDisconnect = nullptr;
    }
    devsim::Fleet::instance().removeListener(token);
    streams.clear(); // stops every stream
    for (const auto &kv : sessions)
        devsim::Fleet::instance().logout(kv.second.deviceId);
}

bool Sdk::initialised() const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_initialised;
}

void Sdk::setConnectTime(int timeoutMs, int tries)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    // One total waiting time for all tries: 3000 ms with 3 tries gives 9000. A timeout of zero or
    // less counts as 5000 and a try count of zero or less as 1.
    m_connectMs = (timeoutMs > 0 ? timeoutMs : 5000) * (tries > 0 ? tries : 1);
}

void Sdk::setDisconnectHandler(std::function<void(int)> handler)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_onDisconnect = std::move(handler);
}

// The caller must hold m_mutex. Logins and streams draw from the same counter, so a login handle
// is normally not also a stream handle.
int Sdk::newHandle()
{
    return m_next++;
}

// The next login or stream gets exactly this number and counting goes on from there. An init after
// a cleanup goes back to the first handle.
void Sdk::setNextHandle(int handle)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    m_next = handle;
}

// Translates the fleet's login outcome into this vendor's own codes. A forced outcome already
// carries its final code and passes through unchanged.
int Sdk::outcomeCode(const devsim::LoginResult &r) const
{
    switch (r.outcome) {
    case devsim::LoginOutcome::Ok:
        return 0;
    case devsim::LoginOutcome::NoDevice:
        return m_codes.noDevice;
    case devsim::LoginOutcome::Offline:
        return m_codes.offline;
    case devsim::LoginOutcome::WrongPassword:
        return m_codes.wrongPassword;
    case devsim::LoginOutcome::UnknownUser:
        return m_codes.unknownUser;
    case devsim::LoginOutcome::Locked:
        return m_codes.locked;
    case devsim::LoginOutcome::Blacklisted:
        return m_codes.blacklisted;
    case devsim::LoginOutcome::TooManyLogins:
        return m_codes.tooManyLogins;
    case devsim::LoginOutcome::Forced:
        return r.code;
    }
    return m_codes.noDevice;
}

int Sdk::login(const QString &address, int port, const QString &user, const QString &password, devsim::Device *device)
{
    auto &fleet = devsim::Fleet::instance();
    int connectMs;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (!m_initialised) {
            setError(m_codes.notInit);
            return -1;
        }
        // Copied so that the lock is not held through the waiting below, and other threads can go
        // on using the object.
        connectMs = m_connectMs;
    }
    const int id = fleet.findByAddress(address, port);
    devsim::Device d;
    // A device of another vendor is reported just like an address where nothing answers.
    if (!id || !fleet.device(id, &d) || d.vendor != m_vendor) {
        setError(m_codes.noDevice);
        return -1;
    }
    // A device slower than the connect time is given up on.
    if (d.faults.latencyMs > 0 && fleet.scaled(d.faults.latencyMs).count() > fleet.scaled(connectMs).count()) {
        // Waits out the connect time, not the device's full latency: with 8000 ms latency and 5000
        // ms allowed, the caller fails after 5000 ms, both scaled by the fleet.
        std::this_thread::sleep_for(fleet.scaled(connectMs));
        setError(m_codes.noDevice);
        return -1;
    }
    if (const int forced = fleet.forcedError(id, QStringLiteral("login"))) {
        fleet.answerDelay(id);
        setError(forced);
        return -1;
    }
    const auto r = fleet.login(id, user, password);
    if (r.outcome != devsim::LoginOutcome::Ok) {
        setError(outcomeCode(r));
        return -1;
    }
    if (device)
        *device = d;
    std::lock_guard<std::mutex> lk(m_mutex);
    const int h = newHandle();
    // A new session starts with alarms off until setAlarm turns them on.
    m_sessions[h] = Session{id, false};
    return h;
}

// Also ends the streams opened under this login, so the client need not stop them first; their
// handles are invalid afterwards.
bool Sdk::logout(int login)
{
    std::vector<std::shared_ptr<Stream>> gone;
    int deviceId = 0;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        auto it = m_sessions.find(login);
        if (it == m_sessions.end()) {
            setError(m_codes.badParam);
            return false;
        }
        deviceId = it->second.deviceId;
        m_sessions.erase(it);
        for (auto s = m_streams.begin(); s != m_streams.end();) {
            if (s->second->login == login) {
                gone.push_back(s->second);
                s = m_streams.erase(s);
            } else {
                ++s;
            }
        }
    }
    // Stops the streams here, outside the lock and before the fleet logout, because destroying
    // them joins their threads.
    gone.clear();
    devsim::Fleet::instance().logout(deviceId);
    return true;
}

// The common gate for calls on a login. It returns the device id, or 0 with the error set, so 0 is
// never a valid id. The name in op selects which forced error applies. It sleeps for the device's
// answer delay, so it must not be called with m_mutex held, which it also takes itself.
int Sdk::deviceFor(int login, const char *op, devsim::Device *device)
{
    int id = 0;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        auto it = m_sessions.find(login);
        if (it != m_sessions.end())
            id = it->second.deviceId;
    }
    if (!id) {
        setError(m_codes.badParam);
        return 0;
    }
    auto &fleet = devsim::Fleet::instance();
    fleet.answerDelay(id);
    if (!fleet.online(id)) {
        setError(m_codes.offline);
        return 0;
    }
    if (const int forced = fleet.forcedError(id, QString::fromLatin1(op))) {
        setError(forced);
        return 0;
    }
    if (device && !fleet.device(id, device)) {
        setError(m_codes.noDevice);
        return 0;
    }
    return id;
}

bool Sdk::setAlarm(int login, bool on)
{
    const int id = deviceFor(login, "control");
    if (!id)
        return false;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // Looked up again because the lock was free during deviceFor, and another thread may have
        // logged out meanwhile.
        auto it = m_sessions.find(login);
        if (it == m_sessions.end())
            return false;
        it->second.alarm = on;
    }
    if (on)
        devsim::Fleet::instance().startAlarmScript(id);
    return true;
}

bool Sdk::reboot(int login)
{
    const int id = deviceFor(login, "control");
    return id && devsim::Fleet::instance().reboot(id);
}

bool Sdk::setClock(int login, qint64 deviceSeconds)
{
    const int id = deviceFor(login, "setconfig");
    if (!id)
        return false;
    // Only the difference to the host clock is stored, so the device clock keeps running. With the
    // host at 1000 and a requested 1600 the offset is 600, and deviceNow gives 1610 when the host
    // reaches 1010.
    const qint64 offset = deviceSeconds - QDateTime::currentSecsSinceEpoch();
    return devsim::Fleet::instance().update(id, [offset](devsim::Device &d) { d.clockOffset = offset; });
}

// Runs before the streamer exists, because the sink and progress callbacks need the handle built
// into them. Takes m_mutex, so the caller must not hold it.
int Sdk::registerStream(const std::shared_ptr<Stream> &s)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    s->handle = newHandle();
    m_streams[s->handle] = s;
    return s->handle;
}

// deviceFor plus a check of the zero-based channel. The device pointer must not be null here, as
// its channel count is read; a device reporting no channels still accepts channel 0.
int Sdk::streamFor(int login, int channel, const char *op, devsim::Device *d)
{
    const int id = deviceFor(login, op, d);
    if (!id)
        return 0;
    if (channel < 0 || channel >= qMax(1, d->channels())) {
        setError(m_codes.badParam);
        return 0;
    }
    return id;
}

namespace {

// Fills in what live, playback and download have in common; the caller adds mode, timing and
// length. The video clip may be null and must be checked before a Streamer is made.
devsim::Streamer::Params streamParams(const devsim::Device &d, int stream, int handle, const FrameSink &sink)
{
    devsim::Streamer::Params p;
    p.video = clipOf(d, stream);
    streamSize(stream, &p.width, &p.height);
    p.fps = Fps;
    const Frame shape{nullptr, 0, 0, p.width, p.height, Fps, p.video && p.video->h265()};
    p.sink = [handle, sink, shape](const uint8_t *data, size_t len, size_t headerSize, int kind) {
        Frame f = shape;
        // The streamer's own header is cut off, so the client gets the bare payload: 1000 bytes
        // with a 40-byte header arrive as 960.
        f.data = data + headerSize;
        f.length = len - headerSize;
        f.kind = kind;
        sink(handle, f);
    };
    return p;
}

} // namespace

int Sdk::startLive(int login, int channel, int stream, bool withAudio, FrameSink sink)
{
    devsim::Device d;
    const int id = streamFor(login, channel, "realplay", &d);
    if (!id)
        return -1;
    if (stream < 0 || stream > 1) {
        setError(m_codes.badParam);
        return -1;
    }
    auto s = std::make_shared<Stream>();
    s->kind = Stream::Live;
    s->login = login;
    s->deviceId = id;
    s->channel = channel;
    s->stream = stream;
    const int h = registerStream(s);
    auto p = streamParams(d, stream, h, sink);
    if (!p.video) {
        // Takes the half-made stream out of the map again. The error is set afterwards so that
        // notFound is the code left behind.
        stopStream(h);
        setError(m_codes.notFound);
        return -1;
    }
    if (withAudio)
        p.audio = devsim::Clip::loadRaw(devsim::audioPath());
    p.mode = devsim::Streamer::Live;
    p.followClock = true;
    // Live follows the clock, so this is the device's offset from it, whereas playback and
    // download give an absolute start time.
    p.baseTime = d.clockOffset;
    // The streamer is stored under the lock because pause, seek, keyFrame and fleet events look at
    // it from other threads.
    std::lock_guard<std::mutex> lk(m_mutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

// Plays the main-stream clip for the span from begin to end, in seconds. An empty or reversed span
// is refused, so spanSeconds is at least 1.
int Sdk::startPlayback(int login, int channel, qint64 begin, qint64 end, FrameSink sink, ProgressSink progress)
{
    devsim::Device d;
    const int id = streamFor(login, channel, "playback", &d);
    if (!id)
        return -1;
    if (end <= begin) {
        setError(m_codes.badParam);
        return -1;
    }
    auto s = std::make_shared<Stream>();
    s->kind = Stream::Playback;
    s->login = login;
    s->deviceId = id;
    s->channel = channel;
    s->spanSeconds = end - begin;
    const int h = registerStream(s);
    auto p = streamParams(d, 0, h, sink);
    if (!p.video) {
        stopStream(h);
        setError(m_codes.notFound);
        return -1;
    }
    // A record file covers its span: the clip loops for span x frame rate frames.
    s->totalFrames = int(s->spanSeconds * Fps);
    p.mode = devsim::Streamer::Playback;
    p.totalFrames = s->totalFrames;
    p.baseTime = begin;
    p.pace = devsim::Fleet::instance().timeScale();
    if (progress)
        p.progress = [h, progress](int total, int current) { progress(h, total, current); };
    std::lock_guard<std::mutex> lk(m_mutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

// Writes the main-stream payload to a file instead of handing frames to the client, who hears only
// the progress.
int Sdk::startDownload(int login, int channel, qint64 begin, qint64 end, const QString &path, ProgressSink progress)
{
    devsim::Device d;
    const int id = streamFor(login, channel, "download", &d);
    if (!id)
        return -1;
    // Checked before the file is opened, because opening for writing empties a file already there.
    // The folder must exist; it is not created.
    if (end <= begin || path.isEmpty() || !QFileInfo(path).absoluteDir().exists()) {
        setError(m_codes.badParam);
        return -1;
    }
    auto s = std::make_shared<Stream>();
    s->kind = Stream::Download;
    s->login = login;
    s->deviceId = id;
    s->channel = channel;
    // From here the Stream owns the file, and its destructor closes it on each later way out.
    s->file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!s->file) {
        setError(m_codes.badParam);
        return -1;
    }
    const int h = registerStream(s);
    FILE *file = s->file;
    auto p = streamParams(d, 0, h, [file](int, const Frame &f) { std::fwrite(f.data, 1, f.length, file); });
    if (!p.video) {
        stopStream(h);
        setError(m_codes.notFound);
        return -1;
    }
    s->spanSeconds = end - begin;
    s->totalFrames = int(s->spanSeconds * Fps);
    p.mode = devsim::Streamer::Download;
    p.totalFrames = s->totalFrames;
    p.baseTime = begin;
    // A one-hour span is 90000 frames and, at a time scale of 1, takes 450 seconds.
    p.pace = devsim::Fleet::instance().timeScale() / DownloadSpeedUp;
    p.progress = [h, file, progress](int total, int current) {
        // On a negative position the file is flushed before the client is told, so a client
        // reading it at that moment finds the data written so far.
        if (current < 0)
            std::fflush(file);
        if (progress)
            progress(h, total, current);
    };
    std::lock_guard<std::mutex> lk(m_mutex);
    s->streamer = std::make_unique<devsim::Streamer>(p);
    return h;
}

bool Sdk::stopStream(int handle)
{
    // Declared outside the locked block so that the last reference goes after the mutex is
    // released.
    std::shared_ptr<Stream> gone;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        auto it = m_streams.find(handle);
        if (it == m_streams.end()) {
            setError(m_codes.badParam);
            return false;
        }
        gone = it->second;
        m_streams.erase(it);
    }
    return true; // the stream stops and joins as gone goes
}

bool Sdk::pause(int handle, bool paused)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    auto it = m_streams.find(handle);
    // Only playback can be paused; a live or download handle is refused like an unknown one.
    if (it == m_streams.end() || it->second->kind != Stream::Playback || !it->second->streamer) {
        setError(m_codes.badParam);
        return false;
    }
    it->second->streamer->setPaused(paused);
    return true;
}

bool Sdk::seek(int handle, qint64 secondsFromStart)
{
    std::lock_guard<std::mutex> lk(m_mutex);
    auto it = m_streams.find(handle);
    if (it == m_streams.end() || it->second->kind != Stream::Playback || !it->second->streamer ||
        secondsFromStart < 0 || secondsFromStart > it->second->spanSeconds) {
        setError(m_codes.badParam);
        return false;
    }
    const auto &s = *it->second;
    // Converts seconds to a frame in proportion: 30 seconds into a 60-second span of 1500 frames
    // is frame 750. The product is formed in 64 bits before it is narrowed.
    s.streamer->seekFrame(int(secondsFromStart * s.totalFrames / qMax<qint64>(1, s.spanSeconds)));
    return true;
}

// Rewinds each matching live stream of this login. It succeeds even when none is running.
bool Sdk::keyFrame(int login, int channel, int stream)
{
    if (!deviceFor(login, "realplay"))
        return false;
    std::lock_guard<std::mutex> lk(m_mutex);
    for (auto &kv : m_streams) {
        auto &s = *kv.second;
        if (s.kind == Stream::Live && s.login == login && s.channel == channel && s.stream == stream && s.streamer)
            s.streamer->seekFrame(0); // the clip starts with a key frame
    }
    return true;
}

// Gives -1 for an unknown handle or one that is not live, without setting an error.
int Sdk::liveStream(int handle) const
{
    std::lock_guard<std::mutex> lk(m_mutex);
    auto it = m_streams.find(handle);
    return it == m_streams.end() || it->second->kind != Stream::Live ? -1 : it->second->stream;
}

// Returns copies of this vendor's devices that would answer a search now, leaving out those
// offline or rebooting.
QList<devsim::Device> Sdk::searchable() const
{
    QList<devsim::Device> out;
    for (const auto &d : devsim::Fleet::instance().devices())
        if (d.vendor == m_vendor && d.faults.online && !d.rebooting)
            out.append(d);
    return out;
}

// Called by the fleet. Sessions survive a disconnect, so the client keeps its login handle and its
// streams resume on a later event for the device that is neither an alarm nor a disconnect.
void Sdk::onFleetEvent(const devsim::Event &e)
{
    if (e.type == devsim::Event::Alarm)
        return;
    std::vector<int> logins;
    std::function<void(int)> handler;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // Handler and logins are copied under the lock and used after it, so the handler may
        // itself call logout or other methods here.
        handler = m_onDisconnect;
        for (const auto &kv : m_sessions)
            if (kv.second.deviceId == e.deviceId)
                logins.push_back(kv.first);
        // A device that goes away stops sending; it picks up again when back.
        for (const auto &kv : m_streams)
            if (kv.second->deviceId == e.deviceId && kv.second->streamer)
                kv.second->streamer->setSuspended(e.type == devsim::Event::Disconnected);
    }
    if (e.type == devsim::Event::Disconnected && handler)
        for (int login : logins)
            handler(login);
}

} // namespace vendorkit

namespace vendorkit {

// Takes year, month, day, hour, minute and second as local time. Impossible values, such as month
// 13 or 24:00:00, give -1.
qint64 localSeconds(const int32_t *w)
{
    const QDate date(w[0], w[1], w[2]);
    const QTime time(w[3], w[4], w[5]);
    if (!date.isValid() || !time.isValid())
        return -1;
    return QDateTime(date, time).toSecsSinceEpoch();
}

// The reverse of localSeconds, also in the host's local time; out must have room for six words.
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

qint64 deviceNow(const devsim::Device &d)
{
    return QDateTime::currentSecsSinceEpoch() + d.clockOffset;
}

} // namespace vendorkit
