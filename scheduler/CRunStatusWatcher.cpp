/*
 * Polls the run status on the one thread that start() creates and ends it through the shared
 * m_stop flag, which stop() sets from outside and watch() sets itself after reading a stop
 * request.
 */
#include "CRunStatusWatcher.h"

#include "CRunStatus.h"

#include <QThread>

CRunStatusWatcher::CRunStatusWatcher(const QString &iniPath, QObject *parent) : QObject(parent), m_iniPath(iniPath) {}

CRunStatusWatcher::~CRunStatusWatcher()
{
    // stop() gives up after 200 ms, so the wait without a deadline must follow before the QThread
    // is deleted.
    stop();
    if (m_thread) {
        m_fence.wait(*m_thread);
        delete m_thread;
    }
}

void CRunStatusWatcher::start()
{
    if (m_thread)
        return;
    m_stop = false;
    m_thread = QThread::create([this] {
        watch();
        m_fence.markFinished();
    });
    m_thread->start();
}

void CRunStatusWatcher::stop()
{
    m_stop = true;
    if (m_thread)
        m_fence.wait(*m_thread, QDeadlineTimer(200));
}

bool CRunStatusWatcher::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void CRunStatusWatcher::watch()
{
    const CRunStatus status(m_iniPath);
    while (!m_stop) {
        if (status.read(CRunStatus::Running) == CRunStatus::StopRequest) {
            m_stop = true;
            emit stopRequested();
            break;
        }
        QThread::msleep(PeriodMs);
    }
}
