#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A Dahua record entry as the connector keeps it, and the file name that
// carries it through the record list to a later download.
struct DahuaRecordEntry
{
    static constexpr size_t Size = 196;

    int32_t Channel = 0;
    int32_t FileSize = 0;
    int32_t Begin[6] = {}; // year, month, day, hour, minute, second
    int32_t End[6] = {};
    int32_t Drive = 0;
    int32_t Cluster = 0;
    uint8_t Tail[3] = {}; // the bytes at 192, 193 and 194

    static DahuaRecordEntry FromBytes(const void *entry);
    void ToBytes(void *entry) const; // writes all 196 bytes

    // "/idea0/2016-05-01/003/10.00.00-10.30.00[1 2a][0 1][2].h264"
    QString FileName() const;
    // The entry of a synthesised name, without its size. A file whose end time
    // of day is not after its begin ends on the next day: the name keeps only
    // the begin date. False when the text is not such a name.
    static bool FromFileName(const QString &name, DahuaRecordEntry *out);
};
