#pragma once

#include "CStoreDatabase.h"
#include "CUserStores.h"
#include "HalvoClient.h"
#include "ThreadExitFence.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

class CMyThread;
class QThread;
namespace StoreSupport {
template <typename T, CUserStores::Rank R, bool PerUser> struct StoreSingleton;
}

// The schedule program's recording plan of the logged-in user in
// "selvane.db": the 36 recording slots (table Devices) and the weekly periods
// of each device channel (table Time), mirrored in memory for the recording
// side's repeated checks. Torvin and Selvane each have a store over the same
// file when they run under one user.
//
// It also offers deferred writes for keeping the two programs in step: queued
// records applied by the store's own thread while "Selvane/SelvaneType" says
// the other side has read everything, and a one-shot watcher that reloads on
// an announced change. Nothing in the library starts them.
//
// Thread-safe. Mode arguments: 0 the database, 1 the in-memory tables.
class CSelvaneManager
{
public:
    static CSelvaneManager *Instance();
    static CSelvaneManager *Existing();
    static void UnInstance();

    // "CREATE TABLE" statements of the two tables.
    static const QStringList &createStatements();

    bool readAllDevices();
    // Adds a slot (a new row; its ID goes back into device) or changes the
    // row of device->ID. False when a statement failed.
    bool insertDevice(Halvo_SelvaneDeviceInfo *device);
    bool updateDevice(const Halvo_SelvaneDeviceInfo &device);
    // Empties the device's slots, deletes their weekly periods and reloads.
    bool removeDevice(int deviceId);
    bool isDeviceInPlan(int deviceId, int mode);
    int getPlanEntryID(int deviceId, int channel, int mode);
    bool isStreamTypeSet(int deviceId, int channel);
    // Filled slots in ascending slot order, at most 36 and at most capacity
    // (a capacity of 0 or less copies nothing).
    int getAllDevices(Halvo_SelvaneDeviceInfo *buffer, int capacity);

    bool saveTime(const Halvo_SelvaneTimeInfo &time);
    // weekday -1: all seven days; 0 to 6 that day; anything else false.
    bool updateTimes(const Halvo_SelvaneTimeInfo &time, int weekday);
    bool deleteTimes(int deviceId, int channel);
    bool readAllTimes();
    bool getTimes(Halvo_SelvaneTimeInfo *out, int deviceId, int channel, int mode);

    // ----- deferred writes between the two programs -----
    // Starts the store's own thread (the run loop); stop ends it, waiting at
    // most 2000 ms before it stops waiting politely.
    void start();
    void stop();
    bool isRunning() const;
    void queueDevice(const Halvo_SelvaneDeviceInfo &device);
    void queueTime(const Halvo_SelvaneTimeInfo &time);
    // One watcher step per start.
    void startWatcher();
    void stopWatcher();
    static int readSelvaneType();
    static void writeSelvaneType(int value);

private:
    friend struct StoreSupport::StoreSingleton<CSelvaneManager, CUserStores::Schedule, true>;
    CSelvaneManager();
    ~CSelvaneManager();

    bool writeTimeRow(bool update, const Halvo_SelvaneTimeInfo &time, int day);
    void runLoop();
    static int32_t watcherStep(void *self);

    std::unique_ptr<CStoreDatabase> m_db;

    QMutex m_slotMutex;
    std::map<int, std::unique_ptr<Halvo_SelvaneDeviceInfo>> m_slots;
    QMutex m_timeMutex;
    std::map<QString, std::unique_ptr<Halvo_SelvaneTimeInfo>> m_times;

    QMutex m_deviceQueueMutex;
    QList<Halvo_SelvaneDeviceInfo> m_deviceQueue;
    QMutex m_timeQueueMutex;
    QList<Halvo_SelvaneTimeInfo> m_timeQueue;

    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stop = false;
    QThread *m_thread = nullptr;
    // The loop's end, in a form the waits of thread checkers see.
    ThreadExitFence m_fence;
    std::unique_ptr<CMyThread> m_watcher;
};
