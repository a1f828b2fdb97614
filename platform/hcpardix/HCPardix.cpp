/*
 * Presents the simulated fleet behind vendorkit::Sdk as a C interface with handles, result codes
 * and a last error. The exported functions check and convert their arguments, then pass the work
 * to one process-wide State. Starting a live stream records its callback under the play handle;
 * onFrame looks that record up for each frame and sends the stream header ahead of the first one.
 * The play records are shared between callers and frame threads, and are touched only under the
 * State mutex.
 */
#include "HCPardix.h"

#include "FixedText.h"
#include "VendorKit.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr size_t InfoSize = NET_DVR_DEVICE_INFO_SIZE;
constexpr size_t PreviewSize = NET_DVR_PREVIEW_INFO_SIZE;
constexpr size_t HeaderSize = NET_DVR_STREAM_HEADER_SIZE;
constexpr int Vendor = 2;

// Maps the kit's failure reasons to this SDK's numbers. Several share one: an unknown and an
// offline device both give 7, so a caller cannot tell them apart.
vendorkit::Codes codes()
{
    vendorkit::Codes c;
    c.notInit = NET_DVR_NOINIT;
    c.badParam = NET_DVR_PARAMETER_ERROR;
    c.noDevice = NET_DVR_NETWORK_FAIL_CONNECT;
    c.offline = NET_DVR_NETWORK_FAIL_CONNECT;
    c.wrongPassword = NET_DVR_PASSWORD_ERROR;
    c.unknownUser = NET_DVR_USERNOTEXIST;
    c.locked = NET_DVR_USER_LOCKED;
    c.blacklisted = NET_DVR_NOENOUGHPRI;
    c.tooManyLogins = NET_DVR_NOENOUGHPRI;
    c.notFound = NET_DVR_PARAMETER_ERROR;
    c.notSupported = NET_DVR_PARAMETER_ERROR;
    return c;
}

struct Play
{
    NET_DVR_RealDataCallback callback = nullptr;
    void *user = nullptr;
    bool headerSent = false;
};

// The mutex guards plays; calls into sdk are also made without it.
struct State
{
    vendorkit::Sdk sdk{Vendor, codes(), 0};
    std::mutex mutex;
    std::map<int, Play> plays;
};

State &state()
{
    static State s;
    return s;
}

// The stream header: magic, then the stream's codec, picture and sound.
void writeStreamHeader(uint8_t *h, const vendorkit::Frame &f)
{
    // Clearing first leaves the gaps between fields and everything after byte 17 at zero.
    std::memset(h, 0, HeaderSize);
    std::memcpy(h, "IMKH", 4);
    RecordField::setUInt16(h, HeaderSize, 4, 0x0100); // version
    RecordField::setUInt16(h, HeaderSize, 8, f.h265 ? 5 : 1);
    RecordField::setUInt16(h, HeaderSize, 12, uint16_t(f.width));
    RecordField::setUInt16(h, HeaderSize, 14, uint16_t(f.height));
    RecordField::setUInt16(h, HeaderSize, 16, uint16_t(f.fps));
}

void onFrame(int handle, const vendorkit::Frame &f)
{
    // Dropped before the play is looked up, so a frame of another kind never uses up the header.
    if (f.kind != 0 && f.kind != 1)
        return;
    auto &st = state();
    NET_DVR_RealDataCallback cb = nullptr;
    void *user = nullptr;
    bool header = false;
    {
        // The callback is copied under the lock and called after its release, so it may itself
        // call NET_DVR_StopRealPlay, which takes the same mutex. Setting headerSent here lets one
        // frame alone claim the header.
        std::lock_guard<std::mutex> lk(st.mutex);
        auto it = st.plays.find(handle);
        if (it == st.plays.end())
            return;
        cb = it->second.callback;
        user = it->second.user;
        header = !it->second.headerSent;
        it->second.headerSent = true;
    }
    if (!cb)
        return;
    if (header) {
        // The header lives on the stack, so a callback that wants it later must copy it.
        uint8_t h[HeaderSize];
        writeStreamHeader(h, f);
        cb(handle, NET_DVR_SYSHEAD, h, int32_t(HeaderSize), user);
    }
    cb(handle, NET_DVR_STREAMDATA, f.data, int32_t(f.length), user);
}

} // namespace

