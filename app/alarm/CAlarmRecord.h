#pragma once

#include <QObject>

// One device alarm recording of limited length: started through the facade
// and stopped on the one-second tick after its record time. Idle while its
// timer id is negative. Lives on the thread of its handle.
class CAlarmRecord : public QObject
{
    Q_OBJECT
public:
    CAlarmRecord(int device, int channel, int alarmType, int recordSeconds, int window, QObject *parent = nullptr);

    // Makes an idle record ready for a new use; the window number stays.
    void resetRecord(int device, int channel, int alarmType, int recordSeconds);
    // Starts the recording and its timer unless it runs already.
    void start();

    bool isRunning() const { return m_timerId >= 0; }
    int timerId() const { return m_timerId; }
    int device() const { return m_device; }
    int channel() const { return m_channel; }
    int alarmType() const { return m_alarmType; }
    int recordSeconds() const { return m_recordSeconds; }
    int window() const { return m_window; }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_device;
    int m_channel;
    int m_timerId = -1;
    int m_recordSeconds;
    int m_ticks = 0;
    int m_alarmType;
    const int m_window;
};
