/*
 * Runs one stored function on a QThread and marks a fence as the last step of run, on which
 * waitFinished and the destructor wait.
 */
#include "CMyThread.h"

CMyThread::CMyThread(QObject *parent) : QThread(parent) {}

CMyThread::~CMyThread()
{
    if (isRunning())
        exit(0);
    // Must precede the clearing below, since run may still read both members.
    m_fence.wait(*this);
    m_function = nullptr;
    m_argument = nullptr;
}

void CMyThread::setCallback(ThreadFunction function, void *argument)
{
    m_function = function;
    m_argument = argument;
}

void CMyThread::msleep(unsigned long milliseconds)
{
    QThread::msleep(milliseconds);
}

bool CMyThread::waitFinished(QDeadlineTimer deadline)
{
    return m_fence.wait(*this, deadline);
}

void CMyThread::run()
{
    if (m_function)
        m_function(m_argument);
    m_fence.markFinished();
}
