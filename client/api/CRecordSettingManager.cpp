/*
 * Holds the recording settings of both client types and turns schedules into start and stop calls.
 * The active getters choose between m_record and m_selvane by the client type at the moment of the
 * call, so their results follow a change of type. m_mutex covers settings, disk state and window
 * holders, while m_actionsMutex covers just the callbacks, which the two checks copy out before
 * calling them. The path functions are static and work only on the disks passed in.
 */
#include "CRecordSettingManager.h"

#include "CDataCenter.h"
#include "ClientSettingsKeys.h"
#include "SafePath.h"

#include <QDir>
#include <QSettings>

int CRecordSettingManager::clientType()
{
    CDataCenter *dc = CDataCenter::Existing();
    return dc ? dc->GetClientType() : HalvoClientType_Torvin;
}

CRecordSettingManager *CRecordSettingManager::Instance()
{
    static CRecordSettingManager *manager = new CRecordSettingManager; // lives until the process ends
    return manager;
}

void CRecordSettingManager::forget()
{
    QMutexLocker lock(&m_mutex);
    m_record = RecordSettings();
    m_selvane = SelvaneSettings();
    m_diskReady = false;
    m_recordFolder.clear();
    m_windows.clear();
}

// The test programs' start of each test calls this where the program has the
// library: the manager lives for the process, and a folder or drive an earlier
// test recorded on is not one a new process knows (the declaration is theirs,
// so that programs without the library link).
__attribute__((visibility("default"))) void ForgetRecordSettings()
{
    CRecordSettingManager::Instance()->forget();
}

// Does not lock, like the other active getters: disksCopy calls it with m_mutex held, and a QMutex
// of this kind cannot be locked twice by one thread.
QStringList CRecordSettingManager::activeDisks() const
{
    return clientType() == HalvoClientType_Selvane ? m_selvane.diskNo : m_record.disks;
}

int CRecordSettingManager::activeReserveMiB() const
{
    // The schedule program's reserve is in GiB and the main program's already in MiB: the defaults
    // give 5 * 1024 = 5120 and 5000.
    return clientType() == HalvoClientType_Selvane ? m_selvane.diskReserveSpace * 1024 : m_record.leaveSpace;
}

bool CRecordSettingManager::activeOverwrite() const
{
    return clientType() == HalvoClientType_Selvane ? m_selvane.overWrite : m_record.isCover;
}

int CRecordSettingManager::activePackageMinutes() const
{
    return clientType() == HalvoClientType_Selvane ? m_selvane.filePacketTime : m_record.packageTime;
}

void CRecordSettingManager::LoadSelvaneSettings()
{
    if (clientType() != HalvoClientType_Selvane)
        return;
    CDataCenter *dc = CDataCenter::Existing();
    const QString folder = dc ? dc->UserFolder() : QString();
    // Without a user folder the present values stay as they are.
    if (folder.isEmpty())
        return;
    const QSettings settings(ClientSettings::configFile(folder), QSettings::IniFormat);
    m_selvane.diskReserveSpace = ClientSettings::kSelvaneDiskReserveSpace.read(settings);
    m_selvane.filePacketTime = ClientSettings::kSelvaneFilePacketTime.read(settings);
    m_selvane.overWrite = ClientSettings::kSelvaneOverWrite.read(settings);
    m_selvane.alarmRecordDelayTime = ClientSettings::kSelvaneAlarmRecordDelayTime.read(settings);
    // Splitting an empty text gives a list with one empty entry, not an empty list; the path
    // functions below therefore skip blank disks.
    m_selvane.diskNo = ClientSettings::kSelvaneDiskNo.read(settings).split(QLatin1Char(','));
}

CRecordSettingManager::RecordSettings CRecordSettingManager::recordSettingsCopy()
{
    QMutexLocker lock(&m_mutex);
    return m_record;
}

void CRecordSettingManager::setRecordSettings(const RecordSettings &settings)
{
    QMutexLocker lock(&m_mutex);
    m_record = settings;
}

QStringList CRecordSettingManager::disksCopy()
{
    QMutexLocker lock(&m_mutex);
    return activeDisks();
}

// The first match in list order wins, and the entry is returned exactly as it was configured.
QString CRecordSettingManager::diskHolding(const QString &path, const QStringList &disks)
{
    for (const QString &disk : disks) {
        // An empty disk text names no folder.
        if (!disk.trimmed().isEmpty() && SafePath::isInside(disk, path))
            return disk;
    }
    return QString();
}

