/*
 * Grows a pool of video windows, shows the first of them on one page and routes calls and signals
 * between the grid's users and single windows. Init records the kind, maximum and style;
 * SetShowWndNum then makes what is lacking through createWindow, moves it into the place order and
 * has the page lay it out. Calls by handle go through FindWnd and calls by place through windowAt,
 * and setters ignore a miss. m_active holds the handle of the selected window and changes only in
 * SetActiveWnd and slot_setActiveWnd.
 */
#include "CVideoWnd.h"

#include "CColorControlWidget.h"
#include "CMonitorWidget.h"
#include "CPlayBackViewWidget.h"
#include "CPlayViewWidget.h"
#include "CPtzCtrlPanel.h"
#include "CSkinManager.h"
#include "CTourViewWidget.h"
#include "CVideoWindow.h"
#include "LiveViewServices.h"
#include "QSubWidget.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int MaxShown = 64;
}

CVideoWnd::CVideoWnd(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CVideoWnd"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);
    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack);
    CSkinManager::loadSkin();
}

// The filter reaches only windows made later by createWindow, so set it before Init, which makes
// the first window.
void CVideoWnd::SetWndEventFilter(QObject *filter)
{
    m_filter = filter;
}

bool CVideoWnd::Init(int nWndType, int nMaxWnd, int nParam)
{
    // A second call fails too, because the first one that succeeds leaves a page behind.
    if (nWndType < 0 || nWndType == 1 || nWndType > 6 || !m_pages.isEmpty())
        return false;
    m_background = QImage(CSkinManager::skinPath() + QStringLiteral("/icons/wnd_backgroud.png"));
    // These three come before SetShowWndNum, which checks the maximum and builds windows by kind
    // and style.
    m_kind = nWndType;
    m_max = nMaxWnd;
    m_style = nParam;

    auto *page = new CVideoWindow(this);
    m_pages.append(page);
    m_stack->addWidget(page);
    SetShowWndNum(1);

    m_ptzPanel = new CPtzCtrlPanel(this);
    m_colorPanel = new CColorControlWidget(this);
    m_ptzPanel->hide();
    m_colorPanel->hide();
    connect(m_colorPanel, &CColorControlWidget::colorChanged, this, &CVideoWnd::colorChanged);
    connect(m_colorPanel, &CColorControlWidget::colorDefault, this, &CVideoWnd::colorDefault);
    connect(m_colorPanel, &CColorControlWidget::defaultColor, this, &CVideoWnd::defaultColor);
    connect(m_ptzPanel, &CPtzCtrlPanel::ptzContral, this, &CVideoWnd::ptzContral);
    connect(m_ptzPanel, &CPtzCtrlPanel::cruiseControl, this, &CVideoWnd::cruiseControl);
    return true;
}

// The number passed in is the count of windows made before this one, so it starts at 0. A kind
// without a class gives null, and createWindow then leaves the pool unchanged.
CVideoWidget *CVideoWnd::makeWindow(int number)
{
    switch (m_kind) {
    case VideoWndKind::Live:
    case VideoWndKind::LiveSpare:
        return new CMonitorWidget(this, number, m_style);
    case VideoWndKind::FilePlay:
    case VideoWndKind::DecoderPlay:
        return new CPlayViewWidget(this, number, m_style, m_kind);
    case VideoWndKind::AlarmPlay:
        return new CPlayBackViewWidget(this, number, m_style, m_kind);
    case VideoWndKind::Tour:
        return new CTourViewWidget(this, number, 5, 6);
    default:
        return nullptr;
    }
}

