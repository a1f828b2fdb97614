/*
 * Plays one ONVIF camera over HTTP: an accept thread owns the listening socket and gives each
 * accepted connection a thread of its own, which reads one request, answers it and closes. serve()
 * collects the bytes of the request; a GET goes to snapshot(), other methods to handle(), which
 * parses the SOAP envelope, checks the login and passes the first element of the body to
 * dispatch(). From there the media, event and PTZ services answer what is theirs, and device()
 * takes the rest. Requests read a Device filled in from the fleet at their start, so a change has
 * to go back through Fleet::update(). m_mutex guards the connection list and m_nonceMutex the two
 * nonce tables; stop() joins the threads before the members they use are destroyed.
 */
#include "OnvifCameraServer.h"

#include "DevSimFleet.h"
#include "OnvifDateTime.h"
#include "OnvifDiscoveryResponder.h"
#include "OnvifMediaService.h"
#include "OnvifSoapAnswer.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <future>

namespace devsim {
namespace {

// Limits a declared Content-Length and the decoded size of a chunked body, 262144 bytes each. The
// raw buffer in serve() may grow 16 KiB beyond it to leave room for the header.
constexpr qint64 MaxRequest = 256 * 1024;
// Counted from the start of the connection, not from the last byte: a request still incomplete by
// then is dropped without an answer.
constexpr int RequestTimeoutMs = 5000;
constexpr qint64 CreatedWindow = 300;                      // seconds a UsernameToken may be off the camera's clock
// Twice the window, because a token dated 300 s ahead passes the time check from now until 300 s
// after its date, 600 s in all. With a shorter memory the same token could be used again near the
// end of that span.
constexpr qint64 NonceMemoryMs = CreatedWindow * 2 * 1000; // a nonce stays refused this long
constexpr qint64 DigestNonceMs = 300 * 1000;               // an issued digest nonce is good this long
constexpr size_t MaxDigestNonces = 1024;                   // issued nonces kept at most

// Hands accepted sockets out as descriptors, so each connection can be
// served by a thread of its own.
class DescriptorServer : public QTcpServer
{
public:
    // Filled during waitForNewConnection() and emptied by the accept loop on the same thread, so
    // it needs no lock.
    std::vector<qintptr> pending;

protected:
    // The base class would build a QTcpSocket here, on the accept thread. A socket belongs to the
    // thread that creates it, so only the descriptor is kept and serve() makes the socket on its
    // own thread.
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};

using OnvifSoapAnswer::fault;
using OnvifSoapAnswer::ok;
const QLatin1String Tds(OnvifSoapRequest::DeviceNs);
const QLatin1String Tt(OnvifSoapRequest::SchemaNs);

// Plain character arrays, not static Qt objects: connection threads may
// still answer while the process runs its exit handlers.
const char *reasonPhrase(int status)
{
    // A status without a case of its own still gets a phrase, so the status line keeps its three
    // parts. A new status used in an Answer should get its case here.
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    default:
        return "Error";
    }
}

// Compares whole names, case included: "getservices" does not match "GetServices".
bool oneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (name == QLatin1String(n))
            return true;
    return false;
}

// Operations a client may call before it logs in: it takes the clock offset
// and the service addresses from them.
bool preAuthentication(const QString &name)
{
    // handle() asks this before it looks at credentials and then dispatches with an empty user
    // name. A name added here is therefore answered without a login, and its handler must cope
    // with the empty user.
    return oneOf(name, {"GetSystemDateAndTime", "GetCapabilities", "GetServices", "GetWsdlUrl"});
}

// The hex text, not the raw hash, is what the digest formula feeds into the next hash and what the
// client's response is compared with, so the lower case of toHex() matters.
QByteArray md5Hex(const QByteArray &in)
{
    return QCryptographicHash::hash(in, QCryptographicHash::Md5).toHex();
}

// The name="value" pairs of a digest Authorization header.
QHash<QByteArray, QByteArray> digestFields(const QByteArray &header)
{
    // Parsing starts at the space after the scheme word: Digest username="joe", nc=00000001 gives
    // username = joe and nc = 00000001. An empty header has no space and gives an empty table, by
    // which handle() tells a token login from a digest one.
    QHash<QByteArray, QByteArray> out;
    int i = header.indexOf(' ');
    while (i >= 0 && i < header.size()) {
        while (i < header.size() && (header[i] == ' ' || header[i] == ','))
            ++i;
        const int eq = header.indexOf('=', i);
        if (eq < 0)
            break;
        // Names are stored in lower case, so lookups such as value("nonce") work however the
        // client writes them. Values keep their case, since they go into the hash.
        const QByteArray key = header.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray value;
        // A quoted value runs to the next quote and may hold commas, as a uri can. If the closing
        // quote is missing, parsing ends and the pairs found so far are kept.
        if (i < header.size() && header[i] == '"') {
            const int close = header.indexOf('"', i + 1);
            if (close < 0)
                break;
            value = header.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            // A bare value such as nc=00000001 ends at the next comma; without one, the length -1
            // makes mid() take the rest of the header.
            const int comma = header.indexOf(',', i);
            value = header.mid(i, comma < 0 ? -1 : comma - i).trimmed();
            i = comma < 0 ? header.size() : comma;
        }
        // A name that comes twice keeps its last value.
        out.insert(key, value);
    }
    return out;
}

