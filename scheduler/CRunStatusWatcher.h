#pragma once

#include "ThreadExitFence.h"

#include <QObject>
#include <QString>

#include <atomic>

class QThread;

// Reads the run status every 20 ms on a thread of its own and reports the
// stop request (7) once; every other value is left alone.
class CRunStatusWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int PeriodMs = 20;

    explicit CRunStatusWatcher(const QString &iniPath, QObject *parent = nullptr);
    ~CRunStatusWatcher() override;

    void start();
    // Sets the stop flag and waits up to 200 ms for the thread to end.
    void stop();
    bool isRunning() const;

signals:
    // Emitted on the watcher thread; receivers get it queued.
    void stopRequested();

private:
    void watch();

    QString m_iniPath;
    std::atomic<bool> m_stop{false};
    QThread *m_thread = nullptr;
    // The thread's end, in a form the waits of thread checkers see.
    ThreadExitFence m_fence;
};
