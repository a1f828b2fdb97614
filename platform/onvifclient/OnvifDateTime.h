#pragma once

#include <QDateTime>
#include <QString>

class OnvifXmlNode;
class QXmlStreamWriter;

// The schema's date-and-time element (Date: Year, Month, Day; Time: Hour,
// Minute, Second), written and read the same way by the client and by the
// simulated camera.
class OnvifDateTime
{
public:
    // Writes <container><tt:Date>…</tt:Date><tt:Time>…</tt:Time></container>.
    static void write(QXmlStreamWriter &w, const QString &containerNs, const QString &container, const QDateTime &utc);
    // Seconds since 1970 (UTC) of such an element; -1 when absent or not a valid date and time.
    static qint64 read(const OnvifXmlNode *element);
    // An xs:dateTime text ("2026-12-27T06:00:00Z", with or without a fraction
    // or an offset; without a zone taken as UTC); invalid when it is none.
    static QDateTime readXs(const QString &text);
};
