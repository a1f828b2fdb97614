#pragma once

#include "ListCursor.h"

#include <QString>
#include <QStringList>

// The list of drive paths the client uses (root "DrivesInfo"), without
// duplicates. The paths are data: the model never opens them.
//
// No lock: the owner serialises access.
class CXmlDrivesInfo
{
public:
    // 0, or -101, -102 (the list is unchanged), -201, -202 (a "Drive"
    // without "FilePath").
    int loadFile(const char *path);
    int saveFile(const char *path) const;

    bool hasDrive(const QString &path) const { return m_drives.contains(path); }
    bool addDrive(const QString &path);
    void removeDrive(const QString &path) { m_drives.removeOne(path); }
    int firstDrive(QString *out);
    int nextDrive(QString *out);
    const QStringList &drives() const { return m_drives; }

private:
    QStringList m_drives;
    ListCursor m_cursor;
};
