/*
 * Connects a grid of video windows to the entries of liveCalls(). The grid's signals arrive with a
 * window handle or a position, which is turned into a play window number before an entry is
 * called; each entry is tested first, since it may be unset. Reports from outside come in through
 * onOpenVideo and onCloseVideo, which set the window's status and binding. GUI code writes frame
 * sizes and overlays into m_draw, the state shared with the draw callback. Windows are registered
 * in ascending order without gaps, because m_created serves both as their count and as the next
 * position.
 */
#include "CDisplayWidget.h"

#include "CMessageBox.h"
#include "CMonitorWidget.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DisplayDraw.h"
#include "LiveCalls.h"
#include "LiveViewLog.h"
#include "QSubWidget.h"

#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QThread>
#include <QToolButton>

namespace {
constexpr int DefaultColour = 64;
// The right asked of userPower before the PTZ panel opens and again before a PTZ or cruise command
// leaves.
constexpr int PtzRight = 2;
} // namespace

CDisplayWidget::CDisplayWidget(QWidget *parent, int windowKind, int firstWnd, int count)
    : QWidget(parent), m_grid(nullptr), m_first(firstWnd), m_kind(windowKind), m_parent(parent),
      m_draw(std::make_shared<DisplayDrawState>(firstWnd, windowKind))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_grid = new CVideoWnd(this);
    // Init gets the full number of windows and not count, since setWindowMode may later raise the
    // layout up to that number.
    m_grid->Init(windowKind, DisplayDrawState::Windows, 6);
    // Lets eventFilter see the Escape key that ends full screen.
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid);
    m_grid->SetShowWndNum(count);
    // Comes before the connections below, so this first activation reaches no slot of this class.
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(true);
    m_grid->SetColor(DefaultColour, DefaultColour, DefaultColour, DefaultColour);

    // Play window numbers, not positions: with firstWnd 256 and count 4 this registers 256 to 259,
    // at positions 0 to 3.
    for (int j = firstWnd; j < firstWnd + count; ++j)
        registerPlayWindow(j, true);

    connect(this, &CDisplayWidget::changeWindowMode, this, &CDisplayWidget::setWindowMode);
    // Slots run in the order of their connection, so listeners to this widget's activeWnd are told
    // before onActiveWnd has refreshed the colours and the record button.
    connect(m_grid, &CVideoWnd::activeWnd, this, &CDisplayWidget::activeWnd);
    connect(m_grid, &CVideoWnd::activeWnd, this, &CDisplayWidget::onActiveWnd);
    connect(m_grid, &CVideoWnd::wndBtnClicked, this, &CDisplayWidget::onVideoOpration);
    connect(m_grid, &CVideoWnd::ptzContral, this, &CDisplayWidget::onPtzControl);
    connect(m_grid, &CVideoWnd::cruiseControl, this, [this](int command, int cruise, int preset, int stay) {
        // The right is checked where the command is sent, not only when
        // the panel was opened: the user may have changed meanwhile.
        if (liveCalls().userPower && liveCalls().userPower(PtzRight))
            emit cruiseControl(command, cruise, preset, stay);
        else if (liveCalls().toast)
            liveCalls().toast(tr("No Power!"));
    });
    connect(this, &CDisplayWidget::changeRealResolution, m_grid, &CVideoWnd::onRealResolutionChanged);
    connect(this, &CDisplayWidget::videoProportionChanged, m_grid, &CVideoWnd::onChangeVideoProportion);
    connect(m_grid, &CVideoWnd::colorChanged, this, &CDisplayWidget::onColorChanged);
    connect(m_grid, &CVideoWnd::soundWndChanged, this, &CDisplayWidget::onSoundWndChanged);
    connect(m_grid, &CVideoWnd::sig_OnRightMouseClick, this, &CDisplayWidget::onMouseRightClicked);
    connect(m_grid, &CVideoWnd::sig_RectanglePoint, this, &CDisplayWidget::slot_RectanglePoint);
    connect(m_grid, &CVideoWnd::sig_SelectRegion, this, &CDisplayWidget::slot_SelectRegion);
    connect(m_grid, &CVideoWnd::sig_onPtzClicked, this, &CDisplayWidget::slot_PtzClicked);
    connect(m_grid, &CVideoWnd::sig_onSetRender, this, &CDisplayWidget::onSetRender);
    connect(m_grid, &CVideoWnd::sig_ChangeFishMode, this, &CDisplayWidget::OnChangeFishMode);
    connect(this, &CDisplayWidget::showPtzWidget, m_grid, &CVideoWnd::showPtzWidget);
    connect(m_grid, &CVideoWnd::sig_DoubleClickChangedStreamType, this,
            &CDisplayWidget::onDoubleClickChangedStreamType);

    if (m_kind == VideoWndKind::Live) {
        m_draw->setShowBitRate(liveCalls().showBitRate && liveCalls().showBitRate());
        // Enlisted before the callback is registered, because a frame may arrive as soon as the
        // library knows the callback. The library is given only the raw pointer; m_draw keeps the
        // state alive until after the destructor's body has withdrawn it.
        DisplayDrawState::enlist(m_draw);
        if (liveCalls().registerDraw)
            liveCalls().registerDraw(m_first / DisplayDrawState::Windows,
                                     reinterpret_cast<void *>(&DisplayDrawState::drawCallback), m_draw.get());
    }
}

