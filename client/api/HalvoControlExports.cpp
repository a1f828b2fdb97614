// Exports of device configuration by type and of device control: each posts
// one task through the configure or device-control front and returns.
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "LibraryGuard.h"
#include "connectors/CConfigureHandle.h"
#include "connectors/CDevCtrlHandle.h"

#include <algorithm>
#include <cstring>

namespace {

using LibraryGuard::WhenRunning;

CDevCtrlHandle *Control()
{
    return CDevCtrlHandle::Instance();
}

} // namespace

HALVO_API int Halvo_Client_GetDeviceConfig(int deviceId, int channel, int type, void *buffer, int length, int extra)
{
    // The read fills the buffer later on the configure module's thread.
    if (!buffer || length < 0)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return WhenRunning(
        [&] { return CConfigureHandle::Instance()->GetDeviceConfig(deviceId, channel, type, buffer, length, extra); });
}

HALVO_API int Halvo_Client_SetDeviceConfig(int deviceId, int channel, int type, const void *buffer, int length)
{
    if (length < 0 || (!buffer && length > 0))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return WhenRunning([&] {
        // The write runs later on the configure module's thread: it works on
        // a copy, so the caller may release its buffer as soon as this returns.
        char *copy = nullptr;
        if (buffer) {
            copy = new char[size_t(std::max(length, 1))]();
            std::memcpy(copy, buffer, size_t(length));
        }
        return CConfigureHandle::Instance()->SetDeviceConfig(deviceId, channel, type, copy, length);
    });
}

HALVO_API int Halvo_Client_RebootDevice(int deviceId)
{
    return WhenRunning([&] {
        Control()->RebootDevice(deviceId);
        return 1;
    });
}

HALVO_API int Halvo_Client_SycDeviceTime(int deviceId)
{
    return WhenRunning([&] {
        Control()->SycDeviceTime(deviceId);
        return 1;
    });
}

HALVO_API int Halvo_Client_StartTalk(int deviceId)
{
    return WhenRunning([&] {
        Control()->StartTalk(deviceId);
        return 1;
    });
}

HALVO_API int Halvo_Client_StopTalk(int deviceId)
{
    return WhenRunning([&] {
        Control()->StopTalk(deviceId);
        return 1;
    });
}

HALVO_API int Halvo_Client_ClearDevLog(const char *deviceName)
{
    return WhenRunning([&] {
        CDataCenter *dc = CDataCenter::Existing();
        const Halvo_DeviceInfo *device = dc && deviceName ? dc->GetDeviceByName(deviceName) : nullptr;
        if (!device)
            return 0;
        Control()->ClearDevLog(device->ID);
        return 1;
    });
}

HALVO_API int Halvo_Client_SendPTZCtrl(int deviceId, int channel, int command, int value, int unused)
{
    return WhenRunning([&] {
        Control()->SendPTZCtrl(deviceId, channel, command, value, unused);
        return 1;
    });
}
