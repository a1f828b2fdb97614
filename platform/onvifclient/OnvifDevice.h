#pragma once

#include "OnvifAlarmSubscription.h"
#include "OnvifLiveStream.h"
#include "OnvifSession.h"

#include <QStringList>

#include <memory>
#include <mutex>

// One login to a camera over ONVIF: the clock offset, identity, services,
// network MAC and media profiles read at login, and what the library's
// calls do with them. Channel c, stream s is the s-th profile of the c-th
// video source.
class OnvifDevice
{
public:
    OnvifDevice(const QString &host, int port, const QString &user, const QString &password, int timeoutMs);

    // GetSystemDateAndTime, then the authenticated reads; the library's code.
    int login();

    int channels() const { return int(m_sources.size()); }
    const QStringList &sources() const { return m_sources; }
    const OnvifSession::DeviceInformation &information() const { return m_info; }
    const QList<OnvifSession::Profile> &profiles() const { return m_profiles; }
    // The profile of channel and stream (stream falls back to the channel's first), or null.
    const OnvifSession::Profile *profile(int channel, int stream) const;
    bool hasPtz() const;
    int alarmInputs() const { return m_session->alarmInputs(); }
    // The device account, which the camera's RTSP server asks for as well.
    OnvifLiveStream::Account account() const { return {m_user, m_password}; }

    int streamUri(int channel, int stream, QString *uri, const OnvifSession::Profile **used);
    int setClock(qint64 utcSeconds);
    int reboot();
    int keyFrame(int channel, int stream);
    int ptz(int channel, int command, int value1, bool stop);
    int startAlarms(OnvifAlarmSubscription::Sink sink, std::function<void()> lost = {});
    void stopAlarms();

private:
    QString m_host;
    int m_port;
    QString m_user, m_password;
    int m_timeoutMs;
    std::mutex m_mutex; // one request at a time on the session
    std::unique_ptr<OnvifSession> m_session;
    OnvifSession::DeviceInformation m_info;
    QList<OnvifSession::Profile> m_profiles;
    QStringList m_sources;
    std::unique_ptr<OnvifAlarmSubscription> m_alarms;
};
