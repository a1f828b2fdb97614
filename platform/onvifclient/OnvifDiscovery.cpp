#include "OnvifDiscovery.h"

#include "AppPaths.h"
#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QSettings>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamWriter>

namespace {

const char *WsaNs = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char *WsdNs = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
const char *NetworkNs = "http://www.onvif.org/ver10/network/wsdl";

QString scopeValue(const QStringList &scopes, const QString &prefix)
{
    for (const QString &s : scopes)
        if (s.startsWith(prefix, Qt::CaseInsensitive))
            return QUrl::fromPercentEncoding(s.mid(prefix.size()).toUtf8()).left(64);
    return QString();
}

} // namespace

QByteArray OnvifDiscovery::probe(const QString &messageId)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QLatin1String soap(OnvifSoapRequest::SoapNs), wsa(WsaNs), wsd(WsdNs);
    w.writeStartDocument();
    w.writeNamespace(soap, QStringLiteral("s"));
    w.writeNamespace(wsa, QStringLiteral("a"));
    w.writeNamespace(wsd, QStringLiteral("d"));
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

bool OnvifDiscovery::parse(const QByteArray &datagram, const QString &messageId, QList<Match> *out)
{
    if (datagram.size() > MaxDatagram)
        return false;
    OnvifXmlNode root;
    if (!OnvifXmlNode::parse(datagram, &root) || root.name != QLatin1String("Envelope"))
        return false;
    if (root.textAt({QStringLiteral("Header"), QStringLiteral("RelatesTo")}) != messageId)
        return false;
    const OnvifXmlNode *matches = root.path({QStringLiteral("Body"), QStringLiteral("ProbeMatches")});
    if (!matches)
        return false;
    for (const OnvifXmlNode *m : matches->all(QStringLiteral("ProbeMatch"))) {
        Match r;
        r.endpoint = m->textAt({QStringLiteral("EndpointReference"), QStringLiteral("Address")}).left(128);
        const QStringList scopes = m->textAt({QStringLiteral("Scopes")}).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        r.name = scopeValue(scopes, QStringLiteral("onvif://www.onvif.org/name/"));
        r.hardware = scopeValue(scopes, QStringLiteral("onvif://www.onvif.org/hardware/"));
        r.mac = scopeValue(scopes, QStringLiteral("onvif://www.onvif.org/MAC/")).left(31);
        for (const QString &x : m->textAt({QStringLiteral("XAddrs")}).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QUrl url(x, QUrl::StrictMode);
            if (url.isValid() && url.scheme() == QLatin1String("http") && !url.host().isEmpty()) {
                r.address = url.host().left(63);
                r.port = url.port(80);
                break;
            }
        }
        if (!r.address.isEmpty())
            out->append(r);
    }
    return true;
}

QList<OnvifDiscovery::Match> OnvifDiscovery::search(const QString &host, int port, int timeoutMs, int capacity,
                                                    const std::atomic<bool> *cancel)
{
    QList<Match> found;
    const QHostAddress to(host);
    if (to.isNull() || port <= 0 || port > 65535 || capacity <= 0)
        return found;
    QUdpSocket socket;
    const QHostAddress from = to.isLoopback() ? to.protocol() == QAbstractSocket::IPv6Protocol
                                                    ? QHostAddress(QHostAddress::LocalHostIPv6)
                                                    : QHostAddress(QHostAddress::LocalHost)
                                              : QHostAddress(QHostAddress::AnyIPv4);
    if (!socket.bind(from, 0))
        return found;
    const QString id = QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    socket.writeDatagram(probe(id), to, quint16(port));
    QElapsedTimer t;
    t.start();
    QSet<QString> seen;
    while (t.elapsed() < timeoutMs && found.size() < capacity && !(cancel && cancel->load())) {
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMin<qint64>(50, timeoutMs - t.elapsed()))))
            continue;
        while (socket.hasPendingDatagrams() && found.size() < capacity) {
            const QNetworkDatagram d = socket.receiveDatagram(MaxDatagram);
            QList<Match> matches;
            if (!parse(d.data(), id, &matches))
                continue;
            for (const Match &m : matches) {
                const QString key =
                    m.endpoint.isEmpty() ? m.address + QLatin1Char(':') + QString::number(m.port) : m.endpoint;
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
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    const bool bracketed = value.startsWith(QLatin1Char('['));
    bool ok = false;
    const int p =
        colon > 0 && (!bracketed || value.at(colon - 1) == QLatin1Char(']')) ? value.mid(colon + 1).toInt(&ok) : 0;
    QString h = ok && p > 0 && p < 65536 ? value.left(colon) : value;
    h.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (QHostAddress(h).isNull())
        return false;
    *host = h;
    *port = ok && p > 0 && p < 65536 ? p : Port;
    return true;
}

void OnvifDiscovery::destination(QString *host, int *port)
{
    *host = QLatin1String(MulticastGroup);
    *port = Port;
    if (splitTarget(qEnvironmentVariable("TORVIN_ONVIF_PROBE"), host, port))
        return;
    QSettings ini(AppPaths::inDataRoot(QStringLiteral("config.ini")), QSettings::IniFormat);
    splitTarget(ini.value(QStringLiteral("Onvif/ProbeAddress")).toString(), host, port);
}
