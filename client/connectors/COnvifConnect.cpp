/*
 * Connects the client to ONVIF devices by wrapping the ONVIF client library in the connector
 * interface: login, live preview, PTZ, LAN search, alarms and device control. The constructor
 * registers static trampolines with this object as their user pointer, and they hand the library's
 * disconnects, alarms and frames on to the connector's own notification methods. ConnectDevice
 * yields the login handle that the later device calls take, and ConnectChanel yields a play handle
 * that ties incoming frames to a caller's callback until DisconnectChanel. Several of the
 * library's blocks are plain bytes, read and written at fixed offsets through RecordField and
 * FixedText.
 */
#include "COnvifConnect.h"

#include "CKorvelConnect.h"
#include "FixedText.h"
#include "OnvifClient.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstring>
#include <vector>

namespace {

constexpr int OnvifKind = 1;
// The most channels one word of the profile table may count.
constexpr int kMaxChannelsPerWord = 256;
constexpr size_t EntrySize = ONVIF_SEARCH_ENTRY_SIZE;

// Does no bounds check: the offset and the length read from it must stay inside one search entry.
const char *field(const uint8_t *e, size_t offset)
{
    return reinterpret_cast<const char *>(e) + offset;
}

} // namespace

COnvifConnect::COnvifConnect()
{
    Onvif_Init();
    // The connector counts as ready only if the library accepts the disconnect callback.
    m_sdkReady = Onvif_SetDisconnectCallback(&COnvifConnect::DisconnectTrampoline, this) != 0;
    Onvif_SetAlarmCallback(&COnvifConnect::AlarmTrampoline, this);
}

COnvifConnect::~COnvifConnect()
{
    // The library holds a raw pointer to this object for alarms, so it is withdrawn before the
    // library is closed down.
    Onvif_SetAlarmCallback(nullptr, nullptr);
    Onvif_Cleanup();
}

int32_t COnvifConnect::DisconnectTrampoline(int32_t login, void *user)
{
    if (user)
        static_cast<COnvifConnect *>(user)->NotifyDisconnect(login);
    return 1;
}

// A result of -1 marks a kind the client does not report; AlarmTrampoline drops such events.
int COnvifConnect::AlarmTypeOf(int kind)
{
    switch (kind) {
    case ONVIF_ALARM_MOTION:
        return 2;
    case ONVIF_ALARM_INPUT:
        return 1;
    default:
        return -1;
    }
}

void COnvifConnect::FillAlarmRecord(uint8_t (&record)[kAlarmRecordSize], int channel, int kind, int status,
                                    qint64 secsSinceEpoch)
{
    std::memset(record, 0, sizeof record);
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secsSinceEpoch);
    // Word n lands at byte 4 * n, so the status is at byte 12 and the year at 16. The date and
    // time are local. Qt numbers the days 1 (Monday) to 7 (Sunday), and the remainder turns Sunday
    // into 0 while leaving the others alone.
    const int32_t words[] = {channel,
                             kind,
                             0,
                             status,
                             t.date().year(),
                             t.date().month(),
                             t.date().day(),
                             t.date().dayOfWeek() % 7,
                             t.time().hour(),
                             t.time().minute(),
                             t.time().second(),
                             t.isDaylightTime() ? 1 : 0};
    // Twelve words of four bytes make 48; adding or dropping a word without changing the record
    // size stops the build.
    static_assert(sizeof words == kAlarmRecordSize, "one word per field");
    for (size_t i = 0; i < std::size(words); ++i)
        RecordField::setInt32(record, sizeof record, 4 * i, words[i]);
}

void COnvifConnect::AlarmTrampoline(int32_t login, int32_t channel, int32_t kind, int32_t status, void *user)
{
    auto *self = static_cast<COnvifConnect *>(user);
    const int type = AlarmTypeOf(kind);
    if (!self || type < 0)
        return;
    // The camera's events carry no time the client reads: the alarm is dated
    // when it arrives, as the maker's devices date theirs when raised.
    uint8_t record[kAlarmRecordSize];
    FillAlarmRecord(record, channel, kind, status, QDateTime::currentSecsSinceEpoch());
    // The record lives on this stack frame, so its pointer is good only for the duration of this
    // call.
    self->NotifyAlarm(login, type, reinterpret_cast<const char *>(record), int(sizeof record));
}

