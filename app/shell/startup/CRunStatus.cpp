#include "CRunStatus.h"

#include "IniFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

namespace {

constexpr int LockWaitMs = 2000;

// A live writer fills a lock file with its owner as it creates it.
constexpr int UnfilledLockMs = 500;

// Whether the lock file exists without naming an owner, and has for at least
// minAgeMs.
bool leftUnfilled(const QString &lockPath, int minAgeMs = UnfilledLockMs)
{
    qint64 pid = 0;
    QString host, program;
    const QFileInfo file(lockPath);
    return file.exists() && !QLockFile(lockPath).getLockInfo(&pid, &host, &program) &&
           file.lastModified().msecsTo(QDateTime::currentDateTimeUtc()) >= minAgeMs;
}

// A writer killed between creating a lock file and writing its owner into it
// leaves a file that names nobody, which QLockFile takes over only by age:
// never for the status lock (not told to go by age, since a hold on a loaded
// machine may be long), after half a minute for QSettings' own lock of
// config.ini, while the status lock stays held. One still unfilled after a
// moment is such a writer's. Removers take turns, as QLockFile's own do, so
// that none removes a file another has made anew since; the turn is taken
// only for such a file, so that a writer killed while it waits for a live
// holder leaves no remover's lock behind.
void removeIfLeftUnfilled(const QString &lockPath)
{
    if (!leftUnfilled(lockPath))
        return;
    QLockFile remover(lockPath + QStringLiteral(".rmlock"));
    if (remover.tryLock(0) && leftUnfilled(lockPath))
        QFile::remove(lockPath);
}

// Held only for one read or one read-and-write; a lock of a process that died
// is taken over at once.
class StatusLock
{
public:
    explicit StatusLock(const QString &path) : m_lock(path)
    {
        m_lock.setStaleLockTime(0);
        // QLockFile's own wait sleeps 100 ms and more between tries, far
        // beyond the 20 ms in which a stop request must be seen.
        const QDeadlineTimer deadline(LockWaitMs);
        while (!(m_held = m_lock.tryLock(0)) && !deadline.hasExpired()) {
            if (m_lock.error() == QLockFile::LockFailedError)
                removeIfLeftUnfilled(path);
            QThread::msleep(1);
        }
    }
    bool held() const { return m_held; }

private:
    QLockFile m_lock;
    bool m_held = false;
};

// Before a write under the status lock: the lock QSettings takes beside the
// file, where a writer that died left it unfilled, goes once it has been so
// for a moment; a live writer's is left to QSettings' own wait.
void clearSettingsLockLeftUnfilled(const QString &iniPath)
{
    const QString lockPath = QFileInfo(iniPath).absoluteFilePath() + QStringLiteral(".lock");
    const QDeadlineTimer deadline(2 * UnfilledLockMs);
    while (leftUnfilled(lockPath, 0) && !deadline.hasExpired()) {
        removeIfLeftUnfilled(lockPath);
        QThread::msleep(5);
    }
}

} // namespace

CRunStatus::CRunStatus(const QString &iniPath) : m_path(iniPath) {}

QString CRunStatus::lockPath() const
{
    return QFileInfo(m_path).absolutePath() + QStringLiteral("/RunStatus.lock");
}

int CRunStatus::read(int fallback) const
{
    const StatusLock lock(lockPath());
    const QVariant value = IniFile(m_path).value(QLatin1String(Key));
    bool ok = false;
    const int status = value.toInt(&ok);
    return ok ? status : fallback;
}

void CRunStatus::reset(int value)
{
    update(value, true);
}

bool CRunStatus::resetOnceAcquired(const std::function<bool()> &acquire, int value)
{
    const StatusLock lock(lockPath());
    if (!acquire())
        return false;
    clearSettingsLockLeftUnfilled(m_path);
    // A status lock held past its wait by a stuck writer must not leave a
    // dead instance's value behind: the new holder writes all the same.
    IniFile(m_path).setValue(QLatin1String(Key), value);
    return true;
}

bool CRunStatus::write(int value)
{
    return update(value, false);
}

bool CRunStatus::update(int value, bool force)
{
    const StatusLock lock(lockPath());
    if (!lock.held())
        return false;
    clearSettingsLockLeftUnfilled(m_path);
    IniFile ini(m_path);
    if (!force && !m_stopAccepted && ini.value(QLatin1String(Key)).toInt() == StopRequest)
        return false;
    ini.setValue(QLatin1String(Key), value);
    return true;
}

bool CRunStatus::requestStop(const QString &iniPath)
{
    CRunStatus status(iniPath);
    return status.update(StopRequest, true);
}