CDisplayWidget::~CDisplayWidget()
{
    if (m_kind == VideoWndKind::Live) {
        // Withdrawn before the windows go: the library may hold the callback
        // for streams already running, so the registry is what makes sure
        // no frame is drawn for this display from here on.
        if (liveCalls().registerDraw)
            liveCalls().registerDraw(m_first / DisplayDrawState::Windows, nullptr, nullptr);
        DisplayDrawState::withdraw(m_draw.get());
    }
}

// Pairs one grid window with the play window of the given number. Called by the constructor for
// the first layout and by setWindowMode for windows that a larger layout needs for the first time.
void CDisplayWidget::registerPlayWindow(int number, bool withRecord)
{
    const int position = number - m_first;
    void *handle = m_grid->GetWnd(position);
    if (liveCalls().createPlayWindow)
        liveCalls().createPlayWindow(number, intptr_t(handle), m_kind == VideoWndKind::FilePlay ? 1 : 0);
    if (CVideoWidget *w = m_grid->FindWnd(handle))
        if (QWidget *frame = w->frame()) {
            // The tag tells eventFilter which position a resized frame belongs to. Without it the
            // resize would be ignored and the draw state would keep the old size.
            frame->setProperty("torvinPosition", position);
            frame->installEventFilter(this);
        }
    cacheFrameSize(position);
    int device = 0, channel = 0;
    // A play window may already have a channel when its grid window is made. The result is above 0
    // in that case, and the window then takes over the binding and the recording state as if the
    // video had just been opened.
    if (liveCalls().getWndChannelInfo && liveCalls().getWndChannelInfo(number, &device, &channel) > 0) {
        onOpenVideo(number, WindowBinding::pack(device, channel));
        (void)withRecord;
        setRecordButton(position, liveCalls().isRecording && liveCalls().isRecording(number));
    }
    // Counted also when createPlayWindow is unset, since the next call in setWindowMode starts at
    // this position.
    ++m_created;
}

// Copies a frame's size into the draw state on the GUI thread. A position without a window or
// frame leaves the stored size as it was.
void CDisplayWidget::cacheFrameSize(int position)
{
    CVideoWidget *w = m_grid->FindWnd(m_grid->GetWnd(position));
    if (w && w->frame())
        m_draw->setFrameSize(position, w->frame()->size());
}

int CDisplayWidget::numberOf(void *hWnd) const
{
    // The reverse of the subtraction used elsewhere: position 3 in a grid that starts at 256 is
    // play window 259.
    return m_grid->GetWndIndex(hWnd) + m_first;
}

void CDisplayWidget::setOverlayRect(int wnd, int x, int y, int width, int height)
{
    // Takes either a play window number or a position. With m_first 64, both 66 and 2 mean
    // position 2.
    const int position = wnd >= m_first ? wnd - m_first : wnd;
    m_draw->setOverlay(position, x, y, width, height);
}

WindowBinding::Value CDisplayWidget::getWndValue(int position) const
{
    return m_grid->GetWndValue(m_grid->GetWnd(position));
}