extern "C" {

int32_t NET_DVR_Init(void)
{
    return state().sdk.init() ? 1 : 0;
}

int32_t NET_DVR_Cleanup(void)
{
    auto &st = state();
    // Done before taking the mutex: onFrame needs it too, and a cleanup that waited for frame
    // threads while holding it would hang.
    st.sdk.cleanup();
    std::lock_guard<std::mutex> lk(st.mutex);
    st.plays.clear();
    return 1;
}

uint32_t NET_DVR_GetLastError(void)
{
    return uint32_t(state().sdk.lastError());
}

int32_t NET_DVR_Login_V30(const char *address, uint16_t port, const char *user, const char *password, void *info)
{
    auto &st = state();
    if (!address || !user || !password) {
        st.sdk.setError(NET_DVR_PARAMETER_ERROR);
        return -1;
    }
    devsim::Device d;
    const int h =
        st.sdk.login(QString::fromUtf8(address), port, QString::fromUtf8(user), QString::fromUtf8(password), &d);
    if (h < 0)
        return -1;
    // info may be null; otherwise it must have room for all 80 bytes. It is left untouched when
    // the login fails.
    if (info) {
        std::memset(info, 0, InfoSize);
        RecordField::setText(info, InfoSize, 0, 48, d.serial);
        // Counts are held to one byte: 300 is reported as 255 instead of wrapping to 44.
        RecordField::setUInt8(info, InfoSize, 48, uint8_t(qBound(0, d.alarmIn, 255)));
        RecordField::setUInt8(info, InfoSize, 49, uint8_t(qBound(0, d.alarmOut, 255)));
        RecordField::setUInt8(info, InfoSize, 52, uint8_t(qBound(0, d.analog, 255)));
        RecordField::setUInt8(info, InfoSize, 53, 1); // first channel number
        RecordField::setUInt8(info, InfoSize, 55, uint8_t(qBound(0, d.digital, 255)));
    }
    return h;
}

int32_t NET_DVR_Logout(int32_t login)
{
    return state().sdk.logout(login) ? 1 : 0;
}

int32_t NET_DVR_RealPlay_V30(int32_t login, const void *preview, NET_DVR_RealDataCallback callback, void *user, int32_t)
{
    auto &st = state();
    if (!preview) {
        st.sdk.setError(NET_DVR_PARAMETER_ERROR);
        return -1;
    }
    // Channels are numbered from 1.
    const int channel = RecordField::getInt32(preview, PreviewSize, 0) - 1;
    const int stream = RecordField::getInt32(preview, PreviewSize, 4);
    // Held until the play is stored: a frame that arrives at once waits in onFrame instead of
    // being dropped for an unknown handle. The mutex is not recursive, so startLive must not
    // deliver frames on this thread.
    std::lock_guard<std::mutex> lk(st.mutex);
    const int h = st.sdk.startLive(login, channel, stream, false, onFrame);
    if (h < 0)
        return -1;
    // Overwrites any record left under the same handle, so a new stream starts with its header
    // again.
    st.plays[h] = Play{callback, user, false};
    return h;
}

int32_t NET_DVR_StopRealPlay(int32_t play)
{
    auto &st = state();
    {
        std::lock_guard<std::mutex> lk(st.mutex);
        // The record goes first, so frames that look it up from now on are dropped. Stopping the
        // same handle twice fails here with a parameter error.
        if (!st.plays.erase(play)) {
            st.sdk.setError(NET_DVR_PARAMETER_ERROR);
            return 0;
        }
    }
    return st.sdk.stopStream(play) ? 1 : 0;
}

int32_t NET_DVR_MakeKeyFrame(int32_t login, int32_t channel)
{
    // Channels count from 1 here and from 0 in the kit; the last argument picks the main stream,
    // 0, or the sub stream, 1.
    return state().sdk.keyFrame(login, channel - 1, 0) ? 1 : 0;
}

int32_t NET_DVR_MakeKeyFrameSub(int32_t login, int32_t channel)
{
    return state().sdk.keyFrame(login, channel - 1, 1) ? 1 : 0;
}

int32_t NET_DVR_RebootDVR(int32_t login)
{
    return state().sdk.reboot(login) ? 1 : 0;
}

} // extern "C"
