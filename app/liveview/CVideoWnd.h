/*
 * Hands out native handles for a grid's video windows and takes them back in calls and signals.
 * Init must succeed before a window can be shown, and SetShowWndNum then fills the containers that
 * the lookups read. Three of them hold windows: m_handles finds one by handle, m_order by place,
 * and m_free keeps those made but not yet placed.
 */
#pragma once

#include "VideoTypes.h"
#include "WindowBinding.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>

class CColorControlWidget;
class CPtzCtrlPanel;
class CVideoWidget;
class CVideoWindow;
class QStackedWidget;
class QVBoxLayout;

// The grid of video windows of every page with video. It creates and owns
// the windows (only ever more of them, up to its maximum), places them on
// its one page, keeps one window active and names every window by its
// handle, the native id of the window's video frame: pages hand handles to
// the library and the grid looks the window up. It owns the floating PTZ
// and colour panels and relays their signals. GUI thread only.
class CVideoWnd : public QFrame
{
    Q_OBJECT
public:
    explicit CVideoWnd(QWidget *parent);

    void SetWndEventFilter(QObject *filter);
    // Kind of window, maximum windows, window style. Kinds without a window
    // class (1 and above 6) are refused: no page and no window are made.
    bool Init(int nWndType, int nMaxWnd, int nParam);
    void SetProportionEnabled(bool enable);
    void HideFunction(bool hide);
    void SetColor(int brightness, int contrast, int saturation, int hue);

    void *GetWnd(int index) const;
    void *GetWndByIndex(int index) const { return GetWnd(index); }
    int GetWndIndex(void *hWnd) const;
    CVideoWidget *FindWnd(void *hWnd) const;
    // The returned map is a copy, so changes to it do not reach the grid.
    QMap<void *, CVideoWidget *> GetWndMap() const { return m_handles; }
    // Counts placed windows, hidden ones included; GetShowWndNum gives the number laid out.
    int GetWndCount() const { return m_inUse; }
    int GetShowWndNum(int page) const;
    void *GetActiveWnd() const { return m_active; }
    int GetActiveWndIndex() const;
    bool IsActiveWndPlaying() const;
    WindowBinding::Value GetWndValue(void *hWnd) const;
    bool IsWndSound(void *hWnd) const;
    bool IsChannelShown(long lDeviceID, int nChannel) const;
    // globalPos is passed on to the window; an unknown handle gives an empty rectangle and leaves
    // globalPos unwritten.
    QRect GetWndRect(void *hWnd, int *globalPos) const;
    QRect GetWndRectByIndex(int index, int *globalPos) const;

    void SetWndStatus(void *hWnd, int status);
    void SetWndValue(void *hWnd, WindowBinding::Value value);
    void SetWndText(void *hWnd, const QString &text);
    void SetWndMessage(void *hWnd, const QString &text);
    void SetWndSound(void *hWnd, bool on);
    void UpdateWnd(void *hWnd);
    void ResetWnd(void *hWnd);
    void SetWndBtnState(void *hWnd, int btnType, int state);
    void SetWndMouseMode(void *hWnd, int mode);
    void SetWndAspectRatio(void *hWnd, double ratio);
    void SetWndSourceProportion(void *hWnd, bool on);
    void SetWndFishModeList(void *hWnd, bool visible, int mode);

