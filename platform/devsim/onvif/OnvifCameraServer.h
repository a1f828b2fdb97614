#pragma once

#include "OnvifEventService.h"
#include "OnvifPtzService.h"
#include "OnvifRtspServer.h"
#include "OnvifSoapAnswer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class OnvifXmlNode;
class QTcpServer;

namespace devsim {

struct Device;

// The simulated camera's SOAP endpoint for one fleet device: device, media,
// PTZ and event services over HTTP on the device's own loopback address. It
// checks every UsernameToken digest against the fleet's users, keeps what it
// is sent in the fleet record (clock, reboot in the log) and obeys the
// device's fault knobs: offline or rebooting it stops listening, refused
// logins are answered with a fault, latency delays each answer.
class OnvifCameraServer
{
public:
    using Answer = OnvifSoapAnswer::Answer;

    explicit OnvifCameraServer(int deviceId);
    ~OnvifCameraServer(); // stops and joins

    // Listens on the device's address and port (and RTSP on rtspPort); where
    // a port cannot be bound it takes the next free port above 8000 on the
    // same address, and the fleet (HTTP) or the stream addresses (RTSP) show
    // that port from then on. False when no port is free.
    bool start(int rtspPort = 554);
    void stop();
    int port() const { return m_port.load(); }
    int rtspPort() const { return m_rtsp.port(); }
    OnvifPtzService &ptz() { return m_ptz; }
    OnvifEventService &events() { return m_events; }
    int deviceId() const { return m_deviceId; }

    // One SOAP request body in, one answer out; authorization: the request's
    // HTTP Authorization header (digest), method its HTTP method.
    Answer handle(const QByteArray &request, const QString &path, const QByteArray &authorization = QByteArray(),
                  const QByteArray &method = "POST");

private:
    void serve(qintptr descriptor);
    Answer dispatch(const OnvifXmlNode &action, const Device &d, const QString &user, const QString &path);
    Answer device(const OnvifXmlNode &action, const Device &d, const QString &user);
    Answer snapshot(const QString &path, const QByteArray &authorization);
    bool bindListener(QTcpServer &server, const QString &address, int *port);
    // The user the request proves (UsernameToken or HTTP digest), else empty;
    // *wrong tells a known user's wrong password from no credentials at all.
    QString authenticate(const OnvifXmlNode &envelope, const Device &d, const QByteArray &authorization,
                         const QByteArray &method, const QString &path, bool *wrong);
    QString authenticateDigest(const Device &d, const QByteArray &authorization, const QByteArray &method,
                               const QString &path, bool *wrong);
    // A UsernameToken nonce seen within the last minutes is a replay.
    bool freshNonce(const QByteArray &nonce);
    void noteLogin(const QString &user, bool wrong);
    Answer challenge(bool stale = false);

    const int m_deviceId;
    std::atomic<int> m_port{0};
    OnvifRtspServer m_rtsp;
    OnvifPtzService m_ptz;
    OnvifEventService m_events;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    struct DigestNonce
    {
        qint64 issuedMs = 0;
        quint64 lastCount = 0; // highest nc accepted
    };
    struct Connection
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Connection> m_connections;
    std::mutex m_nonceMutex;
    std::map<QByteArray, qint64> m_seenNonces;        // UsernameToken nonce -> when seen (ms)
    std::map<QByteArray, DigestNonce> m_digestNonces; // nonces this camera issued
    QString m_realm;
};

} // namespace devsim