// Fills in only what the device answers: a failed read leaves the matching fields of out as the
// caller set them. Both reads run even when out is null.
void COnvifConnect::ReadChannels(int login, const Halvo_DeviceInfo &d, Halvo_DeviceInfo *out)
{
    // Each read is given the room of the block it fills.
    char identity[ONVIF_IDENTITY_SIZE] = {};
    const bool haveIdentity = Onvif_GetText(login, ONVIF_READ_IDENTITY, -1, identity, sizeof identity) >= 0;
    uint8_t device[ONVIF_PARAM_SIZE] = {};
    const bool haveDevice = Onvif_GetParam(login, ONVIF_READ_DEVICE, -1, device, sizeof device) >= 0;
    if (!out)
        return;
    if (haveIdentity)
        FixedText::write(out->CloudID, FixedText::bytes(identity, 63));
    if (!haveDevice)
        return;
    out->AlarmChan = RecordField::getInt32(device, sizeof device, 4);
    switch (RecordField::getInt32(device, sizeof device, 0)) {
    case ONVIF_CLASS_RECORDER:
    case ONVIF_CLASS_CAMERA:
        // For these classes the analog count is the one passed in with the connection data, not
        // one read from the device.
        out->DigitalChan = 0;
        out->AnalogChan = d.AnalogChan;
        break;
    case ONVIF_CLASS_NVR: {
        uint8_t index[4] = {};
        std::vector<uint8_t> table(ONVIF_PROFILES_SIZE);
        // The table is read only after the index read succeeded; if either fails, both channel
        // counts stay untouched.
        if (Onvif_GetValue(login, ONVIF_READ_PROFILE_INDEX, -1, index, sizeof index) < 0 ||
            Onvif_GetParam(login, ONVIF_READ_PROFILES, -1, table.data(), int32_t(table.size())) < 0)
            break;
        // The index comes from the device: only an entry inside the table counts.
        const int i = RecordField::getInt32(index, sizeof index, 0);
        if (i < 0 || i >= ONVIF_PROFILE_COUNT)
            break;
        const size_t at = size_t(i) * ONVIF_PROFILE_SIZE;
        // Each word is the device's count: clamped before it is added, so a
        // hostile answer cannot overflow the sum or ask for absurd channels.
        auto count = [&](size_t word) {
            return qBound(0, RecordField::getInt32(table.data(), table.size(), at + 4 * word), kMaxChannelsPerWord);
        };
        int analog = 0, digital = 0;
        // Words 0 to 5 of the entry add up to the digital channels and words 38 to 43 (bytes 152
        // to 175) to the analog ones. With the clamp, counts of -5 and 1000 go in as 0 and 256, so
        // neither sum exceeds 6 * 256 = 1536.
        for (size_t w = 0; w < 6; ++w) {
            digital += count(w);
            analog += count(38 + w);
        }
        out->AnalogChan = analog;
        out->DigitalChan = digital;
        break;
    }
    default:
        break;
    }
}

// Returns a login handle of 1 or more, 0 when the address cannot be resolved, or else the
// translated error. LoginResult gets 1 or that error, but is not written when the address comes
// back empty.
int COnvifConnect::ConnectDevice(Halvo_DeviceInfo d, Halvo_DeviceInfo *out)
{
    Onvif_SetConnectTime(5000, 1);
    QString address = FixedText::read(d.Address);
    if (d.LoginType == 0 || d.LoginType == HalvoLogin_SearchKnown) {
        address = DottedAddress(address, false);
        if (address.isEmpty())
            return 0;
    }
    int32_t error = 0;
    // Kept in named variables so that the pointers passed to the login call stay valid while it
    // runs.
    const QByteArray user = FixedText::bytes(d.UserName), password = FixedText::bytes(d.Password);
    const int login =
        Onvif_Login(address.toUtf8().constData(), d.Port, user.constData(), password.constData(), 0, 0, 0, &error);
    if (login >= 1) {
        ReadChannels(login, d, out);
        if (out)
            out->LoginResult = 1;
        return login;
    }
    // The reads run as they would after a login, and change nothing.
    ReadChannels(login, d, nullptr);
    // A negative return is itself the error and replaces whatever the library stored; on a return
    // of 0 the stored error is the one translated.
    if (login < 0)
        error = login;
    const int result = TranslateSdkError(error, OnvifKind);
    if (out)
        out->LoginResult = result;
    return result;
}

