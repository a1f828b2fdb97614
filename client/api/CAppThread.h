#pragma once

#include "TaskRecord.h"
#include "ThreadExitFence.h"

#include <QThread>

#include <atomic>

struct TaskEnvelope;

// The application-side thread: the entry of every asynchronous request of the
// exported interface (PostTask) and the exit of every result, which it takes
// from the message center's inbox and hands to the waiting handle or to the
// client callback.
class CAppThread : public QThread
{
public:
    CAppThread();
    // Releases the library's singletons in shut-down order. Call StopAndWait
    // first.
    ~CAppThread() override;

    // Tracks a request (which gives it its sequence id) and routes it; also
    // routes notifications. Returns 0 at once, and does nothing when the
    // message center does not exist.
    static int PostTask(TaskRecord &record);

    void StopAndWait();

    // Hands one inbox entry to its receiver; the run loop calls it.
    static void Dispatch(const TaskRecord &record);
    static void DispatchReply(const TaskRecord &reply);
    static void DispatchNotify(const TaskRecord &notification);

protected:
    void run() override;

private:
    static void OnModuleResult(const TaskEnvelope &envelope, void *self);

    // The maker's connector is obtained first so that its SDK is initialised
    // before any module runs, and released as the very last step.
    void AcquireMakerConnector();
    void ReleaseMakerConnector();
    // The data center goes after the handles.
    void ReleaseDataCenter();
    // Notification 8: the device's record changed during login and is stored
    // again by the data center.
    static void StoreChangedDeviceRecord(const TaskRecord &notification);

    std::atomic<bool> m_stop{false};
    ThreadExitFence m_fence;
};
