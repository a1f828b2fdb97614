/*
 * Keeps local recording supplied with a disk and applies the recording schedules. A watcher thread
 * looks at the configured disks, publishes the record folder and the ready flag in the settings,
 * and stops all recording when no space is left. Once a disk has room it starts a second thread,
 * which applies the schedules while the ready flag is set. A separate cleaner thread removes old
 * files when space runs low and overwriting is on. The threads share the settings under the
 * settings' mutex, while m_mutex guards the thread objects and the wake-up for stopping.
 */
#include "CRecordMdl.h"

#include "CMonitorHandle.h"
#include "DiskSpace.h"
#include "LiveDevices.h"
#include "RecordClock.h"
#include "RecordRecovery.h"
#include "api/CRecordSettingManager.h"
#include "store/CSelvaneManager.h"
#include "store/CStorageManager.h"

#include <QThread>

namespace {
// A disk needs more than this much spare space to be chosen for recording; at or below it,
// cleaning may begin.
constexpr int64_t kRoomMiB = 1024;
constexpr int kWatchMs = 1000;
constexpr int kNoDiskMs = 5000;
constexpr int kScheduleMs = 5000;
} // namespace

CRecordMdl::CRecordMdl() = default;

// The threads use this object and must have ended before its members go; destroying a joinable
// std::thread would also end the program.
CRecordMdl::~CRecordMdl()
{
    stopRecordThread();
}

void CRecordMdl::startRecordThread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start while the watcher exists does nothing. The stop flag must be cleared before
    // the thread is created, or the loop would end at once.
    if (m_watcher.joinable())
        return;
    m_stop.store(false);
    m_recovered.clear();
    CMonitorHandle::BindScheduleActions();
    m_watcher = std::thread([this] { DiskLoop(); });
}

void CRecordMdl::stopRecordThread()
{
    std::thread watcher, worker;
    std::unique_ptr<QThread> cleaner;
    {
        // Setting the flag and taking the threads out happen under one lock, so
        // StartScheduleWorker and StartCleaner either ran before and are waited for below, or see
        // the flag and start nothing. The waiting is done outside the lock, because the loops need
        // m_mutex in Sleep and joining while holding it would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop.store(true);
        watcher.swap(m_watcher);
        worker.swap(m_worker);
        cleaner.swap(m_cleaner);
    }
    m_wake.notify_all();
    for (std::thread *t : {&watcher, &worker}) {
        if (t->joinable())
            t->join();
    }
    if (cleaner)
        m_cleanerEnd.wait(*cleaner);
}

// True when the full time has passed, false when a stop was requested. The predicate also covers a
// stop set before the wait began, so the wake-up cannot be missed.
bool CRecordMdl::Sleep(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void CRecordMdl::DiskLoop()
{
    while (!m_stop.load()) {
        WatchDisksOnce();
        if (!Sleep(m_nextSleepMs))
            return;
    }
}

// One pass over the disks. The first one in list order with more than 1024 MiB spare is taken, not
// the roomiest. With spares of 300 and 5000 the second is chosen. With 300 and 800 none is chosen
// and best is 800, so the folder is cleared and cleaning may start, but running recordings are not
// stopped. With no spare of at least 1, everything is stopped.
void CRecordMdl::WatchDisksOnce()
{
    CRecordSettingManager *settings = CRecordSettingManager::Instance();
    // Before a disk can be published: files of this run are newer.
    const QDateTime passStart = QDateTime::currentDateTime();
    // Decided under the settings lock and carried out after its release, so the scan, the stopping
    // and the thread starts do not hold up others who need the settings.
    bool stopAll = false, clean = false, startWorker = false;
    QStringList disks;
    {
        QMutexLocker lock(&settings->mutex());
        settings->LoadSelvaneSettings();
        disks = settings->activeDisks();
        disks.removeAll(QString());
        if (disks.isEmpty()) {
            // Stops the recordings once, on the pass where the disks disappear, not on every pass
            // without disks.
            if (m_hadDisks) {
                settings->setDiskReady(false);
                stopAll = true;
            }
            m_hadDisks = false;
            m_nextSleepMs = kNoDiskMs;
        } else {
            m_hadDisks = true;
            m_nextSleepMs = kWatchMs;
            const int64_t reserve = settings->activeReserveMiB();
            QString chosen;
            int64_t chosenSpare = 0, low = 0, last = 0;
            bool haveLow = false;
            for (const QString &disk : disks) {
                last = DiskSpace::spareMiB(disk, reserve);
                if (last > kRoomMiB) {
                    chosen = disk;
                    chosenSpare = last;
                    break;
                }
                if (last >= 1) {
                    low = last;
                    haveLow = true;
                }
            }
            const int64_t best = !chosen.isEmpty() ? chosenSpare : haveLow ? low : last;
            if (best < 1) {
                settings->setDiskReady(false);
                settings->setRecordFolder(QString());
                stopAll = true;
            }
            clean = settings->activeOverwrite() && best <= kRoomMiB;
            if (chosen.isEmpty()) {
                settings->setRecordFolder(QString());
            } else {
                const QString folder =
                    CRecordSettingManager::recordFolderOn(chosen, CRecordSettingManager::clientType());
                // Set on a real change, so an unchanged folder is not written again every second.
                if (folder != settings->recordFolder())
                    settings->setRecordFolder(folder);
                settings->setDiskReady(true);
                startWorker = true;
            }
        }
    }
    // Once per start and disk, before anything new is recorded on it: what a
    // killed program left unindexed is found again.
    for (const QString &disk : disks) {
        if (m_recovered.contains(disk) || m_stop.load())
            continue;
        // Noted before the scan, so a disk is scanned at most once per start of the watcher.
        m_recovered << disk;
        RecordRecovery::ScanDisk(disk, disks, CRecordSettingManager::clientType(), passStart);
    }
    if (stopAll)
        CMonitorHandle::Instance()->StopAllRecord();
    if (clean)
        StartCleaner();
    if (startWorker)
        StartScheduleWorker();
}

// Called on every pass with a usable disk, but the first call alone creates the thread. It keeps
// running when the disk is lost, and the ready flag then holds the schedules back.
void CRecordMdl::StartScheduleWorker()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_worker.joinable() || m_stop.load())
        return;
    m_worker = std::thread([this] { ScheduleLoop(); });
}

