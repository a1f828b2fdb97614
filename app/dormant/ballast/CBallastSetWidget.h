#pragma once

#include "BallastRecords.h"

#include <QSet>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class CBallastChannelSetWidget;
class CMyThread;
class QLabel;
class QTimer;

namespace Ui {
class cBallastSetWidget;
}

// The working area of the ballast page: the controller's sensors, clock,
// version and bus state above four channel panels in a 2 x 2 grid. It owns
// the exchange with the device: the all-channel read when a device is
// bound, one-channel re-reads, the writes, and the status poller that reads
// the sensor record every 2000 ms. The poller waits on a condition that a
// stop wakes, so stopping it joins the worker at once.
class CBallastSetWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PollMs = 2000;
    static constexpr int PollerStartDelayMs = 2000;
    static constexpr int AnswerPauseMs = 10;

    explicit CBallastSetWidget(QWidget *parent = nullptr);
    ~CBallastSetWidget() override;

    Ui::cBallastSetWidget *form() const { return m_ui.get(); }
    CBallastChannelSetWidget *channelPanel(int k) const { return m_panels[k]; }
    const Halvo_EBM_CfgAll &record() const { return m_all; }
    const Halvo_EBMSensorInfo &statusRecord() const { return m_status; }
    long boundDevice() const { return m_device.load(); }
    int pendingChannel() const { return m_pending; }
    int deviceTimeOffset() const { return m_offset; }
    bool fahrenheit() const { return m_fahrenheit; }
    QWidget *loadingOverlay() const { return m_loading; }
    // Whether the poller's worker runs, and how many reads it sent.
    bool isPolling() const;
    int pollCount() const { return m_polls.load(); }

    void StartBallastStatusThread();
    void StopBallastStatusThread();

signals:
    void deviceChange(Halvo_EBM_CfgAll *all);
    void showLoading();
    void hideLoading();

public slots:
    void save();
    void timerUpdate();
    void deviceChanged(long device, int channel);
    void onDeviceConfigUpdate(long device, int channel, int type, const char *data, int length, int result);
    void onDeviceConfigSaved(long device, int channel, int type, int result);
    void ballastSetUpdate(Halvo_EBM_Cfg *cfg, int channel, int offset, int powerCommand);
    void updateBallastStatus();
    void refreshChannel(int channel);
    void updateBallastStatusThread(bool run);
    void paintEvent(QPaintEvent *event) override;

private:
    static int32_t pollLoop(void *self);
    void poll();
    void readChannels();
    void takeAnswer(long device, int channel, int type, const char *data, int length, int result);
    void setOffset(int seconds);
    void showSensor(QLabel *value, QLabel *unit, int reading, bool temperature);

    std::unique_ptr<Ui::cBallastSetWidget> m_ui;
    CBallastChannelSetWidget *m_panels[BallastValues::ChannelCount] = {};
    Halvo_EBM_CfgAll m_all{};
    Halvo_EBMSensorInfo m_status{};
    int m_offset = 0;
    std::atomic<long> m_device{0};
    int m_channel = 0;
    int m_pending = -1;
    bool m_fahrenheit = false;
    QWidget *m_loading = nullptr;
    QTimer *m_clock = nullptr;

    // Buffers lent by the facade for requests still unanswered: the library
    // fills them later, so they outlive this panel if it goes first.
    QSet<const char *> m_channelRequests;
    std::mutex m_statusMutex; // guards m_statusRequests (the worker adds)
    QSet<const char *> m_statusRequests;

    std::unique_ptr<CMyThread> m_poller;
    std::mutex m_pollMutex;
    std::condition_variable m_wake;
    bool m_stop = false; // under m_pollMutex
    std::atomic<bool> m_loopEnded{true};
    std::atomic<int> m_polls{0};
};
