#pragma once

#include "CDropWidget.h"
#include "FacadeMetaTypes.h"

#include <QDateTime>
#include <QList>

#include <memory>

class CDisplayWidget;
class CPlaybackRecordBase;
class CPlaybackRecordList;
class CPlaybackRecordTime;
class CPlaybackSearchDevice;
class CPlaybackSearchLocal;
class CPlaybackToolBtnPanel;
class CTabWidget;
class QSlider;
class QToolButton;

namespace Ui {
class CPlaybackWidget;
}

// The playback page (function page 7): a grid of playback windows from the
// first playback window, the position slider, the tool panel, the two
// record views under the grid (file list and time view, one current) and
// the device and local search tabs. It wires them to the facade: plays
// record files, alarm records, time spans and local files into its
// windows, routes the play buttons to the current record view, and keeps
// the slider and the speed and state display in step with the library's
// reports. GUI thread.
class CPlaybackWidget : public CDropWidget
{
    Q_OBJECT
public:
    static constexpr int SearchStopWindows = 16;

    CPlaybackWidget(QWidget *parent, int firstWindow);
    ~CPlaybackWidget() override;

    CDisplayWidget *display() const { return m_display; }
    QSlider *slider() const;
    CPlaybackToolBtnPanel *toolPanel() const;
    CPlaybackSearchDevice *deviceSearch() const;
    CPlaybackSearchLocal *localSearch() const;
    CTabWidget *searchTabs() const;
    QToolButton *recordToggle() const;
    QToolButton *sideToggle() const;
    CPlaybackRecordList *recordList() const { return m_list; }
    CPlaybackRecordTime *recordTime() const { return m_time; }
    CPlaybackRecordBase *currentRecordView() const { return m_current; }
    int currentWnd() const { return m_currentWnd; }
    int firstWnd() const { return m_firstWnd; }

signals:
    void emitChangeWindowMode(int count);
    void emitPlayRecord(int row);
    void emitChangeLocalStyle();
    void emitChangeRemoteStyle();
    void setCurModexIndex(int index);
    void emitclosePlayWnd(int window);
    void emitChangeDevicesTree(int source);
    void emitChangedPausedStyleFrame(bool playing);
    void emitChangedPausedStyle(bool playing);
    void emitChangedStopedStyle(bool enabled);
    void playbackSlowedSpeed(int speed);
    void playbackFastedSpeed(int speed);
    void preSearchRecord();

public slots:
    void onOpenFile();
    void onPlaybackRecordsByFile(QList<Halvo_RecordInfo> records);
    void onPlaybackAlarmRecord(Halvo_RecordInfo record);
    void onPlaybackRecordsByTime(int row, QList<Halvo_RecordInfo> records, QDateTime time);
    void onActiveWnd(int index);
    void onToggleRecordPannel(bool shown);
    void onToggleSearchPannelSource(int tab);
    void onPlayTimeChanged(long window, long position, long time);
    void onSeek(int position);
    void onPlayByTime(QDateTime time);
    void onPlayOrPause();
    void onStopBtnClicked();
    void onStoped(bool stopped, long device, int channel, int window);
    void onNextFrame();
    void onPreFrame();
    void onSlowBtnClicked();
    void onFastBtnClicked();
    void onPlayLocalFile(QString path);
    void onToggleRecordPanelType(int kind);
    void onQueryLocalRecord(long device, int channel, QDateTime from, QDateTime to, int type);
    void onQueryDeviceRecord(long device, int channel, QDateTime from, QDateTime to, int type, int number);
    void onSearchRecord_CloseAllPlayBack();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectParts();
    void connectFacade();
    int row() const { return m_currentWnd - m_firstWnd; }

    std::unique_ptr<Ui::CPlaybackWidget> m_ui;
    CDisplayWidget *m_display = nullptr;
    CPlaybackRecordList *m_list = nullptr;
    CPlaybackRecordTime *m_time = nullptr;
    CPlaybackRecordBase *m_current = nullptr;
    QMetaObject::Connection m_playRecord;
    int m_currentWnd;
    const int m_firstWnd;
};
