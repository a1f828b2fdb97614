/*
 * Answers WS-Discovery probes on behalf of the simulated devices. A worker thread owns the UDP
 * socket, parses each datagram, resolves the probe's types and scopes, asks the provider for the
 * current devices and sends the prober one ProbeMatches envelope per matching device. The scope
 * list built for a device serves both for matching a probe and for filling the answer, so the two
 * agree. Starting blocks until the worker has reported its bound port or a failure; stopping
 * raises a flag that the worker polls, then joins it.
 */
#include "OnvifDiscoveryResponder.h"

#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QDateTime>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <future>

namespace devsim {
namespace {

// The AppSequence instance: fixed for the process's run, as a device's is
// between its restarts.
qint64 instanceId()
{
    // Set on the first call, so it holds the second in which the first answer was built, and stays
    // the same for later ones.
    static const qint64 started = QDateTime::currentSecsSinceEpoch();
    return started;
}

const QLatin1String WsaNs("http://schemas.xmlsoap.org/ws/2004/08/addressing");
const QLatin1String WsdNs("http://schemas.xmlsoap.org/ws/2005/04/discovery");
const QLatin1String DnNs("http://www.onvif.org/ver10/network/wsdl");
const QLatin1String DeviceNs(OnvifSoapRequest::DeviceNs);

// A scope as rfc3986 matching compares it: scheme and authority ignoring
// case, the path as its segments.
QStringList scopeSegments(const QString &scope)
{
    const QUrl u(scope);
    QStringList out{u.scheme().toLower(), u.authority().toLower()};
    for (const QString &segment : u.path().split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out.append(segment);
    return out;
}

// The text of an xs:list value, split on any XML white space.
QStringList listItems(const QString &text)
{
    QStringList out;
    // Skipping empty parts keeps indentation around the values from producing empty items; blank
    // text gives an empty list, which matches() treats as no restriction.
    for (const QString &item : text.split(QRegularExpression(QStringLiteral("[ \t\r\n]+")), Qt::SkipEmptyParts))
        out.append(item);
    return out;
}

// A probe's Types and Scopes; QNames resolved against the namespaces the
// probe declares, as "namespace#local" (a prefix it never declares keeps
// only the local name, as "#local").
void probeLists(const QByteArray &xml, QStringList *types, QStringList *scopes)
{
    // One flat map for the whole message: a prefix declared again further down replaces the
    // earlier binding.
    QHash<QString, QString> ns;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Collected before the element's text is read, so a prefix declared on the Types element
        // itself already resolves.
        for (const QXmlStreamNamespaceDeclaration &decl : r.namespaceDeclarations())
            ns.insert(decl.prefix().toString(), decl.namespaceUri().toString());
        if (r.name() == QLatin1String("Types")) {
            for (const QString &item : listItems(r.readElementText())) {
                // Without a colon the index is -1: mid(0) keeps the whole item as the local name,
                // and the empty prefix looks up the default namespace.
                const int colon = item.indexOf(QLatin1Char(':'));
                const QString local = item.mid(colon + 1);
                types->append(ns.value(colon < 0 ? QString() : item.left(colon)) + QLatin1Char('#') + local);
            }
        } else if (r.name() == QLatin1String("Scopes")) {
            *scopes += listItems(r.readElementText());
        }
    }
}

} // namespace

OnvifDiscoveryResponder::OnvifDiscoveryResponder(Provider provider) : m_provider(std::move(provider)) {}

OnvifDiscoveryResponder::~OnvifDiscoveryResponder()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    stop();
}

