/*
 * Translates the client's connector calls into calls of the Dahua device SDK, and the SDK's
 * answers into the client's records. ConnectDevice yields the login handle the channel, PTZ and
 * record calls need; play, playback and download handles come from their start calls and go back
 * to the matching stop calls. Times cross over as six 32-bit words, and raw records are read at
 * fixed byte offsets. PTZ commands pass through a table that picks the SDK call, its command
 * number and the source of each parameter.
 */
#include "CDHConnect.h"

#include "ConnectorsLog.h"
#include "DahuaRecordName.h"
#include "DhNetSdk.h"
#include "FixedText.h"

#include <QDateTime>
#include <QDebug>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int DahuaKind = 3;
constexpr size_t InfoSize = DHNET_DEVICE_INFO_SIZE;
constexpr size_t EntrySize = DHNET_RECORD_ENTRY_SIZE;
constexpr size_t SearchSize = DHNET_SEARCH_ENTRY_SIZE;
constexpr int QueryTimeoutMs = 5000;

// Where a PTZ parameter comes from.
enum Source : int
{
    Zero,
    V1,
    V2,
    V2Byte,
    V3,
    C76,
    C96
};

// One row ties a client command to an SDK command. The extended flag chooses
// CLIENT_DHPTZControlEx, which takes full 32-bit parameters, over CLIENT_PTZControl, where they
// are cut to a byte.
struct PtzMap
{
    int client;
    bool extended;
    int command;
    Source p1, p2, p3;
};

// Client command 4 becomes SDK command 32 with Value1 as both first and second parameter; client
// command 8 becomes 5 with only the low byte of Value2 as second. Commands 28 and 29 share SDK
// command 13 and differ only in the fixed third parameter, 76 or 96.
const PtzMap kPtz[] = {
    {0, false, 0, Zero, V1, Zero},      {1, false, 1, Zero, V1, Zero},      {2, false, 2, Zero, V1, Zero},
    {3, false, 3, Zero, V1, Zero},      {4, false, 32, V1, V1, Zero},       {5, false, 34, V1, V1, Zero},
    {6, false, 33, V1, V1, Zero},       {7, false, 35, V1, V1, Zero},       {8, false, 5, Zero, V2Byte, Zero},
    {9, false, 4, Zero, V2Byte, Zero},  {10, false, 7, Zero, V2Byte, Zero}, {11, false, 6, Zero, V2Byte, Zero},
    {12, false, 8, Zero, V2Byte, Zero}, {13, false, 9, Zero, V2Byte, Zero}, {17, true, 11, Zero, V1, Zero},
    {18, true, 12, Zero, V1, Zero},     {19, true, 10, Zero, V1, Zero},     {26, true, 36, V1, V2, V3},
    {27, true, 37, V1, V2, V3},         {28, true, 13, V1, Zero, C76},      {29, true, 13, V1, Zero, C96},
    {30, true, 38, V1, Zero, Zero},
};

int32_t valueOf(Source s, const PtzParams &p)
{
    switch (s) {
    case V1:
        return p.Value1;
    case V2:
        return p.Value2;
    case V2Byte:
        return p.Value2 & 0xFF;
    case V3:
        return p.Value3;
    case C76:
        return 76;
    case C96:
        return 96;
    default:
        return 0;
    }
}

void sixWordsNow(int32_t out[6])
{
    SecondsToSixWords(QDateTime::currentSecsSinceEpoch(), out);
}

// Expects the words in the order year, month, day, hour, minute, second, and reads all six.
DeviceDateTime fromSix(const int32_t *w)
{
    DeviceDateTime t;
    t.Year = w[0];
    t.Month = w[1];
    t.Day = w[2];
    t.Hour = w[3];
    t.Minute = w[4];
    t.Second = w[5];
    return t;
}

} // namespace

// The SDK keeps this pointer for its disconnect callback, so the object must stay at its address
// until the destructor's cleanup.
CDHConnect::CDHConnect()
{
    m_sdkReady = DhNet_Init(&CDHConnect::DisconnectTrampoline, this) != 0;
    DhNet_SetStartup(0, 0);
}

CDHConnect::~CDHConnect()
{
    DhNet_Cleanup();
}

