#pragma once

#include "VideoTypes.h"

#include <QList>
#include <QWidget>

#include <memory>

class CVoiceControl;
class QAction;
class QActionGroup;
class QToolButton;

// A one-row tool bar for a video window grid: stop, capture, record and
// audio buttons with a voice button, split buttons 1, 4, 6, 8, 9, 16 and a
// "More" menu with 25 and 36.
class CMonitorToolBar : public QWidget
{
    Q_OBJECT
public:
    explicit CMonitorToolBar(QWidget *parent);
    ~CMonitorToolBar() override;

    QToolButton *stopButton() const { return m_stop; }
    QToolButton *captureButton() const { return m_capture; }
    QToolButton *recordButton() const { return m_record; }
    QToolButton *audioButton() const { return m_audio; }
    QToolButton *voiceButton() const { return m_voice; }
    QToolButton *moreButton() const { return m_more; }
    // The six split buttons, then nothing: their counts are splitCounts().
    const QList<QToolButton *> &splitButtons() const { return m_splits; }
    QList<QAction *> countActions() const;
    QToolButton *lastChecked() const { return m_lastChecked; }

signals:
    void changePageNum(int count);
    void wndBtnClicked(Btn_Type_EX type);
    void stopPlay();
    void capture();
    void record(bool on);

public slots:
    void onFrameButtonClick(QAction *action);
    void OnWndBtnClicked();
    void setWndBtnState(Btn_Type_EX type, int state);
    void SetShowWndNo(int count);
    void setWndBtnEnabled(bool enabled);

private:
    QToolButton *m_stop;
    QToolButton *m_capture;
    QToolButton *m_record;
    QToolButton *m_audio;
    QToolButton *m_voice;
    QToolButton *m_more;
    QList<QToolButton *> m_splits;
    QActionGroup *m_group;
    QAction *m_action25;
    QAction *m_action36;
    QToolButton *m_lastChecked = nullptr;
    std::unique_ptr<CVoiceControl> m_voiceMenu;
};
