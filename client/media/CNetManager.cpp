#include "CNetManager.h"

void CNetManager::setCallback(ClientEventCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (callback)
        m_callback = callback;
    if (user)
        m_user = user;
    m_setUp = true;
}

bool CNetManager::isSetUp() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_setUp;
}

ClientEventCallback CNetManager::callback() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callback;
}

void *CNetManager::user() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_user;
}