QString CRecordSettingManager::recordFolderOn(const QString &disk, int type)
{
    // "/data" and "/data/" both lead to "/data/Records/Local Records" for the main program.
    QString folder = disk;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + (type == HalvoClientType_Selvane ? QStringLiteral("Records/Record Plan")
                                                     : QStringLiteral("Records/Local Records"));
}

bool CRecordSettingManager::isInsideRecordFolders(const QString &path, const QStringList &disks)
{
    for (const QString &disk : disks) {
        if (disk.trimmed().isEmpty())
            continue;
        // Both client types' folders are tested, whichever type is running, so recordings of the
        // other program count too.
        for (const int type : {HalvoClientType_Torvin, HalvoClientType_Selvane}) {
            const QString folder = recordFolderOn(disk, type);
            // The record folder itself does not count, only what lies below it. Both sides are
            // made absolute and cleaned first, so a trailing slash or a "." cannot make the same
            // folder look different.
            if (SafePath::isInside(folder, path) &&
                QDir::cleanPath(QDir(folder).absolutePath()) != QDir::cleanPath(QDir(path).absolutePath()))
                return true;
        }
    }
    return false;
}

SelvaneInfoHolder *CRecordSettingManager::holder(int window, bool create, bool *created)
{
    if (created)
        *created = false;
    auto found = m_windows.find(window);
    if (found != m_windows.end())
        return found->second.get();
    if (!create)
        return nullptr;
    if (created)
        *created = true;
    auto &slot = m_windows[window];
    // Each holder is allocated on its own, so a returned pointer stays valid while other windows
    // are added; it ends when its entry goes, as in forget.
    slot = std::make_unique<SelvaneInfoHolder>(window);
    return slot.get();
}

void CRecordSettingManager::setScheduleActions(const ScheduleActions &actions)
{
    QMutexLocker lock(&m_actionsMutex);
    m_actions = actions;
}

void CRecordSettingManager::ApplyWindow(const SelvaneInfoHolder &holder, const QDateTime &now)
{
    const SelvaneInfoHolder::Decision decision = holder.Apply(now);
    const int window = holder.get().Wnd;
    ScheduleActions actions;
    {
        QMutexLocker lock(&m_actionsMutex);
        // Copied so that the callbacks run without m_actionsMutex; they may take other locks or
        // set new actions without blocking here.
        actions = m_actions;
    }
    // No earlier decision is remembered: each check calls start or stop again, so the callbacks
    // must bear repeats. An unset callback is skipped, since calling an empty std::function
    // throws.
    if (decision == SelvaneInfoHolder::Decision::Start) {
        if (actions.startWindow)
            actions.startWindow(window, m_recordFolder.toLocal8Bit());
    } else if (actions.stopWindow) {
        actions.stopWindow(window);
    }
}

bool CRecordSettingManager::deviceScheduleRecords(const Halvo_SelvaneTimeInfo &time, const QDateTime &now)
{
    // Qt counts Monday as 1 to Sunday as 7 and gives 0 for an invalid date, so the remainder stays
    // within 0 to 6.
    const int day = now.date().dayOfWeek() % 7; // Sunday 0
    const QTime clock = now.time();
    // The second of the day: 08:30:15 gives 28800 + 1800 + 15 = 30615.
    const int t = clock.hour() * 3600 + clock.minute() * 60 + clock.second();
    for (const SelvanePeriod &p : time.Days[day].Periods) {
        // The end is exclusive, so of two periods that meet at 43200 only the second matches at
        // noon, with no gap. The largest t is 86399, which an end of 86400 covers. A period whose
        // end is not above its start never matches, so one that crosses midnight has to be split
        // over two days.
        if ((p.RecordType & HALVO_SELVANE_SCHEDULE_BIT) && p.StartTime <= t && t < p.EndTime)
            return true;
    }
    return false;
}

// Follows the same pattern as ApplyWindow, but addresses a device channel and decides by
// deviceScheduleRecords alone.
void CRecordSettingManager::ApplyDeviceSelvane(const Halvo_SelvaneTimeInfo &time, const QDateTime &now)
{
    ScheduleActions actions;
    {
        QMutexLocker lock(&m_actionsMutex);
        actions = m_actions;
    }
    if (deviceScheduleRecords(time, now)) {
        if (actions.startChannel)
            actions.startChannel(time.DeviceID, time.Channel, m_recordFolder.toLocal8Bit());
    } else if (actions.stopChannel) {
        actions.stopChannel(time.DeviceID, time.Channel);
    }
}
