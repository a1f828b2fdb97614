#pragma once

#include "HalvoClient.h"
#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <vector>

struct LanAddressChange;

// The front of the configuration work. The dispatch thread hands it the
// configure module's replies and notifications; the configuration work
// fills in its operations.
class CConfigureHandle : public QObject, public LazySingleton<CConfigureHandle>
{
    Q_OBJECT
public:
    // Clear while a network device search runs; shut-down waits for it.
    bool IsSearchIdle() const { return m_searchIdle.load(); }
    void SetSearchIdle(bool idle) { m_searchIdle.store(idle); }

    void HandleResponse(const TaskRecord &request, const TaskRecord &reply);
    void HandleNotify(const TaskRecord &notification);
    // Starts the next device of a batch upgrade.
    void UpgradeNextDevice();
    // Closes the device's configuration connection.
    void ReleaseConfigSession(int deviceId);

    // Configuration by type (tasks 263 and 264); each posts and returns 1.
    // A read fills buffer on the configure module's thread; a write takes
    // ownership of buffer (allocated with new[]), which the module frees.
    int GetDeviceConfig(int deviceId, int channel, int type, void *buffer, int length, int extra);
    int SetDeviceConfig(int deviceId, int channel, int type, char *ownedBuffer, int length);
    // The device status read (task 269); posts and returns 1.
    int GetOemDeviceStatusInfo(int deviceId);

    // Network search on the calling thread, which it blocks for the time-out.
    // count: the array's room on entry, the number written on return.
    // includeKnown: report devices already in the device list too; store:
    // keep every result in the data center by its device key. mode 1 asks
    // only the maker's devices, mode 0 also Dahua and ONVIF ones.
    void SearchDevice(Halvo_LanDeviceInfo *entries, int *count, bool includeKnown, bool store, int timeoutMs, int mode);
    // Through the maker's connector, on the calling thread: its result, 0
    // when there is no connector.
    int ModifyIPWithoutLogin(const LanAddressChange *change);

    // One connector's share of a search: its vendor, room and time.
    struct SearchPass
    {
        int vendor;
        int capacity;
        int timeoutMs;
    };
    static std::vector<SearchPass> PlanSearch(int capacity, int timeoutMs, int mode);
    // A found device with its device key.
    struct SearchResult
    {
        QByteArray key;
        Halvo_LanDeviceInfo entry;
    };
    // One result per device out of a work list in pass order (the maker's
    // entries first, then Dahua's, then ONVIF's from onvifFirst on), ordered
    // by address. ONVIF copies of a device found before lose serial and MAC.
    static std::vector<SearchResult> MergeSearchResults(std::vector<Halvo_LanDeviceInfo> work, int onvifFirst);

private:
    friend class LazySingleton<CConfigureHandle>;
    CConfigureHandle() = default;

    std::atomic<bool> m_searchIdle{true};
};
