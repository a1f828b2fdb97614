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
// A live writer fills the lock file with its owner as it creates it.
constexpr int UnfilledLockMs = 500;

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
            removeIfLeftUnfilled(path);
            QThread::msleep(1);
        }
    }
    bool held() const { return m_held; }

private:
    // A writer killed between creating the lock file and writing its owner
    // into it leaves a file that names nobody, which QLockFile never takes
    // over: there is no owner to find gone, and it is not told to go by age,
    // since a hold on a loaded machine may be long. One still unfilled after
    // a moment is such a writer's. Removers take turns, as QLockFile's own
    // do, so that none removes a file another has made anew since.
    void removeIfLeftUnfilled(const QString &path)
    {
        if (m_lock.error() != QLockFile::LockFailedError)
            return;
        QLockFile remover(path + QStringLiteral(".rmlock"));
        if (!remover.tryLock(0))
            return;
        qint64 pid = 0;
        QString host, program;
        const QFileInfo file(path);
        if (!m_lock.getLockInfo(&pid, &host, &program) && file.exists() &&
            file.lastModified().msecsTo(QDateTime::currentDateTimeUtc()) > UnfilledLockMs)
            QFile::remove(path);
    }

    QLockFile m_lock;
    bool m_held = false;
};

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
