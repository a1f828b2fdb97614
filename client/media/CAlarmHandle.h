#pragma once

#include "api/LazySingleton.h"
#include "api/TaskRecord.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

// Device alarm notifications (command 2) queued by the dispatch thread and
// turned, in order, into alarm events (command 5) in the message center's
// inbox on a thread of its own, so the dispatch thread never waits for them.
// The thread sleeps until a notification is queued or its stop is asked.
class CAlarmHandle : public QThread, public LazySingleton<CAlarmHandle>
{
public:
    // Called on the dispatch thread; returns at once.
    void AddAlarmMessage(const TaskRecord &notification);

    void Start(QThread::Priority priority);
    // Drops what is queued and stops the thread; -1 waits without limit.
    void StopThread(int timeoutMs);
    bool HandleDirect(const TaskRecord &) { return false; }

    // The event that a notification becomes: channel, type, device and time
    // kept, the alarm value moved to Value2.
    static TaskRecord AlarmEventOf(const TaskRecord &notification);

protected:
    void run() override;

private:
    friend class LazySingleton<CAlarmHandle>;
    CAlarmHandle();
    ~CAlarmHandle() override;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<TaskRecord> m_queue;
    bool m_stop = false;
};
