#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Only one instance of a program per data root: a lock file named after the
// application in the data root. A lock left by a process that no longer
// runs is taken over. A process started for a restart waits for the lock of
// the instance that started it.
class CSingleInstance
{
public:
    // The environment entry a restarting instance sets for its successor.
    static constexpr const char *RestartVariable = "TORVIN_RESTART_WAIT_MS";

    explicit CSingleInstance(const QString &appName);
    ~CSingleInstance();

    // True when this process now holds the lock. waitMs > 0 waits that long
    // for another holder to let go.
    bool tryAcquire(int waitMs = 0);
    void release();
    QString lockPath() const { return m_path; }

    // The message that refuses a second instance: "%1 %2" with the
    // application name and the translated "is running".
    static QString runningText(const QString &appName);
    // The wait a restarted process gives its predecessor (0 when not restarted).
    static int restartWaitMs();
    // Starts program detached without arguments, telling it to wait up to
    // waitMs for this instance's lock.
    static bool startSuccessor(const QString &program, int waitMs);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