// A chunked body decoded; false while it is incomplete. *bad on a malformed one.
bool unchunk(const QByteArray &in, qsizetype from, QByteArray *body, bool *bad)
{
    // serve() calls this again with the whole buffer each time more bytes arrive, so decoding
    // starts afresh and what an earlier call appended has to go.
    body->clear();
    qsizetype at = from;
    for (;;) {
        // Traced on "5\r\nhello\r\n0\r\n\r\n" from position 0: the size line ends at 1, the data
        // starts at 3, and at moves on to 10. There the size is 0, at becomes 13, and the line end
        // found at 13 completes the body "hello".
        const qsizetype eol = in.indexOf("\r\n", at);
        if (eol < 0)
            return false;
        bool ok = false;
        // Sizes are hexadecimal, and what follows a semicolon is an extension that is dropped:
        // "1a;x=y" means 26 bytes.
        const qint64 size = in.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        // The size alone is compared with the limit before it is added to what is already decoded,
        // so a huge number cannot overflow the sum.
        if (!ok || size < 0 || size > MaxRequest || body->size() + size > MaxRequest) {
            *bad = true;
            return false;
        }
        at = eol + 2;
        if (size == 0)
            return in.indexOf("\r\n", at) >= 0; // the (empty) trailer ends with a blank line
        // The chunk counts only when its data and the two bytes of its line end are there.
        // Returning false with *bad untouched tells serve() to read on.
        if (in.size() < at + size + 2)
            return false;
        body->append(in.mid(at, size));
        at += size + 2;
    }
}

// The port is passed in because it must be the one really bound. For "media" the path is
// /onvif/media_service, the form serviceOfPath() recognises when the client calls back.
QString serviceAddress(const Device &d, int port, const char *service)
{
    return QStringLiteral("http://%1:%2/onvif/%3_service").arg(d.address).arg(port).arg(QLatin1String(service));
}

struct Service
{
    // Names the service in GetServices and is also the namespace its GetServiceCapabilities answer
    // is written in.
    const char *ns;
    const char *path; // "<path>_service"
    // Reported by GetServices as the service's Major and Minor version.
    int major, minor;
};

constexpr const char *ImagingNs = "http://www.onvif.org/ver20/imaging/wsdl";
// The device service has to stay first, as serviceOfPath() falls back to entry 0. GetServices
// lists the services in this order, leaving out "ptz" for devices that are not KindIpc.
const Service Services[] = {{OnvifSoapRequest::DeviceNs, "device", 2, 60},  {OnvifSoapRequest::MediaNs, "media", 2, 60},
                            {OnvifSoapRequest::Media2Ns, "media2", 16, 12}, {OnvifSoapRequest::PtzNs, "ptz", 2, 60},
                            {OnvifSoapRequest::EventsNs, "events", 2, 60},  {ImagingNs, "imaging", 2, 60}};

const Service &serviceOfPath(const QString &path)
{
    // The slash and the "_service" are part of the match, so "media" is not found in
    // /onvif/media2_service. A path that names no service counts as the device service.
    for (const Service &s : Services)
        if (path.contains(QLatin1String("/") + QLatin1String(s.path) + QLatin1String("_service")))
            return s;
    return Services[0];
}

// Writes attributes, so it has to be called directly after the element was started and before any
// child or text. After writeEmptyElement() they go to that empty element.
void writeFlags(QXmlStreamWriter &w, std::initializer_list<std::pair<const char *, const char *>> flags)
{
    for (const auto &f : flags)
        w.writeAttribute(QLatin1String(f.first), QLatin1String(f.second));
}

// A service's Capabilities element, as GetServiceCapabilities and
// GetServices with IncludeCapability write it.
void writeCapabilities(QXmlStreamWriter &w, const Service &s, const Device &d)
{
    // The element and its children take the service's own namespace, so one function can serve the
    // whole table. The service is told by its path, where qstrcmp() gives 0 for equal strings.
    const QLatin1String ns(s.ns);
    w.writeStartElement(ns, QStringLiteral("Capabilities"));
    if (!qstrcmp(s.path, "device")) {
        w.writeEmptyElement(ns, QStringLiteral("Network"));
        writeFlags(w, {{"IPFilter", "false"},
                       {"ZeroConfiguration", "false"},
                       {"IPVersion6", "false"},
                       {"DynDNS", "false"},
                       {"Dot11Configuration", "false"},
                       {"HostnameFromDHCP", "false"},
                       {"NTP", "0"}});
        w.writeEmptyElement(ns, QStringLiteral("Security"));
        writeFlags(w, {{"TLS1.0", "false"},
                       {"TLS1.1", "false"},
                       {"TLS1.2", "false"},
                       {"OnboardKeyGeneration", "false"},
                       {"AccessPolicyConfig", "false"},
                       {"DefaultAccessPolicy", "false"},
                       {"Dot1X", "false"},
                       {"RemoteUserHandling", "false"},
                       {"X.509Token", "false"},
                       {"SAMLToken", "false"},
                       {"KerberosToken", "false"},
                       {"UsernameToken", "true"},
                       {"HttpDigest", "true"},
                       {"RELToken", "false"}});
        w.writeEmptyElement(ns, QStringLiteral("System"));
        writeFlags(w, {{"DiscoveryResolve", "false"},
                       {"DiscoveryBye", "false"},
                       {"RemoteDiscovery", "false"},
                       {"SystemBackup", "false"},
                       {"SystemLogging", "false"},
                       {"FirmwareUpgrade", "false"},
                       {"HttpFirmwareUpgrade", "false"},
                       {"HttpSystemBackup", "false"},
                       {"HttpSystemLogging", "false"},
                       {"HttpSupportInformation", "false"}});
    } else if (!qstrcmp(s.path, "media") || !qstrcmp(s.path, "media2")) {
        // Media2's capabilities are Media1's with a few more flags.
        const bool two = !qstrcmp(s.path, "media2");
        // These flags belong to the Capabilities element itself and must be written before the
        // ProfileCapabilities child below; after it they would land on the child.
        writeFlags(w, {{"SnapshotUri", "true"}, {"Rotation", "false"}, {"VideoSourceMode", "false"}, {"OSD", "false"}});
        if (two)
            writeFlags(w, {{"TemporaryOSDText", "false"}, {"Mask", "false"}, {"SourceMask", "false"}});
        w.writeEmptyElement(ns, QStringLiteral("ProfileCapabilities"));
        // Two profiles for each channel, and at least two: 4 channels give 8, a device that
        // reports 0 channels gives 2.
        w.writeAttribute(QStringLiteral("MaximumNumberOfProfiles"), QString::number(2 * qMax(1, d.channels())));
        if (two)
            w.writeAttribute(QStringLiteral("ConfigurationsSupported"),
                             d.kind == KindIpc ? QStringLiteral("VideoSource VideoEncoder PTZ")
                                               : QStringLiteral("VideoSource VideoEncoder"));
        // From here on attributes go to StreamingCapabilities. The two media services share three
        // of them and differ in how they name RTSP support.
        w.writeEmptyElement(ns, QStringLiteral("StreamingCapabilities"));
        writeFlags(w, {{"RTPMulticast", "false"}, {"RTP_RTSP_TCP", "true"}, {"NonAggregateControl", "false"}});
        if (two)
            writeFlags(w, {{"RTSPStreaming", "true"}, {"AutoStartMulticast", "false"}});
        else
            writeFlags(w, {{"RTP_TCP", "true"}, {"NoRTSPStreaming", "false"}});
    } else if (!qstrcmp(s.path, "ptz")) {
        writeFlags(w, {{"EFlip", "false"}, {"Reverse", "false"}, {"GetCompatibleConfigurations", "false"}});
    } else if (!qstrcmp(s.path, "events")) {
        writeFlags(w, {{"WSSubscriptionPolicySupport", "false"},
                       {"WSPullPointSupport", "true"},
                       {"WSPausableSubscriptionManagerInterfaceSupport", "false"},
                       {"MaxNotificationProducers", "16"},
                       {"MaxPullPoints", "16"},
                       {"PersistentNotificationStorage", "false"}});
    } else {
        // Reached for imaging, and for a service that is added to the table without a branch here.
        writeFlags(w, {{"ImageStabilization", "false"}});
    }
    w.writeEndElement();
}

} // namespace

