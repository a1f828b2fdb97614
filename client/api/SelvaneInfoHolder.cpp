/*
 * Keeps one window's recording schedule under a mutex and decides from it whether a given moment
 * is recorded. Update stores a changed schedule and passes it to the storage manager, while Apply
 * only reads. Each public member function locks for its whole run, so none of them may call
 * another on the same object.
 */
#include "SelvaneInfoHolder.h"

#include "store/CStorageManager.h"

Halvo_SelvaneInfo SelvaneInfoHolder::defaults(int window)
{
    Halvo_SelvaneInfo info{};
    info.Wnd = window;
    info.Enable = 0;
    info.DaysOfWeek = 1;
    info.Begin = 0;
    info.End = 86399;
    info.bDaysWeek = info.bMon = info.bTue = info.bWedn = info.bThur = info.bFri = info.bSat = info.bSun = 1;
    return info;
}

SelvaneInfoHolder::SelvaneInfoHolder(int window) : m_info(defaults(window)) {}

Halvo_SelvaneInfo SelvaneInfoHolder::get() const
{
    QMutexLocker lock(&m_mutex);
    return m_info;
}

void SelvaneInfoHolder::set(const Halvo_SelvaneInfo &info)
{
    QMutexLocker lock(&m_mutex);
    // The number is saved first because the assignment overwrites the whole struct.
    const int window = m_info.Wnd;
    m_info = info;
    m_info.Wnd = window;
}

bool SelvaneInfoHolder::sameSchedule(const Halvo_SelvaneInfo &a, const Halvo_SelvaneInfo &b)
{
    // Wnd is not compared, so a different window number alone is no change.
    return a.Enable == b.Enable && a.Begin == b.Begin && a.End == b.End && a.DaysOfWeek == b.DaysOfWeek &&
           a.bDaysWeek == b.bDaysWeek && a.bMon == b.bMon && a.bTue == b.bTue && a.bWedn == b.bWedn &&
           a.bThur == b.bThur && a.bFri == b.bFri && a.bSat == b.bSat && a.bSun == b.bSun;
}

bool SelvaneInfoHolder::Update(const Halvo_SelvaneInfo &info)
{
    QMutexLocker lock(&m_mutex);
    if (sameSchedule(m_info, info))
        return false;
    m_info = info;
    CStorageManager *storage = CStorageManager::Instance();
    return storage && storage->updatePlan(info);
}

SelvaneInfoHolder::Decision SelvaneInfoHolder::Apply(const QDateTime &now) const
{
    QMutexLocker lock(&m_mutex);
    const QTime time = now.time();
    // Seconds since midnight, so 08:30:00 gives 30600. Both ends of the period count as inside.
    const int t = time.hour() * 3600 + time.minute() * 60 + time.second();
    if (!m_info.Enable)
        return Decision::Stop;
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, and 0 for an invalid date finds the
    // unused first element.
    const uint8_t byDay[8] = {0,           m_info.bMon, m_info.bTue, m_info.bWedn, m_info.bThur,
                              m_info.bFri, m_info.bSat, m_info.bSun};
    const bool dayCounts = m_info.bDaysWeek == 1 || byDay[now.date().dayOfWeek()] == 1;
    // Begin and End both 0 stand for the whole day.
    const bool inPeriod = (m_info.Begin <= t && t <= m_info.End) || (m_info.Begin == 0 && m_info.End == 0);
    return dayCounts && inPeriod ? Decision::Start : Decision::Stop;
}
