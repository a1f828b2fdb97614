/*
 * Owns the periods of one schedule entry and hands them out as plain pointers, which end with
 * clearPeriods or the week itself.
 */
#pragma once

#include "CXmlBackupPeriod.h"
#include "ListCursor.h"

#include <cstdint>
#include <memory>
#include <vector>

// One week day of the backup schedule with its periods in list order.
class CXmlBackupWeek
{
public:
    explicit CXmlBackupWeek(int32_t weekNo = 0) : WeekNo(weekNo) {}
    // Declaring the destructor suppresses the implicit moves, and a list of unique_ptr cannot be
    // copied, so a week stays at its address.
    virtual ~CXmlBackupWeek() = default;

    CXmlBackupPeriod *addPeriod(int32_t index, int32_t status, int32_t startTime, int32_t endTime);
    CXmlBackupPeriod *getPeriod(int32_t index) const;
    void clearPeriods() { m_periods.clear(); }
    CXmlBackupPeriod *firstPeriod() { return m_cursor.first(m_periods); }
    CXmlBackupPeriod *nextPeriod() { return m_cursor.next(m_periods); }
    const std::vector<std::unique_ptr<CXmlBackupPeriod>> &periods() const { return m_periods; }

    int32_t WeekNo;

private:
    std::vector<std::unique_ptr<CXmlBackupPeriod>> m_periods;
    ListCursor m_cursor;
};
