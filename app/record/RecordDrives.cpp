/*
 * Collects the folders that recordings may go to. candidates() joins volume roots and configured
 * folders in one spelling without repeats, and offered() drops those failing the write test and
 * adds the sizes. The two replaceable sources are process-wide and have no lock, so they must not
 * be changed while another thread reads them.
 */
#include "RecordDrives.h"

#include "CMainIni.h"

#include <QDir>
#include <QStorageInfo>

namespace RecordDrives {

namespace {

constexpr int64_t GiB = 1024LL * 1024 * 1024;

SpaceSource &spaceSource()
{
    static SpaceSource source;
    return source;
}

std::function<QStringList()> &volumeSource()
{
    static std::function<QStringList()> source;
    return source;
}

// Gives each path one spelling, on which removeDuplicates and the comparison with "/" depend:
// "/mnt/a//" becomes "/mnt/a/", while "/" stays as it is.
QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(QDir::cleanPath(path));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QStringList mountedRoots()
{
    // A replacement list is taken as it stands; the readiness and read-only checks apply only to
    // QStorageInfo's volumes.
    if (volumeSource())
        return volumeSource()();
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly())
            roots << volume.rootPath();
    }
    return roots;
}

bool readSpace(const QString &path, Space &out)
{
    if (spaceSource())
        return spaceSource()(path, out);
    const QStorageInfo info(path);
    if (!info.isValid() || !info.isReady())
        return false;
    out.totalBytes = info.bytesTotal();
    out.freeBytes = info.bytesFree();
    // QStorageInfo reports an unknown size as negative; refusing it here keeps offered() from
    // casting it to a huge unsigned figure.
    return out.totalBytes >= 0 && out.freeBytes >= 0;
}

// The test folder must be new: one left over from earlier proves nothing.
bool writable(const QString &path)
{
    QDir dir(path);
    if (!dir.exists() || dir.exists(QStringLiteral("snvrtest")))
        return false;
    if (!dir.mkdir(QStringLiteral("snvrtest")))
        return false;
    return dir.rmdir(QStringLiteral("snvrtest"));
}

} // namespace

QStringList candidates()
{
    QStringList paths;
    for (const QString &root : mountedRoots())
        paths << withSlash(root);
    const QStringList folders = CMainIni::getRecordDiskFolders().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        const QString trimmed = folder.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Our own folder may not exist yet on a fresh installation.
        if (trimmed == SettingsKeys::defaultRecordDiskFolder())
            QDir().mkpath(trimmed);
        paths << withSlash(trimmed);
    }
    paths.removeDuplicates();
    return paths;
}

QList<Drive> offered()
{
    QList<Drive> drives;
    for (const QString &path : candidates()) {
        if (!writable(path))
            continue;
        Drive drive;
        drive.path = path;
        drive.system = path == QLatin1String("/");
        Space space;
        if (readSpace(path, space)) {
            drive.spaceKnown = true;
            // Each figure is rounded down separately, so used and free can add up to less than the
            // total: 10 GiB with 4.5 free gives 10, 5 and 4.
            drive.totalGB = static_cast<uint32_t>(space.totalBytes / GiB);
            drive.usedGB = static_cast<uint32_t>((space.totalBytes - space.freeBytes) / GiB);
            drive.freeGB = static_cast<uint32_t>(space.freeBytes / GiB);
        }
        drives << drive;
    }
    return drives;
}

int64_t freeGB(const QString &path)
{
    Space space;
    if (!readSpace(path, space))
        return -1;
    return space.freeBytes / GiB;
}

uint32_t freePercent(const Drive &drive)
{
    if (drive.totalGB == 0)
        return 0;
    // The product is formed in 64 bits before dividing, and the result is rounded down: 3 of 8 GiB
    // gives 300 / 8 = 37.
    return static_cast<uint32_t>(uint64_t(drive.freeGB) * 100 / drive.totalGB);
}

void setSpaceSource(SpaceSource source)
{
    spaceSource() = std::move(source);
}

void setVolumeSource(std::function<QStringList()> source)
{
    volumeSource() = std::move(source);
}

} // namespace RecordDrives
