#pragma once

#include <QByteArray>
#include <cstdint>

// One local recording file as the storage index, the recording side and the
// local record search exchange it. Internal: it never crosses the exported
// interface as it is.
struct LocalRecordEntry
{
    int64_t ID = 0; // the index row; 0 before the entry is stored
    int32_t DevID = 0;
    uint8_t Type = 0; // 4 the main program's recordings, others the schedule program's
    uint8_t Channel = 0;
    uint8_t Wnd = 0;
    int64_t StartTime = 0; // seconds since 1970 (UTC)
    int64_t EndTime = 0;
    QByteArray FilePath;  // the whole path, as long as the file system allows
    int32_t FileSize = 0; // KiB
    QByteArray Address;   // of the recorded device, for the recording side
    int32_t Provider = 0; // vendor type of the recorded device
};