void CRecordMdl::StartCleaner()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One removal at a time: while the cleaner still works, later passes skip it.
    if (m_cleaning.load() || m_stop.load())
        return;
    // The flag is cleared inside the thread, which may still be winding down. Destroying a QThread
    // that has not finished would abort the program, so its end is awaited before the reset.
    if (m_cleaner)
        m_cleanerEnd.wait(*m_cleaner); // the last removal has ended
    // Set before the thread starts, so its own clearing at the end cannot be overwritten.
    m_cleaning.store(true);
    m_cleaner.reset(QThread::create([this] {
        if (CStorageManager *storage = CStorageManager::Existing())
            storage->RemoveFile();
        m_cleaning.store(false);
        m_cleanerEnd.markFinished();
    }));
    m_cleaner->start();
}

void CRecordMdl::ScheduleLoop()
{
    while (!m_stop.load()) {
        ApplySchedulesOnce();
        if (!Sleep(kScheduleMs))
            return;
    }
}

// The time is taken once, so all channels and windows of a pass are judged by the same moment. The
// Selvane client takes its times per device and channel from the stored plan, other clients from
// the window holders in the settings.
void CRecordMdl::ApplySchedulesOnce()
{
    CRecordSettingManager *settings = CRecordSettingManager::Instance();
    const QDateTime now = RecordClock::now();
    if (CRecordSettingManager::clientType() == HalvoClientType_Selvane) {
        CSelvaneManager *plan = CSelvaneManager::Existing();
        if (!plan)
            return;
        for (const int device : LiveDevices::DeviceIds()) {
            if (m_stop.load())
                return;
            Halvo_DeviceInfo record;
            if (!LiveDevices::Find(device, record))
                continue;
            // Analog and digital channels are numbered in one row: 4 analog and 2 digital give
            // channels 0 to 5.
            for (int channel = 0; channel < record.AnalogChan + record.DigitalChan; ++channel) {
                Halvo_SelvaneTimeInfo times;
                if (plan->getPlanEntryID(device, channel, 1) <= 0 || !plan->getTimes(&times, device, channel, 1))
                    continue;
                // Locked for each channel instead of the whole sweep, so the disk watcher can get
                // in between. The ready flag is therefore read again each time.
                QMutexLocker lock(&settings->mutex());
                if (settings->diskReady())
                    settings->ApplyDeviceSelvane(times, now);
            }
        }
        return;
    }
    // Held over the whole loop, because the holders are iterated in place and must not change
    // meanwhile.
    QMutexLocker lock(&settings->mutex());
    if (!settings->diskReady())
        return;
    for (const auto &entry : settings->holders())
        settings->ApplyWindow(*entry.second, now);
}
