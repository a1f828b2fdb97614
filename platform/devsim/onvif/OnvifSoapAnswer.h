#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QXmlStreamWriter;

namespace devsim {

// The simulated camera's SOAP answers: envelopes with prefixes of the
// camera's own choosing (not the client's), and SOAP 1.2 faults.
namespace OnvifSoapAnswer {

struct Answer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType; // empty: SOAP
    QByteArray challenge;   // WWW-Authenticate of a 401
    // Run after the answer went out (a reboot answers first, then goes down).
    std::function<void()> after;
};

using Body = std::function<void(QXmlStreamWriter &)>;

QByteArray envelope(const Body &body);
Answer ok(const Body &body);
// code: "Sender" or "Receiver"; subcode: the error's local name (e.g. "NotAuthorized").
Answer fault(int status, const char *code, const char *subcode, const QString &reason);
Answer notAuthorized();

// A schema range (Min, Max) in the schema's namespace.
void writeRange(QXmlStreamWriter &w, const char *element, double min, double max);
// The index a "<prefix><index>" token names when it is below count, else -1.
int tokenIndex(const QString &token, const char *prefix, int count);

} // namespace OnvifSoapAnswer
} // namespace devsim
