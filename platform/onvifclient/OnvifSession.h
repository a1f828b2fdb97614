#pragma once

#include "OnvifHttpDigest.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QString>

#include <atomic>

// The SOAP conversation with one camera: its service addresses, the
// credentials, and the camera's clock offset (taken from
// GetSystemDateAndTime before the first authenticated call, so that the
// UsernameToken's creation time is in the camera's clock). Results are the
// library's codes; answers are only trusted within their caps.
class OnvifSession
{
public:
    enum Service
    {
        Device,
        Media,
        Ptz,
        Events,
        Media2 // Profile T's media service; empty when the camera offers only Media1
    };
    static constexpr int ServiceCount = 5;

    struct DeviceInformation
    {
        QString manufacturer;
        QString model;
        QString firmware;
        QString serial;
        QString hardwareId;
    };

    // One media profile as the camera describes it.
    struct Profile
    {
        QString token;
        QString name;
        QString source; // video source token: profiles of one source are one channel
        bool h265 = false;
        int width = 0;
        int height = 0;
        int fps = 0;
        int bitrate = 0; // kbit/s, 0 when not told
        QString ptz;     // PTZ configuration token, empty without PTZ
    };
    static constexpr int MaxProfiles = 64;

    OnvifSession(const QString &host, int port, const QString &user, const QString &password);

    void setTimeout(int ms) { m_timeoutMs = qMax(1, ms); }
    int timeout() const { return m_timeoutMs; }
    const QString &host() const { return m_host; }
    int port() const { return m_port; }
    qint64 clockOffset() const { return m_credentials.clockOffset; }
    // The service's address (device service when the camera named none).
    QString serviceAddress(Service s) const;

    // Device service.
    int readClock(qint64 *cameraUtc = nullptr); // no authentication; sets the offset
    int deviceInformation(DeviceInformation *out);
    // GetCapabilities, then GetServices when that fails or does not tell Media2.
    int readServices();
    bool hasMedia2() const { return !m_services[Media2].isEmpty(); }
    int alarmInputs() const { return m_alarmInputs; }
    static constexpr int MaxAlarmInputs = 256;
    int networkMac(QString *mac);
    int setClock(qint64 utcSeconds);
    int reboot();
    // Media SetSynchronizationPoint: the profile's stream sends a key picture next.
    int synchronizationPoint(const QString &profileToken);

    // Media service: Media2 where the camera offers it (Media1 has no H.265),
    // else Media1. A camera whose Media2 fails its profiles is read through Media1.
    int profiles(QList<Profile> *out); // at most MaxProfiles
    int streamUri(const QString &profileToken, QString *uri);

    // PTZ service. Velocities in -1..1.
    struct Preset
    {
        QString token;
        QString name;
    };
    static constexpr int MaxPresets = 256;
    int continuousMove(const QString &profile, double pan, double tilt, double zoom);
    int stopMove(const QString &profile);
    int presets(const QString &profile, QList<Preset> *out); // at most MaxPresets
    // token empty: a new preset; *made: the camera's token for it.
    int setPreset(const QString &profile, const QString &name, const QString &token, QString *made);
    int gotoPreset(const QString &profile, const QString &token);
    int removePreset(const QString &profile, const QString &token);

    // Events service: a pull point at *address (on the camera's host), alive until *terminationMs.
    struct Alarm
    {
        bool motion = false; // otherwise a digital input
        QString source;      // the source's token
        bool active = false;
        // The source's state as the subscription starts (PropertyOperation
        // "Initialized"), not a change of it.
        bool initial = false;
    };
    static constexpr int MaxMessages = 100;
    static constexpr int MaxReferenceParameters = 16;
    // A subscription's endpoint reference: its address and the reference
    // parameters that go back as SOAP headers on every request to it.
    struct Subscription
    {
        QString address;
        std::vector<OnvifXmlNode> parameters;
        int lifeSeconds = 0; // as the camera granted it (termination minus current time)
    };
    int createPullPoint(int seconds, Subscription *out);
    int pullMessages(const Subscription &sub, int timeoutSeconds, QList<Alarm> *alarms);
    int renew(Subscription *sub, int seconds); // updates the life granted
    int unsubscribe(const Subscription &sub);

    // One request; on success *answer is the element inside the SOAP body.
    int call(Service s, const char *ns, const QString &action, const OnvifSoapRequest::BodyWriter &body,
             OnvifXmlNode *answer, bool authenticate = true);
    // headers: more header blocks for the envelope.
    int callAt(const QString &address, const char *ns, const QString &action, const OnvifSoapRequest::BodyWriter &body,
               OnvifXmlNode *answer, bool authenticate = true, const OnvifSoapRequest::BodyWriter &headers = {});

    // The library's code for a SOAP fault element.
    static int faultCode(const OnvifXmlNode &fault);
    // A service address is used only when it points at the camera's own host over HTTP.
    static bool onHost(const QString &address, const QString &host, const char *scheme = "http");

    // Raised from another thread to end the request in progress.
    std::atomic<bool> cancel{false};

private:
    int exchange(const QString &address, const char *ns, const QString &action,
                 const OnvifSoapRequest::BodyWriter &body, OnvifXmlNode *answer, bool authenticate,
                 const OnvifSoapRequest::BodyWriter &headers);
    int subscriptionCall(const Subscription &sub, const char *ns, const QString &action, const char *actionUri,
                         const OnvifSoapRequest::BodyWriter &body, OnvifXmlNode *answer);
    int presetCall(const char *action, const QString &profile, const QString &token);
    int profilesOf(Service media, QList<Profile> *out);

    QString m_host;
    int m_port;
    OnvifSoapRequest::Credentials m_credentials;
    OnvifHttpDigest m_digest; // for cameras that want HTTP digest as well
    int m_timeoutMs = 5000;
    QString m_services[ServiceCount];
    int m_alarmInputs = 0;
};
