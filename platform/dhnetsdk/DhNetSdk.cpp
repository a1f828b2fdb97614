/*
 * Implements the SDK's C calls over one shared state object, which joins a vendorkit::Sdk with
 * data kept here: the disconnect callback, the open live plays and the last PTZ call. The calls
 * hand their work to the Sdk and turn its answers into 1, a handle or 0. A live play is opened
 * first and given its data callback afterwards, so its frames look the callback up in the play
 * table. Playback and download carry their callbacks inside the lambdas passed to the Sdk. Record
 * files leave as flat byte entries, and a download matches such an entry against the device's
 * files again.
 */
#include "DhNetSdk.h"

#include "FixedText.h"
#include "VendorKit.h"

#include <QDateTime>

#include <cstring>
#include <mutex>

namespace {

// Passed along with each field offset as the length of the whole record, so a changed size has to
// go together with the offsets used below.
constexpr size_t InfoSize = DHNET_DEVICE_INFO_SIZE;
constexpr size_t EntrySize = DHNET_RECORD_ENTRY_SIZE;
constexpr size_t SearchSize = DHNET_SEARCH_ENTRY_SIZE;
constexpr int Vendor = 3;
// Dahua's handles are large opaque numbers.
constexpr int FirstHandle = 0x10001;

// The codes have the top bit set and become negative as int: DHNET_E_NOINIT, 0x80000003, is held
// as -2147483645. DhNet_GetLastError casts back to uint32_t and gives the caller the same 32 bits.
vendorkit::Codes codes()
{
    vendorkit::Codes c;
    c.notInit = int(DHNET_E_NOINIT);
    c.badParam = int(DHNET_E_ILLEGAL_PARAM);
    c.noDevice = int(DHNET_E_NETWORK);
    c.offline = int(DHNET_E_OFFLINE);
    c.wrongPassword = int(DHNET_E_PASSWORD);
    c.unknownUser = int(DHNET_E_USER_NOEXIST);
    c.locked = int(DHNET_E_LOCKED);
    c.blacklisted = int(DHNET_E_BLACKLIST);
    c.tooManyLogins = int(DHNET_E_MAX_CONNECT);
    c.notFound = int(DHNET_E_NO_RECORD);
    c.notSupported = int(DHNET_E_NOT_SUPPORTED);
    return c;
}

// The mutex guards the members declared after it. The Sdk is mostly called without it, so do not
// count on the lock to order Sdk calls.
struct State
{
    vendorkit::Sdk sdk{Vendor, codes(), FirstHandle};
    std::mutex mutex;
    DhNet_DisconnectCallback onDisconnect = nullptr;
    void *disconnectUser = nullptr;
    // One open live play. Until DhNet_SetRealDataCallback fills in data, its frames are dropped.
    struct Play
    {
        int playType = 0;
        DhNet_DataCallback data = nullptr;
        void *user = nullptr;
    };
    // Keyed by the handle startLive gave. Playback and download handles are not entered here, so
    // the calls that look in this table refuse them unless the number is also a live one.
    std::map<int, Play> plays;
    // Kind, channel, command, three parameters and stop, in the order DhNet_LastPtz hands them
    // out.
    int32_t lastPtz[7] = {};
    bool anyPtz = false;
};

// Built on the first call from whichever thread comes first; C++ makes that initialisation happen
// once.
State &state()
{
    static State s;
    return s;
}

// Returns 0, which is both the failure result and the invalid handle, so callers can store the
// reason and leave in one statement.
int fail(uint32_t code)
{
    state().sdk.setError(int(code));
    return 0;
}

// The plain stream: the frames as they are; audio stays out of it.
void onLiveFrame(int handle, const vendorkit::Frame &f)
{
    if (f.kind != 0 && f.kind != 1)
        return;
    auto &st = state();
    DhNet_DataCallback cb = nullptr;
    void *user = nullptr;
    {
        // The callback is copied under the lock and called after it is released. Called inside, it
        // would deadlock as soon as it used a function that takes the same mutex, such as
        // DhNet_StopRealPlay.
        std::lock_guard<std::mutex> lk(st.mutex);
        auto it = st.plays.find(handle);
        if (it != st.plays.end()) {
            cb = it->second.data;
            user = it->second.user;
        }
    }
    if (cb)
        cb(handle, DHNET_DATA_PLAIN, f.data, int32_t(f.length), user);
}

// Where a record file lies on the device's disk: kept in the entry so that a
// download names the file again.
constexpr int DriveOf = 1;
// Derives the file's place from its start, as whole minutes kept to 31 bits: 1700000000 / 60 gives
// 28333333. Files that start within the same minute share the number, so the download compares the
// exact times as well.
int clusterOf(qint64 begin)
{
    return int((begin / 60) & 0x7FFFFFFF);
}

// Fills one 196-byte entry. Bytes 4 to 131 and the last one are not written here and stay zero
// only because the caller cleared the buffer. DhNet_DownloadByRecordFile reads the channel, both
// times, drive and cluster back from the same offsets, so the two must change together.
void writeEntry(uint8_t *e, const devsim::RecordFile &f)
{
    RecordField::setInt32(e, EntrySize, 0, f.channel);
    RecordField::setInt32(e, EntrySize, 132, f.sizeKB);
    int32_t b[6], en[6];
    vendorkit::toSixWords(f.begin, b);
    vendorkit::toSixWords(f.end, en);
    // Six words of four bytes each: the begin takes bytes 136 to 159, the end 160 to 183.
    for (size_t i = 0; i < 6; ++i) {
        RecordField::setInt32(e, EntrySize, 136 + 4 * i, b[i]);
        RecordField::setInt32(e, EntrySize, 160 + 4 * i, en[i]);
    }
    RecordField::setInt32(e, EntrySize, 184, DriveOf);
    RecordField::setInt32(e, EntrySize, 188, clusterOf(f.begin));
    RecordField::setUInt8(e, EntrySize, 192, uint8_t(f.kind));
    RecordField::setUInt8(e, EntrySize, 193, 0);
    RecordField::setUInt8(e, EntrySize, 194, 0);
}

void readSix(const void *e, size_t offset, int32_t *out)
{
    for (size_t i = 0; i < 6; ++i)
        out[i] = RecordField::getInt32(e, EntrySize, offset + 4 * i);
}

// Turns two six-word local times into seconds. The span is refused when a pointer is null, the
// begin comes out negative or the end is not later than the begin; an empty span therefore fails
// too.
bool spanOf(const int32_t *begin, const int32_t *end, qint64 *b, qint64 *e)
{
    if (!begin || !end)
        return false;
    *b = vendorkit::localSeconds(begin);
    *e = vendorkit::localSeconds(end);
    return *b >= 0 && *e > *b;
}

// All record days of the device, wide enough for every file it keeps.
QList<devsim::RecordFile> allFiles(const devsim::Device &d, int channel)
{
    // One day of margin on either side: with recordDays at 30 the search runs from 31 days back to
    // one day ahead of the device's clock.
    const qint64 now = vendorkit::deviceNow(d);
    return d.recordFiles(channel, now - qint64(d.recordDays + 1) * 86400, now + 86400, 0);
}

} // namespace