void CVideoWnd::createWindow()
{
    CVideoWidget *window = makeWindow(m_created);
    if (!window)
        return;
    window->surface()->setBackground(&m_background);
    connect(window, &CVideoWidget::sig_ChangeProtortion, this, &CVideoWnd::slot_OnChangeProtortion);
    connect(window, &CVideoWidget::sig_ChangeFishMode, this, &CVideoWnd::slot_OnChangeFishMode);
    // Only a window that is a CMonitorWidget has these signals; for others the cast gives null and
    // the wiring is skipped.
    if (auto *live = qobject_cast<CMonitorWidget *>(window)) {
        connect(live, &CMonitorWidget::sig_onPtzClicked, this, &CVideoWnd::sig_onPtzClicked);
        connect(this, &CVideoWnd::showPtzWidget, live, &CMonitorWidget::onShowPtzWidget);
        connect(live, &CMonitorWidget::sig_onSetRender, this, &CVideoWnd::sig_onSetRender);
    }
    // A window made late takes over the current setting, since SetProportionEnabled reaches only
    // those already in m_handles.
    window->setProportionEnabled(m_proportion);
    if (m_filter) {
        window->setAcceptDrops(true);
        window->installSubEventFilter(m_filter);
    }
    m_handles.insert(window->handle(), window);
    m_free.append(window);
    ++m_created;
}

// Shows the first count windows and makes more when the page lacks them. A count outside 0 to 64,
// or one that needs more windows than the maximum, changes nothing. Windows are never taken off
// the page: after 9 and then 4, five stay on it hidden, and a return to 9 makes none.
void CVideoWnd::SetShowWndNum(int count)
{
    if (count < 0 || count > MaxShown)
        return;
    CVideoWindow *page0 = page();
    if (!page0)
        return;
    int need = count - page0->windowCount();
    if (need > 0) {
        if (m_inUse + need > m_max)
            return;
        // Going from 1 window to 4, need is 3 while m_inUse and m_created are both 1, so 1 + 3 - 1
        // = 3 are made. Windows waiting in m_free would lower that number.
        const int toCreate = m_inUse + need - m_created;
        for (int i = 0; i < toCreate; ++i)
            createWindow();
        while (need > 0 && !m_free.isEmpty()) {
            CVideoWidget *w = m_free.takeFirst();
            m_order.append(w);
            page0->addWindow(w);
            ++m_inUse;
            --need;
        }
    }
    m_shown = count;
    // The page must learn the count first, because updateLayout lays out the number stored there.
    page0->SetShowWndNum(count);
    page0->updateLayout();
}

void CVideoWnd::SetProportionEnabled(bool enable)
{
    if (enable == m_proportion)
        return;
    for (CVideoWidget *w : std::as_const(m_handles))
        w->setProportionEnabled(enable);
    m_proportion = enable;
}

void CVideoWnd::HideFunction(bool hide)
{
    emit hideFunction(hide);
}

void CVideoWnd::SetColor(int brightness, int contrast, int saturation, int hue)
{
    if (m_colorPanel)
        m_colorPanel->setColor(brightness, contrast, saturation, hue);
}

// Places follow m_order and include windows that are hidden now, so an index past the shown count
// can still give a window.
CVideoWidget *CVideoWnd::windowAt(int index) const
{
    if (index < 0 || index >= m_created || index >= m_order.size())
        return nullptr;
    return m_order.at(index);
}

void *CVideoWnd::GetWnd(int index) const
{
    CVideoWidget *w = windowAt(index);
    return w ? w->handle() : nullptr;
}

int CVideoWnd::GetWndIndex(void *hWnd) const
{
    CVideoWidget *w = FindWnd(hWnd);
    return w ? int(m_order.indexOf(w)) : -1;
}

CVideoWidget *CVideoWnd::FindWnd(void *hWnd) const
{
    return m_handles.value(hWnd, nullptr);
}

int CVideoWnd::GetShowWndNum(int page) const
{
    if (page < 0 || page >= m_pages.size())
        return 0;
    return m_pages.at(page)->shownCount();
}

int CVideoWnd::GetActiveWndIndex() const
{
    return m_active ? GetWndIndex(m_active) : -1;
}

bool CVideoWnd::IsActiveWndPlaying() const
{
    CVideoWidget *w = FindWnd(m_active);
    return w && w->isBusy();
}

WindowBinding::Value CVideoWnd::GetWndValue(void *hWnd) const
{
    CVideoWidget *w = FindWnd(hWnd);
    return w ? w->value() : 0;
}

bool CVideoWnd::IsWndSound(void *hWnd) const
{
    CVideoWidget *w = FindWnd(hWnd);
    return w && w->isSound();
}

