// The logged-in user, the user folders and the data center's settings.
#include "CDataCenter.h"

#include "AppPaths.h"
#include "CLogicMdl.h"
#include "CMessageCenter.h"
#include "CRecordSettingManager.h"
#include "ClientSettingsKeys.h"
#include "FixedText.h"
#include "SafePath.h"
#include "UserFolders.h"
#include "connectors/CLoginDeviceMdl.h"
#include "store/CUserStores.h"

#include <QDir>
#include <QSettings>
#include <QSqlDatabase>

#include <cstring>

namespace {
// Atomic, so AccountType can read it without the user mutex. SetLoginUser stores it together with
// the user record.
std::atomic<int> g_accountType{0};
} // namespace

int CDataCenter::AccountType()
{
    return g_accountType.load();
}

QString CDataCenter::UsersFolder()
{
    return UserFolders::parentFor(UserFolders::LocalAccount);
}

// An empty result means that the user has no usable folder; callers have to allow for it.
QString CDataCenter::FolderForUser(const QString &name, int accountType)
{
    // The account type is passed on to UserFolders unchanged, so both sets of constants must have
    // the same values.
    static_assert(UserFolders::LocalAccount == HALVO_USER_ACCOUNT_LOCAL &&
                  UserFolders::CloudAccount == HALVO_USER_ACCOUNT_CLOUD);
    const QString folder = UserFolders::forUser(accountType, name);
    // A name that would lead to a folder outside the data root gives an empty string instead of
    // that path.
    return !folder.isEmpty() && SafePath::isInside(AppPaths::dataRoot(), folder) ? folder : QString();
}

// Switches the user record and, if the folder differs, everything opened from the old folder. The
// order matters: the loader and logins come to rest, record and folder change, the old stores and
// models go, and only then do logins resume. With an unchanged folder, as after a new password,
// just the record is replaced.
void CDataCenter::SetLoginUser(const Halvo_UserInfo &user)
{
    const QString folder = FolderForUser(FixedText::read(user.Name), user.AccountType);
    bool folderChanged = false;
    {
        QMutexLocker lock(&m_userMutex);
        // The mutex is let go before the waits below. A store that the loader is creating may ask
        // for the user folder, which needs this mutex, and the wait would then never end.
        folderChanged = folder != m_userFolder;
    }
    CLoginDeviceMdl *logins = nullptr;
    if (folderChanged) {
        // Stores read the user folder when they are created: stop a load that
        // still reads the previous user's stores.
        WaitLoaderIdle();
        // Logins under way hold the previous user's records: they end before
        // the stores go, and none starts again before the new folder is set.
        CMessageCenter *center = CMessageCenter::Existing();
        // Asks for the existing router only, since GetLogicMdl would create one and start its
        // threads. Without a router there are no logins to suspend.
        CLogicMdl *router = center ? center->ExistingLogicMdl() : nullptr;
        logins = router ? router->LoginDeviceMdl() : nullptr;
        if (logins)
            logins->SuspendForUserChange();
    }
    {
        // Record and folder change under one lock, so a reader of either never sees a half-written
        // value.
        QMutexLocker lock(&m_userMutex);
        std::memcpy(&m_loginUser, &user, sizeof m_loginUser);
        g_accountType.store(user.AccountType);
        m_userFolder = folder;
    }
    if (folderChanged) {
        // A store opened from here on opens in the new folder.
        CUserStores::releasePerUser();
        ResetXmlModels(); // nothing of the previous user's files remains
        // Runs last so that a resumed login meets only stores of the new folder. The pointer is
        // set only if logins were suspended above, which keeps the two calls paired.
        if (logins)
            logins->ResumeAfterUserChange();
    }
}

// Fills the caller's buffer under the lock, so nobody holds a pointer into the shared record. A
// null buffer is handed back as null.
Halvo_UserInfo *CDataCenter::getLoginInfo(Halvo_UserInfo *out) const
{
    if (!out)
        return out;
    QMutexLocker lock(&m_userMutex);
    std::memcpy(out, &m_loginUser, sizeof *out);
    return out;
}

QString CDataCenter::UserFolder() const
{
    QMutexLocker lock(&m_userMutex);
    return m_userFolder;
}

// Without a user folder the settings live directly in the data root.
QString CDataCenter::SettingsBase() const
{
    const QString folder = UserFolder();
    return folder.isEmpty() ? AppPaths::dataRoot() : folder;
}

// Values outside 1 to 7 move to the nearest end: 0 becomes 1 and 9 becomes 7.
void CDataCenter::SetFluencyLevel(int level)
{
    m_fluencyLevel.store(qBound(1, level, 7));
}

