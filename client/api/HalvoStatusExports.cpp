// Exports of the device status block: the query posted to the configure
// module, and a copy of the block the library keeps behind a device record.
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "LibraryGuard.h"
#include "connectors/CConfigureHandle.h"
#include "store/DeviceRecord.h"

#include <cstring>

HALVO_API int Halvo_Client_GetOemDeviceStatusInfo(int deviceId)
{
    return LibraryGuard::WhenRunning([&] { return CConfigureHandle::Instance()->GetOemDeviceStatusInfo(deviceId); });
}

// The caller gets a copy, never the library's block: the configure module
// rewrites it whenever the device answers, and removing the device frees it.
HALVO_API int Halvo_Client_GetDeviceStatusBlock(int deviceId, void *block, int size)
{
    if (!block || size < HALVO_DEVICE_STATUS_BLOCK_SIZE)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return LibraryGuard::WhenRunning([&] {
        CDataCenter *dc = CDataCenter::Existing();
        Halvo_DeviceInfo device;
        if (!dc || !dc->CopyDeviceInfo(deviceId, &device))
            return HALVO_CLIENT_ERROR_DEVICE_NOTEXIST;
        if (DeviceRecord::copyStatusBlock(device.StatusInfo, block))
            return 1;
        std::memset(block, 0, HALVO_DEVICE_STATUS_BLOCK_SIZE);
        return 0;
    });
}
