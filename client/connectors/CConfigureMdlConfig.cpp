// Configuration by type in the configure module: the read and write tasks,
// their type cases and the per-device configuration sessions.
#include "CConfigureMdl.h"

#include "CDeviceConfigSession.h"
#include "FixedText.h"
#include "ISocketInterFace.h"
#include "api/CDataCenter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kNotSupported = -25;
constexpr int kMotionFirst = 500;
constexpr int kMotionLast = 503;
constexpr int kVolumeFirst = 504;
constexpr int kVolumeLast = 507;
constexpr int kManualAlarmOut = 343;
// Outputs are pairs of ints from byte 16 of the alarm-output record.
constexpr size_t kAlarmOutPairs = 16;
constexpr size_t kAlarmOutNumber = 12; // fourth int of the request

bool IsMotion(int type)
{
    return type >= kMotionFirst && type <= kMotionLast;
}

bool IsVolume(int type)
{
    return type >= kVolumeFirst && type <= kVolumeLast;
}

size_t Length(const TaskRecord &t)
{
    return size_t(std::max(t.Param3, 0));
}

// The device of a configuration task must be known, logged in and have a
// connector; the requester is told of a failure all the same, so that its
// buffer and its page are not left waiting.
bool DeviceReady(int deviceId)
{
    CDataCenter *dc = CDataCenter::Existing();
    const Halvo_DeviceInfo *device = dc ? dc->GetDeviceInfo(deviceId) : nullptr;
    return device && device->LoginHandle > 0 && GetSocketInterFace(0, device->Vendor);
}

} // namespace

CDeviceConfigSession *CConfigureMdl::GetOrCreateSession(const QString &key, int deviceId)
{
    return m_sessions.FindOrCreate(key, deviceId);
}

std::size_t CConfigureMdl::SessionCount() const
{
    return m_sessions.Size();
}

int CConfigureMdl::ReleaseSession(const TaskEnvelope &envelope)
{
    m_sessions.Remove(QString::number(envelope.Task.DeviceId));
    return 1;
}

void CConfigureMdl::NotifyRead(const TaskRecord &task, int result)
{
    TaskRecord n = NotificationOf(kConfigReadNotify, task);
    n.Object = task.Object;
    n.Param3 = task.Param3;
    n.Param4 = result;
    NotifyApp(n);
}

void CConfigureMdl::NotifySaved(const TaskRecord &task, int result)
{
    TaskRecord n = NotificationOf(kConfigSavedNotify, task);
    n.Param3 = result;
    NotifyApp(n);
}

int CConfigureMdl::GetDeviceConfig(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    if (!t.Object)
        return -1;
    int result = -1;
    if (DeviceReady(t.DeviceId))
        result = ReadByType(*GetOrCreateSession(QString(), t.DeviceId), t);
    NotifyRead(t, result);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

int CConfigureMdl::SetDeviceConfig(const TaskEnvelope &envelope)
{
    const TaskRecord &t = envelope.Task;
    // The record is the task's own copy (the export made it).
    std::unique_ptr<char[]> owned(reinterpret_cast<char *>(t.Object));
    if (!owned)
        return -1;
    int result = -1;
    if (DeviceReady(t.DeviceId))
        result = WriteByType(*GetOrCreateSession(QString(), t.DeviceId), t);
    NotifySaved(t, result);
    if (result == 0)
        Answer(envelope, 0);
    return result;
}

int CConfigureMdl::ReadByType(CDeviceConfigSession &session, const TaskRecord &t)
{
    auto *out = reinterpret_cast<uint8_t *>(t.Object);
    const int channel = t.Param1;
    if (IsMotion(t.Param2)) {
        uint8_t ability[CDeviceConfigSession::kSystemFunctionSize] = {};
        const int result = session.GetSystemFunction(channel, ability);
        if (result < 0)
            return result;
        if (ability[CDeviceConfigSession::kAbilityMotion] == 0)
            return -1;
        std::vector<uint8_t> record(CDeviceConfigSession::kMotionConfigSize, 0);
        const int read = session.GetMotionAlarmConfigInfo(channel, record.data());
        // The record goes whole into a buffer of its size, never past it.
        std::memcpy(out, record.data(), std::min(record.size(), Length(t)));
        return read;
    }
    if (IsVolume(t.Param2)) {
        std::vector<uint8_t> record(CDeviceConfigSession::kVolumeBufferSize, 0);
        std::memcpy(record.data(), out, std::min(record.size(), Length(t)));
        const int result = session.GetVolumeConfig(channel, record.data());
        std::memcpy(out, record.data(), std::min(record.size(), Length(t)));
        return result;
    }
    // A type this library does not serve leaves the buffer as it was.
    return 0;
}

int CConfigureMdl::WriteByType(CDeviceConfigSession &session, const TaskRecord &t)
{
    const auto *in = reinterpret_cast<const uint8_t *>(t.Object);
    if (t.Param2 == kManualAlarmOut)
        return ToggleAlarmOut(session, in, t.Param3);
    if (IsVolume(t.Param2)) {
        std::vector<uint8_t> record(CDeviceConfigSession::kVolumeBufferSize, 0);
        std::memcpy(record.data(), in, std::min(record.size(), Length(t)));
        return session.SetVolumeConfig(record.data());
    }
    return kNotSupported;
}

int CConfigureMdl::ToggleAlarmOut(CDeviceConfigSession &session, const uint8_t *request, int length)
{
    uint8_t ability[CDeviceConfigSession::kSystemFunctionSize] = {};
    const int result = session.GetSystemFunction(-1, ability);
    if (result < 0)
        return result;
    if (ability[CDeviceConfigSession::kAbilityAlarmOut] == 0)
        return kNotSupported;
    constexpr size_t size = CDeviceConfigSession::kAlarmOutConfigSize;
    std::vector<uint8_t> record(size, 0);
    const int read = session.GetAlarmOutConfigInfo(record.data());
    if (read < 1)
        return read;
    const int output = RecordField::getInt32(request, size_t(std::max(length, 0)), kAlarmOutNumber);
    // An output number beyond the record's pairs would write past it.
    const size_t pair = kAlarmOutPairs + 8 * size_t(output);
    if (length < int(kAlarmOutNumber + 4) || output < 0 || !RecordField::fits(size, pair, 8))
        return -1;
    const int mode = RecordField::getInt32(record.data(), size, pair);
    RecordField::setInt32(record.data(), size, pair, mode == 1 ? 2 : 1);
    RecordField::setInt32(record.data(), size, pair + 4, 0);
    return session.SaveAlarmOutConfigInfo(record.data());
}
