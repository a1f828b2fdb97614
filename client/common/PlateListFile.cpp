/*
 * Converts a plate list between text lines, Entry values and the fixed-size binary block. Both
 * parse() and fromBlock() pass what they read through entryProblem(), so the same rules hold for
 * either source, but parse() reports a bad entry with its line while fromBlock() drops it
 * silently. write() and toBlock() do not check the entries they are given. seek() filters a list
 * by a key laid out like one block entry.
 */
#include "PlateListFile.h"

#include "FixedText.h"

#include <QStringList>

#include <cstring>

namespace PlateListFile {

namespace {

const char DateFormat[] = "yyyy-MM-dd";

QDate date(const QString &text)
{
    // Exactly ten characters: no time of day, no blanks.
    return text.size() == 10 ? QDate::fromString(text, QLatin1String(DateFormat)) : QDate();
}

bool plateChar(QChar c)
{
    // A character beyond U+FFFF arrives here as two surrogates, and both fall outside these
    // ranges, so it is refused.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x4e00 && u <= 0x9fff);
}

} // namespace

const char *listName(int list)
{
    return list == Black ? "Black" : "White";
}

QString plateProblem(const QString &plate)
{
    if (plate.isEmpty())
        return QStringLiteral("empty plate");
    // The width counts the closing NUL, so 19 bytes fit. A CJK character takes three bytes: six of
    // them and a letter make 19 and pass, seven make 21 and fail.
    if (size_t(plate.toUtf8().size()) >= PlateWidth)
        return QStringLiteral("plate longer than %1 bytes").arg(PlateWidth - 1);
    for (QChar c : plate)
        if (!plateChar(c))
            return QStringLiteral("plate holds a character that no plate has");
    return QString();
}

QString entryProblem(const Entry &entry)
{
    QString problem = plateProblem(entry.plate);
    if (problem.isEmpty() && (!entry.begin.isValid() || !entry.end.isValid()))
        problem = QStringLiteral("date not yyyy-MM-dd");
    if (problem.isEmpty() && entry.end < entry.begin)
        problem = QStringLiteral("ends before it begins");
    return problem;
}

Parsed parse(const QByteArray &file, int list)
{
    Parsed out;
    const QList<QByteArray> lines = file.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines.at(i);
        if (raw.endsWith('\r'))
            raw.chop(1);
        // The byte order mark has to go before the header test, or a first line with the mark
        // would not start with "Plate".
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        if (raw.trimmed().isEmpty() || (i == 0 && raw.startsWith("Plate")))
            continue;
        // Taken from the loop index, so skipped blank and header lines still count.
        const int line = i + 1;
        const QString text = QString::fromUtf8(raw);
        // Decoding replaces malformed bytes, so such a line does not convert back to the same
        // bytes.
        if (text.toUtf8() != raw) {
            out.rejected.append({line, QStringLiteral("not UTF-8 text")});
            continue;
        }
        const QStringList f = text.split(QLatin1Char(','));
        if (f.size() != 4) {
            out.rejected.append({line, QStringLiteral("not four fields")});
            continue;
        }
        Entry e{f.at(0).trimmed(), date(f.at(1).trimmed()), date(f.at(2).trimmed())};
        QString problem = entryProblem(e);
        if (problem.isEmpty() && f.at(3).trimmed().compare(QLatin1String(listName(list)), Qt::CaseInsensitive) != 0)
            problem = QStringLiteral("entry of another list");
        // Equality covers plate and both dates, so one plate may appear again with a different
        // span.
        if (problem.isEmpty() && out.entries.contains(e))
            problem = QStringLiteral("entry given twice");
        if (problem.isEmpty() && out.entries.size() >= MaxEntries)
            problem = QStringLiteral("list full");
        if (!problem.isEmpty())
            out.rejected.append({line, problem});
        else
            out.entries.append(e);
    }
    return out;
}

QByteArray write(const QList<Entry> &entries, int list)
{
    QByteArray out("Plate,Begin Time,End Time,List\r\n");
    for (const Entry &e : entries)
        out += e.plate.toUtf8() + ',' + e.begin.toString(QLatin1String(DateFormat)).toLatin1() + ',' +
               e.end.toString(QLatin1String(DateFormat)).toLatin1() + ',' + listName(list) + "\r\n";
    return out;
}

QByteArray toBlock(const QList<Entry> &entries)
{
    QByteArray block(int(BlockSize), '\0');
    const int n = int(std::min<qsizetype>(entries.size(), MaxEntries));
    for (int k = 0; k < n; ++k) {
        // Entry k starts at k * 68: entry 2 has its plate at 136, its begin at 156 and its end at
        // 180.
        char *p = block.data() + k * EntrySize;
        FixedText::write(p, PlateWidth, entries.at(k).plate);
        FixedText::write(p + PlateWidth, TimeWidth, entries.at(k).begin.toString(QLatin1String(DateFormat)));
        FixedText::write(p + PlateWidth + TimeWidth, TimeWidth, entries.at(k).end.toString(QLatin1String(DateFormat)));
    }
    // The count sits in the last four bytes, at offset 34816 (512 * 68).
    RecordField::setInt32(block.data(), BlockSize, BlockSize - 4, n);
    return block;
}

QList<Entry> fromBlock(const char *block, size_t size)
{
    QList<Entry> out;
    if (!block || size < BlockSize)
        return out;
    // A negative count yields no entries, and one above 512 cannot lead the loop past the block.
    const int n = std::clamp(RecordField::getInt32(block, size, BlockSize - 4), 0, MaxEntries);
    for (int k = 0; k < n; ++k) {
        const char *p = block + k * EntrySize;
        Entry e{FixedText::read(p, PlateWidth), date(FixedText::read(p + PlateWidth, TimeWidth)),
                date(FixedText::read(p + PlateWidth + TimeWidth, TimeWidth))};
        if (entryProblem(e).isEmpty())
            out.append(e);
    }
    return out;
}

QList<Entry> seek(const QList<Entry> &entries, const char *key, size_t size)
{
    QList<Entry> out;
    if (!key || size < EntrySize)
        return out;
    const QString plate = FixedText::read(key, PlateWidth);
    const QDate from = date(FixedText::read(key + PlateWidth, TimeWidth));
    const QDate to = date(FixedText::read(key + PlateWidth + TimeWidth, TimeWidth));
    for (const Entry &e : entries) {
        // A plate in the key makes its dates irrelevant. Without one, both dates must be valid,
        // and spans that share a single day match: 1 to 10 May is found by 10 to 12 May.
        if (!plate.isEmpty() ? e.plate == plate : (from.isValid() && to.isValid() && e.begin <= to && e.end >= from))
            out.append(e);
    }
    return out;
}

} // namespace PlateListFile