// The SDK takes a plain function, so the object travels as the user pointer and the lost login is
// passed on from here.
void CDHConnect::DisconnectTrampoline(int32_t login, const char *, int32_t, void *user)
{
    if (user)
        static_cast<CDHConnect *>(user)->NotifyDisconnect(login);
}

// Shared by ConnectDevice and SyncDeviceTime, so a manual sync does the same as a fresh login.
bool CDHConnect::SetClockToNow(int login)
{
    int32_t now[6];
    sixWordsNow(now);
    return DhNet_SetDeviceTime(login, now) != 0;
}

// Returns a login handle above 1, or a failure value. The optional out record is left untouched
// when the login type is not supported or the address cannot be resolved, so the return value has
// to be checked first.
int CDHConnect::ConnectDevice(Halvo_DeviceInfo d, Halvo_DeviceInfo *out)
{
    DhNet_SetConnectTime(5000, 2);
    // Timeouts and network parameters are set again before each login attempt, ahead of the checks
    // that may still end it.
    uint8_t net[DHNET_NET_PARAM_SIZE] = {};
    RecordField::setInt32(net, sizeof net, 0, 8000);
    RecordField::setInt32(net, sizeof net, 4, 3000);
    RecordField::setInt32(net, sizeof net, 8, 3);
    RecordField::setInt32(net, sizeof net, 12, 100);
    DhNet_SetNetworkParam(net);
    if (d.LoginType == HalvoLogin_CloudSerial)
        return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
    const QString address = DottedAddress(FixedText::read(d.Address), false);
    if (address.isEmpty())
        return 0;
    uint8_t info[InfoSize] = {};
    int32_t error = 0;
    const QByteArray user = FixedText::bytes(d.UserName), password = FixedText::bytes(d.Password);
    const int login = DhNet_Login(address.toUtf8().constData(), uint16_t(d.Port), user.constData(),
                                  password.constData(), info, &error);
    if (login <= 1) {
        // A refused login whose code translates to success (or to nothing
        // known) is still a refusal, never a handle.
        const int result = TranslateSdkFailure(int64_t(DhNet_GetLastError()), DahuaKind);
        if (out)
            out->LoginResult = result;
        return result;
    }
    if (out) {
        // Byte 52 of the SDK's answer is the channel count and byte 48 the alarm count. All
        // channels are booked as analog, and the device type is derived from their number.
        const int channels = RecordField::getUInt8(info, InfoSize, 52);
        out->LoginResult = 1;
        out->DeviceType = DeviceTypeOfChannels(channels, 0);
        out->AnalogChan = channels;
        out->DigitalChan = 0;
        out->AlarmChan = RecordField::getUInt8(info, InfoSize, 48);
    }
    // Logging in also sets the device's clock. The result is ignored, so a device that refuses the
    // time still counts as connected.
    SetClockToNow(login);
    return login;
}

bool CDHConnect::DisconnectDevice(int login)
{
    return DhNet_Logout(login) != 0;
}

// Starts a play and returns its handle, or 0. Stream 0 asks for the main stream, 1 for the sub
// stream, and any other number for the SDK's default.
int CDHConnect::ConnectChanel(int login, int channel, int stream, int, RealDataCallback callback, void *user)
{
    std::lock_guard<std::mutex> lk(m_sdkMutex);
    const int playType = stream == 0 ? DHNET_PLAY_MAIN : stream == 1 ? DHNET_PLAY_SUB : DHNET_PLAY_DEFAULT;
    const int play = DhNet_RealPlay(login, channel, 0, playType);
    if (play == 0) {
        std::printf("NTDC !IsRealPlay() failed \n");
        return 0;
    }
    // The callback is recorded in the base class only once the SDK has accepted it.
    if (DhNet_SetRealDataCallback(play, callback, user))
        SetPlayCallback(play, callback, user);
    return play;
}

bool CDHConnect::DisconnectChanel(int play, int, int)
{
    const bool ok = DhNet_StopRealPlay(play) != 0;
    // The callback is dropped even when the SDK could not stop the play.
    RemovePlayCallback(play);
    return ok;
}

int CDHConnect::MakeKeyFrame(int login, int channel, int stream)
{
    return DhNet_MakeKeyFrame(login, channel, stream) != 0;
}

