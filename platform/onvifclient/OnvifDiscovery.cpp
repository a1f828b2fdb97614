/*
 * Finds ONVIF cameras by sending one WS-Discovery probe over UDP and turning the XML answers into
 * a list of devices. destination() gives the target, by way of splitTarget(), and search() sends
 * the text built by probe() there and passes each datagram to parse(). A fresh message id ties the
 * steps together: it goes out in the probe, and parse() drops answers that do not carry it back.
 * The helpers at the top pick readable texts out of the scope list and choose one service address
 * out of several.
 */
#include "OnvifDiscovery.h"

#include "AppPaths.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSettings>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

const char *WsaNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char *WsdNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
const char *NetworkNs = "http://www.onvif.org/ver10/network/wsdl";

// The first scope with the prefix decides, and letter case in the prefix does not matter. The cut
// comes after percent-decoding, so it counts decoded characters: a scope ending in Front%20Door
// gives "Front Door".
QString scopeValue(const QStringList &scopes, const QString &prefix)
{
    for (const QString &s : scopes)
        if (s.startsWith(prefix, Qt::CaseInsensitive))
            return QUrl::fromPercentEncoding(s.mid(prefix.size()).toUtf8()).left(64);
    return QString();
}

// An xs:list value: items apart by any XML white space.
QStringList xsList(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("[ \\t\\r\\n]+"));
    return text.split(space, Qt::SkipEmptyParts);
}

// Only a literal IP address can match: a host name makes a null QHostAddress, and no lookup is
// made for it.
bool sameHost(const QString &host, const QHostAddress &sender)
{
    const QHostAddress a(host);
    if (a.isNull() || sender.isNull())
        return false;
    bool v4 = false;
    const quint32 s4 = sender.toIPv4Address(&v4); // an IPv4-mapped sender as well
    return a.isEqual(sender) || (v4 && a.protocol() == QAbstractSocket::IPv4Protocol && a.toIPv4Address() == s4);
}

// The service address to use of the ones listed, or null.
const QUrl *chooseAddress(const QList<QUrl> &usable, const QHostAddress &sender)
{
    // The returned pointer points into the caller's list, which must stay alive and unchanged
    // while it is used.
    for (const QUrl &u : usable)
        if (sameHost(u.host(), sender))
            return &u;
    for (const QUrl &u : usable) {
        const QHostAddress a(u.host());
        // 0xA9FE0000 with 16 bits is the IPv4 link-local range. A host name has no IPv4 protocol
        // here, so it can only be taken by the fallback below.
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isInSubnet(QHostAddress(0xA9FE0000u), 16))
            return &u;
    }
    return usable.isEmpty() ? nullptr : &usable.front();
}

} // namespace

