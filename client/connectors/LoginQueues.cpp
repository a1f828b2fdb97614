#include "LoginQueues.h"

#include <algorithm>

void LoginQueues::RemoveLocked(int deviceId)
{
    m_now.erase(std::remove(m_now.begin(), m_now.end(), deviceId), m_now.end());
    m_later.erase(std::remove(m_later.begin(), m_later.end(), deviceId), m_later.end());
}

void LoginQueues::PushNow(int deviceId)
{
    {
        QMutexLocker lock(&m_mutex);
        RemoveLocked(deviceId);
        m_now.push_back(deviceId);
    }
    if (m_pushed)
        m_pushed();
}

void LoginQueues::PushLater(int deviceId)
{
    {
        QMutexLocker lock(&m_mutex);
        RemoveLocked(deviceId);
        m_later.push_back(deviceId);
    }
    if (m_pushed)
        m_pushed();
}

void LoginQueues::Remove(int deviceId)
{
    QMutexLocker lock(&m_mutex);
    RemoveLocked(deviceId);
}

bool LoginQueues::TakeNext(int &deviceId)
{
    QMutexLocker lock(&m_mutex);
    std::deque<int> &from = m_now.empty() ? m_later : m_now;
    if (from.empty())
        return false;
    deviceId = from.front();
    from.pop_front();
    return true;
}

bool LoginQueues::Empty() const
{
    QMutexLocker lock(&m_mutex);
    return m_now.empty() && m_later.empty();
}

void LoginQueues::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_now.clear();
    m_later.clear();
}

std::deque<int> LoginQueues::Now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

std::deque<int> LoginQueues::Later() const
{
    QMutexLocker lock(&m_mutex);
    return m_later;
}
