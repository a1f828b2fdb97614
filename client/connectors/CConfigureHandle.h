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

private:
    friend class LazySingleton<CConfigureHandle>;
    CConfigureHandle() = default;

    std::atomic<bool> m_searchIdle{true};
};
