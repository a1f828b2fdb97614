#pragma once

#include <QWidget>

#include <memory>

class QButtonGroup;
class QToolButton;

namespace Ui {
class CPlaybackToolBtnPanel;
}

// The strip under the playback grid: the record-view switch, "Sync Play",
// the seven play buttons, a status label and the window split. It decides
// nothing itself: buttons become signals, and it mirrors the play state,
// stop button and speed that the page and the facade report. GUI thread.
class CPlaybackToolBtnPanel : public QWidget
{
    Q_OBJECT
public:
    enum Button
    {
        OpenFile,
        Slow,
        PreFrame,
        PlayPause,
        NextFrame,
        Fast,
        Stop
    };

    // The parent must have a slot onOpenFile(): the open-file button goes
    // there.
    explicit CPlaybackToolBtnPanel(QWidget *parent);
    ~CPlaybackToolBtnPanel() override;

    Ui::CPlaybackToolBtnPanel *form() const { return m_ui.get(); }
    QToolButton *button(int id) const;
    int lastSplit() const { return m_lastSplit; }

signals:
    void playOrPause();
    void stop();
    void nextFrame();
    void preFrame();
    void fast();
    void slow();
    void emitPlayLocalFile(QString path);
    void emitChangeRecordPanelType(int kind);
    void changeWindowMode(int count);
    void changeSynPlayState(int state);
    void emitMaximizeWindow(bool on);
    void setCurWndMode(int row);
    void setCurModexIndex(int index);
    void emitChangedPausedStyleFrame(bool playing);
    void emitChangedPausedStyle(bool playing);
    void emitChangedStopedStyle(bool enabled);
    void setCurrentIndex(int index);

public slots:
    void onOpenFile();
    void onLocalStyle();
    void onRemoteStyle();
    void onWndModeChanged(int row);
    void onPlayModeChanged(int row);
    void onSlowedSpeed(int speed);
    void onFastedSpeed(int speed);
    void onSetWndModeNum();
    void onPlayOrPauseState(bool playing);
    void onPlaySourceChanged(int source);
    void onSynPlayStateChanged(int state);

private:
    void setPlayLook(bool checked, const QString &stem);

    std::unique_ptr<Ui::CPlaybackToolBtnPanel> m_ui;
    QButtonGroup *m_buttons;
    int m_lastSplit = 1;
    int m_source = 1;
    int m_syncState = 0;
};
