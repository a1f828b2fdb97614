#include "LocalRecordIndex.h"

#include <mutex>

namespace LocalRecordIndex {

namespace {
std::mutex g_mutex;
Query g_query;
} // namespace

void SetQuery(Query query)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_query = std::move(query);
}

std::vector<Row> Find(int deviceId, int channel, int64_t begin, int64_t end, int recordType)
{
    Query query;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        query = g_query;
    }
    return query ? query(deviceId, channel, begin, end, recordType) : std::vector<Row>();
}

} // namespace LocalRecordIndex
