#pragma once

#include "CWindowMover.h"
#include "HalvoClient.h"
#include "VideoTypes.h"

#include <QDialog>
#include <QMap>

class CDialogTitle;
class CVideoWnd;
class QStandardItemModel;
class QTableView;
class QToolButton;

// The alarm pop-up: opens the live video of an alarmed channel whose alarm
// settings ask for it in one of nine windows of its own, lists the alarm in
// the window's table row, closes the video after the type's show time and
// drives the PTZ link of the alarm. GUI thread only.
class CAlarmPreviewFrame : public QDialog
{
    Q_OBJECT
public:
    static constexpr int WindowCount = 9;
    // The library's numbers of the pop-up's windows start after this one.
    static constexpr int WindowNumberOrigin = 384;

    CAlarmPreviewFrame(QWidget *parent, int windowBase);
    ~CAlarmPreviewFrame() override;

    struct WindowRecord
    {
        int device = 0;
        int channel = 0;
        int index = 0;
        int timerId = -1;
        int elapsed = 0;
        int stay = 0;
        int busy = 0;
    };
    // The record of a window that has been used, or null.
    const WindowRecord *record(int index) const;
    int shownCount() const { return m_shown; }
    int windowNumber(int index) const { return WindowNumberOrigin + m_base + index; }
    CVideoWnd *grid() const { return m_grid; }
    QTableView *table() const { return m_table; }
    QStandardItemModel *tableModel() const { return m_model; }

    // The name of an alarm type as the table shows it.
    static QString alarmTypeName(int type);

public slots:
    void onDeviceAlarm(Halvo_LogInfo alarm);
    void showAlarmInfo(int index, Halvo_LogInfo alarm);
    void closeFrame(int index);
    void changeWndNum(int index);
    void setWindowMode(int mode);
    void onSelectWndLayout(int mode);
    void onVideoOpration(void *handle, Btn_Type_EX button);
    void onCloseVideo(int window);
    virtual void on_closed_slots();
    void onToggleDeviceTree();

protected:
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openVideo(WindowRecord &record);
    void stopTimer(WindowRecord &record);
    void setShown(int count);

    CDialogTitle *m_title = nullptr;
    CVideoWnd *m_grid = nullptr;
    QToolButton *m_toggle = nullptr;
    QTableView *m_table = nullptr;
    QStandardItemModel *m_model = nullptr;
    QMap<int, WindowRecord *> m_windows;
    int m_windowCount = 0;
    int m_shown = 1;
    int m_base = 0;
    CWindowMover m_mover;
};