bool COnvifConnect::DisconnectDevice(int login)
{
    return Onvif_Logout(login) != 0;
}

// The lock covers both the start and the registration of the callback, so two starts on this
// connector cannot interleave. Only a positive play handle gets a callback; any other result goes
// back unchanged.
int COnvifConnect::ConnectChanel(int login, int channel, int stream, int, RealDataCallback callback, void *user)
{
    std::lock_guard<std::mutex> lk(m_sdkMutex);
    OnvifPreview preview;
    std::memset(&preview, 0, sizeof preview);
    RecordField::setInt32(preview.bytes, sizeof preview.bytes, 0, channel);
    RecordField::setInt32(preview.bytes, sizeof preview.bytes, 4, stream);
    const int play = Onvif_StartRealPlay(login, preview, &COnvifConnect::DataTrampoline, this);
    if (play > 0)
        SetPlayCallback(play, callback, user);
    return play;
}

// Gives the frame rate times 10000, for example 25 / 1 as 250000 and 30000 / 1001 as 299700. It
// gives 0 when the first word is not 1 or the divisor is 0. The product is formed in 64 bits
// because a rate above 214748 would overflow 32.
int COnvifConnect::FrameDataType(const void *info)
{
    const size_t n = ONVIF_FRAME_INFO_SIZE;
    const int32_t rate = RecordField::getInt32(info, n, 48);
    const int32_t base = RecordField::getInt32(info, n, 52);
    if (RecordField::getInt32(info, n, 0) != 1 || base == 0)
        return 0;
    return int(int64_t(rate) * 10000 / base);
}

void COnvifConnect::DataTrampoline(int32_t play, const void *info, const uint8_t *buffer, int32_t length, void *user)
{
    if (user)
        static_cast<COnvifConnect *>(user)->DispatchPlayData(play, FrameDataType(info), buffer, length);
}

bool COnvifConnect::DisconnectChanel(int play, int, int)
{
    const bool ok = Onvif_StopRealPlay(play) != 0;
    // The callback entry goes even when the stop failed; the caller learns of that only through
    // the result.
    RemovePlayCallback(play);
    return ok;
}

int COnvifConnect::MakeKeyFrame(int login, int channel, int stream)
{
    return Onvif_MakeKeyFrame(login, channel, stream) != 0;
}

int COnvifConnect::MapPtzCommand(int command)
{
    // Pairs of client command and library command. Note that 8 and 9 swap places; a command not
    // listed, such as 21, passes through unchanged.
    static const int table[][2] = {{8, 9},   {9, 8},   {15, 14}, {16, 15}, {17, 16}, {18, 17}, {19, 18},
                                   {26, 25}, {27, 26}, {28, 28}, {29, 29}, {30, 27}, {35, 34}};
    for (const auto &e : table)
        if (e[0] == command)
            return e[1];
    return command;
}

bool COnvifConnect::PTZControl(int login, int command, int channel, const PtzParams *params, intptr_t, int, int)
{
    // Null parameters stand for a default PtzParams. Only the low byte of Stop reaches the
    // library, so 256 would arrive as 0.
    const PtzParams p = params ? *params : PtzParams{};
    OnvifPtz block;
    std::memset(&block, 0, sizeof block);
    block.words[0] = MapPtzCommand(command);
    block.words[1] = p.Value1;
    block.words[2] = p.Value2;
    return Onvif_PTZControl(login, channel, block, uint8_t(p.Stop & 0xFF)) > 0;
}

