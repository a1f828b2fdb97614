// Device records copied and changed under the device store's lock, by ID,
// for the threads that keep a device's run-time fields.
#include "CDataCenter.h"

#include "store/CDeviceInfoManager.h"

// Each lookup fills a record owned by the caller, so it can be used after the call while other
// threads go on changing the stored one. The bool tells whether out was filled, and callers test
// it before reading a field. ChangeDeviceInfo is the way back: it runs the given function on the
// stored record.
bool CDataCenter::CopyDeviceInfo(int deviceId, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDevice(deviceId, out);
}

bool CDataCenter::CopyDeviceByIndex(int index, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDeviceAt(index, out);
}

bool CDataCenter::CopyDeviceByLoginHandle(int handle, bool makerOnly, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDeviceByLoginHandle(handle, makerOnly, out);
}

bool CDataCenter::CopyDeviceByVendorHandle(int vendor, int handle, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDeviceByVendorHandle(vendor, handle, out);
}

bool CDataCenter::CopyDeviceByKey(const char *key, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDeviceByKey(key, out);
}

bool CDataCenter::CopyDeviceByName(const char *name, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDeviceByName(name, out);
}

bool CDataCenter::CopyDeviceByAddress(const char *address, Halvo_DeviceInfo *out)
{
    return CDeviceInfoManager::Instance()->copyDeviceByAddress(address, out);
}

// A list of IDs lets a caller such as RemoveAllDevice delete devices while it loops.
std::vector<int> CDataCenter::GetDeviceIds()
{
    return CDeviceInfoManager::Instance()->deviceIds();
}

// Keep the function short, since it runs under the store's lock. UpdateLanDevice follows it with
// EditDevice to write the row.
bool CDataCenter::ChangeDeviceInfo(int deviceId, const std::function<void(Halvo_DeviceInfo &)> &change)
{
    return CDeviceInfoManager::Instance()->changeDevice(deviceId, change);
}
