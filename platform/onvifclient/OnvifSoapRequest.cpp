/*
 * Builds a SOAP request in memory by streaming XML into a byte array. An envelope is an optional
 * header followed by a body with one action element, and callers' functions write the variable
 * parts straight into the same stream. When credentials are given, a new nonce and creation time
 * are made for that envelope and hashed with the password. No state is kept between calls, so the
 * clock offset in the credentials must be set beforehand.
 */
#include "OnvifSoapRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QXmlStreamWriter>

namespace {

const char *WsseNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char *WsuNs = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char *DigestType = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#"
                         "PasswordDigest";
const char *NonceEncoding = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#"
                            "Base64Binary";

} // namespace

// The hash runs over the raw nonce bytes, not their Base64 form, followed by the creation text and
// the UTF-8 password. The receiver repeats the same concatenation, so changing the order or
// encoding breaks authentication.
QByteArray OnvifSoapRequest::passwordDigest(const QByteArray &nonce, const QByteArray &created,
                                            const QByteArray &password)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(nonce);
    h.addData(created);
    h.addData(password);
    return h.result().toBase64();
}

QByteArray OnvifSoapRequest::createdNow(qint64 clockOffset)
{
    // The offset is camera minus local time: with 120, a local 10:00:00 UTC is sent as 10:02:00.
    const QDateTime t = QDateTime::currentDateTimeUtc().addSecs(clockOffset);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
}

void OnvifSoapRequest::writeSecurity(QXmlStreamWriter &w, const Credentials &c)
{
    QByteArray nonce(16, Qt::Uninitialized);
    // The generator fills whole 32-bit words, here four, so the uninitialized buffer's size must
    // stay a multiple of 4.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(nonce.data()),
                                         reinterpret_cast<quint32 *>(nonce.data() + nonce.size()));
    // Taken once, because the digest and the Created element must carry the identical string, down
    // to the millisecond.
    const QByteArray created = createdNow(c.clockOffset);
    w.writeStartElement(QLatin1String(WsseNs), QStringLiteral("Security"));
    w.writeAttribute(QLatin1String(SoapNs), QStringLiteral("mustUnderstand"), QStringLiteral("true"));
    w.writeStartElement(QLatin1String(WsseNs), QStringLiteral("UsernameToken"));
    w.writeTextElement(QLatin1String(WsseNs), QStringLiteral("Username"), c.user);
    w.writeStartElement(QLatin1String(WsseNs), QStringLiteral("Password"));
    w.writeAttribute(QStringLiteral("Type"), QLatin1String(DigestType));
    w.writeCharacters(QString::fromLatin1(passwordDigest(nonce, created, c.password.toUtf8())));
    w.writeEndElement();
    w.writeStartElement(QLatin1String(WsseNs), QStringLiteral("Nonce"));
    w.writeAttribute(QStringLiteral("EncodingType"), QLatin1String(NonceEncoding));
    w.writeCharacters(QString::fromLatin1(nonce.toBase64()));
    w.writeEndElement();
    w.writeTextElement(QLatin1String(WsuNs), QStringLiteral("Created"), QString::fromLatin1(created));
    w.writeEndElement(); // UsernameToken
    w.writeEndElement(); // Security
}

QByteArray OnvifSoapRequest::envelope(const QString &ns, const QString &action, const BodyWriter &body,
                                      const Credentials *credentials, const QString &to, const BodyWriter &headers)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Written before any element is open, so both prefixes are declared on the Envelope and are in
    // scope for the header and body writers.
    w.writeNamespace(QLatin1String(SoapNs), QStringLiteral("s"));
    w.writeNamespace(QLatin1String(SchemaNs), QStringLiteral("tt"));
    w.writeStartElement(QLatin1String(SoapNs), QStringLiteral("Envelope"));
    // With nothing to put in it the Header is left out, and Body is the Envelope's first child.
    if (credentials || !to.isEmpty() || headers) {
        w.writeStartElement(QLatin1String(SoapNs), QStringLiteral("Header"));
        if (credentials) {
            w.writeNamespace(QLatin1String(WsseNs), QStringLiteral("wsse"));
            w.writeNamespace(QLatin1String(WsuNs), QStringLiteral("wsu"));
            writeSecurity(w, *credentials);
        }
        if (!to.isEmpty())
            w.writeTextElement(QLatin1String(AddressingNs), QStringLiteral("To"), to);
        if (headers)
            headers(w);
        w.writeEndElement();
    }
    w.writeStartElement(QLatin1String(SoapNs), QStringLiteral("Body"));
    w.writeNamespace(ns, QStringLiteral("m"));
    w.writeStartElement(ns, action);
    // An empty function must not be called, as std::function would throw; the action element then
    // stays empty.
    if (body)
        body(w);
    w.writeEndElement();
    w.writeEndElement(); // Body
    w.writeEndElement(); // Envelope
    w.writeEndDocument();
    return out;
}