// Only the id is kept; the device is looked up in the fleet for each request, so edits show at
// once. The realm goes into both the challenge and the password hash, and a client's digest fits
// only if both use the same text.
OnvifCameraServer::OnvifCameraServer(int deviceId)
    : m_deviceId(deviceId), m_rtsp(deviceId), m_events(deviceId), m_realm(QStringLiteral("Devsim ONVIF camera"))
{
}

OnvifCameraServer::~OnvifCameraServer()
{
    // The threads hold this object's pointer, so they must end before its members go. Destroying a
    // std::thread that is still joinable would also end the process.
    stop();
}

// Tries the port in *port first and then the ports from 8001 upwards until one is free. *port is
// changed only when such a substitute was taken, which is how start() notices the difference.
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
    // A second call starts nothing and reports whether the running server has a port.
    if (m_acceptThread.joinable())
        return m_port.load() > 0;
    Device d;
    // The RTSP server comes first: if it fails, there is no accept thread to take down yet. If the
    // HTTP port fails later, the end of this function stops it again.
    if (!Fleet::instance().device(m_deviceId, &d) || !m_rtsp.start(rtspPort))
        return false;
    // An earlier stop() leaves the flag set, and the accept loop would end at once if it started
    // with it.
    m_stop = false;
    // The listening socket has to live on the accept thread, so only that thread learns whether
    // the bind worked. The promise carries the port back, with 0 for failure.
    std::promise<int> bound;
    std::future<int> result = bound.get_future();
    // The device is captured by value, because the thread goes on using its address after start()
    // has returned. An address changed in the fleet therefore takes effect only with a new start.
    m_acceptThread = std::thread([this, d, &bound] {
        DescriptorServer server;
        int port = d.port;
        if (!bindListener(server, d.address, &port)) {
            bound.set_value(0);
            return;
        }
        // Stored before the promise is fulfilled, so m_port is already valid when start() returns.
        m_port = port;
        bound.set_value(port);
        // The loop polls instead of blocking: its own waits last 10 or 50 ms, so a stop and a
        // change of the camera's online state are noticed soon.
        while (!m_stop.load()) {
            // Offline or rebooting, the camera does not listen at all.
            const bool up = Fleet::instance().online(m_deviceId);
            if (!up && server.isListening())
                server.close();
            // A camera that comes back takes the port it had before, since clients hold addresses
            // with that port. If the port is taken at the moment, the next try follows 50 ms
            // later.
            if (up && !server.isListening() && !server.listen(QHostAddress(d.address), quint16(port))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            // Still offline: the short sleep keeps the loop from spinning.
            if (!server.isListening()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // incomingConnection() runs inside this call and leaves the accepted descriptors in
            // pending. The 10 ms limit brings the loop back to its checks.
            server.waitForNewConnection(10);
            for (qintptr fd : server.pending) {
                std::lock_guard<std::mutex> lk(m_mutex);
                // Finished connections are joined as new ones come.
                for (auto it = m_connections.begin(); it != m_connections.end();) {
                    // The flag is the last thing a connection thread sets, so this join hardly
                    // waits. Without the clean-up the list would grow with each request until
                    // stop().
                    if (it->done->load()) {
                        it->thread.join();
                        it = m_connections.erase(it);
                    } else {
                        ++it;
                    }
                }
                // The flag is shared because the thread may finish before its list entry exists,
                // and the entry reads it after the thread has ended.
                auto done = std::make_shared<std::atomic<bool>>(false);
                m_connections.push_back({std::thread([this, fd, done] {
                                             serve(fd);
                                             *done = true;
                                         }),
                                         done});
            }
            // The descriptors now belong to the connection threads; left in the list, they would
            // be served a second time on the next pass.
            server.pending.clear();
        }
    });
    // Waits until the accept thread has bound a port or run out of ports to try.
    const int port = result.get();
    // A substitute port is written back into the fleet, because OnvifCameraFleet::serves() and
    // other readers of the Device go by its port field.
    if (port > 0) {
        // On the caller's thread: it may hold the fleet's lock.
        if (port != d.port)
            Fleet::instance().update(m_deviceId, [port](Device &x) { x.port = port; });
        return true;
    }
    // The thread has left its function already, but it stays joinable until joined, and a later
    // start() would take it for a running server.
    m_acceptThread.join();
    m_rtsp.stop();
    return false;
}

void OnvifCameraServer::stop()
{
    // Set before the joins, since both the accept loop and the read loop of serve() watch this
    // flag.
    m_stop = true;
    m_events.shutdown();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The accept thread has ended by now, so no connection can be added after the swap. The list
    // is emptied under the lock and joined outside it, so the lock is not held while requests
    // finish.
    std::list<Connection> connections;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        connections.swap(m_connections);
    }
    for (auto &c : connections)
        c.thread.join();
    // Last, because requests still being answered ask m_rtsp for its port.
    m_rtsp.stop();
}

