/*
 * Builds the playback page and wires its parts together. Button signals from the tool panel go to
 * the page's slots, which pass them to the current record view or the facade; facade reports go to
 * the views, the tool panel and the grid, some directly and some through the page. A search
 * travels from a search panel through the page to the facade, and its results return by
 * recordSearched to both record views. The wiring runs last in the constructor, when the widgets
 * it connects exist.
 */
#include "CPlaybackWidget.h"

#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalLogic.h"
#include "CPlaybackRecordList.h"
#include "CPlaybackRecordTime.h"
#include "CSkinManager.h"
#include "ui_CPlaybackWidget.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QTabBar>

namespace {

// The grid is created with 64 windows but starts by showing 4, the same as the tool panel's start
// row "Split 4".
constexpr int GridWindows = 64;
constexpr int StartWindows = 4;

// The On picture is used while the button is checked, so the arrow turns by itself when the button
// toggles.
QIcon toggleIcon(const char *checkedImage, const char *uncheckedImage)
{
    QIcon icon;
    icon.addFile(CSkinManager::skinPath() + checkedImage, QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(CSkinManager::skinPath() + uncheckedImage, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

// Window numbers are global: firstWindow is the number of this page's first window, and row()
// subtracts it to get a row in the record views. Before a window is chosen, the first one is
// current.
CPlaybackWidget::CPlaybackWidget(QWidget *parent, int firstWindow)
    : CDropWidget(parent), m_ui(std::make_unique<Ui::CPlaybackWidget>()), m_currentWnd(firstWindow),
      m_firstWnd(firstWindow)
{
    m_ui->setupUi(this);
    auto *layout = m_ui->pageLayout;

    m_display = new CDisplayWidget(this, 2, m_firstWnd, GridWindows);
    m_display->setStyleSheet("#CVideoWnd{background-color:rgb(92,101,118);}");
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_display, 0, 0);
    m_display->setWindowMode(StartWindows);

    // Lets eventFilter() see the mouse release on the slider.
    m_ui->positionSlider->installEventFilter(this);
    m_ui->sideToggle->setObjectName("ToggleButton");
    m_ui->sideToggle->setIcon(toggleIcon("/icons/PanelLeftArrow.png", "/icons/PanelRightArrow.png"));
    m_ui->recordToggle->setObjectName("ToggleButton");
    m_ui->recordToggle->setIcon(toggleIcon("/icons/PanelDownArrow.png", "/icons/PanelUpArrow.png"));

    // Both record views are created hidden, in layout rows of their own; onToggleRecordPannel()
    // shows the current one and onToggleRecordPanelType() swaps them.
    m_list = new CPlaybackRecordList(m_firstWnd, this);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_list->setFixedHeight(100);
    m_list->hide();
    layout->addWidget(m_list, 4, 0);
    m_time = new CPlaybackRecordTime(m_firstWnd, this);
    m_time->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_time->setFixedHeight(100);
    m_time->hide();
    layout->addWidget(m_time, 5, 0);
    // Must agree with the tool panel, whose record view list starts on "File".
    m_current = m_list;

    searchTabs()->tabBar()->setUsesScrollButtons(false);
    // Needs m_display, m_list and m_time to be set already, because connect() fails on a null
    // sender or receiver.
    connectParts();
    connectFacade();
}

CPlaybackWidget::~CPlaybackWidget() = default;

QSlider *CPlaybackWidget::slider() const
{
    return m_ui->positionSlider;
}

CPlaybackToolBtnPanel *CPlaybackWidget::toolPanel() const
{
    return m_ui->toolPanel;
}

CPlaybackSearchDevice *CPlaybackWidget::deviceSearch() const
{
    return m_ui->PlaybackSearchDevice;
}

CPlaybackSearchLocal *CPlaybackWidget::localSearch() const
{
    return m_ui->PlaybackSearchLocal;
}

CTabWidget *CPlaybackWidget::searchTabs() const
{
    return m_ui->TabSearchRecord;
}

QToolButton *CPlaybackWidget::recordToggle() const
{
    return m_ui->recordToggle;
}

QToolButton *CPlaybackWidget::sideToggle() const
{
    return m_ui->sideToggle;
}

// Connects the page's own parts with each other. Slots on one signal run in the order of their
// connect() calls, so moving lines here can change behaviour.
void CPlaybackWidget::connectParts()
{
    CPlaybackToolBtnPanel *tools = toolPanel();
    CPlaybackSearchDevice *device = deviceSearch();
    CPlaybackSearchLocal *local = localSearch();
    connect(sideToggle(), &QToolButton::toggled, searchTabs(), &QWidget::setHidden);
    connect(recordToggle(), &QToolButton::toggled, this, &CPlaybackWidget::onToggleRecordPannel);
    // Connected before the time view's slot, so m_currentWnd already names the new window when the
    // time view hears of it.
    connect(m_display, &CDisplayWidget::activeWnd, this, &CPlaybackWidget::onActiveWnd);
    connect(m_display, &CDisplayWidget::activeWnd, m_time, &CPlaybackRecordTime::onChangeCurrentItem);
    connect(m_display, &CDisplayWidget::stop, this, &CPlaybackWidget::onStopBtnClicked);
    // onSearchRecord_CloseAllPlayBack() emits this after stopping playback; both views are
    // emptied, not just the visible one.
    connect(this, &CPlaybackWidget::preSearchRecord, m_list, &CPlaybackRecordList::onClearRecordList);
    connect(this, &CPlaybackWidget::preSearchRecord, m_time, &CPlaybackRecordTime::onClearRecordList);
    // A change of the checked state fires toggled, so this notice also shows or hides the current
    // record view through onToggleRecordPannel().
    connect(local, &CPlaybackSearchLocal::noticeHasSelectedChannels, recordToggle(), &QToolButton::setChecked);
    connect(local, &CPlaybackSearchLocal::preSearchRecord, this, &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    connect(device, &CPlaybackSearchDevice::preSearchRecord, this, &CPlaybackWidget::onSearchRecord_CloseAllPlayBack);
    // The answer comes back through a bool reference, so the slot must run as a direct call before
    // the emit returns; a queued connection would not work here.
    connect(device, &CPlaybackSearchDevice::isDownloading, m_list, &CPlaybackRecordList::onIsDownloading);
    connect(device, &CPlaybackSearchDevice::recordTypeSearch, m_list, &CPlaybackRecordList::onRecordTypeSearch);
    connect(device, &CPlaybackSearchDevice::recordTypeSearch, m_time, &CPlaybackRecordTime::onRecordTypeSearch);
    connect(device, &CPlaybackSearchDevice::noticeHasSelectedChannels, recordToggle(), &QToolButton::setChecked);
    // The two searches stay apart up to here, because the device query carries a search number as
    // well.
    connect(local, &CPlaybackSearchLocal::queryRecord, this, &CPlaybackWidget::onQueryLocalRecord);
    connect(device, &CPlaybackSearchDevice::queryRecord, this, &CPlaybackWidget::onQueryDeviceRecord);
    connect(m_list, &CPlaybackRecordList::playAlarmRecord, this, &CPlaybackWidget::onPlaybackAlarmRecord);
    connect(m_list, &CPlaybackRecordList::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByFile);
    connect(m_time, &CPlaybackRecordTime::playRecords, this, &CPlaybackWidget::onPlaybackRecordsByTime);
    // Choosing a row in the time view takes the same path as choosing a window: row 2 stands for
    // the window at offset 2 from the first.
    connect(m_time, &CPlaybackRecordTime::currentItemChanged, this, &CPlaybackWidget::onActiveWnd);
    connect(searchTabs(), &QTabWidget::currentChanged, this, &CPlaybackWidget::onToggleSearchPannelSource);
    connect(searchTabs(), &QTabWidget::currentChanged, m_list, &CPlaybackRecordList::onGetRecordSource);
    connect(this, &CPlaybackWidget::playbackSlowedSpeed, tools, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(this, &CPlaybackWidget::playbackFastedSpeed, tools, &CPlaybackToolBtnPanel::onFastedSpeed);
    // Signal to signal: the tool panel emits its own signal again, and that one enables or
    // disables the stop button.
    connect(this, &CPlaybackWidget::emitChangedStopedStyle, tools, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(this, &CPlaybackWidget::emitChangedPausedStyle, tools, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(this, &CPlaybackWidget::emitChangedPausedStyleFrame, tools,
            &CPlaybackToolBtnPanel::emitChangedPausedStyleFrame);
    connect(tools, &CPlaybackToolBtnPanel::playOrPause, this, &CPlaybackWidget::onPlayOrPause);
    connect(tools, &CPlaybackToolBtnPanel::stop, this, &CPlaybackWidget::onStopBtnClicked);
    connect(tools, &CPlaybackToolBtnPanel::nextFrame, this, &CPlaybackWidget::onNextFrame);
    connect(tools, &CPlaybackToolBtnPanel::preFrame, this, &CPlaybackWidget::onPreFrame);
    connect(tools, &CPlaybackToolBtnPanel::slow, this, &CPlaybackWidget::onSlowBtnClicked);
    connect(tools, &CPlaybackToolBtnPanel::fast, this, &CPlaybackWidget::onFastBtnClicked);
    connect(tools, &CPlaybackToolBtnPanel::emitPlayLocalFile, this, &CPlaybackWidget::onPlayLocalFile);
    connect(this, &CPlaybackWidget::emitclosePlayWnd, m_display, &CDisplayWidget::onCloseVideo);
    // One source number reaches both trees and the tool panel, which sets its frame buttons by it.
    connect(this, &CPlaybackWidget::emitChangeDevicesTree, device->tree(),
            &CDeviceTreeWidget::onChangeDeviceTreeStatue);
    connect(this, &CPlaybackWidget::emitChangeDevicesTree, local->tree(), &CDeviceTreeWidget::onChangeDeviceTreeStatue);
    connect(this, &CPlaybackWidget::emitChangeDevicesTree, tools, &CPlaybackToolBtnPanel::onPlaySourceChanged);
    connect(m_list, &CPlaybackRecordList::playbackStoped, tools, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(m_list, &CPlaybackRecordList::playbackPaused, tools, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    // The view kind goes to the page, which swaps the record views, and to both search panels,
    // whose checkTimes() limits a search to one day for kind 1.
    connect(tools, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, this, &CPlaybackWidget::onToggleRecordPanelType);
    connect(tools, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, local,
            &CPlaybackSearchLocal::onChangeRecordPannelType);
    connect(tools, &CPlaybackToolBtnPanel::emitChangeRecordPanelType, device,
            &CPlaybackSearchDevice::onChangeRecordPannelType);
    connect(tools, &CPlaybackToolBtnPanel::changeWindowMode, m_display, &CDisplayWidget::changeWindowMode);
    connect(tools, &CPlaybackToolBtnPanel::changeSynPlayState, m_time, &CPlaybackRecordTime::onSynPlayStateChanged);
    connect(tools, &CPlaybackToolBtnPanel::emitMaximizeWindow, m_display, &CDisplayWidget::onShowFullScreen);
    // Brings the split list back to the last grid, since full screen is itself a row of that list.
    connect(m_display, &CDisplayWidget::setWndModeNum, tools, &CPlaybackToolBtnPanel::onSetWndModeNum);
    // Declared for the record views and the tool panel; the page itself
    // does not emit these.
    connect(this, &CPlaybackWidget::emitChangeWindowMode, m_display, &CDisplayWidget::changeWindowMode);
    // The handle is kept so that onToggleRecordPanelType() can cut this one connection and point
    // the signal at the other view.
    m_playRecord = connect(this, &CPlaybackWidget::emitPlayRecord, m_list, &CPlaybackRecordList::onPlayRecord);
    connect(this, &CPlaybackWidget::emitChangeLocalStyle, tools, &CPlaybackToolBtnPanel::onLocalStyle);
    connect(this, &CPlaybackWidget::emitChangeRemoteStyle, tools, &CPlaybackToolBtnPanel::onRemoteStyle);
}

// Connects the facade, one shared instance, to this page. The receivers are the page or its parts,
// so Qt drops these connections when they are destroyed.
void CPlaybackWidget::connectFacade()
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    CPlaybackToolBtnPanel *tools = toolPanel();
    // Both views take in the results, so switching between File and Time needs no new search.
    connect(facade, &CGlobalLogic::recordSearched, m_list, &CPlaybackRecordList::onRecordSearched);
    connect(facade, &CGlobalLogic::recordSearched, m_time, &CPlaybackRecordTime::onRecordSearched);
    // Carries starts as well as stops: onStoped() closes or opens the window by its flag.
    connect(facade, &CGlobalLogic::playbackStoped, this, &CPlaybackWidget::onStoped);
    connect(facade, &CGlobalLogic::emitChangedStopedStyle, tools, &CPlaybackToolBtnPanel::emitChangedStopedStyle);
    connect(facade, &CGlobalLogic::emitChangedPausedStyle, tools, &CPlaybackToolBtnPanel::emitChangedPausedStyle);
    connect(facade, &CGlobalLogic::playbackSlowedSpeed, tools, &CPlaybackToolBtnPanel::onSlowedSpeed);
    connect(facade, &CGlobalLogic::playbackFastedSpeed, tools, &CPlaybackToolBtnPanel::onFastedSpeed);
    connect(facade, &CGlobalLogic::playbackTimePos, this, &CPlaybackWidget::onPlayTimeChanged);
    connect(facade, &CGlobalLogic::openPlaybackRsp, m_display, &CDisplayWidget::onOpenVideo);
    connect(facade, &CGlobalLogic::closePlayBackRsp, m_display, &CDisplayWidget::onCloseVideo);
}

bool CPlaybackWidget::eventFilter(QObject *watched, QEvent *event)
{
    QSlider *s = slider();
    // The width check keeps the division below from dividing by zero.
    if (watched == s && event->type() == QEvent::MouseButtonRelease && s->width() > 0) {
        const double x = static_cast<QMouseEvent *>(event)->position().x();
        // Maps the release point to the slider's range, cutting off the fraction: with width 200
        // and range 0 to 100, x = 51 gives 25.
        const int value = int(x / s->width() * (s->maximum() - s->minimum()) + s->minimum());
        if (value != s->sliderPosition()) {
            s->setValue(value);
            // Called directly because setValue() is not tied to seeking: onPlayTimeChanged() also
            // uses setValue() to follow playback, and those moves must not seek.
            onSeek(value);
        }
    }
    // The event is passed on after a seek too, so the slider still gets its release and ends the
    // drag.
    return CDropWidget::eventFilter(watched, event);
}