// Looks the command up in kPtz and fills the SDK parameters from the row. A command without a row
// goes through the extended call under its own number with three zero parameters. The record
// arguments that HandlePtz passes along are not used by this connector.
bool CDHConnect::PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t, int, int)
{
    // Without a parameter block, the value-initialised one makes the parameters taken from it
    // zero.
    const PtzParams p = params ? *params : PtzParams{};
    const PtzMap *map = nullptr;
    for (const auto &m : kPtz)
        if (m.client == command)
            map = &m;
    bool ok;
    const char *name;
    if (map && !map->extended) {
        name = "CLIENT_PTZControl result";
        ok = CLIENT_PTZControl(login, channel, map->command, uint8_t(valueOf(map->p1, p)), uint8_t(valueOf(map->p2, p)),
                               0, p.Stop & 0xFF, 0) != 0;
    } else {
        name = "CLIENT_DHPTZControlEx result";
        const int dh = map ? map->command : command;
        ok = CLIENT_DHPTZControlEx(login, channel, dh, map ? valueOf(map->p1, p) : 0, map ? valueOf(map->p2, p) : 0,
                                   map ? valueOf(map->p3, p) : 0, 0) != 0;
    }
    // The subtraction removes the top bit from the SDK's error code for the log: 0x80000007 is
    // printed as 7. The last error is only asked for after a failure.
    qCDebug(lcConnectors) << name << ok << "error " << (ok ? 0u : DhNet_GetLastError() - 0x80000000u);
    return ok;
}

// The outcome travels through the callback and not the return value, which is 1 even on failure.
// The callback gets a count of -1 for a failed query, 0 for no records, or the number of items. It
// runs before this method returns.
int CDHConnect::QueryRecordFile(RecordQuery q, RecordCallback callback, void *user)
{
    int32_t begin[6], end[6];
    SecondsToSixWords(q.Begin, begin);
    SecondsToSixWords(q.End, end);
    // A negative capacity counts as 0, so that the multiplication below cannot turn it into a huge
    // size.
    const int capacity = qMax(0, q.Capacity);
    std::vector<uint8_t> buffer(size_t(capacity) * EntrySize);
    int32_t count = 0;
    const int r = DhNet_QueryRecordFile(q.Login, q.Channel, q.Type, begin, end, nullptr, buffer.data(),
                                        int32_t(buffer.size()), &count, QueryTimeoutMs, 0);
    if (r != 1) {
        if (callback)
            callback(q.Key, nullptr, -1, user);
        return 1;
    }
    // The answer never fills more items than the query has room for.
    const int n = qBound(0, count, capacity);
    if (n == 0) {
        if (callback)
            callback(q.Key, nullptr, 0, user);
        return 1;
    }
    // The items live only until this method returns; a receiver that needs them longer has to copy
    // them.
    std::vector<RecordFileItem> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto e = DahuaRecordEntry::FromBytes(buffer.data() + size_t(i) * EntrySize);
        RecordFileItem &it = items[size_t(i)];
        it.Channel = e.Channel;
        FixedText::write(it.FileName, e.FileName());
        it.Size = e.FileSize;
        it.Begin = fromSix(e.Begin);
        it.End = fromSix(e.End);
    }
    if (callback)
        callback(q.Key, items.data(), n, user);
    return 1;
}

// Plays by time span and not by file: only the begin and end seconds, at bytes 12 and 16 of the
// descriptor, are used. The same user pointer serves both callbacks.
int CDHConnect::PlaybackByRecordFile(int login, int channel, const void *descriptor, PosCallback pos,
                                     RealDataCallback data, void *user, intptr_t)
{
    if (!descriptor)
        return 0;
    int32_t begin[6], end[6];
    SecondsToSixWords(RecordField::getInt32(descriptor, PlaybackFileDescriptorSize, 12), begin);
    SecondsToSixWords(RecordField::getInt32(descriptor, PlaybackFileDescriptorSize, 16), end);
    return DhNet_PlayBackByTime(login, channel, begin, end, 0, pos, user, data, user);
}

