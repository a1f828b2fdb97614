/*
 * Appends periods without comparing their indexes and finds them by a search from the front, so
 * the first of several equal indexes wins.
 */
#include "CXmlBackupWeek.h"

CXmlBackupPeriod *CXmlBackupWeek::addPeriod(int32_t index, int32_t status, int32_t startTime, int32_t endTime)
{
    m_periods.push_back(std::make_unique<CXmlBackupPeriod>(index, status, startTime, endTime));
    return m_periods.back().get();
}

CXmlBackupPeriod *CXmlBackupWeek::getPeriod(int32_t index) const
{
    for (const auto &period : m_periods) {
        if (period->index == index)
            return period.get();
    }
    return nullptr;
}