extern "C" {

int32_t DhNet_Init(DhNet_DisconnectCallback onDisconnect, void *user)
{
    auto &st = state();
    {
        // Stored before the Sdk starts, so a disconnect reported early already finds its callback.
        std::lock_guard<std::mutex> lk(st.mutex);
        st.onDisconnect = onDisconnect;
        st.disconnectUser = user;
    }
    st.sdk.init();
    // Captures nothing and reads the shared state at the moment of the disconnect. A later
    // DhNet_Init thus replaces the callback, and after DhNet_Cleanup the handler finds null and
    // stays quiet.
    st.sdk.setDisconnectHandler([](int login) {
        auto &s = state();
        DhNet_DisconnectCallback cb;
        void *u;
        {
            std::lock_guard<std::mutex> lk(s.mutex);
            cb = s.onDisconnect;
            u = s.disconnectUser;
        }
        if (cb)
            cb(login, "", 0, u);
    });
    return 1;
}

// Accepts whatever options it is given and changes nothing.
int32_t DhNet_SetStartup(int32_t, int32_t)
{
    return 1;
}

void DhNet_Cleanup(void)
{
    auto &st = state();
    // Runs before the mutex is taken, since live frames and the disconnect handler need that mutex
    // to finish.
    st.sdk.cleanup();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.plays.clear();
    st.onDisconnect = nullptr;
}

uint32_t DhNet_GetLastError(void)
{
    return uint32_t(state().sdk.lastError());
}

void DhNet_SetConnectTime(int32_t timeoutMs, int32_t tries)
{
    state().sdk.setConnectTime(timeoutMs, tries);
}

void DhNet_SetNetworkParam(const void *) {}

// On failure the reason goes both to *error, when given, and to the last error. info and error may
// be null; info otherwise needs room for 53 bytes.
int32_t DhNet_Login(const char *address, uint16_t port, const char *user, const char *password, void *info,
                    int32_t *error)
{
    auto &st = state();
    if (!address || !user || !password) {
        if (error)
            *error = int32_t(DHNET_E_ILLEGAL_PARAM);
        return fail(DHNET_E_ILLEGAL_PARAM);
    }
    devsim::Device d;
    const int h =
        st.sdk.login(QString::fromUtf8(address), port, QString::fromUtf8(user), QString::fromUtf8(password), &d);
    // The Sdk marks failure with a negative handle, while this interface uses 0.
    if (h < 0) {
        if (error)
            *error = st.sdk.lastError();
        return 0;
    }
    if (info) {
        std::memset(info, 0, InfoSize);
        RecordField::setText(info, InfoSize, 0, 48, d.serial);
        // Each count has a single byte, so it is clamped first: 300 inputs are reported as 255,
        // where a bare cast would give 44.
        RecordField::setUInt8(info, InfoSize, 48, uint8_t(qBound(0, d.alarmIn, 255)));
        RecordField::setUInt8(info, InfoSize, 49, uint8_t(qBound(0, d.alarmOut, 255)));
        RecordField::setUInt8(info, InfoSize, 52, uint8_t(qBound(0, d.channels(), 255)));
    }
    if (error)
        *error = 0;
    return h;
}

int32_t DhNet_Logout(int32_t login)
{
    return state().sdk.logout(login) ? 1 : 0;
}

// The window is ignored; pictures reach the caller only through the data callback. Play types
// other than 0, 2 and 3 are refused before anything starts.
int32_t DhNet_RealPlay(int32_t login, int32_t channel, uintptr_t, int32_t playType)
{
    auto &st = state();
    if (playType != DHNET_PLAY_DEFAULT && playType != DHNET_PLAY_MAIN && playType != DHNET_PLAY_SUB)
        return fail(DHNET_E_ILLEGAL_PARAM);
    const int stream = playType == DHNET_PLAY_SUB ? 1 : 0;
    // The entry exists before the first frame can look for it.
    std::unique_lock<std::mutex> lk(st.mutex);
    // The mutex stays held until the table entry exists. A frame arriving on another thread waits
    // in onLiveFrame and then finds its play.
    const int h = st.sdk.startLive(login, channel, stream, false, onLiveFrame);
    if (h < 0)
        return 0;
    st.plays[h].playType = playType;
    return h;
}

int32_t DhNet_SetRealDataCallback(int32_t play, DhNet_DataCallback callback, void *user)
{
    auto &st = state();
    std::lock_guard<std::mutex> lk(st.mutex);
    auto it = st.plays.find(play);
    if (it == st.plays.end())
        return fail(DHNET_E_ILLEGAL_PARAM);
    it->second.data = callback;
    it->second.user = user;
    return 1;
}

int32_t DhNet_StopRealPlay(int32_t play)
{
    auto &st = state();
    {
        // The entry goes first, so later frames find no callback. The lock ends with this block,
        // before stopStream, so that a frame waiting for the mutex can go on. A second stop of the
        // same handle fails here.
        std::lock_guard<std::mutex> lk(st.mutex);
        if (!st.plays.erase(play))
            return fail(DHNET_E_ILLEGAL_PARAM);
    }
    return st.sdk.stopStream(play) ? 1 : 0;
}

int32_t DhNet_MakeKeyFrame(int32_t login, int32_t channel, int32_t stream)
{
    return state().sdk.keyFrame(login, channel, stream) ? 1 : 0;
}

// Shared by both PTZ calls; kind tells them apart. After checking login and channel it only
// records the call for DhNet_LastPtz and moves nothing.
static int32_t ptz(int kind, int32_t login, int32_t channel, int32_t command, int32_t p1, int32_t p2, int32_t p3,
                   int32_t stop)
{
    auto &st = state();
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "control", &d))
        return 0;
    // A device that reports no channels still accepts channel 0.
    if (channel < 0 || channel >= qMax(1, d.channels()))
        return fail(DHNET_E_ILLEGAL_PARAM);
    std::lock_guard<std::mutex> lk(st.mutex);
    const int32_t call[7] = {kind, channel, command, p1, p2, p3, stop};
    std::memcpy(st.lastPtz, call, sizeof call);
    st.anyPtz = true;
    return 1;
}

