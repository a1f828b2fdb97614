#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

// The local recordings' index as the record search reads it: the logged-in
// user's storage store, or a query put in its place (tests).
namespace LocalRecordIndex {

struct Row
{
    int deviceId = 0;
    int channel = 0;
    int window = 0;
    int recordType = 0;
    int fileSize = 0;
    int provider = 0;
    QByteArray path; // UTF-8
    int64_t begin = 0;
    int64_t end = 0;
};

// Rows of a device channel overlapping [begin, end); record type 0 all.
using Query = std::function<std::vector<Row>(int deviceId, int channel, int64_t begin, int64_t end, int recordType)>;

void SetQuery(Query query);
std::vector<Row> Find(int deviceId, int channel, int64_t begin, int64_t end, int recordType);
// The span of the indexed file of a device channel that starts at exactly
// that second and ends after it; false when there is none.
bool Span(int deviceId, int channel, int64_t start, int64_t *begin, int64_t *end);

} // namespace LocalRecordIndex
