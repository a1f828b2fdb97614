#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The locations both recording pages offer as drives: the roots of the
// mounted volumes and the folders named in Local/RecordDiskFolders, each one
// only when a test folder can be made and removed in it. A path always ends
// with "/"; only "/" itself counts as the system drive.
namespace RecordDrives {

struct Space
{
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
};

struct Drive
{
    QString path;
    bool system = false;
    // Whole GiB; all 0 when the space cannot be read.
    uint32_t totalGB = 0;
    uint32_t usedGB = 0;
    uint32_t freeGB = 0;
    bool spaceKnown = false;
};

// The candidate paths before the write test, in listing order, without repeats.
QStringList candidates();
// The candidates on which the test folder could be made and removed.
QList<Drive> offered();
// Free space in whole GiB, -1 when it cannot be read.
int64_t freeGB(const QString &path);
// The free-space percentage shown in a drive table; a total of 0 gives 0
// instead of a division by zero.
uint32_t freePercent(const Drive &drive);

// Where the space comes from: QStorageInfo, or what a test puts in its place
// (null restores QStorageInfo). The source answers false when it cannot read.
using SpaceSource = std::function<bool(const QString &path, Space &out)>;
void setSpaceSource(SpaceSource source);
// Which mounted volume roots are listed; null restores QStorageInfo's list.
void setVolumeSource(std::function<QStringList()> source);

} // namespace RecordDrives
