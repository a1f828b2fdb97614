#include "DiskSpace.h"

#include <QStorageInfo>

#include <mutex>

namespace {
std::mutex g_mutex;
std::function<bool(const QString &, DiskSpace::Space &)> g_source;
} // namespace

namespace DiskSpace {

bool query(const QString &disk, Space &out)
{
    if (disk.trimmed().isEmpty())
        return false;
    {
        // Called under the lock: a source that set() replaced is never
        // called after set() returns, when whoever set it may be gone.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_source)
            return g_source(disk, out);
    }
    const QStorageInfo info(disk);
    if (!info.isValid() || !info.isReady())
        return false;
    out.totalBytes = info.bytesTotal();
    out.freeBytes = info.bytesAvailable();
    return true;
}

int64_t spareMiB(const QString &disk, int64_t reserveMiB)
{
    Space space;
    const int64_t freeMiB = query(disk, space) ? space.freeBytes / (1024 * 1024) : 0;
    return freeMiB - reserveMiB;
}

void set(std::function<bool(const QString &disk, Space &out)> source)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_source = std::move(source);
}

} // namespace DiskSpace
