// Configuration by type in the configure module: the read and write tasks,
// their type cases and the per-device configuration sessions.
#include "CConfigureMdl.h"

#include "CDeviceConfigSession.h"
#include "ConfigTypes.h"
#include "FixedText.h"
#include "ISocketInterFace.h"
#include "Tressa.h"
#include "api/CDataCenter.h"
#include "media/LiveDevices.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Record = std::vector<uint8_t>;

constexpr int kNotSupported = -25;
constexpr int kMotionFirst = 500;
constexpr int kMotionLast = 503;
constexpr int kVolumeFirst = 504;
constexpr int kVolumeLast = 507;
constexpr int kManualAlarmOut = 343;
// Outputs are pairs of ints from byte 16 of the alarm-output record.
constexpr size_t kAlarmOutPairs = 16;
constexpr size_t kAlarmOutNumber = 12; // fourth int of the request

// The DDNS record: service 1001's part, then service 2's from byte 324.
constexpr size_t kDdnsSecond = 324;
constexpr int kDdnsFirstService = 1001;
constexpr int kDdnsSecondService = 2;
constexpr int kRtspService = 19;
constexpr int kRtspWriteSize = 412;
constexpr size_t kRtspBlock = 2608; // the RTSP block inside the common network record
constexpr int kDdnsApplyCommand = 229;
constexpr int kDdnsApplySize = 1680;
constexpr int kDdnsStateCommand = 266;
constexpr size_t kDisplayGeneralOffset = 1367824;
constexpr size_t kUpgradeInfoOffset = 96;

// One type that ReadDirect and WriteDirect pass straight to the connector. The task's type and the
// device's command can differ: type 345 is sent as command 328, type 308 as 2308.
struct DirectCase
{
    int type;
    int command;
    int size;         // 0: the caller's buffer and length
    int writeChannel; // -2: the task's channel
};
// Types the device's connector serves directly.
constexpr DirectCase kSerialChannel{188, 188, 84, -1};
// The -2 makes a write use the task's channel and the caller's own length; a read still asks for 2
// bytes on channel -1.
constexpr DirectCase kLogSetting{340, 340, 2, -2};
constexpr DirectCase kParking{345, 328, 9216, -1};
// The lighting controller on the device's bus: its channel records (written
// whole, the request's channel index saying which one it takes) and its
// sensor values (read only). The device carries them as its own records.
constexpr DirectCase kBallast{308, 2308, 516, -1};
constexpr DirectCase kBallastSensors{309, 2309, 168, -1};

bool IsMotion(int type)
{
    return type >= kMotionFirst && type <= kMotionLast;
}

bool IsVolume(int type)
{
    return type >= kVolumeFirst && type <= kVolumeLast;
}

// A negative length counts as 0. Cast directly, -1 would become a huge size_t and defeat the
// limits in Deliver and Taken.
size_t Length(const TaskRecord &t)
{
    return size_t(std::max(t.Param3, 0));
}

int Translate(int result)
{
    return TranslateSdkError(result, 0);
}

// The device of a configuration task must be known, logged in and have a
// connector; the requester is told of a failure all the same, so that its
// buffer and its page are not left waiting.
bool DeviceReady(int deviceId, Halvo_DeviceInfo &device, ISocketInterFace *&socket)
{
    // When this fails, socket is still null, so callers may use it only after a true result. A
    // login handle of 0 counts as not logged in.
    if (!LiveDevices::Find(deviceId, device) || device.LoginHandle <= 0)
        return false;
    socket = GetSocketInterFace(0, device.Vendor);
    return socket != nullptr;
}

// A read hands over at most the caller's length and the record's size.
void Deliver(const TaskRecord &t, const Record &record, size_t from = 0)
{
    // Without this test the subtraction below would wrap around for an offset past the end.
    if (from >= record.size())
        return;
    std::memcpy(reinterpret_cast<uint8_t *>(t.Object), record.data() + from, std::min(record.size() - from, Length(t)));
}

