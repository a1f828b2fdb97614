/*
 * Writes and reads the SQL-like lines of the backup, one line at a time. Formatting turns each
 * value into text by its type and joins the results; parsing matches the fixed head with a
 * pattern, then walks the values by position, because a quoted text may itself hold commas and
 * brackets. The reader accepts only the exact form the writer uses, without extra blanks.
 */
#include "DevicesBackup.h"

#include <QRegularExpression>

namespace DevicesBackup {

QString formatValue(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    // Types not listed take the text form: a double 1.5 becomes '1.5' and is parsed back as a
    // string.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::QByteArray:
        return QStringLiteral("E'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// Pass as many values as columns; parseLine refuses a line whose counts differ.
QString formatLine(const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &v : values)
        texts.append(formatValue(v));
    // The two-argument arg does not rescan what it inserts, so a text value holding %1 or %2 stays
    // as it is.
    return QStringLiteral("%1 %2;").arg(QStringLiteral("insert into %1(").arg(table) + columns.join(QLatin1Char(',')) +
                                            QLatin1Char(')'),
                                        QStringLiteral("values(") + texts.join(QLatin1Char(',')) + QLatin1Char(')'));
}

namespace {

// Reads one value at pos; advances pos past it.
bool parseValue(const QString &text, qsizetype &pos, QVariant &out)
{
    const qsizetype n = text.size();
    if (pos >= n)
        return false;
    const QChar c = text.at(pos);
    if (c == QLatin1Char('\'')) {
        QString value = QStringLiteral(""); // an empty text is not null
        for (qsizetype i = pos + 1; i < n; ++i) {
            if (text.at(i) != QLatin1Char('\'')) {
                value.append(text.at(i));
                continue;
            }
            // A doubled quote stands for one quote and the text goes on: 'a''b' gives a'b. A
            // single quote ends the text.
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('\'')) {
                value.append(QLatin1Char('\''));
                ++i;
                continue;
            }
            pos = i + 1;
            out = value;
            return true;
        }
        return false; // unterminated
    }
    if (c == QLatin1Char('E') && pos + 1 < n && text.at(pos + 1) == QLatin1Char('\'')) {
        const qsizetype end = text.indexOf(QLatin1Char('\''), pos + 2);
        if (end < 0)
            return false;
        const QString hex = text.mid(pos + 2, end - pos - 2);
        // fromHex skips invalid characters silently, so the digits are checked first: 0aff passes,
        // 0AFF and 0af do not. An empty E'' gives an empty byte array.
        static const QRegularExpression lowerHex(QStringLiteral("^(?:[0-9a-f]{2})*$"));
        if (!lowerHex.match(hex).hasMatch())
            return false;
        out = QByteArray::fromHex(hex.toLatin1());
        pos = end + 1;
        return true;
    }
    if (text.mid(pos, 4) == QLatin1String("null")) {
        out = QVariant();
        pos += 4;
        return true;
    }
    qsizetype end = pos;
    if (end < n && text.at(end) == QLatin1Char('-'))
        ++end;
    const qsizetype digits = end;
    // isDigit also accepts digits of other scripts, hence the ASCII limit.
    while (end < n && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    if (end == digits)
        return false;
    bool ok = false;
    // Fails for numbers beyond 64 bits, which rejects the whole line.
    const qlonglong number = text.mid(pos, end - pos).toLongLong(&ok);
    if (!ok)
        return false;
    out = number;
    pos = end;
    return true;
}

} // namespace

bool parseLine(const QString &text, Line &out)
{
    static const QRegularExpression head(
        QStringLiteral("^insert into ([A-Za-z_][A-Za-z0-9_]*)\\(([A-Za-z0-9_,]+)\\) values\\("));
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch())
        return false;
    Line line;
    line.table = m.captured(1);
    line.columns = m.captured(2).split(QLatin1Char(','));
    qsizetype pos = m.capturedEnd(0);
    for (;;) {
        QVariant value;
        if (!parseValue(text, pos, value))
            return false;
        line.values.append(value);
        if (pos < text.size() && text.at(pos) == QLatin1Char(',')) {
            ++pos;
            continue;
        }
        break;
    }
    if (text.mid(pos) != QLatin1String(");") || line.values.size() != line.columns.size())
        return false;
    // Written only on full success, so a refused line leaves out untouched.
    out = line;
    return true;
}

} // namespace DevicesBackup
