// Exports of the configuration tasks beside configuration by type: channel
// names, decoder states, Wi-Fi list, bit rates, by-function configuration,
// fisheye mode and the synchronous digital-channel calls.
#include "HalvoClient.h"

#include "CDataCenter.h"
#include "CMessageCenter.h"
#include "connectors/CConfigureHandle.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns exported C-style calls into calls on the shared CConfigureHandle. The forwarding exports
// first check that the message center exists, and where a buffer is lent, that it is large enough.
// They refuse with HALVO_CLIENT_ERROR_INVALID_PARAM before the handle is touched. Most then return
// the handle's own result, while the log query resolves a device name first and drops that result.
// The alarm-arm and local-log exports do no work and answer 0 in any state.
bool Started()
{
    return CMessageCenter::Existing() != nullptr;
}

CConfigureHandle *Handle()
{
    return CConfigureHandle::Instance();
}

// A lent buffer must hold what the device answers.
bool Holds(const void *buffer, int size, int needed)
{
    // The needed size is a minimum, so a larger buffer passes, while a null one fails whatever
    // size is claimed.
    return buffer && size >= needed;
}

} // namespace

HALVO_API int Halvo_Client_SearchWifiDevices(int deviceId, int channel, void *buffer, int size)
{
    if (!Started() || !Holds(buffer, size, HALVO_WIFI_LIST_SIZE))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The size stops here and the handle gets only the pointer, so the check above must come
    // first.
    return Handle()->SearchWifiDevices(deviceId, channel, buffer);
}

HALVO_API int Halvo_Client_GetChannelName(int deviceId, void *buffer, int size)
{
    if (!Started() || !Holds(buffer, size, HALVO_CHANNEL_NAMES_SIZE))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->GetChannelName(deviceId, buffer);
}

HALVO_API int Halvo_Client_GetDecoderStatus(int deviceId, void *buffer, int size)
{
    if (!Started() || !Holds(buffer, size, HALVO_DECODER_STATUS_SIZE))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->GetDecoderStatus(deviceId, buffer);
}

HALVO_API int Halvo_Client_GetDeviceEncodeConfigBitRateValue(int deviceId, int, const void *encode, int channel,
                                                             int stream, const void *previous)
{
    // A null previous is let through to the handle; only encode is required. The unnamed int is
    // ignored.
    if (!Started() || !encode)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->GetDeviceEncodeConfigBitRateValue(deviceId, encode, channel, stream, previous);
}

HALVO_API int Halvo_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int deviceId, int, const void *encode,
                                                                           int channel, const void *format, int stream,
                                                                           int)
{
    if (!Started() || !encode || !format)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->GetDeviceEncodeConfigBitRateValueByFrameChanged(deviceId, encode, channel, format, stream);
}

HALVO_API int Halvo_Client_GetDeviceConfigByFunction(int deviceId, int channel, int function, void *record, int length,
                                                     int extra, const char *name)
{
    // Null is accepted only with length 0: null with 4 is refused, a record with 0 passes.
    if (!Started() || length < 0 || (!record && length > 0))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The leading false selects the read; the Set export shares this method and passes true.
    return Handle()->ConfigByFunction(false, deviceId, channel, function, record, length, extra, name);
}

HALVO_API int Halvo_Client_SetDeviceConfigByFunction(int deviceId, int channel, int function, const void *record,
                                                     int length, int extra, const char *name)
{
    if (!Started() || length < 0 || (!record && length > 0))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The write runs later on the configure module's thread, on a copy.
    uint8_t *copy = nullptr;
    if (record) {
        // At least one byte is allocated, so a non-null record of length 0 still arrives as a
        // non-null pointer to one zeroed byte. A null record stays null.
        copy = new uint8_t[size_t(std::max(length, 1))]();
        // Copies length, not the allocated size: for length 0 the one spare byte keeps its zero
        // and nothing is read from the caller.
        std::memcpy(copy, record, size_t(length));
    }
    // The copy is not freed here, because the task still needs it after this call returns.
    return Handle()->ConfigByFunction(true, deviceId, channel, function, copy, length, extra, name);
}

HALVO_API int Halvo_Client_SetFishEyeMode(int deviceId, int channel, int mode)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->SetFishEyeMode(deviceId, channel, mode);
}

HALVO_API int Halvo_Client_GetDeviceConfig_V2(int deviceId, int, int type, void *record, int size, int, int)
{
    // The same size is demanded for every type, since type plays no part in the check.
    if (!Started() || !Holds(record, size, HALVO_DIGITAL_CHANNELS_SIZE))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->GetDeviceConfig_V2(deviceId, type, record);
}

HALVO_API int Halvo_Client_SetDeviceConfig_V2(int deviceId, int, int type, const void *record, int size, int)
{
    if (!Started() || !Holds(record, size, HALVO_DIGITAL_CHANNELS_SIZE))
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->SetDeviceConfig_V2(deviceId, type, record);
}

HALVO_API int Halvo_Client_GetAlarmArmConfig(int, int, int, int)
{
    return 0;
}

HALVO_API int Halvo_Client_SetAlarmArmConfig(int, int, int, int)
{
    return 0;
}

HALVO_API int Halvo_Client_WriteLocalLogInfo(Halvo_LogInfo)
{
    return 0;
}

HALVO_API int Halvo_Client_QueryDeviceLogInfo(const char *deviceName, int first, int logType, int64_t begin,
                                              int64_t end, int kind)
{
    CDataCenter *dc = CDataCenter::Existing();
    if (!Started() || !dc)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Halvo_DeviceInfo device;
    const Halvo_DeviceInfo *named = deviceName ? dc->GetDeviceByName(deviceName) : nullptr;
    // The looked-up entry serves only to give the ID; later steps use the local copy. A null or
    // unknown name ends here with 0, the same value as a forwarded query.
    if (!named || !dc->CopyDeviceInfo(named->ID, &device))
        return 0;
    const int vendor = device.Vendor;
    // Only vendors 0, 8, 9 and 10 go on to the query; vendor 1, for example, gets the error.
    if (vendor != 0 && vendor != 8 && vendor != 9 && vendor != 10)
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    Handle()->QueryDeviceLogInfo(device.ID, first, logType, begin, end, kind);
    return 0;
}

HALVO_API int Halvo_Client_StartDeviceUpgrade(int deviceId, const char *path, int value, int type)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    return Handle()->StartDeviceUpgrade(deviceId, path, value, type);
}

HALVO_API int Halvo_Client_StartDeviceBatchUpgrade(const char *path, int value, const int *deviceIds, int count)
{
    if (!Started())
        return HALVO_CLIENT_ERROR_INVALID_PARAM;
    // The whole list goes over in one call, so the caller gets one result for the batch, not one
    // per device.
    return Handle()->StartDeviceBatchUpgrade(path, value, deviceIds, count);
}