bool CDisplayWidget::recordButtonOn(int position) const
{
    // The cast gives null both for a position without a window and for a window of another class;
    // either one counts as not recording.
    const auto *w = dynamic_cast<const CMonitorWidget *>(m_grid->FindWnd(m_grid->GetWnd(position)));
    return w && w->recordButton()->isChecked();
}

void CDisplayWidget::setRecordButton(int position, bool on)
{
    m_grid->SetWndBtnState(m_grid->GetWnd(position), Btn_Record, on);
}

void CDisplayWidget::activeNext(bool)
{
    m_grid->ActiveNext();
}

bool CDisplayWidget::isActiveWndPlaying() const
{
    return m_grid->IsActiveWndPlaying();
}

bool CDisplayWidget::isChannelShown(long device, int channel) const
{
    return m_grid->IsChannelShown(device, channel);
}

int CDisplayWidget::positionOfChannel(long device, int channel) const
{
    // Goes through the positions in ascending order, so when several windows show the same channel
    // the lowest position is returned.
    for (int i = 0; i < m_grid->GetWndCount(); ++i) {
        if (WindowBinding::shows(getWndValue(i), device, channel))
            return i;
    }
    return -1;
}

void CDisplayWidget::setFishModeList(int wnd, bool visible, int mode)
{
    m_grid->SetWndFishModeList(m_grid->GetWnd(wnd - m_first), visible, mode);
}

void CDisplayWidget::setActiveWnd(int wnd)
{
    m_grid->SetActiveWnd(wnd - m_first);
}

// Takes the grid out of the layout's control as a window of its own, or puts it back. Changing the
// window flags hides a widget, so both branches have to show the grid again at the end.
void CDisplayWidget::onShowFullScreen(bool on)
{
    if (on) {
        // Prefers the screen the parent is on, so that with several monitors the grid fills the
        // one in use. The primary screen and then a fixed rectangle stand in when none is found.
        QScreen *screen = (m_parent ? m_parent : this)->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        m_grid->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
        const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 4096, 4096);
        m_grid->setMaximumSize(geometry.size());
        // The whole screen also where no window manager maximises it.
        m_grid->setGeometry(geometry);
        m_grid->showMaximized();
        m_grid->raise();
        if (liveCalls().toast)
            liveCalls().toast(tr("Press the key 'ESC' to exit the full screen"));
    } else {
        // Empty flags make the grid a child widget again. The size limit still holds the screen's
        // size from the other branch and is widened before the layout takes the grid back.
        m_grid->setWindowFlags(Qt::WindowFlags());
        m_grid->setMaximumSize(4096, 4096);
        layout()->addWidget(m_grid);
        m_grid->show();
    }
}

void CDisplayWidget::OnChangeFishMode(void *hWnd, int mode)
{
    emit changeFishMode(numberOf(hWnd), mode);
}

void CDisplayWidget::onSetRender(int window, bool on)
{
    if (liveCalls().setPlayRenderStatus)
        liveCalls().setPlayRenderStatus(window, -1, on ? 1 : 0);
}

void CDisplayWidget::hideFunctionTool(bool hide)
{
    m_grid->HideFunction(hide);
    for (int i = 0; i < m_grid->GetWndCount(); ++i)
        m_grid->SetWndStatus(m_grid->GetWnd(i), hide ? 2 : 0);
}

void CDisplayWidget::setWindowMode(int count)
{
    // Rendering follows the layout: on for the windows that will be shown, off for the rest of
    // this grid's block. With m_first 64 and count 4, both calls meet at 68.
    if (liveCalls().setPlayRenderStatus) {
        liveCalls().setPlayRenderStatus(m_first, m_first + count, 1);
        liveCalls().setPlayRenderStatus(m_first + count, m_first + DisplayDrawState::Windows, 0);
    }
    m_grid->SetShowWndNum(count);
    // Registered once and never removed, so the grid's windows and the
    // library's play windows stay paired when the layout shrinks and grows.
    for (int i = m_first + m_created; i < m_first + count && m_created < DisplayDrawState::Windows;)
        registerPlayWindow(i++, false);
    // The loop above touches only new windows. Those registered earlier have a new size in the new
    // layout too, so all shown positions are read again.
    for (int i = 0; i < count; ++i)
        cacheFrameSize(i);
}

