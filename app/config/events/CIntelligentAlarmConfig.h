#pragma once

#include <QWidget>

class CBlurCheckAlarmConfig;
class CFaceDetectConfig;
class CLPRDetectConfig;
class QTabWidget;

// "IntelligentAlarm": the intelligent event pages of the current channel as
// tabs, each offered when the device's ability record says so and made the
// first time it is offered; one Apply, OK and Cancel for the tab in front.
// Blur (ability byte 31), plate (175) and face (178) detection; the plate
// and face pages ask for snapshots through the container.
class CIntelligentAlarmConfig : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BlurAbility = 31, PlateAbility = 175, FaceAbility = 178;

    explicit CIntelligentAlarmConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CBlurCheckAlarmConfig *blurPage() const { return m_blur; }
    CLPRDetectConfig *platePage() const { return m_plate; }
    CFaceDetectConfig *facePage() const { return m_face; }

signals:
    void returnToMainPanel();
    void catchPicture();
    void updateCapturePic(QString strFile);

public slots:
    void onApply();
    // Back to the panel unless the page in front refused its form.
    void onOk();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTabWidget *m_tabs;
    CBlurCheckAlarmConfig *m_blur = nullptr;
    CLPRDetectConfig *m_plate = nullptr;
    CFaceDetectConfig *m_face = nullptr;
};
