#pragma once

#include "CXmlBackupWeek.h"

#include <cstdint>
#include <memory>
#include <vector>

// The weekly schedule of the backup plan, "backupPeriod.xml". It saves to
// the path of its last load.
//
// No lock: the owner serialises access.
class CXmlBackupPeriodTimeManager
{
public:
    CXmlBackupPeriodTimeManager() = default;
    virtual ~CXmlBackupPeriodTimeManager() = default;
    CXmlBackupPeriodTimeManager(CXmlBackupPeriodTimeManager &&) = default;
    CXmlBackupPeriodTimeManager &operator=(CXmlBackupPeriodTimeManager &&) = default;

    // 0, or -101 (no path, or one too long for the path field), -102, -201.
    int loadFile(const char *path);
    // 0, -101 (no path remembered), -102 (the earlier file stays whole).
    int saveFile() const;

    CXmlBackupWeek *addWeek(int32_t weekNo);
    CXmlBackupWeek *getWeek(int32_t weekNo) const;
    void clearWeeks() { m_weeks.clear(); }
    const std::vector<std::unique_ptr<CXmlBackupWeek>> &weeks() const { return m_weeks; }
    const char *path() const { return Path; }

private:
    char Path[256] = {};
    std::vector<std::unique_ptr<CXmlBackupWeek>> m_weeks;
};