void OnvifCameraServer::serve(qintptr descriptor)
{
    // Created on this thread from the bare descriptor, so the blocking waits below run on the
    // thread that owns the socket.
    QTcpSocket s;
    if (!s.setSocketDescriptor(descriptor))
        return;
    QElapsedTimer clock;
    clock.start();
    QByteArray in;
    // Stays -1 until the blank line after the header has arrived; the header fields are then read
    // once and kept while the body comes in.
    qsizetype headerEnd = -1;
    // Remains 0 without a Content-Length. The body is then empty, and handle() answers that it is
    // not a SOAP request.
    qint64 length = 0;
    bool chunked = false;
    QString path;
    QByteArray method, authorization;
    // Sends one answer and closes the connection. Each path calls it at most once and then
    // returns, so there is no second request on a connection.
    auto reply = [&](const Answer &a) {
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonPhrase(a.status) +
            "\r\nContent-Type: " + (a.contentType.isEmpty() ? "application/soap+xml; charset=utf-8" : a.contentType) +
            "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
        if (!a.challenge.isEmpty())
            out += "WWW-Authenticate: " + a.challenge + "\r\n";
        out += "Connection: close\r\n\r\n" + a.body;
        s.write(out);
        // This thread runs no event loop, so bytes leave only while it waits here. The loop gives
        // up when a second passes without progress.
        while (s.bytesToWrite() > 0 && s.waitForBytesWritten(1000)) {
        }
        s.disconnectFromHost();
        // The connection may be closed already after the call above, and waiting for a disconnect
        // is not allowed on an unconnected socket.
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(200);
        // Runs once the answer is out, so an action such as a reboot does not cut off its own
        // reply.
        if (a.after)
            a.after();
    };
    const Answer tooLarge = fault(413, "Sender", "InvalidArgVal", QStringLiteral("Request too large"));
    while (!m_stop.load() && clock.elapsed() < RequestTimeoutMs) {
        // False means either that nothing came within 50 ms or that the client has gone; the state
        // tells the two apart. The short wait also lets the loop see m_stop.
        if (!s.waitForReadyRead(50)) {
            if (s.state() != QAbstractSocket::ConnectedState)
                return;
            continue;
        }
        in += s.readAll();
        // 262144 + 16384 = 278528 bytes. The test comes before the header is looked for, so a
        // header that never ends is stopped here too.
        if (in.size() > MaxRequest + 16 * 1024) {
            reply(tooLarge);
            return;
        }
        if (headerEnd < 0) {
            headerEnd = in.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // takes off below. From "POST /onvif/device_service HTTP/1.1" the first two words
            // become method and path; value() gives an empty string where one is missing.
            const QList<QByteArray> lines = in.left(headerEnd).split('\n');
            const QList<QByteArray> request = lines.value(0).split(' ');
            method = request.value(0);
            path = QString::fromLatin1(request.value(1));
            for (const QByteArray &raw : lines) {
                const QByteArray line = raw.trimmed();
                const QByteArray lower = line.toLower();
                // Header names are matched in lower case, but the credentials are cut from the
                // line as sent, because nonces and names depend on case. The numbers 15, 18 and 14
                // are the lengths of the names with their colons. A repeated header replaces the
                // earlier one.
                if (lower.startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
                else if (lower.startsWith("transfer-encoding:"))
                    chunked = lower.mid(18).contains("chunked");
                else if (lower.startsWith("authorization:"))
                    authorization = line.mid(14).trimmed();
            }
            // Refused on the declared length alone, before the body is read. A negative number
            // would otherwise pass the completeness test below at once.
            if (length < 0 || length > MaxRequest) {
                reply(tooLarge);
                return;
            }
        }
        // Answered as soon as the header is complete; a body sent with a GET is not read.
        if (method == "GET") {
            reply(snapshot(path, authorization));
            return;
        }
        QByteArray body;
        // Chunked encoding takes precedence: a Content-Length sent along with it is not used to
        // find the end of the body.
        if (chunked) {
            bool bad = false;
            if (!unchunk(in, headerEnd + 4, &body, &bad)) {
                // Without *bad the body is merely incomplete, and the loop goes on reading.
                if (bad) {
                    reply(tooLarge);
                    return;
                }
                continue;
            }
        } else if (in.size() - (headerEnd + 4) >= length) {
            // Bytes beyond the declared length are ignored, as the connection closes after this
            // answer.
            body = in.mid(headerEnd + 4, length);
        } else {
            continue;
        }
        // The method goes along because the digest hash covers it together with the path.
        reply(handle(body, path, authorization, method));
        return;
    }
}

OnvifCameraServer::Answer OnvifCameraServer::challenge(bool stale)
{
    // generate() fills the 16 bytes as four 32-bit numbers. The 32 hex characters made of them can
    // stand between the header's quotes without escaping.
    QByteArray nonce(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(nonce.data()),
                                         reinterpret_cast<quint32 *>(nonce.data() + nonce.size()));
    nonce = nonce.toHex();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        std::lock_guard<std::mutex> lk(m_nonceMutex);
        // Expired nonces go first, so the limit below drops a nonce still in use only when 1024 of
        // them are valid at once.
        for (auto it = m_digestNonces.begin(); it != m_digestNonces.end();)
            it = now - it->second.issuedMs > DigestNonceMs ? m_digestNonces.erase(it) : std::next(it);
        // Anyone may ask for a challenge: the table stays bounded, the oldest going first.
        while (m_digestNonces.size() >= MaxDigestNonces)
            m_digestNonces.erase(
                std::min_element(m_digestNonces.begin(), m_digestNonces.end(),
                                 [](const auto &a, const auto &b) { return a.second.issuedMs < b.second.issuedMs; }));
        // The count starts at 0, so a client's first request with nc=00000001 is higher and
        // passes.
        m_digestNonces[nonce] = {now, 0};
    }
    Answer a = OnvifSoapAnswer::notAuthorized();
    // The body stays the usual SOAP fault; the 401 and the header line are what make an HTTP
    // client repeat the request with a digest.
    a.status = 401;
    a.challenge = "Digest realm=\"" + m_realm.toUtf8() + "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce + '"' +
                  (stale ? ", stale=true" : "");
    return a;
}

