#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Recordings that were never indexed, because the program that wrote them was
// killed or lost its power, are found again when the library starts: the
// record folder of each disk is searched for files the storage index does not
// hold; an AVI the writer never finished is finished from its chunks, and the
// file is indexed with the start and end times its frames carry. A file that
// cannot be read is left where it is and logged, never deleted.
namespace RecordRecovery {

// Scans the record folder of one disk of the given client type; disks are the
// configured disks (for the index's driver column). Files changed at or after
// since are taken to be written by this run and left alone. Answers the files
// indexed.
int ScanDisk(const QString &disk, const QStringList &disks, int clientType, const QDateTime &since);

// Whether a closed record file holds at least one picture, so that it is
// worth indexing however short it is.
bool HoldsPictures(const QString &path);

} // namespace RecordRecovery