QStringList OnvifDiscoveryResponder::scopes(const Device &d)
{
    // Encoding matters beyond URI syntax: probeMatch() joins the scopes with spaces, so a raw
    // space in a name would split one scope into two.
    const QString name = QString::fromUtf8(QUrl::toPercentEncoding(d.hostName.isEmpty() ? d.name : d.hostName));
    return {QStringLiteral("onvif://www.onvif.org/type/video_encoder"),
            QStringLiteral("onvif://www.onvif.org/type/ptz"),
            QStringLiteral("onvif://www.onvif.org/Profile/Streaming"),
            QStringLiteral("onvif://www.onvif.org/name/") + name,
            QStringLiteral("onvif://www.onvif.org/hardware/") + QString::fromUtf8(QUrl::toPercentEncoding(d.name)),
            QStringLiteral("onvif://www.onvif.org/MAC/") + d.mac};
}

// Every requested type and every requested scope must be met; a probe with both lists empty
// matches any device.
bool OnvifDiscoveryResponder::matches(const QStringList &types, const QStringList &probeScopes, const Device &d)
{
    const QString own[][2] = {{DnNs, QStringLiteral("NetworkVideoTransmitter")}, {DeviceNs, QStringLiteral("Device")}};
    for (const QString &t : types) {
        const int hash = t.indexOf(QLatin1Char('#'));
        const QString ns = t.left(hash), local = t.mid(hash + 1);
        bool found = false;
        // A type whose prefix could not be resolved arrives as "#Device" and is accepted on its
        // local name alone.
        for (const auto &o : own)
            found = found || (local == o[1] && (ns.isEmpty() || ns == o[0]));
        if (!found)
            return false;
    }
    const QStringList mine = scopes(d);
    for (const QString &wanted : probeScopes) {
        const QStringList w = scopeSegments(wanted);
        bool found = false;
        for (const QString &scope : mine) {
            const QStringList m = scopeSegments(scope);
            // Prefix match by whole segments: ".../type" matches ".../type/ptz", but ".../ty" does
            // not. The size test must come first, as std::equal would otherwise read past the end
            // of the shorter list.
            found = found || (m.size() >= w.size() && std::equal(w.begin(), w.end(), m.begin()));
        }
        if (!found)
            return false;
    }
    return true;
}