// True only the first time a value is seen within NonceMemoryMs. emplace() leaves an existing
// entry alone, so a repeated value is reported as known and keeps its first time.
bool OnvifCameraServer::freshNonce(const QByteArray &nonce)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> lk(m_nonceMutex);
    for (auto it = m_seenNonces.begin(); it != m_seenNonces.end();)
        it = now - it->second > NonceMemoryMs ? m_seenNonces.erase(it) : std::next(it);
    return m_seenNonces.emplace(nonce, now).second;
}

// Wrong passwords in a row lock the user as the fleet's other logins do;
// a right one clears the count.
void OnvifCameraServer::noteLogin(const QString &user, bool wrong)
{
    // The change is made on the fleet's own device, as the request's copy would be lost. An
    // unknown name changes nothing.
    Fleet::instance().update(m_deviceId, [&](Device &x) {
        User *u = x.findUser(user);
        if (!u)
            return;
        // A right password clears the count but not the lock. With maxFailures = 3 the third wrong
        // password in a row locks the user; with 0 the && stops before the increment, so nothing
        // is counted.
        if (!wrong) {
            u->failures = 0;
        } else if (x.maxFailures > 0 && ++u->failures >= x.maxFailures) {
            u->locked = true;
        }
    });
}

QString OnvifCameraServer::authenticateDigest(const Device &d, const QByteArray &authorization,
                                              const QByteArray &method, const QString &path, bool *wrong)
{
    // Returns the user's name, or an empty string when refused. *wrong is set only if the hash
    // does not fit, so an expired nonce, a repeated count or a locked user is not counted as a
    // wrong password.
    const auto f = digestFields(authorization);
    const QString name = QString::fromUtf8(f.value("username"));
    const User *u = d.findUser(name);
    if (!u || u->locked)
        return QString();
    const QByteArray nonce = f.value("nonce");
    const QByteArray qop = f.value("qop");
    bool ok = false;
    // The count is hexadecimal: nc=0000000a is request 10 with this nonce.
    const quint64 count = f.value("nc").toULongLong(&ok, 16);
    {
        // Test and update of the count happen under one lock, so two connections that send the
        // same count at once cannot both pass.
        std::lock_guard<std::mutex> lk(m_nonceMutex);
        auto it = m_digestNonces.find(nonce);
        // The age is tested here as well, because expired entries are swept only when a new
        // challenge is issued.
        if (it == m_digestNonces.end() || QDateTime::currentMSecsSinceEpoch() - it->second.issuedMs > DigestNonceMs)
            return QString();
        // Each request counts up: a count seen before is a replay.
        if (qop == "auth" && (!ok || count <= it->second.lastCount))
            return QString();
        // Noted before the password is checked: a request refused further down has used up its
        // count, and the next one must send a higher one.
        if (qop == "auth")
            it->second.lastCount = count;
    }
    const QByteArray ha1 = md5Hex(name.toUtf8() + ':' + m_realm.toUtf8() + ':' + u->password.toUtf8());
    const QByteArray ha2 = md5Hex(method + ':' + f.value("uri"));
    // With qop the count and the client's nonce go into the hash exactly as sent, so nc keeps its
    // leading zeros. Without qop the shorter form is used, and the count is not checked.
    const QByteArray expected =
        qop == "auth"
            ? md5Hex(ha1 + ':' + nonce + ':' + f.value("nc") + ':' + f.value("cnonce") + ':' + qop + ':' + ha2)
            : md5Hex(ha1 + ':' + nonce + ':' + ha2);
    // The answer holds for the resource it names; this request's must be that one.
    if (f.value("uri") != path.toUtf8())
        return QString();
    if (expected != f.value("response")) {
        *wrong = true;
        return QString();
    }
    return name;
}

QString OnvifCameraServer::authenticate(const OnvifXmlNode &envelope, const Device &d, const QByteArray &authorization,
                                        const QByteArray &method, const QString &path, bool *wrong)
{
    *wrong = false;
    // A Digest header decides alone: if it fails, a token in the envelope is not tried.
    if (authorization.toLower().startsWith("digest "))
        return authenticateDigest(d, authorization, method, path, wrong);
    const OnvifXmlNode *token = envelope.path({QStringLiteral("Header"), QStringLiteral("Security")});
    token = token ? token->child(QStringLiteral("UsernameToken")) : nullptr;
    if (!token)
        return QString();
    const QString name = token->textAt({QStringLiteral("Username")});
    const OnvifXmlNode *password = token->child(QStringLiteral("Password"));
    // The nonce is decoded because the password hash covers its bytes, while the creation time
    // stays the text the client sent; a reformatted time would give another hash.
    const QByteArray nonce = QByteArray::fromBase64(token->textAt({QStringLiteral("Nonce")}).toLatin1());
    const QByteArray created = token->textAt({QStringLiteral("Created")}).toLatin1();
    const User *u = d.findUser(name);
    // Only hashed passwords are taken: a Type that does not end in "Digest", such as a plain text
    // one, is refused and does not count as a wrong password.
    if (!u || u->locked || !password || !password->attribute(QStringLiteral("Type")).endsWith(QLatin1String("Digest")))
        return QString();
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(created), Qt::ISODateWithMs);
    // The token is measured against the camera's clock, not the computer's. With a clockOffset of
    // 3600 a client has to date its token an hour ahead, give or take 300 s; it learns the offset
    // from GetSystemDateAndTime, which needs no login.
    const qint64 now = QDateTime::currentSecsSinceEpoch() + d.clockOffset;
    if (!when.isValid() || qAbs(when.toSecsSinceEpoch() - now) > CreatedWindow)
        return QString();
    const QByteArray expected = OnvifSoapRequest::passwordDigest(nonce, created, u->password.toUtf8());
    if (expected != password->text.toLatin1()) {
        *wrong = true;
        return QString();
    }
    // Only a proven token is remembered: a stranger cannot spend a client's nonce.
    return freshNonce(nonce + created) ? name : QString();
}

