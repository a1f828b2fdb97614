/*
 * Writes log lines to a text file on a thread of its own. AppendLog queues a line under
 * m_queueMutex, and run moves it out and writes it after releasing the lock, so callers do not
 * wait for the disk. m_stop shares that lock and ends the loop only once the queue is empty.
 */
#include "CWriteLogThread.h"

#include "AppPaths.h"

#include <QDir>

namespace {
constexpr int kStopWaitMs = 10000;
const char kStartLine[] = "--------------------->Torvin Error Info Start<----------------------";
} // namespace

CWriteLogThread::CWriteLogThread() : CWriteLogThread(QDateTime::currentDateTimeUtc().toLocalTime()) {}

CWriteLogThread::CWriteLogThread(const QDateTime &startLocal)
{
    const QString folder = AppPaths::inDataRoot("ErrorLog/");
    QDir dir(folder);
    if (!dir.exists())
        dir.mkdir(folder);
    m_file.setFileName(
        QDir(folder).filePath("Torvin_Error_Log_" + startLocal.toString("yyyy_MM_dd_hh_mm_ss") + ".txt"));
    // Queued before the thread starts, so this is the first line and needs no lock; the file name
    // must be set by then too.
    m_queue.push_back(QString::fromLatin1(kStartLine));
    m_stop = false;
    start(QThread::InheritPriority);
}

CWriteLogThread::~CWriteLogThread()
{
    Stop();
}

void CWriteLogThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stop = true;
        m_queueWake.notify_all();
    }
    // The bounded wait is followed by one without limit, because the thread still uses the queue
    // and the file, which the destructor is about to destroy.
    if (!m_fence.wait(*this, QDeadlineTimer(kStopWaitMs))) {
        quit();
        m_fence.wait(*this);
    }
}

void CWriteLogThread::AppendLog(const QString &text)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // Refusing lines after the stop lets the queue run empty, which run needs in order to end.
    if (m_stop)
        return;
    m_queue.push_back(text);
    m_queueWake.notify_one();
}

void CWriteLogThread::run()
{
    for (;;) {
        QString text;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            if (m_queue.empty()) {
                if (m_stop)
                    break;
                // Sleeps until a line or the stop arrives (both notify under
                // this lock), so an idle log costs nothing and a line is
                // written at once.
                m_queueWake.wait(lock, [this] { return !m_queue.empty() || m_stop; });
                continue;
            }
            text = std::move(m_queue.front());
            m_queue.pop_front();
        }
        WriteLine(text);
    }
    m_fence.markFinished();
}

void CWriteLogThread::WriteLine(const QString &text)
{
    // The file is opened and closed for each line, so it is not held open between lines; when
    // opening fails, that line is dropped.
    if (!m_file.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    m_file.write((text + QStringLiteral("\r\n")).toLocal8Bit());
    m_file.close();
}