int CDisplayWidget::getWindowMode() const
{
    return m_grid->GetShowWndNum(0);
}

// The index is a play window number and param a binding made by WindowBinding::pack. A number for
// which the grid has no window is ignored.
void CDisplayWidget::onOpenVideo(int index, long param)
{
    void *window = m_grid->GetWnd(index - m_first);
    if (!window)
        return;
    m_grid->SetWndStatus(window, 1);
    m_grid->ResetWnd(window);
    // Set after the reset. This is the value that positionOfChannel compares, so the window can be
    // found by its channel from here on.
    m_grid->SetWndValue(window, WindowBinding::Value(param));
    cacheFrameSize(index - m_first);
}

// Takes back what onOpenVideo set: the status goes from 1 to 0 and the binding to 0. The text and
// the sound mark go too, so the next stream does not inherit them. The window stays registered,
// and m_created is not lowered.
void CDisplayWidget::onCloseVideo(int index)
{
    QThread::msleep(1);
    void *window = m_grid->GetWnd(index - m_first);
    if (!window)
        return;
    m_grid->SetWndStatus(window, 0);
    m_grid->UpdateWnd(window);
    m_grid->SetWndText(window, QString());
    m_grid->ResetWnd(window);
    m_grid->SetWndValue(window, 0);
    m_grid->SetColor(DefaultColour, DefaultColour, DefaultColour, DefaultColour);
    m_grid->SetWndSound(window, false);
}

void CDisplayWidget::onVideoOpration(void *hWnd, Btn_Type_EX operation)
{
    const int number = numberOf(hWnd);
    switch (operation) {
    case Btn_Stop:
        // The stop is only announced here; the window's status and binding change when
        // onCloseVideo is called. The overlay is cleared without waiting for that.
        emit stopVideo(number);
        m_draw->clearOverlay(number - m_first);
        break;
    case Btn_Record:
        // The button keeps the state the click gave it until the library
        // reports the recording started or ended. Without a record disk
        // nothing could be written: the button stays off, the operator is
        // offered the record settings and nothing is started. Without the
        // library's recording the button stays off and says so.
        if (liveCalls().switchRecord && liveCalls().hasRecordDisk && !liveCalls().hasRecordDisk() &&
            !(liveCalls().isRecording && liveCalls().isRecording(number))) {
            // Not reached while the window is recording, so a running recording can still be ended
            // when no disk is set. An unset hasRecordDisk skips the question as well.
            m_grid->SetWndBtnState(hWnd, Btn_Record, false);
            if (CMessageBox::question(window(), tr("Prompt"), tr("No disk has been set yet, go to set?"), tr("Yes"),
                                      tr("No")) == 0)
                emit gotoFunctionWidget(8);
        } else if (liveCalls().switchRecord) {
            liveCalls().switchRecord(number);
        } else {
            m_grid->SetWndBtnState(hWnd, Btn_Record, false);
            if (liveCalls().toast)
                liveCalls().toast(tr("Function is not supported"));
        }
        break;
    case Btn_Capture:
        if (liveCalls().captureByWnd)
            liveCalls().captureByWnd(number);
        break;
    case Btn_Audio: {
        // The grid has turned the window's audio mark already; a sound the
        // library refuses to open turns it back.
        const bool on = m_grid->IsWndSound(hWnd);
        // Opening takes the mark back when the entry is unset or returns 0 or less; the call
        // itself is made inside the condition. Closing ignores the result, as the mark is off
        // already.
        const auto &call = on ? liveCalls().openSound : liveCalls().closeSound;
        if (on && (!call || call(number) <= 0))
            m_grid->SetWndSound(hWnd, false);
        else if (!on && call)
            call(number);
        // The button shows the mark, whatever the click made of it.
        m_grid->SetWndBtnState(hWnd, Btn_Audio, m_grid->IsWndSound(hWnd));
        break;
    }
    }
}

void CDisplayWidget::onColorChanged(int brightness, int contrast, int saturation, int hue)
{
    // Applies to the window that is active at the moment of the change, not to one remembered from
    // when the colours were loaded.
    const Halvo_ColorInfo colour{brightness, contrast, saturation, hue};
    if (liveCalls().setColorInfo)
        liveCalls().setColorInfo(m_grid->GetActiveWndIndex() + m_first, &colour);
}

