/*
 * Connects the Tressa configuration module to one device. An operation such as GetSystemFunction
 * calls into Tressa, which was given the static callbacks and the session pointer when the session
 * was built; a callback turns that pointer back into the session, looks the live device up afresh
 * and goes to the device with its login handle. The volume operations check the ability through
 * Tressa, then exchange JSON with the device through Pardix directly. No login handle is kept
 * between calls, so each one works with the handle the live list holds at that moment.
 */
#include "CDeviceConfigSession.h"

#include "FixedText.h"
#include "ISocketInterFace.h"
#include "Pardix.h"
#include "Tressa.h"
#include "api/CDataCenter.h"
#include "media/LiveDevices.h"

#include <json/json.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLoggedIn = 2;
constexpr int kVendorWithoutConfig = 7;
constexpr int kSdkConfigCommand = 29;
constexpr int kSdkConfigTimeoutMs = 300000;
constexpr char kVolumeMember[] = "fVideo.Volume";
constexpr int kVolumeReadCommand = 1042;
constexpr int kVolumeWriteCommand = 1040;
constexpr int kVolumeReplySize = 1024;
constexpr int kVolumeReadTimeoutMs = 8000;
constexpr int kVolumeWriteTimeoutMs = 5000;
constexpr int kVolumeOk = 100;
constexpr size_t kAudioModeOffset = 4;
constexpr size_t kAudioModeSize = 32;
constexpr size_t kLeftOffset = 36;
constexpr size_t kRightOffset = 40;

// The common start of the device callbacks: 0 with the record and its
// connector, else the callback's failure.
int CallbackDevice(void *session, Halvo_DeviceInfo &record, ISocketInterFace *&socket)
{
    if (!session)
        return -1;
    // The pointer is the one the constructor gave to Tressa_init, so this cast holds only while
    // that argument stays a CDeviceConfigSession.
    const auto *self = static_cast<const CDeviceConfigSession *>(session);
    if (!LiveDevices::Find(self->DeviceId(), record))
        return -2;
    CDataCenter *dc = CDataCenter::Existing();
    socket = GetSocketInterFace(0, record.Vendor);
    // A device that is found but cannot be talked to gives -3, which keeps it apart from a null
    // session (-1) and a device missing from the live list (-2).
    if (record.LoginHandle <= 0 || !dc || dc->GetDeviceLoginStatus(self->DeviceId()) != kLoggedIn || !socket)
        return -3;
    return 0;
}

int Translate(int result)
{
    return TranslateSdkError(result, 0);
}

} // namespace

CDeviceConfigSession::CDeviceConfigSession(const QString &key, int32_t deviceId) : CDeviceSession(key, deviceId)
{
    // The module keeps this as a bare pointer and passes it to the callbacks, so the object must
    // stay at its address until the destructor has run.
    Tressa_init(&CDeviceConfigSession::OnGetConfig, &CDeviceConfigSession::OnSetConfig,
                &CDeviceConfigSession::OnJsonConfig, this, deviceId);
}

CDeviceConfigSession::~CDeviceConfigSession()
{
    // Ends the instance by device id, the same key Tressa_init was given, while the session its
    // callbacks point to still exists.
    Tressa_UnInit(DeviceId());
}

int CDeviceConfigSession::OnGetConfig(int command, int channel, void *buffer, int length, void *session, int *returned)
{
    Halvo_DeviceInfo record;
    ISocketInterFace *socket = nullptr;
    if (const int failed = CallbackDevice(session, record, socket))
        return failed;
    // Answers 0 without asking the device; buffer and returned stay as the caller left them.
    if (record.Vendor == kVendorWithoutConfig)
        return 0;
    int got = 0;
    const int result =
        socket->GetDevConfig(record.LoginHandle, record.ID, command, channel, buffer, length, &got, true);
    // The length is handed on even when the read failed; it is then 0 unless the connector set it.
    if (returned)
        *returned = got;
    return result;
}

int CDeviceConfigSession::OnSetConfig(int command, int channel, const void *buffer, int length, void *session, int)
{
    Halvo_DeviceInfo record;
    ISocketInterFace *socket = nullptr;
    if (const int failed = CallbackDevice(session, record, socket))
        return failed;
    // This one command goes past the connector to Pardix, with a wait of up to 300000 ms (five
    // minutes); the calling thread is held that long at worst.
    if (command == kSdkConfigCommand)
        return Pardix_SetDevConfig(record.LoginHandle, command, channel, buffer, length, kSdkConfigTimeoutMs);
    return socket->SetDevConfig(record.LoginHandle, record.ID, command, channel, buffer, length, true);
}

int CDeviceConfigSession::GetSystemFunction(int channel, void *record)
{
    if (!record)
        return -1;
    return Translate(Tressa_GetSystemFunction(record, DeviceId(), channel));
}