OnvifCameraServer::Answer OnvifCameraServer::handle(const QByteArray &request, const QString &path,
                                                    const QByteArray &authorization, const QByteArray &method)
{
    Fleet &fleet = Fleet::instance();
    Device d;
    if (!fleet.device(m_deviceId, &d))
        return fault(500, "Receiver", "Action", QStringLiteral("No such device"));
    fleet.answerDelay(m_deviceId);
    OnvifXmlNode root;
    // body, and action below, point into root, so root has to live until the answer is built.
    const OnvifXmlNode *body = nullptr;
    if (!OnvifXmlNode::parse(request, &root) || root.name != QLatin1String("Envelope") ||
        !(body = root.child(QStringLiteral("Body"))) || body->children.empty())
        return fault(400, "Sender", "WellFormed", QStringLiteral("Not a SOAP request"));
    // Only the first element of the body is carried out; further ones are ignored.
    const OnvifXmlNode &action = body->children.front();
    // Comes before the refuseLogin test, so a camera that refuses logins still tells its time and
    // addresses.
    if (preAuthentication(action.name))
        return dispatch(action, d, QString(), path);
    if (d.faults.refuseLogin)
        return OnvifSoapAnswer::notAuthorized();
    bool wrong = false;
    const QString user = authenticate(root, d, authorization, method, path, &wrong);
    if (user.isEmpty()) {
        // The name is taken from where authenticate() looked for it: the Digest header if its
        // fields can be read, otherwise the token in the envelope.
        if (wrong)
            noteLogin(digestFields(authorization).isEmpty()
                          ? root.textAt({QStringLiteral("Header"), QStringLiteral("Security"),
                                         QStringLiteral("UsernameToken"), QStringLiteral("Username")})
                          : QString::fromUtf8(digestFields(authorization).value("username")),
                      true);
        // Without any credentials the camera offers HTTP digest, as firmware does.
        const bool none = authorization.isEmpty() && !root.path({QStringLiteral("Header"), QStringLiteral("Security")});
        // Only a request without credentials gets a challenge here; one whose login failed gets
        // the plain refusal.
        return none ? challenge() : OnvifSoapAnswer::notAuthorized();
    }
    // The count in d dates from the start of the request. Testing it saves a write to the fleet on
    // each ordinary request.
    const User *u = d.findUser(user);
    if (u && u->failures > 0)
        noteLogin(user, false);
    return dispatch(action, d, user, path);
}

OnvifCameraServer::Answer OnvifCameraServer::snapshot(const QString &path, const QByteArray &authorization)
{
    Device d;
    if (!Fleet::instance().device(m_deviceId, &d))
        return fault(404, "Sender", "InvalidArgVal", QStringLiteral("No such device"));
    int channel = 0, stream = 0;
    // The path is checked before the login, so an unknown picture gives 404 even without
    // credentials.
    if (!OnvifMedia::snapshotPath(path, d, &channel, &stream))
        return fault(404, "Sender", "InvalidArgVal", QStringLiteral("No such picture"));
    bool wrong = false;
    // A GET carries no envelope, so a token login is not possible and HTTP digest is the one way
    // in.
    const QString user = authorization.toLower().startsWith("digest ")
                             ? authenticateDigest(d, authorization, "GET", path, &wrong)
                             : QString();
    // Any refusal brings a new challenge, so a client whose nonce has expired can go on with the
    // new one.
    if (user.isEmpty()) {
        if (wrong)
            noteLogin(QString::fromUtf8(digestFields(authorization).value("username")), true);
        return challenge();
    }
    Answer a;
    a.body = OnvifMedia::snapshotJpeg(d, channel, stream);
    if (a.body.isEmpty())
        return fault(500, "Receiver", "Action", QStringLiteral("No picture"));
    // Replaces the SOAP content type that serve() writes when this field is empty.
    a.contentType = "image/jpeg";
    return a;
}

