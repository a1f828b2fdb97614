#pragma once

#include <cstdint>

// A target disk of the backup plan.
class CXmlBackupDisk
{
public:
    explicit CXmlBackupDisk(int32_t diskId = 0) : Diskid(diskId) {}
    virtual ~CXmlBackupDisk() = default;

    int32_t Diskid;
};
