#pragma once

#include <cstdint>

// One period of a backup week; index is its position within the week.
class CXmlBackupPeriod
{
public:
    CXmlBackupPeriod(int32_t index, int32_t status, int32_t startTime, int32_t endTime)
        : index(index), Status(status), StartTime(startTime), EndTime(endTime)
    {
    }
    virtual ~CXmlBackupPeriod() = default;

    int32_t index;
    int32_t Status;
    int32_t StartTime;
    int32_t EndTime;
};