// The SDK wants its own record entry, which is rebuilt here from the file name in the descriptor.
// A name that FromFileName cannot parse ends the download with 0 before the SDK is called.
int CDHConnect::DownLoadByRecordFile(int login, int, const void *descriptor, const char *savePath, PosCallback pos,
                                     void *user)
{
    if (!descriptor)
        return 0;
    // The name field starts at byte 20 and ends four bytes before the descriptor does; the read is
    // limited to that span.
    const QString name =
        FixedText::read(static_cast<const char *>(descriptor) + 20, PlaybackFileDescriptorSize - 20 - 4);
    DahuaRecordEntry e;
    if (!DahuaRecordEntry::FromFileName(name, &e))
        return 0;
    // Set after the parse, so that the size from the descriptor is the one written into the entry.
    e.FileSize = RecordField::getInt32(descriptor, PlaybackFileDescriptorSize, 128);
    uint8_t entry[EntrySize];
    e.ToBytes(entry);
    return DhNet_DownloadByRecordFile(login, entry, savePath, pos, user);
}

bool CDHConnect::PausePlayback(int handle, int, int, bool pause)
{
    return DhNet_PausePlayBack(handle, pause ? 1 : 0) != 0;
}

// Handle 0 is what a failed start returns, so it is refused without asking the SDK.
bool CDHConnect::StopPlayback(int handle, int, int)
{
    return handle != 0 && DhNet_StopPlayBack(handle) != 0;
}

bool CDHConnect::StopDownload(int handle, int, int)
{
    return handle != 0 && DhNet_StopDownload(handle) != 0;
}

bool CDHConnect::SeekPlayback(int handle, int position, int r1, int, int)
{
    return DhNet_SeekPlayBack(handle, uint32_t(position), uint32_t(r1)) != 0;
}

// On entry count tells how many records the caller has room for, on return how many were written.
// A count of 0 on entry therefore yields no records. The result can be true with a count of 0,
// when the SDK found devices but each was skipped.
bool CDHConnect::SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs)
{
    if (!entries || !count || capacity <= 0)
        return false;
    std::vector<uint8_t> buffer(size_t(capacity) * SearchSize);
    int32_t returned = 0;
    const bool ok = DhNet_SearchDevices(buffer.data(), int32_t(buffer.size()), &returned, timeoutMs, 0) != 0;
    // The SDK reports bytes, not entries, so the figure is divided by the entry size and then held
    // within the buffer.
    const int found = ok ? qBound(0, returned / int(SearchSize), capacity) : 0;
    // Never more records than the caller's array holds.
    const int limit = qMin(*count, capacity);
    // Counts apart from i, so skipped entries leave no gap: if the second of three is skipped, the
    // third lands at index 1 and the count is 2.
    int written = 0;
    for (int i = 0; i < found && i < limit; ++i) {
        const uint8_t *e = buffer.data() + size_t(i) * SearchSize;
        const char *text = reinterpret_cast<const char *>(e);
        const QByteArray ip = FixedText::bytes(text, 16);
        if (ip.size() <= 5)
            continue;
        Halvo_LanDeviceInfo &l = entries[written++];
        std::memset(&l, 0, sizeof l);
        l.Vendor = 3;
        l.Extra = 0;
        FixedText::write(l.IP, ip);
        FixedText::write(l.MAC, FixedText::bytes(text + 52, 32));
        // The MAC stands in for the serial, over the serial's spill area.
        std::memcpy(reinterpret_cast<char *>(&l) + offsetof(Halvo_LanDeviceInfo, SerialNo), text + 52, 40);
        l.TcpPort = RecordField::getInt32(e, SearchSize, 16);
        FixedText::write(l.Mask, FixedText::bytes(text + 20, 16));
        FixedText::write(l.Gateway, FixedText::bytes(text + 36, 16));
        qCDebug(lcConnectors) << "DH Search---->>>"
                              << "IP:" << l.IP << "Mac:" << l.MAC << l.TcpPort << "Mask:" << l.Mask
                              << "GateWay:" << l.Gateway;
    }
    *count = qMin(found, written);
    return ok && found > 0;
}

bool CDHConnect::SyncDeviceTime(int login)
{
    return SetClockToNow(login);
}

// The requested change is not looked at; the caller gets the not-supported code at once.
int CDHConnect::ModifyIPWithoutLogin(const LanAddressChange *)
{
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

bool CDHConnect::SetAlarmSubscribe(int login, bool on)
{
    return (on ? DhNet_StartListen(login) : DhNet_StopListen(login)) != 0;
}

bool CDHConnect::RebootDevice(int login)
{
    return DhNet_Reboot(login) != 0;
}

// Makes no SDK call and reports that nothing was cleared.
bool CDHConnect::ClearDeviceLog(int)
{
    return false;
}
