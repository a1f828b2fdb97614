#pragma once

#include <QString>

#include <functional>

// The space of a recording disk (a configured folder): asked of the file
// system through QStorageInfo, or of the function tests put in its place.
namespace DiskSpace {

struct Space
{
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
};

// False when the folder's space cannot be read.
bool query(const QString &disk, Space &out);
// Free MiB of the disk minus the reserve; a disk that cannot be read counts as 0 free.
int64_t spareMiB(const QString &disk, int64_t reserveMiB);
// null: QStorageInfo again.
void set(std::function<bool(const QString &disk, Space &out)> source);

} // namespace DiskSpace
