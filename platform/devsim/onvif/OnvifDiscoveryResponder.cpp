#include "OnvifDiscoveryResponder.h"

#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamWriter>

#include <future>

namespace devsim {
namespace {

const QLatin1String WsaNs("http://schemas.xmlsoap.org/ws/2004/08/addressing");
const QLatin1String WsdNs("http://schemas.xmlsoap.org/ws/2005/04/discovery");

} // namespace

OnvifDiscoveryResponder::OnvifDiscoveryResponder(Provider provider) : m_provider(std::move(provider)) {}

OnvifDiscoveryResponder::~OnvifDiscoveryResponder()
{
    stop();
}

QByteArray OnvifDiscoveryResponder::probeMatch(const Device &d, const QString &relatesTo)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QLatin1String soap(OnvifSoapRequest::SoapNs);
    w.writeStartDocument();
    w.writeNamespace(soap, QStringLiteral("SOAP-ENV"));
    w.writeNamespace(WsaNs, QStringLiteral("wsa"));
    w.writeNamespace(WsdNs, QStringLiteral("wsdd"));
    w.writeNamespace(QStringLiteral("http://www.onvif.org/ver10/network/wsdl"), QStringLiteral("dn"));
    w.writeStartElement(soap, QStringLiteral("Envelope"));
    w.writeStartElement(soap, QStringLiteral("Header"));
    w.writeTextElement(WsaNs, QStringLiteral("MessageID"),
                       QStringLiteral("uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    w.writeTextElement(WsaNs, QStringLiteral("RelatesTo"), relatesTo);
    w.writeTextElement(WsaNs, QStringLiteral("To"),
                       QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"));
    w.writeTextElement(WsaNs, QStringLiteral("Action"),
                       QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches"));
    w.writeEndElement();
    w.writeStartElement(soap, QStringLiteral("Body"));
    w.writeStartElement(WsdNs, QStringLiteral("ProbeMatches"));
    w.writeStartElement(WsdNs, QStringLiteral("ProbeMatch"));
    w.writeStartElement(WsaNs, QStringLiteral("EndpointReference"));
    w.writeTextElement(WsaNs, QStringLiteral("Address"), QStringLiteral("urn:uuid:") + d.uuid);
    w.writeEndElement();
    w.writeTextElement(WsdNs, QStringLiteral("Types"), QStringLiteral("dn:NetworkVideoTransmitter"));
    const QString enc = QString::fromUtf8(QUrl::toPercentEncoding(d.hostName.isEmpty() ? d.name : d.hostName));
    w.writeTextElement(
        WsdNs, QStringLiteral("Scopes"),
        QStringLiteral("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/Profile/Streaming "
                       "onvif://www.onvif.org/name/%1 onvif://www.onvif.org/hardware/%2 "
                       "onvif://www.onvif.org/MAC/%3")
            .arg(enc, QString::fromUtf8(QUrl::toPercentEncoding(d.name)), d.mac));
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
    if (m_thread.joinable())
        return true;
    m_stop = false;
    std::promise<int> bound;
    auto result = bound.get_future();
    m_thread = std::thread([this, address, port, &bound] {
        QUdpSocket socket;
        const QHostAddress host(address);
        const bool multicast = host.isMulticast();
        const bool ok = multicast ? socket.bind(QHostAddress(QHostAddress::AnyIPv4), quint16(port),
                                                QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
                                  : socket.bind(host, quint16(port));
        if (ok && multicast) {
            // Only on loopback: the simulated cameras are not on the network.
            for (const QNetworkInterface &i : QNetworkInterface::allInterfaces())
                if (i.flags() & QNetworkInterface::IsLoopBack)
                    socket.joinMulticastGroup(host, i);
        }
        bound.set_value(ok ? socket.localPort() : 0);
        if (!ok)
            return;
        while (!m_stop.load()) {
            if (!socket.waitForReadyRead(50))
                continue;
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram dg = socket.receiveDatagram(64 * 1024);
                OnvifXmlNode root;
                if (!OnvifXmlNode::parse(dg.data(), &root))
                    continue;
                const OnvifXmlNode *probe = root.path({QStringLiteral("Body"), QStringLiteral("Probe")});
                const QString id = root.textAt({QStringLiteral("Header"), QStringLiteral("MessageID")});
                const QString types = probe ? probe->textAt({QStringLiteral("Types")}) : QString();
                if (!probe || id.isEmpty() ||
                    (!types.isEmpty() && !types.contains(QLatin1String("NetworkVideoTransmitter"))))
                    continue;
                // Answers go back only to loopback senders.
                if (!dg.senderAddress().isLoopback())
                    continue;
                for (const Device &d : m_provider())
                    socket.writeDatagram(probeMatch(d, id), dg.senderAddress(), quint16(dg.senderPort()));
                m_answered++;
            }
        }
    });
    const int p = result.get();
    if (p > 0) {
        m_port = p;
        return true;
    }
    m_thread.join();
    return false;
}

void OnvifDiscoveryResponder::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_port = 0;
}

} // namespace devsim