    int createdCount() const { return m_created; }
    int windowKind() const { return m_kind; }
    // Null until Init succeeds; SetShowWndNum, ActiveNext and slot_dbWndClick return early on
    // that.
    CVideoWindow *page() const { return m_pages.isEmpty() ? nullptr : m_pages.first(); }
    CColorControlWidget *colorPanel() const { return m_colorPanel; }
    CPtzCtrlPanel *ptzPanel() const { return m_ptzPanel; }
    const QImage &background() const { return m_background; }

signals:
    void sig_activeWnd(void *hWnd);
    void sig_OnRightMouseClick(void *hWnd);
    // hWnd is null when the button was reported for the active window and none was active.
    void wndBtnClicked(void *hWnd, Btn_Type_EX type);
    void sig_SliderMoved(void *hWnd, int value);
    void sig_SendPtzCommand(void *hWnd, int command, int stop);
    void sig_RectanglePoint(void *hWnd, QPoint start, QPoint current);
    void sig_SelectRegion(void *hWnd, QPoint start, QPoint end, int width, int height);
    void colorChanged(int brightness, int contrast, int saturation, int hue);
    void defaultColor();
    void colorDefault(int brightness, int contrast, int saturation, int hue);
    void ptzContral(int command, int value);
    void cruiseControl(int command, int cruise, int preset, int stayTime);
    // Sent on each change of the active window, even one made with bSend false; previous is null
    // the first time.
    void soundWndChanged(void *previous, void *current);
    void sig_onPtzClicked();
    void showPtzWidget(bool show);
    void sig_ChangeFishMode(void *hWnd, int mode);
    // Sent after a double click when LiveViewServices::autoStream() is true; pageMode is the mode
    // after the switch.
    void sig_DoubleClickChangedStreamType(void *hWnd, int pageMode);
    // Sent after a double click on a known window, for the DecoderPlay kind only.
    void sig_DoubleClickChangedWndType(void *hWnd, int pageMode);
    void sig_onSetRender(int window, bool on);
    void activeWnd(int number);
    void hideFunction(bool hide);
    void sig_wndNumberChanged(int count);
    void sig_OnDbWndClick(void *hWnd);
    void floatingChanged(void *hWnd, bool floating);
    void wndClosed(void *hWnd);

public slots:
    void SetShowWndNum(int count);
    void SetActiveWnd(void *hWnd, bool bSend);
    // Sends soundWndChanged but not the two active signals.
    void SetActiveWnd(void *hWnd) { SetActiveWnd(hWnd, false); }
    void SetActiveWnd(int index);
    // The argument is dropped, so a signal that carries a bool, such as a button's clicked, can
    // connect here.
    void ActiveNext(bool) { ActiveNext(); }
    void ActiveNext();
    void onRealResolutionChanged(int index, int width, int height);
    void onChangeVideoProportion(int index, bool bSourceRatio);
    void slot_setActiveWnd(void *hWnd);
    void slot_OnRightMouseClick(void *hWnd);
    void slot_OnWndBtnClicked(void *hWnd, Btn_Type_EX type);
    void slot_OnWndBtnClicked(Btn_Type_EX type);
    void slot_dbWndClick(void *hWnd);
    void slot_SliderMoved(int value);
    void slot_OnChangeProtortion(void *hWnd, int code);
    void slot_OnChangeFishMode(void *hWnd, int mode);
    void slot_ColorBtnClicked();
    void slot_PtzBtnClicked();
    void onRClickedTab(int) {}
    void onCloseTab() {}

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    CVideoWidget *makeWindow(int number);
    void createWindow();
    CVideoWidget *windowAt(int index) const;

    QImage m_background;
    CColorControlWidget *m_colorPanel = nullptr;
    CPtzCtrlPanel *m_ptzPanel = nullptr;
    int m_created = 0;
    // Handle of the active window, null until the first activation; no call sets it back to null.
    void *m_active = nullptr;
    // The count last accepted by SetShowWndNum; ActiveNext wraps at it.
    int m_shown = 0;
    int m_kind = 0;
    // Windows placed on the page. It equals the size of m_order and never grows past m_max.
    int m_inUse = 0;
    int m_max = 0;
    int m_style = 0;
    bool m_proportion = false;
    QObject *m_filter = nullptr;
    // Holds at most one page, since Init refuses to run again once it is filled.
    QList<CVideoWindow *> m_pages;
    QMap<void *, CVideoWidget *> m_handles;
    QList<CVideoWidget *> m_order;
    // Windows made but not yet placed; SetShowWndNum takes them in the order they were made.
    QList<CVideoWidget *> m_free;
    QVBoxLayout *m_layout;
    QStackedWidget *m_stack;
};
