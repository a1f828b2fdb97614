/*
 * Builds the SOAP answers as whole XML documents in memory. ok() and fault() differ only in status
 * and in the writer function they pass to envelope(), which opens the frame, runs that function
 * inside Body and returns the bytes. writeRange() is meant to be called from such a writer, and
 * tokenIndex() turns a token back into a number checked against a count.
 */
#include "OnvifSoapAnswer.h"

#include "OnvifSoapRequest.h"

#include <QXmlStreamWriter>

namespace devsim {
namespace OnvifSoapAnswer {
namespace {

const QLatin1String Soap(OnvifSoapRequest::SoapNs);
const QLatin1String Ter("http://www.onvif.org/ver10/error");

} // namespace

QByteArray envelope(const Body &body)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Namespaces written before the first start element are declared on it, so the whole answer
    // can use these prefixes. fault() depends on "env" and "ter" by name.
    w.writeNamespace(Soap, QStringLiteral("env"));
    w.writeNamespace(QLatin1String(OnvifSoapRequest::DeviceNs), QStringLiteral("tds"));
    w.writeNamespace(QLatin1String(OnvifSoapRequest::MediaNs), QStringLiteral("trt"));
    w.writeNamespace(QLatin1String(OnvifSoapRequest::Media2Ns), QStringLiteral("tr2"));
    w.writeNamespace(QLatin1String(OnvifSoapRequest::PtzNs), QStringLiteral("tptz"));
    w.writeNamespace(QLatin1String(OnvifSoapRequest::EventsNs), QStringLiteral("tev"));
    w.writeNamespace(QLatin1String(OnvifSoapRequest::SchemaNs), QStringLiteral("tt"));
    w.writeNamespace(QStringLiteral("http://www.onvif.org/ver20/imaging/wsdl"), QStringLiteral("timg"));
    w.writeNamespace(Ter, QStringLiteral("ter"));
    w.writeStartElement(Soap, QStringLiteral("Envelope"));
    w.writeStartElement(Soap, QStringLiteral("Body"));
    // The writer must close exactly the elements it opened, since the ends below close whatever is
    // innermost at that point.
    body(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

Answer ok(const Body &body)
{
    Answer a;
    a.body = envelope(body);
    return a;
}

Answer fault(int status, const char *code, const char *subcode, const QString &reason)
{
    Answer a;
    a.status = status;
    // Capturing by reference is fine here: envelope() runs the function before it returns.
    a.body = envelope([&](QXmlStreamWriter &w) {
        w.writeStartElement(Soap, QStringLiteral("Fault"));
        w.writeStartElement(Soap, QStringLiteral("Code"));
        // This value is a qualified name inside text, where the stream writer does not manage
        // prefixes, so "env:" is spelled out.
        w.writeTextElement(Soap, QStringLiteral("Value"), QStringLiteral("env:") + QLatin1String(code));
        w.writeStartElement(Soap, QStringLiteral("Subcode"));
        w.writeTextElement(Soap, QStringLiteral("Value"), QStringLiteral("ter:") + QLatin1String(subcode));
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(Soap, QStringLiteral("Reason"));
        w.writeStartElement(Soap, QStringLiteral("Text"));
        w.writeAttribute(QStringLiteral("xml:lang"), QStringLiteral("en"));
        w.writeCharacters(reason);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
    return a;
}

Answer notAuthorized()
{
    return fault(400, "Sender", "NotAuthorized", QStringLiteral("Sender not authorized"));
}

void writeRange(QXmlStreamWriter &w, const char *element, double min, double max)
{
    const QLatin1String tt(OnvifSoapRequest::SchemaNs);
    w.writeStartElement(tt, QLatin1String(element));
    w.writeTextElement(tt, QStringLiteral("Min"), QString::number(min));
    w.writeTextElement(tt, QStringLiteral("Max"), QString::number(max));
    w.writeEndElement();
}

// With a count of 4, prefix and "3" give 3, while prefix and "4", or the prefix alone, give -1.
int tokenIndex(const QString &token, const char *prefix, int count)
{
    if (!token.startsWith(QLatin1String(prefix)))
        return -1;
    bool ok = false;
    const int i = token.mid(int(qstrlen(prefix))).toInt(&ok);
    return ok && i >= 0 && i < count ? i : -1;
}

} // namespace OnvifSoapAnswer
} // namespace devsim
