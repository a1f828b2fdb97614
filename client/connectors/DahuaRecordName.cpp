/*
 * Converts a record entry between its 196-byte block, its fields and a file name. The name alone
 * must be enough to rebuild the entry later, so FromFileName parses it, works out the end date and
 * then formats the result again to prove that it matches. The file size is not part of the name
 * and stays 0 on that way back.
 */
#include "DahuaRecordName.h"

#include "FixedText.h"

#include <QDate>
#include <QTime>

#include <cstdio>
#include <cstring>

DahuaRecordEntry DahuaRecordEntry::FromBytes(const void *e)
{
    DahuaRecordEntry r;
    r.Channel = RecordField::getInt32(e, Size, 0);
    r.FileSize = RecordField::getInt32(e, Size, 132);
    for (size_t i = 0; i < 6; ++i) {
        // Begin fills bytes 136 to 159 and End bytes 160 to 183, six 32-bit values each; the end
        // hour, for i = 3, is at 172.
        r.Begin[i] = RecordField::getInt32(e, Size, 136 + 4 * i);
        r.End[i] = RecordField::getInt32(e, Size, 160 + 4 * i);
    }
    r.Drive = RecordField::getInt32(e, Size, 184);
    r.Cluster = RecordField::getInt32(e, Size, 188);
    for (size_t i = 0; i < 3; ++i)
        r.Tail[i] = RecordField::getUInt8(e, Size, 192 + i);
    return r;
}

void DahuaRecordEntry::ToBytes(void *e) const
{
    // Bytes 4 to 131 and byte 195 have no field here, so clearing first gives them a defined
    // value.
    std::memset(e, 0, Size);
    RecordField::setInt32(e, Size, 0, Channel);
    RecordField::setInt32(e, Size, 132, FileSize);
    for (size_t i = 0; i < 6; ++i) {
        RecordField::setInt32(e, Size, 136 + 4 * i, Begin[i]);
        RecordField::setInt32(e, Size, 160 + 4 * i, End[i]);
    }
    RecordField::setInt32(e, Size, 184, Drive);
    RecordField::setInt32(e, Size, 188, Cluster);
    for (size_t i = 0; i < 3; ++i)
        RecordField::setUInt8(e, Size, 192 + i, Tail[i]);
}

QString DahuaRecordEntry::FileName() const
{
    // Drive, cluster and tail are written in lower-case hex without padding: drive 1 and cluster
    // 42 give "[1 2a]".
    char text[160];
    std::snprintf(text, sizeof text, "/idea0/%04d-%02d-%02d/%03d/%02d.%02d.%02d-%02d.%02d.%02d[%x %x][%x %x][%x].h264",
                  Begin[0], Begin[1], Begin[2], Channel, Begin[3], Begin[4], Begin[5], End[3], End[4], End[5],
                  unsigned(Drive), unsigned(Cluster), unsigned(Tail[0]), unsigned(Tail[1]), unsigned(Tail[2]));
    return QString::fromLatin1(text);
}

bool DahuaRecordEntry::FromFileName(const QString &name, DahuaRecordEntry *out)
{
    const QByteArray text = name.toLatin1();
    DahuaRecordEntry r;
    unsigned drive = 0, cluster = 0, t0 = 0, t1 = 0, t2 = 0;
    int e[3] = {};
    const int n = std::sscanf(text.constData(), "/idea0/%4d-%2d-%2d/%3d/%2d.%2d.%2d-%2d.%2d.%2d[%x %x][%x %x][%x].h264",
                              &r.Begin[0], &r.Begin[1], &r.Begin[2], &r.Channel, &r.Begin[3], &r.Begin[4], &r.Begin[5],
                              &e[0], &e[1], &e[2], &drive, &cluster, &t0, &t1, &t2);
    // All 15 values must be read, and the tail values are checked before they are narrowed, since
    // 0x102 would otherwise pass as 2.
    if (n != 15 || t0 > 0xFF || t1 > 0xFF || t2 > 0xFF)
        return false;
    r.Drive = int32_t(drive);
    r.Cluster = int32_t(cluster);
    r.Tail[0] = uint8_t(t0);
    r.Tail[1] = uint8_t(t1);
    r.Tail[2] = uint8_t(t2);
    const QDate day(r.Begin[0], r.Begin[1], r.Begin[2]);
    const QTime begin(r.Begin[3], r.Begin[4], r.Begin[5]);
    const QTime end(e[0], e[1], e[2]);
    if (!day.isValid() || !begin.isValid() || !end.isValid())
        return false;
    // A recording from 23.50.00 to 00.10.00 on 2016-12-31 ends on 2017-01-01; addDays carries over
    // month and year. Equal times also count as the next day.
    const QDate endDay = end <= begin ? day.addDays(1) : day;
    r.End[0] = endDay.year();
    r.End[1] = endDay.month();
    r.End[2] = endDay.day();
    r.End[3] = e[0];
    r.End[4] = e[1];
    r.End[5] = e[2];
    // Only the exact form names an entry: "[1 2a]" with trailing junk or
    // other spacing does not.
    if (r.FileName() != name)
        return false;
    *out = r;
    return true;
}