QByteArray OnvifDiscoveryResponder::probeMatch(const Device &d, const QString &relatesTo, int messageNumber)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QLatin1String soap(OnvifSoapRequest::SoapNs);
    w.writeStartDocument();
    // Declared ahead of the first element so that they land on Envelope. The Types text below uses
    // dn and tds inside plain character data, where the writer would not add declarations by
    // itself.
    w.writeNamespace(soap, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(WsaNs, QStringLiteral("wsa"));
    w.writeNamespace(WsdNs, QStringLiteral("wsdd"));
    w.writeNamespace(DnNs, QStringLiteral("dn"));
    w.writeNamespace(DeviceNs, QStringLiteral("tds"));
    w.writeStartElement(soap, QStringLiteral("Envelope"));
    w.writeStartElement(soap, QStringLiteral("Header"));
    w.writeTextElement(WsaNs, QStringLiteral("MessageID"),
                       QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    w.writeTextElement(WsaNs, QStringLiteral("RelatesTo"), relatesTo);
    w.writeTextElement(WsaNs, QStringLiteral("To"),
                       QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"));
    w.writeTextElement(WsaNs, QStringLiteral("Action"),
                       QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches"));
    // An empty element takes the two attributes that follow and needs no end call; the next
    // writeEndElement() closes Header.
    w.writeEmptyElement(WsdNs, QStringLiteral("AppSequence"));
    w.writeAttribute(QStringLiteral("InstanceId"), QString::number(instanceId()));
    w.writeAttribute(QStringLiteral("MessageNumber"), QString::number(messageNumber));
    w.writeEndElement();
    w.writeStartElement(soap, QStringLiteral("Body"));
    w.writeStartElement(WsdNs, QStringLiteral("ProbeMatches"));
    w.writeStartElement(WsdNs, QStringLiteral("ProbeMatch"));
    w.writeStartElement(WsaNs, QStringLiteral("EndpointReference"));
    w.writeTextElement(WsaNs, QStringLiteral("Address"), QStringLiteral("urn:uuid:") + d.uuid);
    w.writeEndElement();
    w.writeTextElement(WsdNs, QStringLiteral("Types"), QStringLiteral("dn:NetworkVideoTransmitter tds:Device"));
    w.writeTextElement(WsdNs, QStringLiteral("Scopes"), scopes(d).join(QLatin1Char(' ')));
    w.writeTextElement(WsdNs, QStringLiteral("XAddrs"),
                       QStringLiteral("http://%1:%2/onvif/device_service").arg(d.address).arg(d.port));
    w.writeTextElement(WsdNs, QStringLiteral("MetadataVersion"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool OnvifDiscoveryResponder::start(const QString &address, int port)
{
    // While the worker is running, a second call succeeds without looking at the new address or
    // port.
    if (m_thread.joinable())
        return true;
    // stop() leaves the flag raised, so it must be lowered before a new worker starts polling it.
    m_stop = false;
    std::promise<int> bound;
    auto result = bound.get_future();
    // The promise is captured by reference: start() waits for its value before returning, and the
    // worker does not use it after setting it. The socket is created inside the thread that uses
    // it.
    m_thread = std::thread([this, address, port, &bound] {
        QUdpSocket socket;
        const QHostAddress host(address);
        const bool multicast = host.isMulticast();
        // A multicast group is received through the wildcard address, with the port shared so that
        // other listeners can bind it too; a unicast address is bound directly.
        const bool ok = multicast ? socket.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port),
                                                QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
                                  : socket.bind(host, quint16(port));
        if (ok && multicast) {
            // Only on loopback: the simulated cameras are not on the network.
            for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
                if (i.flags() & QNetworkInterface::IsLoopBack)
                    socket.joinMulticastGroup(host, i);
        }
        // Reports the actual port, so asking for port 0 yields the one the system picked; 0 here
        // means the bind failed.
        bound.set_value(ok ? socket.localPort() : 0);
        if (!ok)
            return;
        while (!m_stop.load()) {
            // The 50 ms limit bounds how long an idle worker takes to notice the stop flag.
            if (!socket.waitForReadyRead(50))
                continue;
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram dg = socket.receiveDatagram(64 * 1024);
                OnvifXmlNode root;
                if (!OnvifXmlNode::parse(dg.data(), &root))
                    continue;
                const OnvifXmlNode *probe = root.path({QStringLiteral("Body"), QStringLiteral("Probe")});
                const QString id = root.textAt({QStringLiteral("Header"), QStringLiteral("MessageID")});
                // Without a MessageID there is nothing to put in RelatesTo, by which the prober
                // pairs the answer with its request.
                if (!probe || id.isEmpty())
                    continue;
                QStringList types, wanted;
                // Reads the raw bytes a second time to gather the prefix declarations that the
                // type names depend on.
                probeLists(dg.data(), &types, &wanted);
                // Answers go back only to loopback senders.
                if (!dg.senderAddress().isLoopback())
                    continue;
                // A probe that matches no camera gets no answer at all.
                QList<Device> matched;
                // Asked anew for each probe and on the worker thread, so the provider must be
                // callable from there while the responder runs.
                for (const Device &d : m_provider())
                    if (matches(types, wanted, d))
                        matched.append(d);
                if (matched.isEmpty())
                    continue;
                // Counted before it goes out: whoever got the answer sees the count.
                m_answered++;
                // A probe matching three devices raises the answered count by one but uses three
                // message numbers, one per datagram.
                for (const Device &d : matched)
                    socket.writeDatagram(probeMatch(d, id, ++m_messages), dg.senderAddress(), quint16(dg.senderPort()));
            }
        }
    });
    const int p = result.get();
    if (p > 0) {
        m_port = p;
        return true;
    }
    // The worker has already returned on a failed bind; joining it lets start() be tried again.
    m_thread.join();
    return false;
}

void OnvifDiscoveryResponder::stop()
{
    // Raised before the join, which would otherwise wait forever. Calling this when nothing was
    // started, or twice, does no harm.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_port = 0;
}

} // namespace devsim
