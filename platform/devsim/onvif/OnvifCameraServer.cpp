#include "OnvifCameraServer.h"

#include "DevSimFleet.h"
#include "OnvifDateTime.h"
#include "OnvifSoapAnswer.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <future>

namespace devsim {
namespace {

constexpr qint64 MaxRequest = 256 * 1024;
constexpr int RequestTimeoutMs = 5000;
constexpr qint64 CreatedWindow = 300; // seconds a UsernameToken may be off the camera's clock

// Hands accepted sockets out as descriptors, so each connection can be
// served by a thread of its own.
class DescriptorServer : public QTcpServer
{
public:
    std::vector<qintptr> pending;

protected:
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};

using OnvifSoapAnswer::fault;
using OnvifSoapAnswer::ok;
const QLatin1String Tds(OnvifSoapRequest::DeviceNs);
const QLatin1String Tt(OnvifSoapRequest::SchemaNs);

QString serviceAddress(const Device &d, int port, const char *service)
{
    return QStringLiteral("http://%1:%2/onvif/%3_service").arg(d.address).arg(port).arg(QLatin1String(service));
}

// The user a request's UsernameToken proves, or an empty string.
QString authenticate(const OnvifXmlNode &envelope, const Device &d)
{
    const OnvifXmlNode *token = envelope.path({QStringLiteral("Header"), QStringLiteral("Security")});
    token = token ? token->child(QStringLiteral("UsernameToken")) : nullptr;
    if (!token)
        return QString();
    const QString name = token->textAt({QStringLiteral("Username")});
    const OnvifXmlNode *password = token->child(QStringLiteral("Password"));
    const QByteArray nonce = QByteArray::fromBase64(token->textAt({QStringLiteral("Nonce")}).toLatin1());
    const QByteArray created = token->textAt({QStringLiteral("Created")}).toLatin1();
    const User *u = d.findUser(name);
    if (!u || u->locked || !password || !password->attribute(QStringLiteral("Type")).endsWith(QLatin1String("Digest")))
        return QString();
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(created), Qt::ISODateWithMs);
    const qint64 now = QDateTime::currentSecsSinceEpoch() + d.clockOffset;
    if (!when.isValid() || qAbs(when.toSecsSinceEpoch() - now) > CreatedWindow)
        return QString();
    const QByteArray expected = OnvifSoapRequest::passwordDigest(nonce, created, u->password.toUtf8());
    return expected == password->text.toLatin1() ? name : QString();
}

} // namespace

OnvifCameraServer::OnvifCameraServer(int deviceId) : m_deviceId(deviceId), m_rtsp(deviceId), m_events(deviceId) {}

OnvifCameraServer::~OnvifCameraServer()
{
    stop();
}

bool OnvifCameraServer::bindListener(QTcpServer &server, const QString &address, int *port)
{
    const QHostAddress host(address);
    if (server.listen(host, quint16(*port)))
        return true;
    for (int p = 8001; p < 65536; ++p)
        if (server.listen(host, quint16(p))) {
            *port = p;
            return true;
        }
    return false;
}