OnvifCameraServer::Answer OnvifCameraServer::dispatch(const OnvifXmlNode &action, const Device &d, const QString &user,
                                                      const QString &path)
{
    Fleet &fleet = Fleet::instance();
    const QString &name = action.name;
    // Decides which kind of forced error applies: SetPreset is a "control" operation by its prefix
    // and GotoPreset by the list, while GetProfiles counts as "getconfig". A new operation that
    // changes something without starting with Set belongs in the list.
    const bool changes = name.startsWith(QLatin1String("Set")) ||
                         oneOf(name, {"SystemReboot", "ContinuousMove", "AbsoluteMove", "RelativeMove", "Stop",
                                      "GotoPreset", "GotoHomePosition", "RemovePreset"});
    if (fleet.forcedError(m_deviceId, changes ? QStringLiteral("control") : QStringLiteral("getconfig")))
        return fault(500, "Receiver", "Action", QStringLiteral("The device refused the operation"));
    const int port = m_port.load();
    // Handled before the services are told apart, because each of them has an operation of this
    // name; the path of the request says which one is meant.
    if (name == QLatin1String("GetServiceCapabilities"))
        return ok([&](QXmlStreamWriter &w) {
            const Service &service = serviceOfPath(path);
            w.writeStartElement(QLatin1String(service.ns), QStringLiteral("GetServiceCapabilitiesResponse"));
            writeCapabilities(w, service, d);
            w.writeEndElement();
        });
    // Media2 names its operations as Media1 does: its namespace tells them apart.
    if (action.ns == QLatin1String(OnvifSoapRequest::Media2Ns))
        return OnvifMedia::handleMedia2(action, d, port, m_rtsp.port());
    // Event operations are picked by name; the path goes along to the event service.
    if (oneOf(name, {"CreatePullPointSubscription", "PullMessages", "Renew", "Unsubscribe", "GetEventProperties"}))
        return m_events.handle(action, path, d, port);
    if (OnvifPtzService::handles(name)) {
        int channel = 0, stream = 0;
        const QString profile = action.textAt({QStringLiteral("ProfileToken")});
        // A request without a profile token is let through and means channel 0; a token that is
        // given must name a profile.
        if (!profile.isEmpty() && !OnvifMedia::profileOf(profile, d, &channel, &stream))
            return fault(400, "Sender", "NoProfile", QStringLiteral("No such profile"));
        // Tested after the token, so an unknown profile on a device that is not KindIpc is
        // reported as NoProfile.
        if (d.kind != KindIpc)
            return fault(400, "Sender", "NoPTZProfile", QStringLiteral("The profile has no PTZ"));
        return m_ptz.handle(action, channel, qMax(1, d.channels()));
    }
    // The media service says through handled whether it knows the operation; its answer counts
    // only then, and the rest goes on to device().
    bool handled = false;
    Answer a = OnvifMedia::handle(action, d, path, port, m_rtsp.port(), &handled);
    if (handled)
        return a;
    return device(action, d, user);
}

