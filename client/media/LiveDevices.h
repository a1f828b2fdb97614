#pragma once

#include "HalvoClient.h"

#include <functional>
#include <vector>

// Where the media engine reads device records and keeps the extra login
// handles of the alarm and preview windows. The library's device store
// answers by default; tests may put their own records in its place.
namespace LiveDevices {

enum class ExtraLogin
{
    Preview,     // alarm pop-up and e-map preview windows 384-393
    AlarmRecord, // alarm-recording channels 394-447
};

struct Source
{
    std::function<bool(int deviceId, Halvo_DeviceInfo &out)> find;
    std::function<void(int deviceId, ExtraLogin kind, int handle)> storeExtraLogin;
    // Every device id in store order.
    std::function<std::vector<int>()> ids;
};

// Members left empty use the library's device store.
void SetSource(Source source);
// A copy of the device's record; false when there is none.
bool Find(int deviceId, Halvo_DeviceInfo &out);
void StoreExtraLogin(int deviceId, ExtraLogin kind, int handle);
std::vector<int> DeviceIds();

} // namespace LiveDevices
