#pragma once

#include "ThreadExitFence.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QThread;

// The local-recording module: keeps recording supplied with a disk. No queue
// of its own: a disk watcher checks the configured disks every second,
// publishes the recording folder on the first one with room, stops all
// recordings when none has room and starts a file cleaner when room runs low
// and overwriting is allowed; a schedule worker applies the recording
// schedules every 5 seconds while a disk is available. A disk is a configured
// folder; its space comes from DiskSpace.
//
// The workers start when the user's data has loaded; stopRecordThread wakes
// their sleeps and waits for them.
class CRecordMdl
{
public:
    CRecordMdl();
    ~CRecordMdl();

    void startRecordThread();
    void stopRecordThread();

    bool isStopped() const { return m_stop.load(); }
    // One pass of each worker, for callers that step time themselves.
    void WatchDisksOnce();
    void ApplySchedulesOnce();

private:
    void DiskLoop();
    void ScheduleLoop();
    void StartScheduleWorker();
    void StartCleaner();
    // Sleeps up to ms; false when the stop was asked.
    bool Sleep(int ms);

    std::atomic<bool> m_stop{true};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watcher;
    std::thread m_worker;
    // A QThread: the removal opens a database connection that ends with its thread.
    std::unique_ptr<QThread> m_cleaner;
    ThreadExitFence m_cleanerEnd;
    std::atomic<bool> m_cleaning{false};
    bool m_hadDisks = false;
    // The watcher's pass decides how long it sleeps.
    int m_nextSleepMs = 1000;
    // The disks whose record folder was searched for unindexed files since the start.
    QStringList m_recovered;
};
