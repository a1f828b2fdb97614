/*
 * Lists the files that make up a backup and copies them between two folders. entries builds the
 * list from regularFiles, once for the folder itself and once for maps, and copy works through
 * that list. Databases go through copyDatabase, other files through QFile::copy, and a failure is
 * noted without stopping the rest.
 */
#include "BackupSet.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QStringList TopPatterns = {QStringLiteral("*.xml"), QStringLiteral("*.ini"), QStringLiteral("*.db")};
const QStringList MapPatterns = {QStringLiteral("*.bmp"), QStringLiteral("*.png"), QStringLiteral("*.jpg")};
const QString MapsFolder = QStringLiteral("maps");
constexpr int BusyAttempts = 3;

QStringList regularFiles(const QString &folder, const QStringList &patterns)
{
    QDir dir(folder);
    dir.setNameFilters(patterns);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QFileInfo &info : dir.entryInfoList())
        if (info.isFile() && !info.isSymLink())
            names.append(info.fileName());
    return names;
}

// SQLite's own copy of a database: consistent while another connection writes.
bool copyDatabase(const QString &from, const QString &to)
{
    static QAtomicInt serial;
    const QString name = QStringLiteral("backup-%1").arg(serial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // The connection and its queries live in this block because removeDatabase may only run
        // once no object uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(from);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
        // A busy writer of many small transactions can keep the copy from
        // its read lock for the whole busy timeout; it is tried again then.
        for (int attempt = 0; !ok && attempt < BusyAttempts && db.isOpen(); ++attempt) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.addBindValue(to);
            ok = query.exec();
            if (ok || query.lastError().nativeErrorCode() != QLatin1String("5")) // SQLITE_BUSY
                break;
            // VACUUM INTO refuses a target that already has content, so leftovers of the busy
            // attempt are removed before the next.
            QFile::remove(to);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QStringList BackupSet::entries(const QString &folder)
{
    QStringList out = regularFiles(folder, TopPatterns);
    for (const QString &picture : regularFiles(folder + QLatin1Char('/') + MapsFolder, MapPatterns))
        out.append(MapsFolder + QLatin1Char('/') + picture);
    return out;
}

QStringList BackupSet::copy(const QString &from, const QString &to)
{
    QStringList failed;
    QDir().mkpath(to + QLatin1Char('/') + MapsFolder);
    for (const QString &entry : entries(from)) {
        const QString source = from + QLatin1Char('/') + entry;
        const QString target = to + QLatin1Char('/') + entry;
        const QFileInfo existing(target);
        // exists() follows links and is false for a dangling one, hence the separate link test.
        // The old target has to go because QFile::copy does not overwrite.
        if ((existing.exists() || existing.isSymLink()) && !QFile::remove(target)) {
            failed.append(entry);
            continue;
        }
        const bool database = entry.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
        if (!(database ? copyDatabase(source, target) : QFile::copy(source, target)))
            failed.append(entry);
    }
    return failed;
}