// A write takes the caller's bytes from an offset into a cleared record of
// the size the device expects, so a short buffer is never read past.
Record Taken(const TaskRecord &t, size_t size, size_t from = 0)
{
    // Bytes the caller did not supply stay zero. With size 1680, from 324 and a length of 2000,
    // 1676 bytes are copied and the last 4 are zero; with a length of 300 the whole record is
    // zero.
    Record r(size, 0);
    if (Length(t) > from)
        std::memcpy(r.data(), reinterpret_cast<const uint8_t *>(t.Object) + from, std::min(size, Length(t) - from));
    return r;
}

// Results the notifications carry when the device cannot be asked.
int UnreadyRead(int type)
{
    switch (type) {
    case 9:
    case 188:
    case 340:
        return 0;
    default:
        return -1;
    }
}

// These values go into the saved notification unchanged, so a type listed here reports the same
// code whether the device is unknown, logged out or without a connector.
int UnreadyWrite(int type)
{
    switch (type) {
    case 188:
        return 0;
    case 10:
    case 93:
    case 340:
        return kNotSupported;
    default:
        return -1;
    }
}

int ReadDirect(const DirectCase &c, const Halvo_DeviceInfo &device, ISocketInterFace &socket, const TaskRecord &t)
{
    // The buffer has the full size of the record, whatever length the caller gave; Deliver does
    // the cutting. It runs whatever the result, so a failed read that filled nothing hands over
    // zeros.
    Record r(size_t(c.size), 0);
    int got = 0;
    const int result = socket.GetDevConfig(device.LoginHandle, device.ID, c.command, -1, r.data(), c.size, &got, false);
    Deliver(t, r);
    return result;
}

int WriteDirect(const DirectCase &c, const Halvo_DeviceInfo &device, ISocketInterFace &socket, const TaskRecord &t)
{
    const int channel = c.writeChannel == -2 ? t.Param1 : c.writeChannel;
    // A fixed-size case pads or cuts the caller's bytes: 100 bytes for type 188 go out as 84 on
    // channel -1. Type 340 sends exactly the caller's length on the channel in Param1.
    const Record r = c.writeChannel == -2 ? Taken(t, Length(t)) : Taken(t, size_t(c.size));
    return socket.SetDevConfig(device.LoginHandle, device.ID, c.command, channel, r.data(), int(r.size()), false);
}

std::mutex g_pauseMutex;
CConfigureMdl::Pause g_pause;

