/*
 * Guards a program's single instance with a lock file in the data root, and hands over on restart
 * through an environment entry that startSuccessor writes and restartWaitMs reads in the new
 * process.
 */
#include "CSingleInstance.h"

#include "AppPaths.h"
#include "SafePath.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>

CSingleInstance::CSingleInstance(const QString &appName)
    : m_path(AppPaths::inDataRoot(SafePath::component(appName) + QStringLiteral(".lock"))),
      m_lock(std::make_unique<QLockFile>(m_path))
{
    // Never stale by age: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
}

CSingleInstance::~CSingleInstance() = default;

bool CSingleInstance::tryAcquire(int waitMs)
{
    // QLockFile would wait forever on a negative timeout, so such values become a single try.
    return m_lock->tryLock(waitMs > 0 ? waitMs : 0);
}

void CSingleInstance::release()
{
    m_lock->unlock();
}

QString CSingleInstance::runningText(const QString &appName)
{
    return QStringLiteral("%1 %2").arg(appName, QCoreApplication::translate("main", "is running"));
}

int CSingleInstance::restartWaitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(RestartVariable, &ok);
    return ok && ms > 0 ? ms : 0;
}

bool CSingleInstance::startSuccessor(const QString &program, int waitMs)
{
    QProcess process;
    process.setProgram(program);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy, so this process's own environment stays unchanged.
    env.insert(QLatin1String(RestartVariable), QString::number(waitMs));
    process.setProcessEnvironment(env);
    // The lock is not released here; the successor gets it only once this instance lets go.
    return process.startDetached();
}
