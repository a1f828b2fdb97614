#include "LiveDevices.h"

#include "api/CDataCenter.h"

#include <mutex>

namespace LiveDevices {
namespace {
std::mutex g_mutex;
Source g_source;

Source Current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_source;
}

// The library's device store, through the data center.
bool StoreFind(int deviceId, Halvo_DeviceInfo &out)
{
    CDataCenter *dc = CDataCenter::Existing();
    const Halvo_DeviceInfo *device = dc ? dc->GetDeviceInfo(deviceId) : nullptr;
    if (!device)
        return false;
    out = *device;
    return true;
}

void StoreExtra(int deviceId, ExtraLogin kind, int handle)
{
    CDataCenter *dc = CDataCenter::Existing();
    if (Halvo_DeviceInfo *device = dc ? dc->GetDeviceInfo(deviceId) : nullptr)
        (kind == ExtraLogin::AlarmRecord ? device->AlarmLoginHandle : device->AuxLoginHandle) = handle;
}

std::vector<int> StoreIds()
{
    std::vector<int> ids;
    CDataCenter *dc = CDataCenter::Existing();
    const int count = dc ? dc->GetDeviceCount() : 0;
    for (int i = 0; i < count; ++i)
        if (const Halvo_DeviceInfo *device = dc->GetDeviceByIndex(i))
            ids.push_back(device->ID);
    return ids;
}
} // namespace

void SetSource(Source source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

bool Find(int deviceId, Halvo_DeviceInfo &out)
{
    const Source s = Current();
    return s.find ? s.find(deviceId, out) : StoreFind(deviceId, out);
}

void StoreExtraLogin(int deviceId, ExtraLogin kind, int handle)
{
    const Source s = Current();
    s.storeExtraLogin ? s.storeExtraLogin(deviceId, kind, handle) : StoreExtra(deviceId, kind, handle);
}

std::vector<int> DeviceIds()
{
    const Source s = Current();
    return s.ids ? s.ids() : StoreIds();
}

} // namespace LiveDevices
