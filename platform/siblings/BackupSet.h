#pragma once

#include <QString>
#include <QStringList>

// What a backup of a user folder holds: the regular files directly in it
// named *.xml, *.ini or *.db, and the *.bmp, *.png and *.jpg pictures of its
// "maps" folder. Links, other names and other folders are never part of it.
// The client's backup writes it and the restore program reads it back.
namespace BackupSet {

// Paths relative to folder ("users.db", "maps/a.png"), in name order.
QStringList entries(const QString &folder);

// Copies the set of from into to (to/maps is made); a file of the same name
// is replaced. Databases are copied through SQLite itself, so a copy taken
// while the client writes is a consistent database. Answers the entries that
// could not be copied; empty when every copy succeeded.
QStringList copy(const QString &from, const QString &to);

} // namespace BackupSet
