#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// What a device's talk session and its configuration session share: a name
// and the device they serve.
class CDeviceSession
{
public:
    CDeviceSession(const QString &name, int32_t deviceId) : m_name(name), m_deviceId(deviceId) {}
    virtual ~CDeviceSession() = default;

    const QString &Name() const { return m_name; }
    int32_t DeviceId() const { return m_deviceId; }

private:
    QString m_name;
    int32_t m_deviceId;
    int32_t m_value1 = -1;
    int32_t m_value2 = -1;
};

// A module's sessions by name, one per device, kept until removed or until
// the map goes. Any thread.
template <typename Session> class DeviceSessionMap
{
public:
    // The session of a name, or with an empty name the first session of the
    // device; a missing one is created under the device id's text.
    Session *FindOrCreate(const QString &name, int32_t deviceId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!name.isEmpty()) {
            const auto it = m_sessions.find(name);
            if (it != m_sessions.end())
                return it->second.get();
        } else {
            for (const auto &entry : m_sessions)
                if (entry.second->DeviceId() == deviceId)
                    return entry.second.get();
        }
        const QString key = name.isEmpty() ? QString::number(deviceId) : name;
        auto &slot = m_sessions[key];
        if (!slot)
            slot = std::make_unique<Session>(key, deviceId);
        return slot.get();
    }
    // Deletes the session of a name (outside the lock); false when none.
    bool Remove(const QString &name)
    {
        std::unique_ptr<Session> removed;
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_sessions.find(name);
        if (it == m_sessions.end())
            return false;
        removed = std::move(it->second);
        m_sessions.erase(it);
        return true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions.clear();
    }
    std::size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sessions.size();
    }

private:
    mutable std::mutex m_mutex;
    std::map<QString, std::unique_ptr<Session>> m_sessions;
};