QByteArray OnvifDiscovery::probe(const QString &messageId)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QLatin1String soap(OnvifSoapRequest::SoapNs), wsa(WsaNs), wsd(WsdNs);
    w.writeStartDocument();
    // Namespaces written before the first start element are declared on that element, here the
    // Envelope, and so hold for the whole message.
    w.writeNamespace(soap, QStringLiteral("s"));
    w.writeNamespace(wsa, QStringLiteral("a"));
    w.writeNamespace(wsd, QStringLiteral("d"));
    // The prefix dn occurs only inside the text of Types, where the writer cannot see it, so
    // without this declaration the type name would not resolve.
    w.writeNamespace(QLatin1String(NetworkNs), QStringLiteral("dn"));
    w.writeStartElement(soap, QStringLiteral("Envelope"));
    w.writeStartElement(soap, QStringLiteral("Header"));
    w.writeTextElement(wsa, QStringLiteral("Action"),
                       QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe"));
    w.writeTextElement(wsa, QStringLiteral("MessageID"), messageId);
    w.writeTextElement(wsa, QStringLiteral("To"), QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery"));
    w.writeEndElement();
    w.writeStartElement(soap, QStringLiteral("Body"));
    w.writeStartElement(wsd, QStringLiteral("Probe"));
    w.writeTextElement(wsd, QStringLiteral("Types"), QStringLiteral("dn:NetworkVideoTransmitter"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool OnvifDiscovery::parse(const QByteArray &datagram, const QString &messageId, QList<Match> *out,
                           const QHostAddress &sender)
{
    // Checked before the XML parser sees any of the bytes.
    if (datagram.size() > MaxDatagram)
        return false;
    OnvifXmlNode root;
    if (!OnvifXmlNode::parse(datagram, &root) || root.name != QLatin1String("Envelope"))
        return false;
    // Other programs on the network may be probing too; an answer counts only if it repeats our
    // MessageID exactly.
    if (root.textAt({QStringLiteral("Header"), QStringLiteral("RelatesTo")}) != messageId)
        return false;
    const OnvifXmlNode *matches = root.path({QStringLiteral("Body"), QStringLiteral("ProbeMatches")});
    if (!matches)
        return false;
    for (const OnvifXmlNode *m : matches->all(QStringLiteral("ProbeMatch"))) {
        Match r;
        r.endpoint = m->textAt({QStringLiteral("EndpointReference"), QStringLiteral("Address")}).left(128);
        const QStringList scopes = xsList(m->textAt({QStringLiteral("Scopes")}));
        r.name = scopeValue(scopes, QStringLiteral("onvif://www.onvif.org/name/"));
        r.hardware = scopeValue(scopes, QStringLiteral("onvif://www.onvif.org/hardware/"));
        r.mac = scopeValue(scopes, QStringLiteral("onvif://www.onvif.org/MAC/")).left(31);
        QList<QUrl> usable;
        for (const QString &x : xsList(m->textAt({QStringLiteral("XAddrs")}))) {
            const QUrl url(x, QUrl::StrictMode);
            // port(80) yields 80 when the URL names no port, so only an explicit port 0 fails the
            // last test. At most 16 addresses are kept per match.
            if (usable.size() < 16 && url.isValid() &&
                url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty() &&
                url.port(80) > 0)
                usable << url;
        }
        if (const QUrl *url = chooseAddress(usable, sender)) {
            r.address = url->host().left(63);
            r.port = url->port(80);
        }
        // A match without a usable address is dropped, yet the datagram still counts as a valid
        // answer: true does not mean that something was appended.
        if (!r.address.isEmpty())
            out->append(r);
    }
    return true;
}

QList<OnvifDiscovery::Match> OnvifDiscovery::search(const QString &host, int port, int timeoutMs, int capacity,
                                                    const std::atomic<bool> *cancel)
{
    QList<Match> found;
    // The destination must be a literal address; a host name gives a null one and an empty result.
    const QHostAddress to(host);
    if (to.isNull() || port <= 0 || port > 65535 || capacity <= 0)
        return found;
    QUdpSocket socket;
    // A loopback destination is probed from the loopback address of the same family, any other
    // from the IPv4 wildcard address.
    const QHostAddress from = to.isLoopback() ? to.protocol() == QAbstractSocket::IPv6Protocol
                                                    ? QHostAddress(QHostAddress::LocalHostIPv6)
                                                    : QHostAddress(QHostAddress::LocalHost)
                                              : QHostAddress(QHostAddress::AnyIPv4);
    // Port 0 lets the system pick a free port, to which the answers come back.
    if (!socket.bind(from, 0))
        return found;
    // A new id for each search makes parse() refuse late answers to an earlier one.
    const QString id = QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    socket.writeDatagram(probe(id), to, quint16(port));
    QElapsedTimer t;
    t.start();
    QSet<QString> seen;
    while (t.elapsed() < timeoutMs && found.size() < capacity && !(cancel && cancel->load())) {
        // Waiting in slices of at most 50 ms brings the loop back to the cancel flag soon, even
        // when nothing arrives.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMin<qint64>(50, timeoutMs - t.elapsed()))))
            continue;
        while (socket.hasPendingDatagrams() && found.size() < capacity) {
            const QNetworkDatagram d = socket.receiveDatagram(MaxDatagram);
            QList<Match> matches;
            if (!parse(d.data(), id, &matches, d.senderAddress()))
                continue;
            for (const Match &m : matches) {
                // A device may answer more than once, so its endpoint identifies it; without one,
                // address and port do, as in "host:80".
                const QString key =
                    m.endpoint.isEmpty() ? m.address + QLatin1Char(':') + QString::number(m.port) : m.endpoint;
                // Capacity is tested again here because a single datagram can hold several
                // matches.
                if (found.size() < capacity && !seen.contains(key)) {
                    seen.insert(key);
                    found.append(m);
                }
            }
        }
    }
    return found;
}

bool OnvifDiscovery::splitTarget(const QString &text, QString *host, int *port)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return false;
    // The last colon is taken as the port separator; with brackets it must directly follow the
    // closing one, so the colons inside "[v6]" are not mistaken for it.
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = value.startsWith(QLatin1Char('['));
    bool ok = false;
    const int p =
        colon > 0 && (!bracketed || value.at(colon - 1) == QLatin1Char(']')) ? value.mid(colon + 1).toInt(&ok) : 0;
    // A port outside 1 to 65535 is not cut off: an IPv4 host followed by ":70000" stays whole, is
    // no valid address and is refused below.
    QString h = ok && p > 0 && p < 65536 ? value.left(colon) : value;
    h.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (QHostAddress(h).isNull())
        return false;
    *host = h;
    *port = ok && p > 0 && p < 65536 ? p : Port;
    return true;
}

// The defaults are written first, and splitTarget() touches its outputs only on success. An unset
// or unusable environment value therefore falls through to the settings file, and an unusable
// setting leaves the multicast group in place.
void OnvifDiscovery::destination(QString *host, int *port)
{
    *host = QLatin1String(MulticastGroup);
    *port = Port;
    if (splitTarget(qEnvironmentVariable("TORVIN_ONVIF_PROBE"), host, port))
        return;
    QSettings ini(AppPaths::inDataRoot(QStringLiteral("config.ini")), QSettings::IniFormat);
    splitTarget(ini.value(QStringLiteral("Onvif/ProbeAddress")).toString(), host, port);
}
