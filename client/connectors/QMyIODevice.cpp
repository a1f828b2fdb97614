/*
 * Passes each captured block to the stored callback while holding the lock that SetCallback also
 * takes, so a callback must never call SetCallback on its own device.
 */
#include "QMyIODevice.h"

#include <climits>

QMyIODevice::QMyIODevice(QObject *parent) : QIODevice(parent) {}

void QMyIODevice::SetCallback(BlockCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = callback;
    m_user = user;
}

qint64 QMyIODevice::readData(char *, qint64)
{
    return 0;
}

qint64 QMyIODevice::writeData(const char *data, qint64 size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_callback && m_user && size > 0)
        m_callback(data, int(size > INT_MAX ? INT_MAX : size), m_user);
    return size;
}