int CDeviceConfigSession::GetMotionAlarmConfigInfo(int channel, void *record)
{
    if (!record)
        return -1;
    return Translate(Tressa_GetMotionAlarmConfigInfo(record, channel, DeviceId()));
}

int CDeviceConfigSession::GetAlarmOutConfigInfo(void *record)
{
    if (!record)
        return -1;
    return Translate(Tressa_GetAlarmOutConfigInfo(record, DeviceId()));
}

int CDeviceConfigSession::SaveAlarmOutConfigInfo(const void *record)
{
    if (!record)
        return -1;
    return Translate(Tressa_SaveAlarmOutConfigInfo(record, DeviceId()));
}

// Reads the system-function record through Tressa, which can come back into OnGetConfig, before
// the handle is given out. A negative read result is passed on as it is, so callers test for less
// than 0 and not just for -1.
int CDeviceConfigSession::VolumeLogin(int channel)
{
    Halvo_DeviceInfo device;
    if (!LiveDevices::Find(DeviceId(), device))
        return -1;
    // Only a camera of one channel has a volume of its own.
    if (device.AnalogChan != 1 || device.DigitalChan != 0)
        return -1;
    uint8_t ability[kSystemFunctionSize] = {};
    const int result = GetSystemFunction(channel, ability);
    if (result < 0)
        return result;
    if (ability[kAbilityVolume] == 0)
        return -1;
    return device.LoginHandle;
}

// Fills the record only after the whole answer has been checked, so a failure leaves it untouched.
// The record must hold kVolumeBufferSize bytes: a mark at 0, the mode text at 4 to 35, the left
// volume at 36 and the right one at 40.
int CDeviceConfigSession::GetVolumeConfig(int channel, void *record)
{
    if (!record)
        return -1;
    const int login = VolumeLogin(channel);
    if (login < 0)
        return login;
    std::vector<char> reply(kVolumeReplySize, '\0');
    int returned = 0;
    if (Pardix_GetDevConfig_JsonV2(login, kVolumeMember, kVolumeReadCommand, -1, reply.data(), int(reply.size()),
                                   &returned, kVolumeReadTimeoutMs) <= 0)
        return -1;
    Json::Value root;
    // The length is bounded by the buffer, so an answer that fills all 1024 bytes without a
    // terminator is still read inside it.
    if (!ParseJson(reply.data(), strnlen(reply.data(), reply.size()), root) || !root.isObject())
        return -1;
    const Json::Value &ret = root["Ret"];
    const int code = ret.isIntegral() ? ret.asInt() : 0;
    // The device's own code comes back negated: a Ret of 103 returns -103.
    if (code != kVolumeOk)
        return -code;
    const Json::Value &list = root[kVolumeMember];
    if (!list.isArray() || list.empty() || !list[0].isObject())
        return -1;
    const Json::Value &entry = list[0];
    const Json::Value &mode = entry["AudioMode"];
    const Json::Value &left = entry["LeftVolume"];
    const Json::Value &right = entry["RightVolume"];
    if (!mode.isString() || !left.isIntegral() || !right.isIntegral())
        return -1;
    RecordField::setText(record, kVolumeBufferSize, kAudioModeOffset, kAudioModeSize,
                         QString::fromStdString(mode.asString()));
    RecordField::setInt32(record, kVolumeBufferSize, kLeftOffset, left.asInt());
    RecordField::setInt32(record, kVolumeBufferSize, kRightOffset, right.asInt());
    // Byte 0 is set last and marks the record as filled.
    RecordField::setUInt8(record, kVolumeBufferSize, 0, 1);
    // The offset keeps a volume of 0 apart from a result of 0: LeftVolume 0 returns 100,
    // LeftVolume 50 returns 150.
    return left.asInt() + kVolumeOk;
}

int CDeviceConfigSession::SetVolumeConfig(const void *record)
{
    if (!record)
        return -1;
    // The record carries no channel, so the ability is asked for with channel -1.
    const int login = VolumeLogin(-1);
    if (login < 0)
        return login;
    Json::Value entry(Json::objectValue);
    entry["AudioMode"] =
        RecordField::getText(record, kVolumeBufferSize, kAudioModeOffset, kAudioModeSize).toStdString();
    entry["LeftVolume"] = RecordField::getInt32(record, kVolumeBufferSize, kLeftOffset);
    entry["RightVolume"] = RecordField::getInt32(record, kVolumeBufferSize, kRightOffset);
    // The setting is written as an array of one object, the same shape GetVolumeConfig takes
    // apart.
    Json::Value list(Json::arrayValue);
    list.append(entry);
    const std::string text = Json::StyledWriter().write(list);
    return Pardix_SetDevConfig_JsonV2(login, kVolumeMember, kVolumeWriteCommand, -1, text.c_str(), int(text.size()),
                                      kVolumeWriteTimeoutMs);
}
