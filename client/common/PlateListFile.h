#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <cstddef>

// The black and white lists of a licence-plate camera, as files on the
// client machine and as the block the camera answers with.
//
// File: UTF-8 text, one entry a line, "plate,begin,end,list" with the
// dates as yyyy-MM-dd and the list "White" or "Black"; a first line that
// starts with "Plate" is the header. A file is outside input: every entry is
// checked and a bad one is reported and skipped, never cut to fit.
//
// Block: 512 entries of 68 bytes (plate 20, begin 24, end 24, NUL-terminated
// texts) followed by the number of entries in use (int32).
namespace PlateListFile {

constexpr int White = 0;
constexpr int Black = 1;
constexpr size_t PlateWidth = 20;
constexpr size_t TimeWidth = 24;
constexpr size_t EntrySize = PlateWidth + 2 * TimeWidth;
constexpr int MaxEntries = 512;
constexpr size_t BlockSize = MaxEntries * EntrySize + 4;
// A list file larger than a full list can be is refused unread.
constexpr qint64 MaxFileBytes = 1024 * 1024;

struct Entry
{
    QString plate;
    QDate begin;
    QDate end;
    bool operator==(const Entry &o) const { return plate == o.plate && begin == o.begin && end == o.end; }
};

struct Rejected
{
    int line = 0; // 1-based line of the file
    QString reason;
};

struct Parsed
{
    QList<Entry> entries;
    QList<Rejected> rejected;
};

const char *listName(int list); // "White" or "Black"
// Why a plate cannot be kept (empty when it can): 1 to 19 bytes of UTF-8,
// letters, digits and CJK characters only.
QString plateProblem(const QString &plate);
// Why an entry cannot be kept, from a file or from the camera alike (empty
// when it can): its plate, a date that is not valid, or an end before the
// begin.
QString entryProblem(const Entry &entry);

Parsed parse(const QByteArray &file, int list);
QByteArray write(const QList<Entry> &entries, int list);

QByteArray toBlock(const QList<Entry> &entries);
// The entries of a block; the count is clamped to the block's room, and
// entries with an entryProblem() are left out.
QList<Entry> fromBlock(const char *block, size_t size);

// The entries matching the search key in the first entry of a seek block:
// its plate when it has one, else the span of its dates (entries whose span
// overlaps it).
QList<Entry> seek(const QList<Entry> &entries, const char *key, size_t size);

} // namespace PlateListFile
