#include "LiveDevices.h"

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
} // namespace

void SetSource(Source source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

bool Find(int deviceId, Halvo_DeviceInfo &out)
{
    const Source s = Current();
    return s.find && s.find(deviceId, out);
}

void StoreExtraLogin(int deviceId, ExtraLogin kind, int handle)
{
    const Source s = Current();
    if (s.storeExtraLogin)
        s.storeExtraLogin(deviceId, kind, handle);
}

std::vector<int> DeviceIds()
{
    const Source s = Current();
    return s.ids ? s.ids() : std::vector<int>{};
}

} // namespace LiveDevices
