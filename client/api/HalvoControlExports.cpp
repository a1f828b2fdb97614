// Exports of device configuration by type and of device control: each posts
// one task through the configure or device-control front and returns.
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "connectors/CConfigureHandle.h"
#include "connectors/CDevCtrlHandle.h"

#include <algorithm>
#include <cstring>

namespace {

bool Started()
{
    return CMessageCenter::Existing() != nullptr;
}

CDevCtrlHandle *Control()
{
    return CDevCtrlHandle::Instance();
}

} // namespace

HALVO_API int Halvo_Client_GetDeviceConfig(int deviceId, int channel, int type, void *buffer, int length, int extra)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return CConfigureHandle::Instance()->GetDeviceConfig(deviceId, channel, type, buffer, length, extra);
}

HALVO_API int Halvo_Client_SetDeviceConfig(int deviceId, int channel, int type, const void *buffer, int length)
{
    if (!Started() || length < 0 || (!buffer && length > 0))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The write runs later on the configure module's thread: it works on a
    // copy, so the caller may release its buffer as soon as this returns.
    char *copy = nullptr;
    if (buffer) {
        copy = new char[size_t(std::max(length, 1))]();
        std::memcpy(copy, buffer, size_t(length));
    }
    return CConfigureHandle::Instance()->SetDeviceConfig(deviceId, channel, type, copy, length);
}

HALVO_API int Halvo_Client_RebootDevice(int deviceId)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Control()->RebootDevice(deviceId);
    return 1;
}

HALVO_API int Halvo_Client_SycDeviceTime(int deviceId)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Control()->SycDeviceTime(deviceId);
    return 1;
}

HALVO_API int Halvo_Client_StartTalk(int deviceId)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Control()->StartTalk(deviceId);
    return 1;
}

HALVO_API int Halvo_Client_StopTalk(int deviceId)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Control()->StopTalk(deviceId);
    return 1;
}

HALVO_API int Halvo_Client_ClearDevLog(const char *deviceName)
{
    CDataCenter *dc = CDataCenter::Existing();
    if (!Started() || !dc || !deviceName)
        return 0;
    const Halvo_DeviceInfo *device = dc->GetDeviceByName(deviceName);
    if (!device)
        return 0;
    Control()->ClearDevLog(device->ID);
    return 1;
}

HALVO_API int Halvo_Client_SendPTZCtrl(int deviceId, int channel, int command, int value, int unused)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Control()->SendPTZCtrl(deviceId, channel, command, value, unused);
    return 1;
}
