/*
 * Holds the client callback and its user pointer under one mutex and turns a record-file query
 * into a task for the application thread.
 */
#include "CNetManager.h"

#include "api/CAppThread.h"
#include "api/TaskRecord.h"

#include <QtGlobal>

void CNetManager::setCallback(ClientEventCallback callback, void *user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (callback)
        m_callback = callback;
    if (user)
        m_user = user;
    // Set even when both arguments are null.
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

void CNetManager::QueryRecordFiles(int deviceId, int channel, int64_t begin, int64_t end, int recordType, int serial)
{
    TaskRecord r = TaskRecord::zeroed();
    r.Code = TaskCode::RecordFileQuery;
    r.Kind = TaskKind_Request;
    // Only the low byte of channel and record type is sent: 257 becomes 1.
    r.Param1 = channel & 0xFF;
    r.Param3 = recordType & 0xFF;
    r.Param4 = serial;
    r.DeviceId = deviceId;
    // The devices count record times in 32-bit seconds.
    r.Value2 = int32_t(qBound(int64_t(0), begin, int64_t(INT32_MAX)));
    // Clamped like the begin: a negative time becomes 0, a later one INT32_MAX, instead of
    // wrapping in the cast.
    r.Value3 = int32_t(qBound(int64_t(0), end, int64_t(INT32_MAX)));
    CAppThread::PostTask(r);
}
