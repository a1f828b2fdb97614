/*
 * Runs one timed recording from a Qt timer: start() asks CGlobalLogic to record and arms the
 * timer, and timerEvent() counts the ticks and sends the matching stop.
 */
#include "CAlarmRecord.h"

#include "CGlobalLogic.h"

#include <QTimerEvent>

CAlarmRecord::CAlarmRecord(int device, int channel, int alarmType, int recordSeconds, int window, QObject *parent)
    : QObject(parent), m_device(device), m_channel(channel), m_recordSeconds(recordSeconds), m_alarmType(alarmType),
      m_window(window)
{
}

void CAlarmRecord::resetRecord(int device, int channel, int alarmType, int recordSeconds)
{
    m_device = device;
    m_channel = channel;
    m_alarmType = alarmType;
    m_recordSeconds = recordSeconds;
    m_timerId = -1;
    m_ticks = 0;
}

void CAlarmRecord::start()
{
    if (m_timerId >= 0)
        return;
    m_ticks = 0;
    CGlobalLogic::Instance()->startDevAlarmRecord(m_device, m_channel, m_alarmType, m_recordSeconds, m_window);
    m_timerId = startTimer(1000);
}

void CAlarmRecord::timerEvent(QTimerEvent *event)
{
    if (m_timerId < 0 || event->timerId() != m_timerId)
        return;
    // The count before this tick is compared: with 3 seconds, ticks 1 to 3 see 0, 1 and 2 and
    // return, and the fourth sees 3 and stops.
    const int elapsed = m_ticks++;
    if (elapsed < m_recordSeconds)
        return;
    CGlobalLogic::Instance()->stopDevAlarmRecord(m_device, m_channel, m_alarmType, m_window);
    killTimer(m_timerId);
    m_timerId = -1;
}
