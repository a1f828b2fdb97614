#pragma once

#include "HalvoClient.h"
#include "api/LazySingleton.h"

#include <mutex>

// Keeps a copy of the client callback for the record queries.
class CNetManager : public LazySingleton<CNetManager>
{
public:
    // Keeps each value that is set; a null callback or user leaves the
    // stored one.
    void setCallback(ClientEventCallback callback, void *user);
    bool isSetUp() const;
    ClientEventCallback callback() const;
    void *user() const;

    // Posts the record-file query of a device channel (task 402) and returns
    // at once; each file found comes as event (1,12).
    void QueryRecordFiles(int deviceId, int channel, int64_t begin, int64_t end, int recordType, int serial);

private:
    friend class LazySingleton<CNetManager>;
    CNetManager() = default;

    mutable std::mutex m_mutex;
    ClientEventCallback m_callback = nullptr;
    void *m_user = nullptr;
    bool m_setUp = false;
};
