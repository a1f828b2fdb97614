#pragma once

#include "HalvoClient.h"
#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <deque>
#include <mutex>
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
    // An upgrade notification (32) seen by the dispatcher: the end of the
    // batch's current device, whatever ended it, starts the next one, and
    // after the last the end of the batch is announced.
    void OnUpgradeNotify(const TaskRecord &notification);
    // Starts the next device of a batch upgrade, or announces the batch's
    // end with event (4,10): -1, 2, 0, 0, 0, -1.
    void UpgradeNextDevice();
    // One device's upgrade (task 272): 1 posted, -1 for a path that does
    // not fit the task.
    int StartDeviceUpgrade(int deviceId, const char *path, int value, int type);
    // Queues the devices and starts the first (upgrade type 2): that start's
    // result; -1 for no device or a path that does not fit.
    int StartDeviceBatchUpgrade(const char *path, int value, const int *deviceIds, int count);
    // Closes the device's configuration connection.
    void ReleaseConfigSession(int deviceId);

    // Configuration by type (tasks 263 and 264); each posts and returns 1.
    // A read fills buffer on the configure module's thread; a write takes
    // ownership of buffer (allocated with new[]), which the module frees.
    int GetDeviceConfig(int deviceId, int channel, int type, void *buffer, int length, int extra);
    int SetDeviceConfig(int deviceId, int channel, int type, char *ownedBuffer, int length);
    // The device status read (task 269); posts and returns 1.
    int GetOemDeviceStatusInfo(int deviceId);

    // Each posts and returns 1. A buffer is lent until its event: the
    // channel names (4096 bytes, events (4,4) and (4,6)), the decoder
    // states (13696 bytes, (4,5)), the Wi-Fi list (4484 bytes, (4,0)), a
    // by-function read's record ((4,8)); the encode record and the second
    // record of a bit-rate request until (4,3). A by-function write takes
    // ownership of record (allocated with new[]), which the module frees.
    int GetChannelName(int deviceId, void *buffer);
    int GetDecoderStatus(int deviceId, void *buffer);
    int GetDeviceEncodeConfigBitRateValue(int deviceId, const void *encode, int channel, int stream,
                                          const void *previous);
    int GetDeviceEncodeConfigBitRateValueByFrameChanged(int deviceId, const void *encode, int channel,
                                                        const void *format, int stream);
    int SearchWifiDevices(int deviceId, int channel, void *buffer);
    int ConfigByFunction(bool write, int deviceId, int channel, int function, void *record, int length, int extra,
                         const char *name);
    int SetFishEyeMode(int deviceId, int channel, int mode);
    // The decoder tasks 278, 280 to 284 (index: the channel or index of the
    // task; buffer: the task's record), answered through the signals.
    int PostDecoderTask(int code, int deviceId, int index, void *buffer);
    // A device-log search (kind 0) or page (1 previous, 2 next): task 276.
    int QueryDeviceLogInfo(int deviceId, int first, int logType, int64_t begin, int64_t end, int kind);
    // Announces the device's login and asks its screen layout (task 283).
    int RefreshDeviceInfoBlock(int deviceId);
    // Digital channels (type 63 only) on the calling thread, while no
    // configuration task runs: the configuration module's result, -1 for
    // another type, a null record or a library that is not started.
    int GetDeviceConfig_V2(int deviceId, int type, void *record);
    int SetDeviceConfig_V2(int deviceId, int type, const void *record);

signals:
    void sig_deviceLogined(long lDevID);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool ok);
    void digiChTourSeted(bool ok);
    void linkWallResponse(bool ok);
    void refreshDecodeScreenDiv(ulong device);
    void sig_RefreshChannelName(long lDevID);

public:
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
    std::mutex m_batchMutex;
    std::deque<int> m_batch;
    QByteArray m_batchPath;
    int m_batchValue = 0;
    int m_batchCurrent = 0; // the batch's device being upgraded, 0 when none
};