// Looks only at the shown places. Enlarging one window does not change the shown count, so its
// hidden neighbours are still searched.
bool CVideoWnd::IsChannelShown(long lDeviceID, int nChannel) const
{
    const int shown = GetShowWndNum(0);
    for (int i = 0; i < shown; ++i) {
        CVideoWidget *w = windowAt(i);
        if (!w || !w->isBusy())
            continue;
        if (WindowBinding::shows(w->value(), lDeviceID, nChannel))
            return true;
    }
    return false;
}

QRect CVideoWnd::GetWndRect(void *hWnd, int *globalPos) const
{
    CVideoWidget *w = FindWnd(hWnd);
    return w ? w->videoRect(globalPos) : QRect(0, 0, 0, 0);
}

QRect CVideoWnd::GetWndRectByIndex(int index, int *globalPos) const
{
    CVideoWidget *w = windowAt(index);
    return w ? w->videoRect(globalPos) : QRect(0, 0, 0, 0);
}

void CVideoWnd::SetWndStatus(void *hWnd, int status)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setWndStatus(status);
}

void CVideoWnd::SetWndValue(void *hWnd, WindowBinding::Value value)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setValue(value);
}

void CVideoWnd::SetWndText(void *hWnd, const QString &text)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setTitleText(text);
}

void CVideoWnd::SetWndMessage(void *hWnd, const QString &text)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setWndMesInfo(WndMessage_Surface, 0, text);
}

void CVideoWnd::SetWndSound(void *hWnd, bool on)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setSound(on);
}

void CVideoWnd::UpdateWnd(void *hWnd)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->updateSurface();
}

// Nothing is reset here; the window's own signal tells whoever is connected to it.
void CVideoWnd::ResetWnd(void *hWnd)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        emit w->sig_resetWnd();
}

void CVideoWnd::SetWndBtnState(void *hWnd, int btnType, int state)
{
    CVideoWidget *w = FindWnd(hWnd);
    if (w && (btnType == Btn_Record || btnType == Btn_Audio))
        w->setBtnCheck(btnType, state != 0);
}

void CVideoWnd::SetWndMouseMode(void *hWnd, int mode)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setMouseMode(mode);
}

void CVideoWnd::SetWndAspectRatio(void *hWnd, double ratio)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setAspectRatio(ratio);
}

void CVideoWnd::SetWndSourceProportion(void *hWnd, bool on)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setSourceProportion(on);
}

void CVideoWnd::SetWndFishModeList(void *hWnd, bool visible, int mode)
{
    if (CVideoWidget *w = FindWnd(hWnd))
        w->setFishModeList(visible, mode);
}

// Unlike slot_setActiveWnd, this passes false as the second argument of setSelected and emits the
// two active signals only when bSend is set; soundWndChanged goes out either way. An unknown
// handle keeps the old window active.
void CVideoWnd::SetActiveWnd(void *hWnd, bool bSend)
{
    if (hWnd == m_active)
        return;
    CVideoWidget *w = FindWnd(hWnd);
    if (!w)
        return;
    w->setSelected(true, false);
    void *previous = m_active;
    // Stored before the signals, so a receiver that asks for the active window gets the new one.
    m_active = hWnd;
    if (bSend) {
        emit sig_activeWnd(hWnd);
        emit activeWnd(w->number());
    }
    if (CVideoWidget *p = FindWnd(previous))
        p->setSelected(false, false);
    emit soundWndChanged(previous, hWnd);
}

void CVideoWnd::SetActiveWnd(int index)
{
    if (index >= 0 && index < m_inUse)
        SetActiveWnd(m_order.at(index)->handle(), false);
}

// Steps through the shown places in page order and wraps: with 4 shown, place 3 is followed by 0.
// While one window is enlarged it does nothing, as the others are hidden.
void CVideoWnd::ActiveNext()
{
    CVideoWindow *page0 = page();
    if (!page0 || page0->pageMode() == 2)
        return;
    CVideoWidget *from = FindWnd(m_active);
    if (!from) {
        if (m_handles.isEmpty())
            return;
        from = m_handles.first();
    }
    int next = int(m_order.indexOf(from)) + 1;
    if (next >= m_shown)
        next = 0;
    if (next >= m_order.size())
        return;
    SetActiveWnd(m_order.at(next)->handle(), true);
}