int32_t CLIENT_PTZControl(int32_t login, int32_t channel, int32_t command, uint8_t param1, uint8_t param2,
                          uint8_t param3, int32_t stop, int32_t)
{
    return ptz(1, login, channel, command, param1, param2, param3, stop);
}

int32_t CLIENT_DHPTZControlEx(int32_t login, int32_t channel, int32_t command, int32_t param1, int32_t param2,
                              int32_t param3, int32_t stop)
{
    return ptz(2, login, channel, command, param1, param2, param3, stop);
}

// Succeeds with *count at 0 when no file lies in the span; on failure *count is left as it was.
int32_t DhNet_QueryRecordFile(int32_t login, int32_t channel, int32_t type, const int32_t *begin, const int32_t *end,
                              const char *, void *buffer, int32_t bytes, int32_t *count, int32_t, int32_t)
{
    auto &st = state();
    qint64 b, e;
    if (!buffer || !count || bytes < int32_t(EntrySize) || !spanOf(begin, end, &b, &e))
        return fail(DHNET_E_ILLEGAL_PARAM);
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "findfile", &d))
        return 0;
    if (channel < 0 || channel >= qMax(1, d.channels()))
        return fail(DHNET_E_ILLEGAL_PARAM);
    const auto files = d.recordFiles(channel, b, e, type);
    // Never more entries than the buffer has room for.
    const int n = qMin(int(files.size()), bytes / int(EntrySize));
    auto *out = static_cast<uint8_t *>(buffer);
    std::memset(out, 0, size_t(n) * EntrySize);
    for (int i = 0; i < n; ++i)
        writeEntry(out + size_t(i) * EntrySize, files[i]);
    *count = n;
    return 1;
}