bool OnvifCameraServer::start(int rtspPort)
{
    if (m_acceptThread.joinable())
        return m_port.load() > 0;
    Device d;
    if (!Fleet::instance().device(m_deviceId, &d) || !m_rtsp.start(rtspPort))
        return false;
    m_stop = false;
    std::promise<int> bound;
    std::future<int> result = bound.get_future();
    m_acceptThread = std::thread([this, d, &bound] {
        DescriptorServer server;
        int port = d.port;
        if (!bindListener(server, d.address, &port)) {
            bound.set_value(0);
            return;
        }
        m_port = port;
        bound.set_value(port);
        while (!m_stop.load()) {
            // Offline or rebooting, the camera does not listen at all.
            const bool up = Fleet::instance().online(m_deviceId);
            if (!up && server.isListening())
                server.close();
            if (up && !server.isListening() && !server.listen(QHostAddress(d.address), quint16(port))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (!server.isListening()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            server.waitForNewConnection(10);
            for (qintptr fd : server.pending) {
                std::lock_guard<std::mutex> lk(m_mutex);
                // Finished connections are joined as new ones come.
                for (auto it = m_connections.begin(); it != m_connections.end();) {
                    if (it->done->load()) {
                        it->thread.join();
                        it = m_connections.erase(it);
                    } else {
                        ++it;
                    }
                }
                auto done = std::make_shared<std::atomic<bool>>(false);
                m_connections.push_back({std::thread([this, fd, done] {
                                             serve(fd);
                                             *done = true;
                                         }),
                                         done});
            }
            server.pending.clear();
        }
    });
    const int port = result.get();
    if (port > 0) {
        // On the caller's thread: it may hold the fleet's lock.
        if (port != d.port)
            Fleet::instance().update(m_deviceId, [port](Device &x) { x.port = port; });
        return true;
    }
    m_acceptThread.join();
    m_rtsp.stop();
    return false;
}

void OnvifCameraServer::stop()
{
    m_stop = true;
    m_events.shutdown();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::list<Connection> connections;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        connections.swap(m_connections);
    }
    for (auto &c : connections)
        c.thread.join();
    m_rtsp.stop();
}

void OnvifCameraServer::serve(qintptr descriptor)
{
    QTcpSocket s;
    if (!s.setSocketDescriptor(descriptor))
        return;
    QElapsedTimer clock;
    clock.start();
    QByteArray in;
    qsizetype headerEnd = -1;
    qint64 length = 0;
    QString path;
    auto reply = [&](const Answer &a) {
        static const QHash<int, QByteArray> reasons = {
            {200, "OK"}, {400, "Bad Request"}, {413, "Payload Too Large"}, {500, "Internal Server Error"}};
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasons.value(a.status, "Error") +
                         "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                         QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        s.write(out);
        while (s.bytesToWrite() > 0 && s.waitForBytesWritten(1000)) {
        }
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(200);
        if (a.after)
            a.after();
    };
    while (!m_stop.load() && clock.elapsed() < RequestTimeoutMs) {
        if (!s.waitForReadyRead(50)) {
            if (s.state() != QAbstractSocket::ConnectedState)
                return;
            continue;
        }
        in += s.readAll();
        if (in.size() > MaxRequest + 16 * 1024) {
            reply(fault(413, "Sender", "InvalidArgVal", QStringLiteral("Request too large")));
            return;
        }
        if (headerEnd < 0) {
            headerEnd = in.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            const QList<QByteArray> lines = in.left(headerEnd).split('\n');
            path = QString::fromLatin1(lines.value(0).split(' ').value(1));
            for (const QByteArray &line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (length < 0 || length > MaxRequest) {
                reply(fault(413, "Sender", "InvalidArgVal", QStringLiteral("Request too large")));
                return;
            }
        }
        if (in.size() - (headerEnd + 4) >= length) {
            reply(handle(in.mid(headerEnd + 4, length), path));
            return;
        }
    }
}

OnvifCameraServer::Answer OnvifCameraServer::handle(const QByteArray &request, const QString &path)
{
    Fleet &fleet = Fleet::instance();
    Device d;
    if (!fleet.device(m_deviceId, &d))
        return fault(500, "Receiver", "Action", QStringLiteral("No such device"));
    fleet.answerDelay(m_deviceId);
    OnvifXmlNode root;
    const OnvifXmlNode *body = nullptr;
    if (!OnvifXmlNode::parse(request, &root) || root.name != QLatin1String("Envelope") ||
        !(body = root.child(QStringLiteral("Body"))) || body->children.empty())
        return fault(400, "Sender", "WellFormed", QStringLiteral("Not a SOAP request"));
    const OnvifXmlNode &action = body->children.front();
    // The clock is readable before login: clients take their offset from it.
    if (action.name == QLatin1String("GetSystemDateAndTime"))
        return dispatch(action, d, QString(), path);
    if (d.faults.refuseLogin)
        return OnvifSoapAnswer::notAuthorized();
    const QString user = authenticate(root, d);
    if (user.isEmpty())
        return OnvifSoapAnswer::notAuthorized();
    return dispatch(action, d, user, path);
}

OnvifCameraServer::Answer OnvifCameraServer::dispatch(const OnvifXmlNode &action, const Device &d, const QString &user,
                                                      const QString &path)
{
    static const QStringList events = {QStringLiteral("CreatePullPointSubscription"), QStringLiteral("PullMessages"),
                                       QStringLiteral("Renew"), QStringLiteral("Unsubscribe")};
    Fleet &fleet = Fleet::instance();
    const QString &name = action.name;
    static const QStringList moves = {QStringLiteral("SystemReboot"), QStringLiteral("ContinuousMove"),
                                      QStringLiteral("Stop"), QStringLiteral("GotoPreset"),
                                      QStringLiteral("RemovePreset")};
    const bool changes = name.startsWith(QLatin1String("Set")) || moves.contains(name);
    if (fleet.forcedError(m_deviceId, changes ? QStringLiteral("control") : QStringLiteral("getconfig")))
        return fault(500, "Receiver", "Action", QStringLiteral("The device refused the operation"));
    const int port = m_port.load();
    if (events.contains(name))
        return m_events.handle(action, path, d, port);

    if (name == QLatin1String("GetSystemDateAndTime")) {
        const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(d.clockOffset);
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetSystemDateAndTimeResponse"));
            w.writeStartElement(Tds, QStringLiteral("SystemDateAndTime"));
            w.writeTextElement(Tt, QStringLiteral("DateTimeType"), QStringLiteral("Manual"));
            w.writeTextElement(Tt, QStringLiteral("DaylightSavings"), QStringLiteral("false"));
            OnvifDateTime::write(w, Tt, QStringLiteral("UTCDateTime"), now);
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("SetSystemDateAndTime")) {
        const qint64 utc = OnvifDateTime::read(action.child(QStringLiteral("UTCDateTime")));
        if (utc < 0)
            return fault(400, "Sender", "InvalidArgVal", QStringLiteral("Invalid date or time"));
        const qint64 offset = utc - QDateTime::currentSecsSinceEpoch();
        fleet.update(m_deviceId, [&](Device &x) {
            x.clockOffset = offset;
            x.log.append({QDateTime::currentSecsSinceEpoch() + offset, QStringLiteral("SetTime"), user,
                          QStringLiteral("SetSystemDateAndTime")});
        });
        return ok(
            [](QXmlStreamWriter &w) { w.writeEmptyElement(Tds, QStringLiteral("SetSystemDateAndTimeResponse")); });
    }
    if (name == QLatin1String("SystemReboot")) {
        Answer a = ok([](QXmlStreamWriter &w) {
            w.writeTextElement(Tds, QStringLiteral("SystemRebootResponse"), QString());
            w.writeTextElement(Tds, QStringLiteral("Message"), QStringLiteral("Rebooting"));
        });
        const int id = m_deviceId;
        a.after = [id] { Fleet::instance().reboot(id); };
        return a;
    }
    if (name == QLatin1String("GetDeviceInformation")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetDeviceInformationResponse"));
            w.writeTextElement(Tds, QStringLiteral("Manufacturer"), QStringLiteral("Devsim"));
            w.writeTextElement(Tds, QStringLiteral("Model"), d.name);
            w.writeTextElement(Tds, QStringLiteral("FirmwareVersion"), d.firmware);
            w.writeTextElement(Tds, QStringLiteral("SerialNumber"), d.serial);
            w.writeTextElement(Tds, QStringLiteral("HardwareId"), d.uuid);
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetCapabilities")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetCapabilitiesResponse"));
            w.writeStartElement(Tds, QStringLiteral("Capabilities"));
            const char *services[][2] = {
                {"Device", "device"}, {"Events", "events"}, {"Media", "media"}, {"PTZ", "ptz"}};
            for (const auto &s : services) {
                w.writeStartElement(Tt, QLatin1String(s[0]));
                w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, s[1]));
                if (&s == &services[0]) {
                    w.writeStartElement(Tt, QStringLiteral("IO"));
                    w.writeTextElement(Tt, QStringLiteral("InputConnectors"), QString::number(d.alarmIn));
                    w.writeTextElement(Tt, QStringLiteral("RelayOutputs"), QString::number(d.alarmOut));
                    w.writeEndElement();
                }
                w.writeEndElement();
            }
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetServices")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetServicesResponse"));
            const char *services[][2] = {{OnvifSoapRequest::DeviceNs, "device"},
                                         {OnvifSoapRequest::MediaNs, "media"},
                                         {OnvifSoapRequest::PtzNs, "ptz"},
                                         {OnvifSoapRequest::EventsNs, "events"}};
            for (const auto &s : services) {
                w.writeStartElement(Tds, QStringLiteral("Service"));
                w.writeTextElement(Tds, QStringLiteral("Namespace"), QLatin1String(s[0]));
                w.writeTextElement(Tds, QStringLiteral("XAddr"), serviceAddress(d, port, s[1]));
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetNetworkInterfaces")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetNetworkInterfacesResponse"));
            w.writeStartElement(Tds, QStringLiteral("NetworkInterfaces"));
            w.writeAttribute(QStringLiteral("token"), QStringLiteral("eth0"));
            w.writeTextElement(Tt, QStringLiteral("Enabled"), QStringLiteral("true"));
            w.writeStartElement(Tt, QStringLiteral("Info"));
            w.writeTextElement(Tt, QStringLiteral("Name"), QStringLiteral("eth0"));
            w.writeTextElement(Tt, QStringLiteral("HwAddress"), d.mac);
            w.writeTextElement(Tt, QStringLiteral("MTU"), QStringLiteral("1500"));
            w.writeEndElement();
            w.writeStartElement(Tt, QStringLiteral("IPv4"));
            w.writeTextElement(Tt, QStringLiteral("Enabled"), QStringLiteral("true"));
            w.writeStartElement(Tt, QStringLiteral("Config"));
            w.writeStartElement(Tt, QStringLiteral("Manual"));
            w.writeTextElement(Tt, QStringLiteral("Address"), d.address);
            w.writeTextElement(Tt, QStringLiteral("PrefixLength"), QStringLiteral("8"));
            w.writeEndElement();
            w.writeTextElement(Tt, QStringLiteral("DHCP"), QStringLiteral("false"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    return media(action, d);
}

// The media service: two profiles per channel (main and sub stream), each
// with its encoder and, on cameras, the channel's PTZ configuration.
OnvifCameraServer::Answer OnvifCameraServer::media(const OnvifXmlNode &action, const Device &d)
{
    const QLatin1String trt(OnvifSoapRequest::MediaNs);
    const int channels = qMax(1, d.channels());
    auto profileOf = [&](const QString &token, int *channel, int *stream) {
        const QStringList parts = token.split(QLatin1Char('_'));
        bool ok1 = false, ok2 = false;
        *channel = parts.value(1).toInt(&ok1);
        *stream = parts.value(2).toInt(&ok2);
        return parts.size() == 3 && parts[0] == QLatin1String("Profile") && ok1 && ok2 && *channel >= 0 &&
               *channel < channels && (*stream == 0 || *stream == 1);
    };
    if (action.name == QLatin1String("GetProfiles")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(trt, QStringLiteral("GetProfilesResponse"));
            for (int c = 0; c < channels; ++c)
                for (int s = 0; s < 2; ++s) {
                    const bool h265 = s == 0 ? d.mainH265 : d.subH265;
                    w.writeStartElement(trt, QStringLiteral("Profiles"));
                    w.writeAttribute(QStringLiteral("token"), QStringLiteral("Profile_%1_%2").arg(c).arg(s));
                    w.writeAttribute(QStringLiteral("fixed"), QStringLiteral("true"));
                    w.writeTextElement(Tt, QStringLiteral("Name"),
                                       QStringLiteral("ch%1 %2").arg(c + 1).arg(s == 0 ? "main" : "sub"));
                    w.writeStartElement(Tt, QStringLiteral("VideoSourceConfiguration"));
                    w.writeAttribute(QStringLiteral("token"), QStringLiteral("VideoSourceConfig_%1").arg(c));
                    w.writeTextElement(Tt, QStringLiteral("Name"), QStringLiteral("source %1").arg(c + 1));
                    w.writeTextElement(Tt, QStringLiteral("SourceToken"), QStringLiteral("VideoSource_%1").arg(c));
                    w.writeEndElement();
                    w.writeStartElement(Tt, QStringLiteral("VideoEncoderConfiguration"));
                    w.writeAttribute(QStringLiteral("token"), QStringLiteral("Encoder_%1_%2").arg(c).arg(s));
                    w.writeTextElement(Tt, QStringLiteral("Encoding"),
                                       h265 ? QStringLiteral("H265") : QStringLiteral("H264"));
                    w.writeStartElement(Tt, QStringLiteral("Resolution"));
                    w.writeTextElement(Tt, QStringLiteral("Width"), QString::number(s == 0 ? 1280 : 640));
                    w.writeTextElement(Tt, QStringLiteral("Height"), QString::number(s == 0 ? 720 : 360));
                    w.writeEndElement();
                    w.writeStartElement(Tt, QStringLiteral("RateControl"));
                    w.writeTextElement(Tt, QStringLiteral("FrameRateLimit"), QStringLiteral("25"));
                    w.writeTextElement(Tt, QStringLiteral("BitrateLimit"), QString::number(s == 0 ? 2048 : 512));
                    w.writeEndElement();
                    w.writeEndElement();
                    if (d.kind == KindIpc) {
                        w.writeStartElement(Tt, QStringLiteral("PTZConfiguration"));
                        w.writeAttribute(QStringLiteral("token"), QStringLiteral("PtzConfig_%1").arg(c));
                        w.writeTextElement(Tt, QStringLiteral("NodeToken"), QStringLiteral("PtzNode_%1").arg(c));
                        w.writeEndElement();
                    }
                    w.writeEndElement();
                }
            w.writeEndElement();
        });
    }
    if (action.name == QLatin1String("GetStreamUri")) {
        int c = 0, s = 0;
        if (!profileOf(action.textAt({QStringLiteral("ProfileToken")}), &c, &s))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        const QString uri =
            QStringLiteral("rtsp://%1:%2%3").arg(d.address).arg(m_rtsp.port()).arg(OnvifRtspServer::mountPath(c, s));
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(trt, QStringLiteral("GetStreamUriResponse"));
            w.writeStartElement(trt, QStringLiteral("MediaUri"));
            w.writeTextElement(Tt, QStringLiteral("Uri"), uri);
            w.writeTextElement(Tt, QStringLiteral("InvalidAfterConnect"), QStringLiteral("false"));
            w.writeTextElement(Tt, QStringLiteral("InvalidAfterReboot"), QStringLiteral("false"));
            w.writeTextElement(Tt, QStringLiteral("Timeout"), QStringLiteral("PT0S"));
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (action.name == QLatin1String("SetSynchronizationPoint")) {
        // The clips are encoded beforehand: the request is kept in the log,
        // and every new RTSP client starts at a key picture anyway.
        int c = 0, s = 0;
        const QString token = action.textAt({QStringLiteral("ProfileToken")});
        if (!profileOf(token, &c, &s))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        Fleet::instance().update(m_deviceId, [&](Device &x) {
            x.log.append(
                {QDateTime::currentSecsSinceEpoch() + x.clockOffset, QStringLiteral("KeyFrame"), QString(), token});
        });
        return ok(
            [&](QXmlStreamWriter &w) { w.writeEmptyElement(trt, QStringLiteral("SetSynchronizationPointResponse")); });
    }
    if (action.name == QLatin1String("ContinuousMove") || action.name == QLatin1String("Stop") ||
        action.name.endsWith(QLatin1String("Preset")) || action.name == QLatin1String("GetPresets")) {
        int c = 0, s = 0;
        if (!profileOf(action.textAt({QStringLiteral("ProfileToken")}), &c, &s))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        if (d.kind != KindIpc)
            return fault(400, "Sender", "NoPTZProfile", QStringLiteral("The profile has no PTZ"));
        return m_ptz.handle(action, c);
    }
    return fault(400, "Sender", "ActionNotSupported", QStringLiteral("Unknown action"));
}

} // namespace devsim
