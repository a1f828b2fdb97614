#pragma once

#include <QWidget>

class CBlurCheckAlarmConfig;
class QTabWidget;

// "IntelligentAlarm": the intelligent event pages of the current channel as
// tabs, each offered when the device's ability record says so and made the
// first time it is offered; one Apply, OK and Cancel for the tab in front.
// Blur detection (ability byte 31) is the one page so far; the plate (175)
// and face (178) pages will take the snapshot relay, whose signals the
// configuration window already connects.
class CIntelligentAlarmConfig : public QWidget
{
    Q_OBJECT
public:
    static constexpr int BlurAbility = 31;

    explicit CIntelligentAlarmConfig(QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    CBlurCheckAlarmConfig *blurPage() const { return m_blur; }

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
};
