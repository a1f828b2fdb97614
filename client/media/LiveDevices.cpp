/*
 * Routes device lookups and handle updates either to replaceable functions or to the data center's
 * store. Each public call takes a copy of the source and decides for its own member alone, so a
 * source that sets only find still stores handles in the real records.
 */
#include "LiveDevices.h"

#include "api/CDataCenter.h"

#include <mutex>

namespace LiveDevices {
namespace {
std::mutex g_mutex;
Source g_source;

// Returns a copy so that the functions run without the lock and may themselves call SetSource. A
// call under way can therefore still use the old functions after SetSource has returned.
Source Current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_source;
}

// The library's device store, through the data center, under its lock: the
// login module changes the same records on its own threads.
bool StoreFind(int deviceId, Halvo_DeviceInfo &out)
{
    CDataCenter *dc = CDataCenter::Existing();
    return dc && dc->CopyDeviceInfo(deviceId, &out);
}

void StoreExtra(int deviceId, ExtraLogin kind, int handle)
{
    CDataCenter *dc = CDataCenter::Existing();
    if (dc)
        dc->ChangeDeviceInfo(deviceId, [kind, handle](Halvo_DeviceInfo &device) {
            (kind == ExtraLogin::AlarmRecord ? device.AlarmLoginHandle : device.AuxLoginHandle) = handle;
        });
}

std::vector<int> StoreIds()
{
    std::vector<int> ids;
    CDataCenter *dc = CDataCenter::Existing();
    Halvo_DeviceInfo device;
    // The first index without a device ends the walk; without a data center the list stays empty.
    for (int i = 0; dc && dc->CopyDeviceByIndex(i, &device); ++i)
        ids.push_back(device.ID);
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
