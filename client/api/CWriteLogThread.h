#pragma once

#include "LazySingleton.h"
#include "ThreadExitFence.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

// The library's error log: one file per run in ErrorLog/ of the data root.
// Any thread hands a line to AppendLog and returns at once; the log thread
// appends the lines in the order they were handed in.
class CWriteLogThread : public QThread, public LazySingleton<CWriteLogThread>
{
public:
    // Instance() starts the thread on first use; UnInstance() stops and
    // deletes it.
    using LazySingleton<CWriteLogThread>::Instance;
    using LazySingleton<CWriteLogThread>::UnInstance;

    // Named after the current local time.
    CWriteLogThread();
    // Starts the thread; the file is named after startLocal (local time).
    explicit CWriteLogThread(const QDateTime &startLocal);
    // Writes what was handed in before, refuses later lines, then stops.
    ~CWriteLogThread() override;

    void AppendLog(const QString &text);
    // Sets the stop flag (later lines are refused) and waits for the thread
    // to write what was queued before.
    void Stop();
    QString FilePath() const { return m_file.fileName(); }

protected:
    void run() override;

private:
    void WriteLine(const QString &text);

    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<QString> m_queue;
    bool m_stop = false;
    QFile m_file;
    ThreadExitFence m_fence;
};