// The device service; what no service knows is not supported.
OnvifCameraServer::Answer OnvifCameraServer::device(const OnvifXmlNode &action, const Device &d, const QString &user)
{
    Fleet &fleet = Fleet::instance();
    const QString &name = action.name;
    const int port = m_port.load();
    if (name == QLatin1String("GetSystemDateAndTime")) {
        // Uses the same clockOffset as the token check in authenticate(), so a client that follows
        // this time gets its tokens into the window.
        const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(d.clockOffset);
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetSystemDateAndTimeResponse"));
            w.writeStartElement(Tds, QStringLiteral("SystemDateAndTime"));
            w.writeTextElement(Tt, QStringLiteral("DateTimeType"), QStringLiteral("Manual"));
            w.writeTextElement(Tt, QStringLiteral("DaylightSavings"), QStringLiteral("false"));
            w.writeStartElement(Tt, QStringLiteral("TimeZone"));
            w.writeTextElement(Tt, QStringLiteral("TZ"), QStringLiteral("UTC0"));
            w.writeEndElement();
            OnvifDateTime::write(w, Tt, QStringLiteral("UTCDateTime"), now);
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("SetSystemDateAndTime")) {
        const qint64 utc = OnvifDateTime::read(action.child(QStringLiteral("UTCDateTime")));
        // A negative time is refused, which rules out dates before 1970 as well.
        if (utc < 0)
            return fault(400, "Sender", "InvalidArgVal", QStringLiteral("Invalid date or time"));
        // The computer's clock is left alone; the camera only remembers the difference. Setting a
        // time one hour ahead stores 3600, and the reported time and the token check move with it.
        const qint64 offset = utc - QDateTime::currentSecsSinceEpoch();
        fleet.update(m_deviceId, [&](Device &x) {
            x.clockOffset = offset;
            // Stamped with the new offset, so the entry shows the time just set.
            x.log.append({QDateTime::currentSecsSinceEpoch() + offset, QStringLiteral("SetTime"), user,
                          QStringLiteral("SetSystemDateAndTime")});
        });
        return ok(
            [](QXmlStreamWriter &w) { w.writeEmptyElement(Tds, QStringLiteral("SetSystemDateAndTimeResponse")); });
    }
    if (name == QLatin1String("SystemReboot")) {
        Answer a = ok([](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("SystemRebootResponse"));
            w.writeTextElement(Tds, QStringLiteral("Message"), QStringLiteral("Rebooting"));
            w.writeEndElement();
        });
        const int id = m_deviceId;
        // Not called here: serve() runs it after the reply has gone out. The id is captured by
        // value because this call's locals are gone by then.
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
        // The whole tree is written whatever part the client asked for. Each writeEndElement()
        // closes the innermost open element, so a start added here needs its end at the right
        // depth.
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetCapabilitiesResponse"));
            w.writeStartElement(Tds, QStringLiteral("Capabilities"));
            w.writeStartElement(Tt, QStringLiteral("Device"));
            w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, "device"));
            w.writeStartElement(Tt, QStringLiteral("IO"));
            w.writeTextElement(Tt, QStringLiteral("InputConnectors"), QString::number(d.alarmIn));
            w.writeTextElement(Tt, QStringLiteral("RelayOutputs"), QString::number(d.alarmOut));
            w.writeEndElement();
            w.writeEndElement();
            w.writeStartElement(Tt, QStringLiteral("Events"));
            w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, "events"));
            w.writeTextElement(Tt, QStringLiteral("WSSubscriptionPolicySupport"), QStringLiteral("false"));
            w.writeTextElement(Tt, QStringLiteral("WSPullPointSupport"), QStringLiteral("true"));
            w.writeTextElement(Tt, QStringLiteral("WSPausableSubscriptionManagerInterfaceSupport"),
                               QStringLiteral("false"));
            w.writeEndElement();
            w.writeStartElement(Tt, QStringLiteral("Imaging"));
            w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, "imaging"));
            w.writeEndElement();
            w.writeStartElement(Tt, QStringLiteral("Media"));
            w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, "media"));
            w.writeStartElement(Tt, QStringLiteral("StreamingCapabilities"));
            w.writeTextElement(Tt, QStringLiteral("RTPMulticast"), QStringLiteral("false"));
            w.writeTextElement(Tt, QStringLiteral("RTP_TCP"), QStringLiteral("true"));
            w.writeTextElement(Tt, QStringLiteral("RTP_RTSP_TCP"), QStringLiteral("true"));
            w.writeEndElement();
            w.writeEndElement();
            // GetServices and the PTZ branch of dispatch() use the same condition; the three have
            // to change together, or clients are told of a service that refuses them.
            if (d.kind == KindIpc) {
                w.writeStartElement(Tt, QStringLiteral("PTZ"));
                w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, "ptz"));
                w.writeEndElement();
            }
            // Media2 has no place of its own in these capabilities: it is
            // told in the extension, as cameras that offer both media services do.
            w.writeStartElement(Tt, QStringLiteral("Extension"));
            w.writeStartElement(QLatin1String(OnvifSoapRequest::Media2Ns), QStringLiteral("Media2"));
            w.writeTextElement(Tt, QStringLiteral("XAddr"), serviceAddress(d, port, "media2"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetServices")) {
        // Capabilities are left out when the element is missing.
        const bool withCapabilities = action.textAt({QStringLiteral("IncludeCapability")}) == QLatin1String("true");
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetServicesResponse"));
            for (const Service &s : Services) {
                if (!qstrcmp(s.path, "ptz") && d.kind != KindIpc)
                    continue;
                w.writeStartElement(Tds, QStringLiteral("Service"));
                w.writeTextElement(Tds, QStringLiteral("Namespace"), QLatin1String(s.ns));
                // Built from the path in the table, so a request to this address leads
                // serviceOfPath() back to the same entry.
                w.writeTextElement(Tds, QStringLiteral("XAddr"), serviceAddress(d, port, s.path));
                if (withCapabilities) {
                    // This outer element belongs to the device namespace and wraps the
                    // Capabilities element that writeCapabilities() writes in the service's own
                    // namespace.
                    w.writeStartElement(Tds, QStringLiteral("Capabilities"));
                    writeCapabilities(w, s, d);
                    w.writeEndElement();
                }
                w.writeStartElement(Tds, QStringLiteral("Version"));
                w.writeTextElement(Tt, QStringLiteral("Major"), QString::number(s.major));
                w.writeTextElement(Tt, QStringLiteral("Minor"), QString::number(s.minor));
                w.writeEndElement();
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
            // The fleet starts servers only for loopback addresses, and the IPv4 loopback network
            // has an 8-bit prefix.
            w.writeTextElement(Tt, QStringLiteral("PrefixLength"), QStringLiteral("8"));
            w.writeEndElement();
            w.writeTextElement(Tt, QStringLiteral("DHCP"), QStringLiteral("false"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetScopes")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetScopesResponse"));
            // Taken from the discovery responder's function, so the scope list is put together in
            // one place.
            for (const QString &scope : OnvifDiscoveryResponder::scopes(d)) {
                w.writeStartElement(Tds, QStringLiteral("Scopes"));
                w.writeTextElement(Tt, QStringLiteral("ScopeDef"), QStringLiteral("Fixed"));
                w.writeTextElement(Tt, QStringLiteral("ScopeItem"), scope);
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetHostname")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetHostnameResponse"));
            w.writeStartElement(Tds, QStringLiteral("HostnameInformation"));
            w.writeTextElement(Tt, QStringLiteral("FromDHCP"), QStringLiteral("false"));
            // A device without a host name of its own answers with its device name.
            w.writeTextElement(Tt, QStringLiteral("Name"), d.hostName.isEmpty() ? d.name : d.hostName);
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetWsdlUrl")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetWsdlUrlResponse"));
            w.writeTextElement(Tds, QStringLiteral("WsdlUrl"),
                               QStringLiteral("http://www.onvif.org/Documents/Specifications.aspx"));
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetDNS")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetDNSResponse"));
            w.writeStartElement(Tds, QStringLiteral("DNSInformation"));
            w.writeTextElement(Tt, QStringLiteral("FromDHCP"), QStringLiteral("false"));
            w.writeStartElement(Tt, QStringLiteral("DNSManual"));
            w.writeTextElement(Tt, QStringLiteral("Type"), QStringLiteral("IPv4"));
            w.writeTextElement(Tt, QStringLiteral("IPv4Address"), QStringLiteral("127.0.0.1"));
            w.writeEndElement();
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetNTP")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetNTPResponse"));
            w.writeStartElement(Tds, QStringLiteral("NTPInformation"));
            // No server is listed, which agrees with the NTP count of 0 in writeCapabilities().
            w.writeTextElement(Tt, QStringLiteral("FromDHCP"), QStringLiteral("false"));
            w.writeEndElement();
            w.writeEndElement();
        });
    }
    if (name == QLatin1String("GetUsers")) {
        return ok([&](QXmlStreamWriter &w) {
            w.writeStartElement(Tds, QStringLiteral("GetUsersResponse"));
            // The level follows from the position in the list: the user with the first entry's
            // name is the administrator, the others are operators. With no users the loop does not
            // run and the list is empty.
            for (const User &u : d.users) {
                w.writeStartElement(Tds, QStringLiteral("User"));
                w.writeTextElement(Tt, QStringLiteral("Username"), u.name);
                // The password is never read back.
                w.writeTextElement(Tt, QStringLiteral("UserLevel"),
                                   u.name == d.users.value(0).name ? QStringLiteral("Administrator")
                                                                   : QStringLiteral("Operator"));
                w.writeEndElement();
            }
            w.writeEndElement();
        });
    }
    // Reached by operations that dispatch() found no other service for and that have no branch
    // above.
    return fault(500, "Receiver", "ActionNotSupported", QStringLiteral("Optional action not implemented"));
}

} // namespace devsim
