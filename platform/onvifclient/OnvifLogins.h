#pragma once

#include "OnvifClient.h"
#include "OnvifDevice.h"
#include "OnvifLiveStream.h"

#include <map>
#include <memory>
#include <mutex>

// The library's ONVIF logins and live streams, by handle. Handles start at
// FirstHandle so they never meet the handles of fleet devices answered
// directly. Callbacks run on the library's own threads.
class OnvifLogins
{
public:
    static constexpr int32_t FirstHandle = 1 << 24;

    static OnvifLogins &instance();
    static bool owns(int32_t handle) { return handle >= FirstHandle; }

    void setCallbacks(Onvif_DisconnectCallback disconnect, void *disconnectUser, Onvif_AlarmCallback alarm,
                      void *alarmUser);
    void setTimeout(int ms) { m_timeoutMs = qBound(100, ms, 60000); }
    void clear();

    int32_t login(const QString &host, int port, const QString &user, const QString &password);
    bool logout(int32_t login);
    int32_t identity(int32_t login, void *buffer, int32_t size);
    int32_t param(int32_t login, int32_t command, void *buffer, int32_t size);
    int32_t value(int32_t login, int32_t command, void *buffer, int32_t size);
    int32_t startLive(int32_t login, int channel, int stream, Onvif_DataCallback callback, void *user);
    bool stopLive(int32_t play);
    int32_t ptz(int32_t login, int channel, int command, int value1, bool stop);
    int32_t keyFrame(int32_t login, int channel, int stream);
    int32_t control(int32_t login, int32_t action, const void *buffer, int32_t size);
    int32_t alarms(int32_t login, bool on);

    // The channel table entry of a profile (ONVIF_PROFILE_SIZE bytes at entry).
    static void writeProfileEntry(uint8_t *entry, const OnvifSession::Profile &p, int channels, int channel,
                                  int stream);

private:
    std::shared_ptr<OnvifDevice> device(int32_t login);
    void notifyDisconnect(int32_t login);

    struct Play
    {
        int32_t login = 0;
        std::unique_ptr<OnvifLiveStream> stream;
    };

    std::mutex m_mutex;
    std::map<int32_t, std::shared_ptr<OnvifDevice>> m_devices;
    std::map<int32_t, Play> m_plays;
    int32_t m_next = FirstHandle;
    int m_timeoutMs = 5000;
    Onvif_DisconnectCallback m_disconnect = nullptr;
    void *m_disconnectUser = nullptr;
    Onvif_AlarmCallback m_alarm = nullptr;
    void *m_alarmUser = nullptr;
};