void CDisplayWidget::onActiveWnd(int position)
{
    // Starts neutral, so that without getColorInfo the grid shows 64 for each value and not the
    // colours of the window that was active before.
    Halvo_ColorInfo colour{DefaultColour, DefaultColour, DefaultColour, DefaultColour};
    if (liveCalls().getColorInfo)
        liveCalls().getColorInfo(m_first + position, &colour);
    m_grid->SetColor(colour.Brightness, colour.Contrast, colour.Saturation, colour.Hue);
    setRecordButton(position, liveCalls().isRecording && liveCalls().isRecording(m_first + position));
    m_grid->SetActiveWnd(position);
}

// The old window's sound is closed before the new one's is opened, so the two do not overlap. A
// null handle, or a window whose sound mark is off, causes no call.
void CDisplayWidget::onSoundWndChanged(void *previous, void *current)
{
    if (previous && m_grid->IsWndSound(previous) && liveCalls().closeSound)
        liveCalls().closeSound(numberOf(previous));
    if (current && m_grid->IsWndSound(current) && liveCalls().openSound)
        liveCalls().openSound(numberOf(current));
}

// Builds the menu from the current state of the windows. The number stored in an action is its
// command code, which onMenuTriggered switches on, so the two methods have to change together.
QMenu *CDisplayWidget::contextMenu(void *hWnd)
{
    auto *menu = new QMenu(this);
    bool anyBusy = false;
    // Looks at the whole grid, so closing all can be offered even when the click fell on an idle
    // window.
    for (CVideoWidget *w : m_grid->GetWndMap())
        anyBusy = anyBusy || w->isBusy();
    if (m_kind == VideoWndKind::Live && anyBusy)
        menu->addAction(tr("Close All Video"))->setData(1);
    CVideoWidget *clicked = m_grid->FindWnd(hWnd);
    if (clicked && clicked->isBusy()) {
        menu->addAction(tr("Close Video"))->setData(0);
        QAction *zoom = menu->addAction(tr("Digital Zoom"));
        zoom->setData(2);
        zoom->setCheckable(true);
        zoom->setChecked(clicked->isRegionMode());
        if (m_first == 256) {
            QAction *audio = menu->addAction(tr("Audio"));
            audio->setData(3);
            audio->setCheckable(true);
            audio->setChecked(clicked->isSound());
        }
    }
    connect(menu, &QMenu::triggered, this, &CDisplayWidget::onMenuTriggered);
    return menu;
}

void CDisplayWidget::onMouseRightClicked(void *hWnd)
{
    // exec returns only after the menu has closed, and the triggered slot has run by then, so the
    // menu and its actions can be deleted at the end of this method.
    std::unique_ptr<QMenu> menu(contextMenu(hWnd));
    menu->exec(QCursor::pos());
}

void CDisplayWidget::onMenuTriggered(QAction *action)
{
    // The menu does not carry the window it was opened for. Closing, zoom and audio act on the
    // active window, so the clicked window has to be the active one by now.
    void *active = m_grid->GetActiveWnd();
    const int activeNumber = m_grid->GetActiveWndIndex() + m_first;
    switch (action->data().toInt()) {
    case 0:
        // Grids of other kinds have no preview to stop, so their owner is told through the signal.
        if (m_kind != VideoWndKind::Live)
            emit stop();
        else if (liveCalls().stopPreviewByWnd)
            liveCalls().stopPreviewByWnd(activeNumber);
        break;
    case 1:
        for (CVideoWidget *w : m_grid->GetWndMap())
            if (liveCalls().stopPreviewByWnd)
                liveCalls().stopPreviewByWnd(w->number() + m_first);
        m_draw->clearOverlays();
        break;
    case 2:
        // Turning zoom on changes only the mouse mode; a region is sent once the user has selected
        // one.
        m_grid->SetWndMouseMode(active, action->isChecked() ? 2 : 0);
        // Turning zoom off also empties the region kept by the surface. If it stayed,
        // slot_SelectRegion would work out the next selection from a zoom that is no longer shown.
        if (!action->isChecked()) {
            if (liveCalls().displayRegion)
                liveCalls().displayRegion(activeNumber, 0, 0, 8192, 8192, 0, 0, 0);
            if (CVideoWidget *w = m_grid->FindWnd(active))
                w->surface()->setZoomRegion(QRect());
        }
        break;
    case 3:
        m_grid->SetWndSound(active, action->isChecked());
        if (action->isChecked()) {
            if (liveCalls().openSound)
                liveCalls().openSound(activeNumber);
        } else if (liveCalls().closeSound) {
            liveCalls().closeSound(activeNumber);
        }
        break;
    default:
        break;
    }
}

