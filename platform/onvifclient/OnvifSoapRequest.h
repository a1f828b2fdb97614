#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QXmlStreamWriter;

// Writes SOAP 1.2 request envelopes. With credentials, the header carries a
// WS-Security UsernameToken whose password is only ever sent as its digest:
// Base64(SHA-1(nonce + created + password)).
class OnvifSoapRequest
{
public:
    struct Credentials
    {
        QString user;
        QString password;
        qint64 clockOffset = 0; // camera clock minus ours, seconds
    };

    static constexpr const char *SoapNs = "http://www.w3.org/2003/05/soap-envelope";
    static constexpr const char *DeviceNs = "http://www.onvif.org/ver10/device/wsdl";
    static constexpr const char *MediaNs = "http://www.onvif.org/ver10/media/wsdl";
    static constexpr const char *Media2Ns = "http://www.onvif.org/ver20/media/wsdl";
    static constexpr const char *PtzNs = "http://www.onvif.org/ver20/ptz/wsdl";
    static constexpr const char *EventsNs = "http://www.onvif.org/ver10/events/wsdl";
    static constexpr const char *SchemaNs = "http://www.onvif.org/ver10/schema";
    static constexpr const char *AddressingNs = "http://www.w3.org/2005/08/addressing";

    using BodyWriter = std::function<void(QXmlStreamWriter &)>;

    // An envelope whose body holds one element `action` in namespace ns; body
    // writes its content (may be empty). credentials may be null.
    // to: the WS-Addressing destination, written when not empty (a subscription's own address).
    // headers: more header blocks (WS-Addressing action and reference parameters), may be empty.
    static QByteArray envelope(const QString &ns, const QString &action, const BodyWriter &body,
                               const Credentials *credentials, const QString &to = QString(),
                               const BodyWriter &headers = {});
    // The header alone, for callers that add their own addressing headers.
    static void writeSecurity(QXmlStreamWriter &w, const Credentials &c);

    static QByteArray passwordDigest(const QByteArray &nonce, const QByteArray &created, const QByteArray &password);
    // The creation time in the camera's clock, as UsernameToken wants it.
    static QByteArray createdNow(qint64 clockOffset);
};