// Reads everything into locals first, then publishes it under the user mutex, so the lock is not
// held during file access. The record settings also go to CRecordSettingManager, which keeps the
// active set.
bool CDataCenter::LoadSettings()
{
    const QString base = SettingsBase();
    const QSettings settings(ClientSettings::configFile(base), QSettings::IniFormat);

    QString capture = ClientSettings::kCapturePath.read(settings);
    QString download = ClientSettings::kDownloadPath.read(settings);
    QString alarmRecord = ClientSettings::kAlarmRecordPath.read(settings);
    SetFluencyLevel(ClientSettings::kFluencyLevel.read(settings));

    // Default folders are created; a folder named in the file is not.
    const struct
    {
        // Points at the local variable, so filling in a default below changes the value that is
        // published later.
        QString *folder;
        const char *name;
    } defaults[] = {{&capture, "/pictures"}, {&download, "/downloads"}, {&alarmRecord, "/AlarmRecord"}};
    for (const auto &d : defaults) {
        // An empty setting takes a folder below the settings base: with base /data/u1 an empty
        // capture path becomes /data/u1/pictures.
        if (d.folder->isEmpty()) {
            *d.folder = base + QLatin1String(d.name);
            QDir().mkpath(*d.folder);
        }
    }

    RecordSettingsValues record;
    record.isCover = ClientSettings::kRecordIsCover.read(settings);
    record.leaveSpace = ClientSettings::kRecordLeaveSpace.read(settings);
    record.packageTime = ClientSettings::kRecordPackageTime.read(settings);
    for (const QString &disk : ClientSettings::kRecordDisks.read(settings))
        record.disks.append(disk.toLocal8Bit());

    // The language is read from the file in the data root, so it is the same for all users.
    const QSettings application(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    const QString language = ClientSettings::kLanguage.read(application);

    QMutexLocker lock(&m_userMutex);
    m_capturePath = capture;
    m_downloadPath = download;
    m_alarmRecordPath = alarmRecord;
    m_recordSettings = record;
    m_language = language;
    // Released before the manager is called, so that its work never runs under the user mutex.
    lock.unlock();
    // Starts from the manager's current settings and replaces four fields; its other fields keep
    // their values.
    CRecordSettingManager::RecordSettings active = CRecordSettingManager::Instance()->recordSettingsCopy();
    active.isCover = record.isCover;
    active.leaveSpace = record.leaveSpace;
    active.packageTime = record.packageTime;
    active.disks.clear();
    for (const QByteArray &disk : record.disks)
        active.disks << QString::fromLocal8Bit(disk);
    CRecordSettingManager::Instance()->setRecordSettings(active);
    return true;
}

bool CDataCenter::SavePaths()
{
    // Declared before the lock and therefore destroyed after it: QSettings writes pending changes
    // in its destructor, when the mutex is already free.
    QSettings settings(ClientSettings::configFile(SettingsBase()), QSettings::IniFormat);
    QMutexLocker lock(&m_userMutex);
    ClientSettings::kCapturePath.write(settings, m_capturePath);
    ClientSettings::kRecordPath.write(settings, m_recordPath);
    ClientSettings::kAlarmRecordPath.write(settings, m_alarmRecordPath);
    ClientSettings::kDownloadPath.write(settings, m_downloadPath);
    return true;
}

bool CDataCenter::IsAutoSyncSystemTime() const
{
    const QSettings application(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    return ClientSettings::kAutoSyncSystemTime.read(application);
}

// Has to run before the database is opened, because Qt uses the user name and password at open().
void CDataCenter::SetDatabaseUser(QSqlDatabase &database) const
{
    if (!database.isValid())
        return;
    const QSettings application(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
    const QString word = ClientSettings::kDatabaseWord.read(application);
    database.setUserName(word);
    database.setPassword(word);
}

namespace {

// The value comes in by reference so that the copy is made here, under the lock, and not at the
// call. The result is complete before the lock is released.
QString readLocked(QMutex &mutex, const QString &value)
{
    QMutexLocker lock(&mutex);
    return value;
}

void writeLocked(QMutex &mutex, QString &value, const QString &path)
{
    QMutexLocker lock(&mutex);
    value = path;
}

} // namespace

QString CDataCenter::CapturePath() const
{
    return readLocked(m_userMutex, m_capturePath);
}

// Changes the path in memory only. SavePaths writes it to the settings file, and LoadSettings
// replaces it with what the file holds.
void CDataCenter::SetCapturePath(const QString &path)
{
    writeLocked(m_userMutex, m_capturePath, path);
}

QString CDataCenter::RecordPath() const
{
    return readLocked(m_userMutex, m_recordPath);
}

void CDataCenter::SetRecordPath(const QString &path)
{
    writeLocked(m_userMutex, m_recordPath, path);
}

QString CDataCenter::AlarmRecordPath() const
{
    return readLocked(m_userMutex, m_alarmRecordPath);
}

void CDataCenter::SetAlarmRecordPath(const QString &path)
{
    writeLocked(m_userMutex, m_alarmRecordPath, path);
}

QString CDataCenter::DownloadPath() const
{
    return readLocked(m_userMutex, m_downloadPath);
}

void CDataCenter::SetDownloadPath(const QString &path)
{
    writeLocked(m_userMutex, m_downloadPath, path);
}

QString CDataCenter::Language() const
{
    return readLocked(m_userMutex, m_language);
}

// Returns a copy of the values from the last LoadSettings. Later changes made directly in
// CRecordSettingManager do not show here.
CDataCenter::RecordSettingsValues CDataCenter::RecordSettings() const
{
    QMutexLocker lock(&m_userMutex);
    return m_recordSettings;
}
