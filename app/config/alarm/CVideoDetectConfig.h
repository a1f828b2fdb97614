#pragma once

#include <QWidget>

class CAlarmEventPage;
class CVDBlindDetect;
class CVDMotionDetect;
class CVDVideoLoss;
class QTabWidget;

// "Video Detect": the motion detection, camera masking and video loss pages
// of the current channel as tabs, each offered when the device's ability
// record says so (bytes 13, 14 and 15) and made the first time it is
// offered; one Apply, OK and Cancel for the tab in front, and the motion
// page's snapshot requests relayed to the configuration window.
class CVideoDetectConfig : public QWidget
{
    Q_OBJECT
public:
    explicit CVideoDetectConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CVDMotionDetect *motionPage() const { return m_motion; }
    CVDBlindDetect *maskingPage() const { return m_masking; }
    CVDVideoLoss *videoLossPage() const { return m_videoLoss; }

signals:
    void returnToMainPanel();
    void catchPicture();
    void updateCapturePic(QString strFile);

public slots:
    void onOk();
    void onApply();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs;
    CVDMotionDetect *m_motion = nullptr;
    CVDBlindDetect *m_masking = nullptr;
    CVDVideoLoss *m_videoLoss = nullptr;
};
