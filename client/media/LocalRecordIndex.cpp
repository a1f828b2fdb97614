/*
 * Looks up recorded files in the user's storage store and gives each a name that fits a fixed-size
 * field. Find and Span ask the replacement query when one is set, and the store otherwise. NameOf
 * and PathOf are a pair: a path too long for its field travels as a reference to its index row,
 * and PathOf asks the store for the path again, even when a replacement query is set.
 */
#include "LocalRecordIndex.h"

#include "store/CStorageManager.h"

#include <QFileInfo>

#include <mutex>

namespace LocalRecordIndex {

namespace {
std::mutex g_mutex;
Query g_query;

const QByteArray kReference = QByteArrayLiteral("record:");

// Handed out as a copy, so the query runs after the lock is released.
Query TestQuery()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_query;
}
} // namespace

void SetQuery(Query query)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_query = std::move(query);
}

std::vector<Row> Find(int deviceId, int channel, int64_t begin, int64_t end, int recordType)
{
    const Query query = TestQuery();
    if (query)
        return query(deviceId, channel, begin, end, recordType);
    // The logged-in user's storage store, when it is open.
    std::vector<Row> rows;
    CStorageManager *store = CStorageManager::Existing();
    QList<LocalRecordEntry> entries;
    if (!store || store->queryManualRecords(deviceId, channel, begin, end, entries, recordType) <= 0)
        return rows;
    for (const LocalRecordEntry &e : entries) {
        Row r;
        r.id = e.ID;
        r.deviceId = e.DevID;
        r.channel = e.Channel;
        r.window = e.Wnd;
        r.recordType = e.Type;
        r.fileSize = e.FileSize;
        r.provider = e.Provider;
        r.path = e.FilePath;
        r.begin = e.StartTime;
        r.end = e.EndTime;
        rows.push_back(r);
    }
    return rows;
}

QByteArray NameOf(const Row &row, int room)
{
    // Strictly less, because room includes the NUL.
    if (row.path.size() < room)
        return row.path;
    const QByteArray id = kReference + QByteArray::number(row.id);
    const QByteArray named = id + '/' + QFileInfo(QString::fromUtf8(row.path)).fileName().toUtf8();
    // With row 42 and /disk1/records/cam/a.mp4 (24 bytes), room 20 gives "record:42/a.mp4" and
    // room 12 gives "record:42". The short form is not measured, so room must hold the prefix, the
    // digits of the id and the NUL.
    return named.size() < room ? named : id;
}

QByteArray PathOf(const QByteArray &name)
{
    if (!name.startsWith(kReference))
        return name;
    const qsizetype slash = name.indexOf('/', kReference.size());
    bool ok = false;
    // In "record:42/a.mp4" the slash is at 9, so two characters from 7 are read; without a slash,
    // -1 takes the rest.
    const int64_t id = name.mid(kReference.size(), slash < 0 ? -1 : slash - kReference.size()).toLongLong(&ok);
    CStorageManager *store = CStorageManager::Existing();
    return ok && id > 0 && store ? store->queryManualRecordPath(id) : QByteArray();
}

bool Span(int deviceId, int channel, int64_t start, int64_t *begin, int64_t *end)
{
    if (const Query query = TestQuery()) {
        // Begin and end are both start here, so the query must also return rows for such an empty
        // span; the test below picks the exact one.
        for (const Row &r : query(deviceId, channel, start, start, 0)) {
            if (r.begin == start && r.end > start) {
                *begin = r.begin;
                *end = r.end;
                return true;
            }
        }
        return false;
    }
    CStorageManager *store = CStorageManager::Existing();
    return store && store->queryManualRecordSpans(deviceId, channel, start, begin, end);
}

} // namespace LocalRecordIndex