void CDisplayWidget::closeAllVideo()
{
    // Every window of the grid, also those the current layout hides: their
    // streams would go on playing unseen.
    for (int i = 0; i < m_grid->createdCount(); ++i)
        if (liveCalls().stopPreviewByWnd)
            liveCalls().stopPreviewByWnd(i + m_first);
}

void CDisplayWidget::slot_RectanglePoint(void *, QPoint, QPoint)
{
    // The selection's rubber band is drawn by the window's own surface.
}

void CDisplayWidget::slot_SelectRegion(void *hWnd, QPoint p1, QPoint p2, int surfaceWidth, int surfaceHeight)
{
    CVideoWidget *w = m_grid->FindWnd(hWnd);
    if (!w || !w->frame())
        return;
    const int number = numberOf(hWnd);
    const int width = w->frame()->width();
    const int height = w->frame()->height();
    // A frame without an area has nothing to select from, so it is left out before its size goes
    // into the calculation.
    if (width == 0 || height == 0)
        return;
    // The current region goes in with the two points, because they may have been drawn on a
    // picture that is already zoomed.
    const QRect region = zoomRegion(p1, p2, width, height, w->surface()->zoomRegion());
    if (!liveCalls().displayRegion)
        return;
    // QRect's right and bottom are the last pixels inside: a left of 0 with a width of 100 gives
    // 99.
    if (liveCalls().displayRegion(number, region.left(), region.top(), region.right(), region.bottom(), surfaceWidth,
                                  surfaceHeight, 1) < 0)
        return;
    // Kept only once the library has accepted the region, so the next selection starts from what
    // is really shown.
    w->surface()->setZoomRegion(region);
}

void CDisplayWidget::slot_PtzClicked()
{
    // An unset userPower counts as having no right, so the panel stays closed.
    if (liveCalls().userPower && liveCalls().userPower(PtzRight))
        emit showPtzWidget(true);
    else if (liveCalls().toast)
        liveCalls().toast(tr("No Power!"));
}

void CDisplayWidget::onPtzControl(int command, int value)
{
    // Checked again where the command leaves: the panel may have been
    // opened by a user with the right before another one logged in.
    if (liveCalls().userPower && liveCalls().userPower(PtzRight))
        emit ptzControl(command, value);
    else if (liveCalls().toast)
        liveCalls().toast(tr("No Power!"));
}

void CDisplayWidget::onDoubleClickChangedStreamType(void *hWnd, int pageMode)
{
    const int number = numberOf(hWnd);
    // Page modes 1 and 2 ask for stream 0, any other for stream 1: mode 2 gives 0, mode 3 gives 1.
    const int stream = (pageMode == 1 || pageMode == 2) ? 0 : 1;
    int device = 0, channel = 0;
    if (liveCalls().getWndChannelInfo)
        liveCalls().getWndChannelInfo(number, &device, &channel);
    qCDebug(lcLiveView) << "nWndNo" << number << "lDeviceID" << device << "nChannel" << channel;
    emit changeStream(device, channel, stream, 1);
}

bool CDisplayWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the grid, for Escape, and on the frames, for their size; the tag set by
    // registerPlayWindow tells a frame from the grid. Escape counts only while the grid is
    // maximised, the state onShowFullScreen puts it in.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_grid->isMaximized()) {
        onShowFullScreen(false);
        emit setWndModeNum();
    } else if (event->type() == QEvent::Resize && watched->property("torvinPosition").isValid()) {
        // The draw callback may not ask a widget its size: it reads this.
        m_draw->setFrameSize(watched->property("torvinPosition").toInt(), static_cast<QWidget *>(watched)->size());
    }
    // Nothing is swallowed: the base class returns false, so the grid and the frames still get
    // their key and resize events.
    return QWidget::eventFilter(watched, event);
}