int32_t DhNet_PlayBackByTime(int32_t login, int32_t channel, const int32_t *begin, const int32_t *end, uintptr_t,
                             DhNet_PosCallback pos, void *posUser, DhNet_DataCallback data, void *dataUser)
{
    qint64 b, e;
    if (!spanOf(begin, end, &b, &e))
        return fail(DHNET_E_ILLEGAL_PARAM);
    // Both callbacks are captured by value, so they are in place before the first frame and cannot
    // be changed while the playback runs.
    const int h = state().sdk.startPlayback(
        login, channel, b, e,
        [data, dataUser](int handle, const vendorkit::Frame &f) {
            if (data && (f.kind == 0 || f.kind == 1))
                data(handle, DHNET_DATA_PLAIN, f.data, int32_t(f.length), dataUser);
        },
        [pos, posUser](int handle, int total, int current) {
            if (pos)
                pos(handle, total, current, posUser);
        });
    return h < 0 ? 0 : h;
}

// Takes an entry from DhNet_QueryRecordFile and starts the download only if the device still has
// exactly that file.
int32_t DhNet_DownloadByRecordFile(int32_t login, const void *entry, const char *savePath, DhNet_PosCallback pos,
                                   void *user)
{
    auto &st = state();
    if (!entry || !savePath)
        return fail(DHNET_E_ILLEGAL_PARAM);
    devsim::Device d;
    if (!st.sdk.deviceFor(login, "download", &d))
        return 0;
    int32_t b6[6], e6[6];
    readSix(entry, 136, b6);
    readSix(entry, 160, e6);
    qint64 b, e;
    if (!spanOf(b6, e6, &b, &e))
        return fail(DHNET_E_ILLEGAL_PARAM);
    const int channel = RecordField::getInt32(entry, EntrySize, 0);
    const int drive = RecordField::getInt32(entry, EntrySize, 184);
    const int cluster = RecordField::getInt32(entry, EntrySize, 188);
    // The device finds the file by where it lies and what it spans.
    bool found = false;
    // Begin and end must match to the second and the place must agree; an entry edited by the
    // caller ends in DHNET_E_NO_RECORD.
    for (const auto &f : allFiles(d, channel))
        if (f.begin == b && f.end == e && drive == DriveOf && cluster == clusterOf(f.begin))
            found = true;
    if (!found)
        return fail(DHNET_E_NO_RECORD);
    const int h = st.sdk.startDownload(login, channel, b, e, QString::fromUtf8(savePath),
                                       [pos, user](int handle, int total, int current) {
                                           if (pos)
                                               pos(handle, total, current, user);
                                       });
    return h < 0 ? 0 : h;
}

