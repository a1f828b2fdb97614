#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// Snapshots of every playing live window at a fixed interval while automatic
// capture is on. A singleton on the GUI thread; the captures are requests to
// the library, which queues them.
class CAutoCapture : public QObject
{
    Q_OBJECT
public:
    static CAutoCapture *Instance();
    static void UnInstance();
    ~CAutoCapture() override;

    bool isRunning() const { return m_timerId != -1; }
    // "%1/%2_%3/%4.bmp": capture folder, device name, channel + 1, time stamp.
    static QString makeFileName(const QString &deviceName, int channel,
                                const QDateTime &now = QDateTime::currentDateTime());
    // One capture pass now (the timer's work).
    void capturePass();

public slots:
    void onAutoCapture(bool enable, int seconds);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CAutoCapture() = default;
    int m_timerId = -1;
};