int COnvifConnect::QueryRecordFile(RecordQuery q, RecordCallback callback, void *user)
{
    // The callback is told at once, with no record, so a caller waiting on it gets the same answer
    // as one reading the return value.
    if (callback)
        callback(q.Key, nullptr, HALVO_CLIENT_ERROR_NOT_SUPPORTED, user);
    return HALVO_CLIENT_ERROR_NOT_SUPPORTED;
}

// On entry count is the number of entries wanted, on return the number filled. The early refusals
// leave it as it was, while a failed search sets it to 0.
bool COnvifConnect::SearchDevice(Halvo_LanDeviceInfo *entries, int capacity, int *count, int timeoutMs)
{
    if (!entries || !count)
        return false;
    // The count given is the room the caller asks to fill, never more than its array.
    const int room = qMax(0, qMin(*count, capacity));
    if (room == 0)
        return false;
    std::vector<uint8_t> buffer(size_t(room) * EntrySize);
    int32_t found = 0;
    const bool ok = Onvif_SearchDevice(buffer.data(), room, &found, timeoutMs) != 0;
    // The library's count is held to the room allocated, since it bounds the reads from the buffer
    // and the writes to entries.
    const int n = ok ? qBound(0, found, room) : 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t *e = buffer.data() + size_t(i) * EntrySize;
        Halvo_LanDeviceInfo &l = entries[i];
        std::memset(&l, 0, sizeof l);
        QByteArray serial = FixedText::bytes(field(e, 0), 32);
        // A device that reports no serial number gets an identifier derived from the text at byte
        // 420, the same text that fills MAC below.
        if (serial.isEmpty())
            serial = CKorvelConnect::DerivedSearchId(field(e, 420), 32);
        FixedText::write(l.SerialNo, serial);
        l.Extra = RecordField::getInt32(e, EntrySize, 128);
        FixedText::write(l.HostName, FixedText::bytes(field(e, 196), 64));
        FixedText::write(l.IP, FixedText::bytes(field(e, 324), 16));
        FixedText::write(l.Mask, FixedText::bytes(field(e, 356), 16));
        FixedText::write(l.Gateway, FixedText::bytes(field(e, 388), 16));
        FixedText::write(l.MAC, FixedText::bytes(field(e, 420), 32));
        l.TcpPort = RecordField::getInt32(e, EntrySize, 580);
        l.NetWord2 = RecordField::getInt32(e, EntrySize, 584);
        l.NetWord1 = RecordField::getInt32(e, EntrySize, 588);
        l.Vendor = 1;
    }
    *count = n;
    return ok;
}

bool COnvifConnect::SyncDeviceTime(int login)
{
    // The device is sent UTC, unlike the alarm records above, which carry local time. The fourth
    // word stays 0, so the hour sits at byte 16.
    const QDateTime now = QDateTime::currentDateTime().toTimeZone(QTimeZone::utc());
    uint8_t block[ONVIF_TIME_SIZE] = {};
    const int32_t words[7] = {now.date().year(), now.date().month(),  now.date().day(),   0,
                              now.time().hour(), now.time().minute(), now.time().second()};
    for (size_t i = 0; i < 7; ++i)
        RecordField::setInt32(block, sizeof block, 4 * i, words[i]);
    return Onvif_DeviceControl(login, ONVIF_CONTROL_SET_TIME, block, sizeof block) >= 0;
}

// Sends nothing and ignores its argument: the answer is 0 for every request.
int COnvifConnect::ModifyIPWithoutLogin(const LanAddressChange *)
{
    return 0;
}

bool COnvifConnect::SetAlarmSubscribe(int login, bool on)
{
    return (on ? Onvif_StartAlarmSubscribe(login) : Onvif_StopAlarmSubscribe(login)) != 0;
}

bool COnvifConnect::RebootDevice(int login)
{
    // Device control calls succeed with 0 or more, whereas the subscribe, logout and stop calls
    // report failure with 0.
    return Onvif_DeviceControl(login, ONVIF_CONTROL_REBOOT, nullptr, 0) >= 0;
}

bool COnvifConnect::ClearDeviceLog(int login)
{
    return Onvif_DeviceControl(login, ONVIF_CONTROL_CLEAR_LOG, nullptr, 0) >= 0;
}