void PauseFor(int ms)
{
    // The function is copied under the lock and called after it is released. A long wait therefore
    // does not block SetPause, and the function may call SetPause itself.
    CConfigureMdl::Pause pause;
    {
        std::lock_guard<std::mutex> lock(g_pauseMutex);
        pause = g_pause;
    }
    if (pause)
        pause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// Takes effect from the next PauseFor; a wait already under way keeps the copy it took.
void CConfigureMdl::SetPause(Pause pause)
{
    std::lock_guard<std::mutex> lock(g_pauseMutex);
    g_pause = std::move(pause);
}

CDeviceConfigSession *CConfigureMdl::GetOrCreateSession(const QString &key, int deviceId)
{
    return m_sessions.FindOrCreate(key, deviceId);
}

std::size_t CConfigureMdl::SessionCount() const
{
    return m_sessions.Size();
}

// Runs under m_taskMutex through Dispatch, so no other task is using the session while it is
// removed. The result is 1 whether or not there was a session.
int CConfigureMdl::ReleaseSession(const TaskEnvelope &envelope)
{
    m_sessions.Remove(QString::number(envelope.Task.DeviceId));
    return 1;
}

void CConfigureMdl::NotifyRead(const TaskRecord &task, int result)
{
    TaskRecord n = NotificationOf(kConfigReadNotify, task);
    // This is the caller's own buffer, not a copy, so it has to stay valid until the notification
    // has been handled.
    n.Object = task.Object;
    // A device search reports its protocol in the length's place.
    n.Param3 = task.Param2 == 65 ? task.Param4 : task.Param3;
    n.Param4 = result;
    NotifyApp(n);
}

// The result travels in Param3 here, but in Param4 of the read notification.
void CConfigureMdl::NotifySaved(const TaskRecord &task, int result)
{
    TaskRecord n = NotificationOf(kConfigSavedNotify, task);
    n.Param3 = result;
    NotifyApp(n);
}

// The two codes lay out their fields differently. Code 18 keeps the task's type in Param2, puts
// the stream in Param3 and drops the result; code 25 puts the stream in Param2 and the result in
// Param3.
void CConfigureMdl::NotifyBitRates(int32_t code, const TaskRecord &task, int stream, const uint8_t *values, int result)
{
    // The record travels with the notification; the configure front frees
    // it once the client's callback returned.
    auto *copy = new uint8_t[kBitRateSize];
    std::memcpy(copy, values, kBitRateSize);
    TaskRecord n = NotificationOf(code, task);
    if (code == kBitRateNotify) {
        n.Param3 = stream;
    } else {
        n.Param2 = stream;
        n.Param3 = result;
    }
    n.Object = reinterpret_cast<intptr_t>(copy);
    NotifyApp(n);
}

// Reads into the caller's buffer, raises the notification and then settles the reply. A result of
// 0 is answered here, after the notification was posted; other results are left to the caller of
// this method. A task without a buffer ends with -1 and no notification.
int CConfigureMdl::GetDeviceConfig(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    if (!t.Object)
        return -1;
    Halvo_DeviceInfo device;
    ISocketInterFace *socket = nullptr;
    const bool ready = DeviceReady(t.DeviceId, device, socket);
    CDeviceConfigSession *session = GetOrCreateSession(QString(), t.DeviceId);
    // These tasks leave before the common path because BitRateTask raises its own notifications
    // and posts its own reply.
    if (t.Code == kBitRateTask || t.Code == kBitRateFrameTask)
        return BitRateTask(envelope, ready);
    // When the device is not ready, type 41 never reaches ReadEncode, so the NotifyRead below
    // still reports it.
    const int result = ready ? ReadByType(*session, device, *socket, t) : UnreadyRead(t.Param2);
    // The encode read raised its notifications itself.
    if (!(ready && t.Param2 == 41))
        NotifyRead(t, result);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

// Works out bit rates from an encode record the request brought along, without reading that record
// from the device. Notification 25 goes out even when the device is not ready, then with -1 as its
// result.
int CConfigureMdl::BitRateTask(const TaskEnvelope &envelope, bool ready)
{
    TaskRecord t = envelope.Task;
    // The copies the request was posted with (the configure front made them).
    const std::unique_ptr<uint8_t[]> record(reinterpret_cast<uint8_t *>(t.Value3));
    // Value3 and Flags hold pointers to new[] arrays. Taking both over before anything else frees
    // them on each path out of this method.
    const std::unique_ptr<uint8_t[]> extra(reinterpret_cast<uint8_t *>(t.Flags));
    t.Value3 = 0;
    t.Flags = 0;
    // Without a copy of its own, the task falls back on the record in the caller's buffer.
    const void *encode = record ? record.get() : reinterpret_cast<const void *>(t.Object);
    const int channel = t.Param1;
    const int stream = t.Param3;
    uint8_t values[kBitRateSize] = {};
    int result = -1;
    if (ready && t.Code == kBitRateTask) {
        const uint8_t *previous = extra.get();
        // The flag at byte 28 is carried over only for stream 1 and only when the earlier values
        // had it set to 1; otherwise it goes into the call as 0.
        if (previous && RecordField::getInt32(previous, kBitRateSize, 28) == 1 && stream == 1)
            RecordField::setInt32(values, kBitRateSize, 28, 1);
        result = Tressa_GetCodeStreamValue(values, encode, channel, stream, t.DeviceId);
    } else if (ready) {
        // Without the extra record the format stays all zero. With one, the array must hold at
        // least sizeof format.bytes bytes, as the copy checks no length.
        Tressa_VideoFormat format = {};
        if (extra)
            std::memcpy(format.bytes, extra.get(), sizeof format.bytes);
        result = Tressa_FrameChange(values, encode, channel, format, stream, t.DeviceId);
    }
    // Set after the calls, so the notification carries it whatever they wrote and even when
    // neither ran.
    RecordField::setInt32(values, kBitRateSize, 24, 1);
    // NotifyBitRates puts the stream in Param2 for code 25, so this type is seen only in the read
    // notification below, which task 266 raises with 53.
    t.Param2 = t.Code == kBitRateTask ? 52 : 53;
    NotifyBitRates(kBitRateTaskNotify, t, stream, values, result);
    if (t.Code == kBitRateFrameTask)
        NotifyRead(t, result);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

// Saves the record, raises the saved notification and posts the reply itself when the result is 0.
// The record is freed on return, so nothing called from here may keep its pointer.
int CConfigureMdl::SetDeviceConfig(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    // The record is the task's own copy (the export made it).
    std::unique_ptr<char[]> owned(reinterpret_cast<char *>(t.Object));
    if (!owned)
        return -1;
    Halvo_DeviceInfo device;
    ISocketInterFace *socket = nullptr;
    const bool ready = DeviceReady(t.DeviceId, device, socket);
    CDeviceConfigSession *session = GetOrCreateSession(QString(), t.DeviceId);
    const int result = ready ? WriteByType(*session, device, *socket, t) : UnreadyWrite(t.Param2);
    NotifySaved(t, result);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

// The motion and volume ranges are tested first, then the cases of the switch, and the ConfigTypes
// tables last, so a type handled earlier never reaches a table entry. Tressa results pass through
// Translate, while session and connector results are returned in their own terms.
int CConfigureMdl::ReadByType(CDeviceConfigSession &session, const Halvo_DeviceInfo &device, ISocketInterFace &socket,
                              const TaskRecord &t)
{
    const int channel = t.Param1;
    const int id = session.DeviceId();
    const int type = t.Param2;
    if (IsMotion(type)) {
        uint8_t ability[CDeviceConfigSession::kSystemFunctionSize] = {};
        const int result = session.GetSystemFunction(channel, ability);
        if (result < 0)
            return result;
        // Without the motion ability the read stops here and the caller's buffer is left
        // untouched.
        if (ability[CDeviceConfigSession::kAbilityMotion] == 0)
            return -1;
        Record record(TRESSA_MOTION_CONFIG_SIZE, 0);
        const int read = session.GetMotionAlarmConfigInfo(channel, record.data());
        Deliver(t, record);
        return read;
    }
    if (IsVolume(type)) {
        // The record starts from the caller's bytes, so the session call receives them as input
        // and writes its answer over them.
        Record record = Taken(t, CDeviceConfigSession::kVolumeBufferSize);
        const int result = session.GetVolumeConfig(channel, record.data());
        Deliver(t, record);
        return result;
    }
    switch (type) {
    case 8: {
        // Service 1001 fills the front and service 2 the part from byte 324, so the record is 324
        // bytes plus the size of service 2. Only the result of service 2 is reported.
        Record r(kDdnsSecond + size_t(Tressa_NetServiceSize(kDdnsSecondService)), 0);
        Tressa_GetNetServiceConfigInfo(r.data(), kDdnsFirstService, id);
        const int result = Tressa_GetNetServiceConfigInfo(r.data() + kDdnsSecond, kDdnsSecondService, id);
        Deliver(t, r);
        return Translate(result);
    }
    case 9: {
        // The caller's length decides how much is asked for. The result is reduced to 1 or 0, so a
        // failed state read is notified as 0 and not as an error.
        Record r(Length(t), 0);
        int got = 0;
        const int read = socket.GetDevConfig(device.LoginHandle, device.ID, kDdnsStateCommand, -1, r.data(),
                                             int(r.size()), &got, false);
        Deliver(t, r);
        return read > 0 ? 1 : 0;
    }
    case 12: {
        Record r(TRESSA_NET_COMMON_SIZE, 0);
        const int result = Tressa_GetNetCommonConfigInfo(r.data(), id);
        Deliver(t, r);
        return Translate(result);
    }
    case 41:
    case 43:
        return ReadEncode(t);
    case 42: {
        // The general settings are written inside the same record at their fixed offset, so
        // TRESSA_DISPLAY_SIZE has to reach past them. The reported result is that of the display
        // read alone.
        Record r(TRESSA_DISPLAY_SIZE, 0);
        const int result = Tressa_GetDisplayConfigInfo(r.data(), id);
        Tressa_GetGeneralConfigInfo(r.data() + kDisplayGeneralOffset, id);
        Deliver(t, r);
        return Translate(result);
    }
    case 50: {
        // A Param4 of -1 names no input: the read ends with 0 and leaves the buffer as it was.
        // Other values are narrowed to 16 bits for the call.
        if (t.Param4 == -1)
            return 0;
        Record r(TRESSA_ALARM_IN_SIZE, 0);
        const int result = Tressa_GetAlarmInConfigInfo(r.data(), int16_t(t.Param4), channel, id);
        Deliver(t, r);
        // A plain -1 is kept as it is, and only other results are translated.
        return result == -1 ? -1 : Translate(result);
    }
    case 63: {
        Record general(TRESSA_GENERAL_SIZE, 0);
        Tressa_GetGeneralConfigInfo(general.data(), id);
        Record r(TRESSA_DIGITAL_CHANNEL_SIZE, 0);
        const int result = Tressa_GetDigChannelInfo(r.data(), id);
        Deliver(t, r);
        return Translate(result);
    }
    case 65: {
        // A Param4 of -1 searches with the local call, and other values are passed on as the
        // protocol. The two calls fill records of different sizes, so the buffer is chosen by the
        // same test.
        Record r(t.Param4 == -1 ? TRESSA_LOCAL_DEVICES_SIZE : TRESSA_DEVICE_LIST_SIZE, 0);
        const int result = t.Param4 == -1 ? Tressa_SearchLocalDeviceList(r.data(), id)
                                          : Tressa_SearchDeviceList(r.data(), t.Param4, id);
        Deliver(t, r);
        return Translate(result);
    }
    case 68: {
        // The maintenance settings come first and the upgrade information follows from byte 96.
        // The result is that of the maintenance read alone.
        Record r(kUpgradeInfoOffset + TRESSA_UPGRADE_INFO_SIZE, 0);
        const int result = Tressa_GetAutoMaintainConfigInfo(r.data(), id);
        Tressa_GetUpgradeConfigInfo(r.data() + kUpgradeInfoOffset, id);
        Deliver(t, r);
        return Translate(result);
    }
    case 188:
        return ReadDirect(kSerialChannel, device, socket, t);
    case 340:
        return ReadDirect(kLogSetting, device, socket, t);
    case 345:
        return ReadDirect(kParking, device, socket, t);
    case 308:
        return ReadDirect(kBallast, device, socket, t);
    case 309:
        return ReadDirect(kBallastSensors, device, socket, t);
    default:
        break;
    }
    // An entry without a read function does not end the search; the type is then still looked up
    // among the network services.
    if (const ConfigTypes::Typed *typed = ConfigTypes::FindTyped(type); typed && typed->read) {
        Record r(size_t(typed->size), 0);
        const int result = typed->read(r.data(), channel, id);
        Deliver(t, r);
        return Translate(result);
    }
    if (const ConfigTypes::NetService *s = ConfigTypes::FindService(type); s && s->readable) {
        Record r(size_t(Tressa_NetServiceSize(s->service)), 0);
        const int result = Tressa_GetNetServiceConfigInfo(r.data(), s->service, id);
        Deliver(t, r);
        return Translate(result);
    }
    // A type this library does not serve leaves the buffer as it was.
    return 0;
}

// Serves types 41 and 43 with the same read. Type 43 leaves its notification to GetDeviceConfig,
// while type 41 raises three here: the read first, then the bit rates of streams 0 and 1.
int CConfigureMdl::ReadEncode(const TaskRecord &t)
{
    const int id = t.DeviceId;
    Record general(TRESSA_GENERAL_SIZE, 0);
    Tressa_GetGeneralConfigInfo(general.data(), id);
    Record encode(TRESSA_ENCODE_SIZE, 0);
    const int result = Translate(Tressa_GetEncodeConfigInfo(encode.data(), t.Param1, id));
    Deliver(t, encode);
    if (t.Param2 != 41)
        return result;
    NotifyRead(t, result);
    // Both streams are reported even when the encode read failed. NotifyBitRates copies the
    // values, so the next read can overwrite m_bitRates while earlier notifications are still
    // waiting.
    for (int stream = 0; stream < 2; ++stream) {
        uint8_t *values = m_bitRates[stream];
        std::memset(values, 0, kBitRateSize);
        RecordField::setInt32(values, kBitRateSize, 28, 1);
        Tressa_GetCodeStreamValue(values, encode.data(), t.Param1, stream, id);
        NotifyBitRates(kBitRateNotify, t, stream, values, 0);
    }
    return result;
}

// Follows the order of ReadByType: special types, then the switch, then the tables. Each record is
// built by Taken, so the device gets the size it expects however short the caller's buffer is,
// except where a case sends the caller's own length.
int CConfigureMdl::WriteByType(CDeviceConfigSession &session, const Halvo_DeviceInfo &device, ISocketInterFace &socket,
                               const TaskRecord &t)
{
    const int id = session.DeviceId();
    const int channel = t.Param1;
    const int type = t.Param2;
    if (type == kManualAlarmOut)
        return ToggleAlarmOut(session, reinterpret_cast<const uint8_t *>(t.Object), t.Param3);
    // The temporary record lives until the end of the full expression, so its pointer is valid
    // during the call but not after it. The cases below rely on the same rule.
    if (IsVolume(type))
        return session.SetVolumeConfig(Taken(t, CDeviceConfigSession::kVolumeBufferSize).data());
    switch (type) {
    // Only the second part of the DDNS record, from byte 324, is saved; the caller still passes
    // the whole record.
    case 8:
        return Translate(Tressa_SaveNetServiceConfigInfo(
            Taken(t, size_t(Tressa_NetServiceSize(kDdnsSecondService)), kDdnsSecond).data(), kDdnsSecondService, id));
    case 10: {
        // A caller needs 2004 bytes to fill this record, 324 skipped and 1680 sent.
        const Record r = Taken(t, kDdnsApplySize, kDdnsSecond);
        const int raw =
            socket.SetDevConfig(device.LoginHandle, device.ID, kDdnsApplyCommand, -1, r.data(), int(r.size()), true);
        // The device applies the DDNS settings before it answers again.
        const bool quick = raw == 601 || raw == 908 || raw == 909 || raw == 910;
        // The wait is 3 seconds for these four results and 8 for others, failures included. It
        // runs with m_taskMutex held, so further tasks of this module wait as well.
        PauseFor(quick ? 3000 : 8000);
        return raw;
    }
    case 12:
        // Of the whole network record only the 412 bytes from byte 2608 are saved. A buffer that
        // ends before that offset sends a block of zeros.
        return Translate(
            Tressa_SaveNetServiceConfigInfo(Taken(t, kRtspWriteSize, kRtspBlock).data(), kRtspService, id));
    case 41:
    case 43:
        return Translate(Tressa_SaveEncodeConfigInfo(Taken(t, TRESSA_ENCODE_SIZE).data(), id));
    case 42:
        return Translate(Tressa_SaveDisplayConfigInfo(Taken(t, TRESSA_DISPLAY_SIZE).data(), id));
    case 50:
        return Translate(Tressa_SaveAlarmInConfigInfo(Taken(t, TRESSA_ALARM_IN_SIZE).data(), 0, channel, id));
    case 63:
        return Translate(Tressa_SaveDigChannelInfo(Taken(t, TRESSA_DIGITAL_CHANNEL_SIZE).data(), id));
    case 68:
        return Translate(Tressa_SaveAutoMaintainConfigInfo(Taken(t, TRESSA_AUTO_MAINTAIN_SIZE).data(), id));
    case 93: {
        // The record has exactly the caller's length, and the connector's result is returned
        // untranslated.
        const Record r = Taken(t, Length(t));
        return socket.SetDevConfig(device.LoginHandle, device.ID, 93, channel, r.data(), int(r.size()), false);
    }
    case 188:
        return WriteDirect(kSerialChannel, device, socket, t);
    case 340:
        return WriteDirect(kLogSetting, device, socket, t);
    case 345:
        return WriteDirect(kParking, device, socket, t);
    case 308:
        return WriteDirect(kBallast, device, socket, t);
    default:
        break;
    }
    if (const ConfigTypes::Typed *typed = ConfigTypes::FindTyped(type); typed && typed->write)
        return Translate(typed->write(Taken(t, size_t(typed->size)).data(), channel, id));
    // Unlike the read, this does not ask whether the service is readable, so a service can be
    // saved that cannot be read back.
    if (const ConfigTypes::NetService *s = ConfigTypes::FindService(type))
        return Translate(Tressa_SaveNetServiceConfigInfo(Taken(t, size_t(Tressa_NetServiceSize(s->service))).data(),
                                                         s->service, id));
    // An unserved type is an error for a write, whereas a read of one returns 0.
    return kNotSupported;
}

// Flips one output by reading the whole alarm-output record, changing its pair and saving the
// record again, so the other outputs go back as they were read. It relies on m_taskMutex to keep
// other tasks from changing the record in between.
int CConfigureMdl::ToggleAlarmOut(CDeviceConfigSession &session, const uint8_t *request, int length)
{
    uint8_t ability[CDeviceConfigSession::kSystemFunctionSize] = {};
    const int result = session.GetSystemFunction(-1, ability);
    if (result < 0)
        return result;
    if (ability[CDeviceConfigSession::kAbilityAlarmOut] == 0)
        return kNotSupported;
    constexpr size_t size = CDeviceConfigSession::kAlarmOutConfigSize;
    Record record(size, 0);
    const int read = session.GetAlarmOutConfigInfo(record.data());
    // Anything below 1 stops here, so a record that was not read is never saved.
    if (read < 1)
        return read;
    const int output = RecordField::getInt32(request, size_t(std::max(length, 0)), kAlarmOutNumber);
    // An output number beyond the record's pairs would write past it.
    const size_t pair = kAlarmOutPairs + 8 * size_t(output);
    // The request must hold 16 bytes to contain its fourth int. Output 3 has its pair at byte 16 +
    // 8 * 3 = 40, so bytes 40 to 47 must lie within the record. A negative output is refused
    // before its wrapped offset is used.
    if (length < int(kAlarmOutNumber + 4) || output < 0 || !RecordField::fits(size, pair, 8))
        return -1;
    const int mode = RecordField::getInt32(record.data(), size, pair);
    // Mode 1 becomes 2 and any other value becomes 1, so repeated requests alternate between the
    // two.
    RecordField::setInt32(record.data(), size, pair, mode == 1 ? 2 : 1);
    RecordField::setInt32(record.data(), size, pair + 4, 0);
    return session.SaveAlarmOutConfigInfo(record.data());
}
