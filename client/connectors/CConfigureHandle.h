#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

#include <QObject>

#include <atomic>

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

private:
    friend class LazySingleton<CConfigureHandle>;
    CConfigureHandle() = default;

    std::atomic<bool> m_searchIdle{true};
};
