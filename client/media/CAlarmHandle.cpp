/*
 * Turns queued device alarm records into message center events on a separate worker thread. The
 * constructor starts the worker, AddAlarmMessage appends and wakes it, and run takes records from
 * the front one at a time. The queue and the stop flag share one mutex, and both the wait and the
 * wake-ups depend on them.
 */
#include "CAlarmHandle.h"

#include "api/CMessageCenter.h"

CAlarmHandle::CAlarmHandle()
{
    Start(QThread::InheritPriority);
}

CAlarmHandle::~CAlarmHandle()
{
    StopThread(-1);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
}

void CAlarmHandle::Start(QThread::Priority priority)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared before the thread starts; a flag left from an earlier stop would make run return
        // at once.
        m_stop = false;
    }
    start(priority);
}

void CAlarmHandle::StopThread(int timeoutMs)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
        m_stop = true;
    }
    m_wake.notify_all();
    if (timeoutMs < 0)
        wait();
    else
        wait(QDeadlineTimer(timeoutMs));
}

void CAlarmHandle::AddAlarmMessage(const TaskRecord &notification)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(notification);
    }
    m_wake.notify_one();
}

TaskRecord CAlarmHandle::AlarmEventOf(const TaskRecord &n)
{
    TaskRecord e = TaskRecord::zeroed();
    e.Code = TaskCode::AlarmEvent;
    e.Kind = TaskKind_Notify;
    e.Param1 = n.Param1; // channel
    e.Param2 = n.Param2; // alarm type
    e.DeviceId = n.DeviceId;
    e.Value1 = n.Value1; // alarm time
    // The event carries the alarm value in Value2, so an input with Param3 = 7 gives Value2 = 7.
    e.Value2 = n.Param3; // alarm value
    return e;
}

void CAlarmHandle::run()
{
    for (;;) {
        TaskRecord record;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Stop is tested before the queue, so a pending record does not delay the exit. Past
            // this point the queue holds at least one record, which makes front valid.
            if (m_stop)
                return;
            record = m_queue.front();
            m_queue.pop_front();
        }
        // The message center is called without the queue lock held, and
        // under its own singleton lock, so that it is not released meanwhile.
        if (record.Code == TaskCode::DeviceAlarm)
            CMessageCenter::WithExisting([&](CMessageCenter &center) { center.PushResult(AlarmEventOf(record)); });
    }
}
