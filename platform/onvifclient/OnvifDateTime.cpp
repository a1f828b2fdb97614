/*
 * Converts between QDateTime and the two ways ONVIF messages carry a time. write and read handle
 * the element with separate number fields, readXs the single text form; all of them treat a time
 * without a zone as UTC.
 */
#include "OnvifDateTime.h"

#include "OnvifSoapRequest.h"
#include "OnvifXmlNode.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamWriter>

void OnvifDateTime::write(QXmlStreamWriter &w, const QString &containerNs, const QString &container,
                          const QDateTime &utc)
{
    const QLatin1String tt(OnvifSoapRequest::SchemaNs);
    // Converted first, so a time passed in another zone is still written with its UTC fields.
    const QDateTime t = utc.toUTC();
    w.writeStartElement(containerNs, container);
    w.writeStartElement(tt, QStringLiteral("Date"));
    w.writeTextElement(tt, QStringLiteral("Year"), QString::number(t.date().year()));
    w.writeTextElement(tt, QStringLiteral("Month"), QString::number(t.date().month()));
    w.writeTextElement(tt, QStringLiteral("Day"), QString::number(t.date().day()));
    w.writeEndElement();
    w.writeStartElement(tt, QStringLiteral("Time"));
    w.writeTextElement(tt, QStringLiteral("Hour"), QString::number(t.time().hour()));
    w.writeTextElement(tt, QStringLiteral("Minute"), QString::number(t.time().minute()));
    w.writeTextElement(tt, QStringLiteral("Second"), QString::number(t.time().second()));
    w.writeEndElement();
    w.writeEndElement();
}

qint64 OnvifDateTime::read(const OnvifXmlNode *element)
{
    if (!element)
        return -1;
    // A field that is absent or not a number becomes -1. For a month, day, hour, minute or second,
    // QDate and QTime refuse that value and the whole read gives -1.
    auto num = [&](const char *group, const char *field) {
        bool ok = false;
        const int v = element->textAt({QLatin1String(group), QLatin1String(field)}).toInt(&ok);
        return ok ? v : -1;
    };
    const QDate date(num("Date", "Year"), num("Date", "Month"), num("Date", "Day"));
    const QTime time(num("Time", "Hour"), num("Time", "Minute"), num("Time", "Second"));
    if (!date.isValid() || !time.isValid())
        return -1;
    return QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch();
}

QDateTime OnvifDateTime::readXs(const QString &text)
{
    // Qt reads at most milliseconds: longer fractions are cut to three digits.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    // Four characters are the point and three digits: ".123456" becomes ".123", and a missing
    // fraction stays empty.
    const QString fraction = m.captured(2).left(4);
    QDateTime t = QDateTime::fromString(m.captured(1) + fraction + m.captured(3), Qt::ISODateWithMs);
    // Without a zone Qt takes the text as local time. setTimeZone keeps the clock reading and
    // changes the zone, so 06:00 becomes 06:00 UTC and is not shifted.
    if (t.isValid() && m.captured(3).isEmpty())
        t.setTimeZone(QTimeZone::utc());
    return t;
}
