#pragma once

#include "VideoTypes.h"
#include "WindowBinding.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

class CVideoWnd;
class DisplayDrawState;
class QAction;
class QMenu;

// A grid of video windows paired with the library's play windows: window
// position p is play window first + p. It keeps the windows' state in step
// with the library's reports, turns the windows' buttons, menu and zoom
// selections into library calls and, on live grids, paints overlays and
// rates into every decoded frame through a draw callback that never touches
// a widget. GUI thread, except the draw callback.
class CDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    CDisplayWidget(QWidget *parent, int windowKind, int firstWnd, int count);
    ~CDisplayWidget() override;

    CVideoWnd *grid() const { return m_grid; }
    int firstWnd() const { return m_first; }
    int playWindowsCreated() const { return m_created; }
    const DisplayDrawState &drawState() const { return *m_draw; }

    void setOverlayRect(int wnd, int x, int y, int width, int height);
    WindowBinding::Value getWndValue(int position) const;
    void setRecordButton(int position, bool on);
    // Whether the window's record button shows recording.
    bool recordButtonOn(int position) const;
    void activeNext(bool);
    bool isActiveWndPlaying() const;
    bool isChannelShown(long device, int channel) const;
    void setFishModeList(int wnd, bool visible, int mode);
    void setActiveWnd(int wnd);
    // The position whose window is bound to the channel, -1 when none.
    int positionOfChannel(long device, int channel) const;

    // The context menu of a window (the caller owns it).
    QMenu *contextMenu(void *hWnd);

public slots:
    void onShowFullScreen(bool on);
    void OnChangeFishMode(void *hWnd, int mode);
    void onSetRender(int window, bool on);
    void hideFunctionTool(bool hide);
    void setWindowMode(int count);
    int getWindowMode() const;
    void onOpenVideo(int index, long param);
    void onCloseVideo(int index);
    void onVideoOpration(void *hWnd, Btn_Type_EX operation);
    void onColorChanged(int brightness, int contrast, int saturation, int hue);
    void onActiveWnd(int position);
    void onSoundWndChanged(void *previous, void *current);
    void onMouseRightClicked(void *hWnd);
    void onMenuTriggered(QAction *action);
    void closeAllVideo();
    void slot_RectanglePoint(void *hWnd, QPoint start, QPoint current);
    void slot_SelectRegion(void *hWnd, QPoint p1, QPoint p2, int surfaceWidth, int surfaceHeight);
    void slot_PtzClicked();
    void onDoubleClickChangedStreamType(void *hWnd, int pageMode);
    void onPtzControl(int command, int value);

signals:
    void changeWindowMode(int count);
    void maximizeWindow(bool on);
    void activeWnd(int position);
    void stopVideo(int window);
    void stop();
    void ptzControl(int command, int value);
    void cruiseControl(int command, int cruise, int preset, int stayTime);
    void changeRealResolution(int index, int width, int height);
    void videoProportionChanged(int index, bool sourceRatio);
    void gotoFunctionWidget(int id);
    void showPtzWidget(bool show);
    void setWndModeNum();
    void changeFishMode(int window, int mode);
    void changeStream(long device, int channel, int stream, int source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerPlayWindow(int number, bool withRecord);
    void cacheFrameSize(int position);
    int numberOf(void *hWnd) const;

    CVideoWnd *m_grid;
    const int m_first;
    const int m_kind;
    int m_created = 0;
    QWidget *m_parent;
    std::shared_ptr<DisplayDrawState> m_draw;
};