void CVideoWnd::onRealResolutionChanged(int index, int width, int height)
{
    // Guards the division below; 1920 by 1080 gives a ratio of about 1.78.
    if (height == 0)
        return;
    if (CVideoWidget *w = windowAt(index))
        w->setSourceRatio(double(width) / double(height));
}

void CVideoWnd::onChangeVideoProportion(int index, bool bSourceRatio)
{
    if (CVideoWidget *w = windowAt(index))
        w->setVideoProportion(bSourceRatio ? 1 : 0);
}

void CVideoWnd::slot_setActiveWnd(void *hWnd)
{
    if (hWnd == m_active)
        return;
    CVideoWidget *w = FindWnd(hWnd);
    if (!w)
        return;
    CVideoWidget *previousWindow = FindWnd(m_active);
    void *previous = m_active;
    m_active = hWnd;
    w->setSelected(true, true);
    if (previousWindow)
        previousWindow->setSelected(false, false);
    emit sig_activeWnd(hWnd);
    emit activeWnd(w->number());
    emit soundWndChanged(previous, hWnd);
}

void CVideoWnd::slot_OnRightMouseClick(void *hWnd)
{
    emit sig_OnRightMouseClick(hWnd);
}

void CVideoWnd::slot_OnWndBtnClicked(void *hWnd, Btn_Type_EX type)
{
    // Receivers read the audio mark, so it is turned before they hear of it.
    if (type == Btn_Audio) {
        if (CVideoWidget *w = FindWnd(hWnd))
            w->setSound(!w->isSound());
    }
    emit wndBtnClicked(hWnd, type);
}

// Reports the button for the active window, or for null when none is active, and leaves the audio
// mark alone.
void CVideoWnd::slot_OnWndBtnClicked(Btn_Type_EX type)
{
    emit wndBtnClicked(m_active, type);
}

void CVideoWnd::slot_dbWndClick(void *hWnd)
{
    CVideoWindow *page0 = page();
    if (!page0)
        return;
    const bool autoStream = LiveViewServices::autoStream();
    // The switch comes first because the signals below carry the resulting mode: 2 for enlarged, 0
    // for back to the grid and 1 when the grid has a single window.
    page0->changeShowMode(hWnd);
    if (autoStream)
        emit sig_DoubleClickChangedStreamType(hWnd, page0->pageMode());
    CVideoWidget *w = FindWnd(hWnd);
    if (w && m_kind == VideoWndKind::DecoderPlay)
        emit sig_DoubleClickChangedWndType(hWnd, page0->pageMode());
}

void CVideoWnd::slot_SliderMoved(int value)
{
    emit sig_SliderMoved(m_active, value);
}

// Codes 2 and 3 turn the source proportion off and then set 4:3 or 16:9, and 0 does the same with
// a ratio of 0. Code 1 turns the source proportion on without touching the ratio, and other codes
// do nothing.
void CVideoWnd::slot_OnChangeProtortion(void *hWnd, int code)
{
    CVideoWidget *w = FindWnd(hWnd);
    if (!w)
        return;
    switch (code) {
    case 0:
        w->setSourceProportion(false);
        w->setAspectRatio(0);
        break;
    case 1:
        w->setSourceProportion(true);
        break;
    case 2:
        w->setSourceProportion(false);
        w->setAspectRatio(4.0 / 3.0);
        break;
    case 3:
        w->setSourceProportion(false);
        w->setAspectRatio(16.0 / 9.0);
        break;
    default:
        break;
    }
}

void CVideoWnd::slot_OnChangeFishMode(void *hWnd, int mode)
{
    emit sig_ChangeFishMode(hWnd, mode);
}

void CVideoWnd::slot_ColorBtnClicked()
{
    // The panel is null until Init has made it.
    if (m_colorPanel)
        m_colorPanel->show();
}

void CVideoWnd::slot_PtzBtnClicked()
{
    if (m_ptzPanel)
        m_ptzPanel->show();
}

// Accepting stops the key here, so Qt does not pass it on to the parent widget.
void CVideoWnd::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

void CVideoWnd::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}