int32_t DhNet_PausePlayBack(int32_t handle, int32_t pause)
{
    return state().sdk.pause(handle, pause != 0) ? 1 : 0;
}

int32_t DhNet_StopPlayBack(int32_t handle)
{
    return state().sdk.stopStream(handle) ? 1 : 0;
}

int32_t DhNet_StopDownload(int32_t handle)
{
    return state().sdk.stopStream(handle) ? 1 : 0;
}

int32_t DhNet_SeekPlayBack(int32_t handle, uint32_t offsetSeconds, uint32_t)
{
    return state().sdk.seek(handle, qint64(offsetSeconds)) ? 1 : 0;
}

// Needs no login. *returned counts bytes, not devices: three devices give 3 * 156 = 468.
int32_t DhNet_SearchDevices(void *buffer, int32_t bytes, int32_t *returned, int32_t, int32_t)
{
    if (!buffer || !returned || bytes < int32_t(SearchSize))
        return fail(DHNET_E_ILLEGAL_PARAM);
    const auto list = state().sdk.searchable();
    const int n = qMin(int(list.size()), bytes / int(SearchSize));
    auto *out = static_cast<uint8_t *>(buffer);
    std::memset(out, 0, size_t(n) * SearchSize);
    for (int i = 0; i < n; ++i) {
        uint8_t *e = out + size_t(i) * SearchSize;
        const auto &d = list[i];
        // The fields lie end to end: the last starts at 92 and its 64 bytes close the entry at
        // 156.
        RecordField::setText(e, SearchSize, 0, 16, d.address);
        RecordField::setInt32(e, SearchSize, 16, d.port);
        RecordField::setText(e, SearchSize, 20, 16, d.mask);
        RecordField::setText(e, SearchSize, 36, 16, d.gateway);
        RecordField::setText(e, SearchSize, 52, 40, d.mac);
        RecordField::setText(e, SearchSize, 92, 64, d.deviceText);
    }
    *returned = n * int32_t(SearchSize);
    return 1;
}

int32_t DhNet_SetDeviceTime(int32_t login, const int32_t *time)
{
    // A null pointer becomes -1 and so shares the check for a time that cannot be converted.
    const qint64 secs = time ? vendorkit::localSeconds(time) : -1;
    if (secs < 0)
        return fail(DHNET_E_ILLEGAL_PARAM);
    return state().sdk.setClock(login, secs) ? 1 : 0;
}

int32_t DhNet_StartListen(int32_t login)
{
    return state().sdk.setAlarm(login, true) ? 1 : 0;
}

int32_t DhNet_StopListen(int32_t login)
{
    return state().sdk.setAlarm(login, false) ? 1 : 0;
}

int32_t DhNet_Reboot(int32_t login)
{
    return state().sdk.reboot(login) ? 1 : 0;
}

void DhNet_SetNextLoginHandle(int32_t handle)
{
    state().sdk.setNextHandle(handle);
}

// With no PTZ call so far, out7 receives zeros and the result is 0. Passing null just asks whether
// there was one.
int32_t DhNet_LastPtz(int32_t *out7)
{
    auto &st = state();
    std::lock_guard<std::mutex> lk(st.mutex);
    if (out7)
        std::memcpy(out7, st.lastPtz, sizeof st.lastPtz);
    return st.anyPtz ? 1 : 0;
}

int32_t DhNet_PlayTypeOf(int32_t play)
{
    auto &st = state();
    std::lock_guard<std::mutex> lk(st.mutex);
    auto it = st.plays.find(play);
    // 0 is a valid play type, so an unknown handle needs -1.
    return it == st.plays.end() ? -1 : it->second.playType;
}

} // extern "C"
