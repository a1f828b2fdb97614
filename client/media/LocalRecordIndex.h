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
    int64_t id = 0; // the index row
    int deviceId = 0;
    int channel = 0;
    int window = 0;
    int recordType = 0;
    int fileSize = 0;
    int provider = 0;
    QByteArray path; // UTF-8, the whole path
    int64_t begin = 0;
    int64_t end = 0;
};

// Rows of a device channel overlapping [begin, end); record type 0 all.
using Query = std::function<std::vector<Row>(int deviceId, int channel, int64_t begin, int64_t end, int recordType)>;

void SetQuery(Query query);
std::vector<Row> Find(int deviceId, int channel, int64_t begin, int64_t end, int recordType);
// The name a record carries for the row in a file-name field of room bytes
// (NUL included): the path when it fits, otherwise "record:<id>/<file name>"
// (the file name left out when even that would not fit), which PathOf turns
// back into the path. A cut path would name another file or none.
QByteArray NameOf(const Row &row, int room);
// The path a record's file name stands for: the indexed file's path for a
// "record:" name, the name itself for any other; empty for a "record:" name
// whose row is gone.
QByteArray PathOf(const QByteArray &name);

// The span of the indexed file of a device channel that starts at exactly
// that second and ends after it; false when there is none.
bool Span(int deviceId, int channel, int64_t start, int64_t *begin, int64_t *end);

} // namespace LocalRecordIndex
