/*
 * Runs one live-view page: it turns signals from the device tree, tool panel and display into
 * preview calls on the shared facade and routes the facade's replies back to the right window.
 * Windows are numbered across pages in blocks of 64, so m_current is a global number, while a
 * position inside the page is that number minus m_first. Opening a channel finishes in two steps:
 * onRealPlay starts the stream, notes the window in m_opened and requests a motion record;
 * onGetDevConfig later decodes the reply and onMotionArea draws it. Facade signals reach each
 * page, so the slots filter by window range or by a type number that includes the page index.
 */
#include "CRealPlayWidget.h"

#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CSkinManager.h"
#include "CSystemState.h"
#include "CVToolBtnPanel.h"
#include "FixedText.h"
#include "LiveCalls.h"
#include "LiveViewServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {
constexpr int Units = 8192;
constexpr int MaxRows = 36;
// A row's mask is one 32-bit word, so a wider grid could not be expressed.
constexpr int MaxColumns = 32;
constexpr int WindowsPerPage = 64;
// This and the next constant are array capacities passed to the facade's list calls; the count
// that comes back is clamped to them before looping.
constexpr int MaxGroups = 128;
constexpr int MaxGroupDevices = 512;

// Fields of the motion-detection record that the page reads.
constexpr size_t MotionRuleMode = 8;
// These are byte offsets into the raw record. Each row's mask takes 4 bytes, so row 3 is read at
// 40 + 3 * 4 = 52.
constexpr size_t MotionRows = 24;
constexpr size_t MotionColumns = 28;
constexpr size_t MotionMasks = 40;
// Channel c has its flag at 2728 + c * 1056, so channel 2 is read at 4840. Channel 80, at 87208,
// is the last whose flag starts inside the 88220-byte record.
constexpr size_t MotionEnable = 2728;
constexpr size_t MotionEnableStride = 1056;

// Static storage keeps the pointer given to the tool panel valid for as long as any page lives.
const int SplitCounts[] = {1, 4, 6, 8, 9, 16, 25, 36, 64};

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

// Gives an empty string when the facade reports no logged-in user. The constructor registers it as
// a callback, so the name is looked up when asked for, not at registration.
QString facadeUserName()
{
    Halvo_UserInfo user{};
    if (facade()->getLoginedUser(&user) <= 0)
        return QString();
    return FixedText::read(user.Name);
}

} // namespace

// Page 2, for example, owns windows 128 to 191 and starts with 128 as the current one.
CRealPlayWidget::CRealPlayWidget(QWidget *parent, int pageIndex)
    : CDropWidget(parent), m_index(pageIndex), m_first(pageIndex * WindowsPerPage),
      m_current(pageIndex * WindowsPerPage)
{
    setObjectName(QStringLiteral("MainWidget_CRealPlayWidget"));
    // The QPointer turns null when the facade is destroyed, which is what the checks in the
    // destructor and onGetDevConfig rely on.
    m_facade = facade();
    // The per-user live-view keys live in the logged-in user's folder.
    if (!LiveViewServices::hasLoginedUserName())
        LiveViewServices::setLoginedUserName(&facadeUserName);
    // Has to come before setWindowMode and connectParts, since both use the widgets created here.
    buildLayout();
    // The library probes OpenGL once, before the first window draws.
    facade()->isSupportOpenGL();
    // Done before connectParts, so signals the display may emit while setting its first split do
    // not reach the page's slots.
    m_display->setWindowMode(4);
    connectParts();
}

// Only the page that the tour currently drives drops the link; destroying another page leaves a
// running tour alone.
CRealPlayWidget::~CRealPlayWidget()
{
    // The facade may be gone already when the program ends.
    if (m_facade && m_facade->touringPage() == this)
        dropTourTarget(m_facade);
    // A read still in flight keeps its buffer: the facade lent it and keeps
    // it until it has stopped the library.
}

// The widgets become children of the page, so Qt deletes them with it and the destructor does not.
void CRealPlayWidget::buildLayout()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    outer->setSpacing(0);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    m_display = new CDisplayWidget(this, 0, m_first, 4);
    m_display->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    left->addWidget(m_display);
    auto *below = new QGridLayout;
    m_systemState = new CSystemState(this);
    // The system state covers grid rows 0 to 2 and columns 0 to 2; the tool panel sits in row 1
    // from column 4, which leaves column 3 empty between them.
    below->addWidget(m_systemState, 0, 0, 3, 3);
    m_toolPanel = new CVToolBtnPanel(SplitCounts, int(std::size(SplitCounts)), this, 0);
    m_toolPanel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_toolPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Only the height is really limited; 65535 leaves the width free to follow the display.
    m_toolPanel->setMaximumSize(65535, 50);
    below->addWidget(m_toolPanel, 1, 4, 1, 8);
    left->addLayout(below);
    outer->addLayout(left);

    auto *right = new QHBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("ToggleButton"));
    m_toggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_toggle->setFixedWidth(9);
    m_toggle->setCheckable(true);
    m_toggle->setToolTip(tr("Toggle"));
    QIcon icon;
    // The On and Off icons follow the button's checked state, so the arrow flips on each click
    // without further code.
    icon.addFile(CSkinManager::skinPath() + QStringLiteral("/icons/PanelLeftArrow.png"), QSize(), QIcon::Normal,
                 QIcon::Off);
    icon.addFile(CSkinManager::skinPath() + QStringLiteral("/icons/PanelRightArrow.png"), QSize(), QIcon::Normal,
                 QIcon::On);
    m_toggle->setIcon(icon);
    m_toggle->setIconSize(QSize(9, 192));
    right->addWidget(m_toggle);
    m_deviceTree = new CDeviceTreeWidget(this, 0);
    m_deviceTree->setMinimumSize(200, 200);
    m_deviceTree->setMaximumSize(200, 65535);
    m_deviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    right->addWidget(m_deviceTree);
    outer->addLayout(right);
}

// Needs every widget from buildLayout. Split changes and full screen pass through the page's own
// signals to the display, so other code can trigger them by emitting from the page.
void CRealPlayWidget::connectParts()
{
    CGlobalLogic *f = facade();
    CDisplayWidget *d = m_display;
    CVToolBtnPanel *panel = m_toolPanel;
    CDeviceTreeWidget *tree = m_deviceTree;

    connect(m_toggle, &QToolButton::clicked, this, &CRealPlayWidget::onToggleDeviceTree);
    connect(panel, &CVToolBtnPanel::changeWindowMode, this, &CRealPlayWidget::emitChangeWindowMode);
    connect(this, &CRealPlayWidget::emitUpdateTourStatus, panel, &CVToolBtnPanel::updateTourStatus);
    connect(this, &CRealPlayWidget::emitUpdateRecordStatus, panel, &CVToolBtnPanel::updateRecordStatus);
    connect(d, &CDisplayWidget::activeWnd, this, &CRealPlayWidget::onActiveWnd);
    connect(d, &CDisplayWidget::stopVideo, this, &CRealPlayWidget::onStopVideo);
    connect(d, &CDisplayWidget::ptzControl, this, &CRealPlayWidget::onPTZControl);
    connect(d, &CDisplayWidget::cruiseControl, this, &CRealPlayWidget::onCruiseControl);
    connect(panel, &CVToolBtnPanel::triggerFunction, this, &CRealPlayWidget::onTriggerFunction);
    connect(panel, &CVToolBtnPanel::saveValumeData, this, &CRealPlayWidget::onSaveValumeData);

    connect(tree, &CDeviceTreeWidget::realPlay, this, &CRealPlayWidget::onRealPlay);
    connect(tree, &CDeviceTreeWidget::stopRealPlay, this, &CRealPlayWidget::onStopRealPlay);
    connect(tree, &CDeviceTreeWidget::playDevice, this, &CRealPlayWidget::onPlayDevice);
    connect(tree, &CDeviceTreeWidget::stopDevice, this, &CRealPlayWidget::onStopDevice);
    connect(tree, &CDeviceTreeWidget::rebootDevice, this, &CRealPlayWidget::onRebootDevice);
    connect(tree, &CDeviceTreeWidget::synDeviceTime, this, &CRealPlayWidget::onSynDeviceTime);
    connect(tree, &CDeviceTreeWidget::devAlarmOut, this, &CRealPlayWidget::onDevAlarmOut);
    connect(tree, &CDeviceTreeWidget::syncDeviceTimeByGroup, this, &CRealPlayWidget::onSyncDeviceTimeByGroup);
    connect(tree, &CDeviceTreeWidget::talk, this, &CRealPlayWidget::onTalk);
    connect(tree, &CDeviceTreeWidget::removeGroup, this, &CRealPlayWidget::onRemoveGroup);
    connect(tree, &CDeviceTreeWidget::doubleClickedView, this, &CRealPlayWidget::onPlayView);
    connect(tree, &CDeviceTreeWidget::autoRealPlayByGroup, this, &CRealPlayWidget::onAutoRealPlayByGroup);
    connect(tree, &CDeviceTreeWidget::loginDevice, this, &CRealPlayWidget::onLoginDevice);
    connect(tree, &CDeviceTreeWidget::logoutDevice, this, &CRealPlayWidget::onLogoutDevice);
    connect(this, &CRealPlayWidget::emitSelectDeviceChannel, tree, &CDeviceTreeWidget::onSelectDeviceChannel);

    connect(this, &CRealPlayWidget::emitChangeWindowMode, d, &CDisplayWidget::changeWindowMode);
    connect(this, &CRealPlayWidget::emitMaximizeWindow, d, &CDisplayWidget::onShowFullScreen);
    connect(d, &CDisplayWidget::gotoFunctionWidget, this, &CRealPlayWidget::emitGotoFunctionWidget);
    // A stream change from the display takes the full onRealPlay path: the channel is stopped
    // wherever it plays and opened again in the current window.
    connect(d, &CDisplayWidget::changeStream, this, &CRealPlayWidget::onRealPlay);

    connect(f, &CGlobalLogic::showFullScreenSig, d, &CDisplayWidget::onShowFullScreen);
    connect(f, &CGlobalLogic::showVideoRsp, d, &CDisplayWidget::onOpenVideo);
    connect(f, &CGlobalLogic::closeVideoRsp, d, &CDisplayWidget::onCloseVideo);
    connect(f, &CGlobalLogic::resolutionChanged, d, &CDisplayWidget::changeRealResolution);
    connect(f, &CGlobalLogic::changeVideoProportion, d, &CDisplayWidget::videoProportionChanged);
    connect(f, &CGlobalLogic::deviceConfigUpdated, this, &CRealPlayWidget::onGetDevConfig);
    connect(f, &CGlobalLogic::deviceConfigSaved, this, &CRealPlayWidget::onDeviceConfigSaved);
    connect(f, &CGlobalLogic::updateRecordStatus, this, &CRealPlayWidget::onUpdateRecordStatus);
    connect(f, &CGlobalLogic::showFishEyeEnable, this, &CRealPlayWidget::onShowFishEyeEnable);
    connect(f, &CGlobalLogic::closeAllVideoByClose, this, &CRealPlayWidget::closeAllVideo);
}

int CRealPlayWidget::getWindowMode() const
{
    return m_display->getWindowMode();
}

void CRealPlayWidget::setWindowMode(int count)
{
    m_display->setWindowMode(count);
}

// Takes a global window number. One outside the page makes the first window current and does not
// call the display: on page 1, which owns 64 to 127, 128 gives 64.
void CRealPlayWidget::setCurrentWnd(int wnd)
{
    if (wnd < m_first || wnd > m_first + WindowsPerPage - 1) {
        m_current = m_first;
        return;
    }
    m_current = wnd;
    m_display->setActiveWnd(wnd);
}

// The caller's stream stands when source is 1 or automatic choice is off. Otherwise splits up to 4
// give 0 and splits above 8 give 1. Among the offered splits only 6 and 8 reach the last line,
// where the page's first window gets 0 and the others 1. The answer depends on m_current, so ask
// before the current window moves on.
int CRealPlayWidget::chooseStream(int stream, int source) const
{
    if (source == 1 || !LiveViewServices::autoStream())
        return stream;
    const int shown = m_display->getWindowMode();
    if (shown <= 4)
        return 0;
    if (shown > 8)
        return 1;
    return m_current == m_first ? 0 : 1;
}

void CRealPlayWidget::showToast(const QString &text)
{
    if (liveCalls().toast)
        liveCalls().toast(text);
}

// Without a memory reader the answer is "not short", and usage exactly at the limit still passes.
// A refusal shows its own toast, so callers just return.
bool CRealPlayWidget::memoryShort(double limitMb) const
{
    const LiveCalls &calls = liveCalls();
    if (!calls.memoryUsageMb || calls.memoryUsageMb() <= limitMb)
        return false;
    showToast(QStringLiteral("Memory Not Enough !"));
    return true;
}

// Unlike the memory check, this refuses when no rights lookup is installed.
bool CRealPlayWidget::hasPower(int right) const
{
    if (liveCalls().userPower && liveCalls().userPower(right))
        return true;
    showToast(tr("No Power!"));
    return false;
}

// The order matters: the stream is chosen for the present current window, older copies of the
// channel are stopped before the new start, and the window is noted in m_opened before the motion
// request whose reply looks it up.
void CRealPlayWidget::onRealPlay(long device, int channel, int stream, int source)
{
    if (memoryShort(MemoryLimitMb))
        return;
    const int s = chooseStream(stream, source);
    stopChannelEverywhere(device, channel);
    facade()->startPreview(int(device), channel, m_current, s);
    // Clears the rectangle left by the window's previous channel until the new motion area
    // arrives.
    m_display->setOverlayRect(m_current, 0, 0, 0, 0);
    // Opening the same channel again overwrites its entry, so a reply draws in the latest window.
    m_opened[{device, channel}] = m_current;
    // With pages 0 to 3 the motion types are 500 to 503 and the volume types 504 to 507, so a
    // reply's type tells both its kind and its page.
    requestConfig(device, channel, MotionConfigType + m_index, MotionConfigSize);
    // The next channel goes to the next window at once, not when this one's
    // motion area comes back: two quick opens land in two windows.
    m_display->activeNext(false);
}

void CRealPlayWidget::stopChannelEverywhere(long device, int channel)
{
    // Each window by its number first: the library drops its close of a
    // channel that is opened again before the close is done, which would
    // leave the channel playing in the old window as well.
    CGlobalLogic *f = facade();
    for (const PreviewWindowInfo &w : CGlobalData::Instance()->getPlayingWindows())
        if (w.deviceId == uint32_t(device) && w.channel == channel)
            f->stopPreviewByWnd(w.windowIndex);
    f->stopPreview(int(device), channel);
}

// Dropping the m_opened entry makes a motion reply that arrives late end without drawing on a
// window that may show something else by then.
void CRealPlayWidget::onStopRealPlay(long device, int channel)
{
    facade()->stopPreview(int(device), channel);
    m_opened.erase({device, channel});
}

// The window is a global number here, unlike the position that onActiveWnd gets. The stopped
// window becomes current, so the next channel opened lands in it.
void CRealPlayWidget::onStopVideo(int window)
{
    setCurrentWnd(window);
    facade()->stopPreviewByWnd(m_current);
}

void CRealPlayWidget::onStopDevice(long device)
{
    facade()->stopPreviewAll(int(device));
}

// Receives each configuration reply the facade signals and accepts it only if type and length both
// fit this page. The record is then copied, its buffer given back, and the copy decoded as volume
// or motion data.
void CRealPlayWidget::onGetDevConfig(long device, int channel, int type, const char *data, int length, int result)
{
    const bool motion = type == MotionConfigType + m_index && length == MotionConfigSize;
    const bool volume = type == VolumeConfigType + m_index && length == VolumeConfigSize;
    if ((!motion && !volume) || !data)
        return; // another page's reply
    // Only a buffer this page asked for is read and given back: the reply is
    // the library's word that it is done with it.
    if (m_requested.erase(data) == 0)
        return;
    // This makes a deep copy, because the buffer must not be read once it has been released; all
    // decoding below uses the copy.
    const QByteArray record(data, length);
    if (m_facade)
        m_facade->releaseConfigBuffer(data);

    if (volume) {
        // A failed read still sets the panel, with a zeroed record, so it does not go on showing
        // the previous channel's values.
        VolumeConfig volumeRecord{};
        if (result > 0)
            std::memcpy(&volumeRecord, record.constData(), sizeof volumeRecord);
        m_toolPanel->setVolume(&volumeRecord);
        return;
    }
    const char *rec = record.constData();
    const size_t size = MotionConfigSize;
    const int rows = RecordField::getInt32(rec, size, MotionRows);
    const int columns = RecordField::getInt32(rec, size, MotionColumns);
    std::vector<uint32_t> masks;
    // The clamp keeps a bad row count from reading past the mask area: 100 reads 36 masks and -1
    // reads none. The unclamped count is passed on, and onMotionArea rejects it if it is not
    // positive.
    for (int j = 0; j < std::clamp(rows, 0, MaxRows); ++j)
        masks.push_back(uint32_t(RecordField::getInt32(rec, size, MotionMasks + size_t(j) * 4)));
    const bool ruleMode = RecordField::getUInt8(rec, size, MotionRuleMode) != 0;
    // The sign test comes first because a negative channel cast to size_t would become a huge
    // offset.
    const bool enabled =
        channel >= 0 && RecordField::getUInt8(rec, size, MotionEnable + size_t(channel) * MotionEnableStride) != 0;
    // Failed reads are passed on too, so that the channel's m_opened entry is removed.
    onMotionArea(device, channel, result, ruleMode, enabled, rows, columns, masks);
}

// Takes the first set cell, row by row, as the top left corner; the width adds up the set columns
// of its row and the height the set rows of its column. On an 18 x 22 grid a cell is 372 wide and
// 455 high, so a block of rows 1 to 2 and columns 3 to 5 gives (1116, 455, 1116, 910). Rows and
// columns must be positive, as both are divisors.
QRect CRealPlayWidget::motionOverlay(int rows, int columns, const std::vector<uint32_t> &masks)
{
    rows = std::min(rows, MaxRows);
    columns = std::min(columns, MaxColumns);
    const int cellH = Units / rows;
    const int cellW = Units / columns;
    const auto left = [&](int k) { return k * cellW; };
    // The last column takes what the integer division left over, so the grid ends exactly at 8192:
    // with 22 columns it is 8192 - 21 * 372 = 380 wide. The last row does the same.
    const auto width = [&](int k) { return k == columns - 1 ? Units - left(k) : cellW; };
    const auto top = [&](int j) { return j * cellH; };
    const auto height = [&](int j) { return j == rows - 1 ? Units - top(j) : cellH; };
    // Column 0 is the lowest bit. Rows without a mask count as clear, and the limit of 32 columns
    // keeps the shift below the word's width.
    const auto set = [&](int j, int k) { return size_t(j) < masks.size() && (masks[size_t(j)] >> k & 1u); };
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            if (!set(j, k))
                continue;
            int w = 0, h = 0;
            for (int c = 0; c < columns; ++c)
                w += set(j, c) ? width(c) : 0;
            for (int r = 0; r < rows; ++r)
                h += set(r, k) ? height(r) : 0;
            return QRect(left(k), top(j), w, h);
        }
    }
    // With no cell set, the empty rectangle leaves the window without an overlay.
    return QRect(0, 0, 0, 0);
}

void CRealPlayWidget::onMotionArea(long device, int channel, int result, bool ruleMode, bool enabled, int rows,
                                   int columns, const std::vector<uint32_t> &masks)
{
    const auto it = m_opened.find({device, channel});
    if (it == m_opened.end())
        return; // not opened by this page, or closed meanwhile
    // The window is copied out first, since erasing the entry invalidates the iterator. Each
    // opening is answered once; a second reply finds no entry.
    const int wnd = it->second;
    m_opened.erase(it);
    if (result <= 0 || ruleMode || !enabled) {
        m_display->setOverlayRect(wnd, 0, 0, 0, 0);
        return;
    }
    // Guards the divisions in motionOverlay. The overlay needs no clearing here, because
    // onRealPlay emptied it at opening.
    if (rows <= 0 || columns <= 0)
        return;
    const QRect r = motionOverlay(rows, columns, masks);
    m_display->setOverlayRect(wnd, r.x(), r.y(), r.width(), r.height());
}

void CRealPlayWidget::requestConfig(long device, int channel, int type, int size)
{
    // The facade lends the buffer and keeps it until this page gives it back.
    if (const char *buffer = facade()->requestDeviceConfig(device, channel, type, size, -1))
        m_requested.insert(buffer);
}

// Turns the position inside the page into a global number: position 5 on page 1 is window 69. A
// window with no channel bound leaves the tree's selection and the panel's volume as they are;
// otherwise the volume arrives later through onGetDevConfig.
void CRealPlayWidget::onActiveWnd(int position)
{
    setCurrentWnd(position + m_first);
    const WindowBinding::Value value = m_display->getWndValue(position);
    if (value <= 0)
        return;
    const long device = WindowBinding::device(value);
    const int channel = WindowBinding::channel(value);
    emit emitSelectDeviceChannel(device, channel);
    requestConfig(device, channel, VolumeConfigType + m_index, VolumeConfigSize);
}

// Saves the panel's values to the channel bound to the current window and does nothing if that
// window is empty. The outcome comes back in onDeviceConfigSaved.
void CRealPlayWidget::onSaveValumeData()
{
    const WindowBinding::Value value = m_display->getWndValue(m_current - m_first);
    if (value <= 0)
        return;
    // The facade releases a volume record's buffer once the library has it.
    char *record = new char[VolumeConfigSize];
    // Copies a fixed 2564 bytes out of the panel's structure, so VolumeConfig and VolumeConfigSize
    // have to be kept the same size.
    std::memcpy(record, &m_toolPanel->volumeConfig(), VolumeConfigSize);
    facade()->setDeviceConfig(WindowBinding::device(value), WindowBinding::channel(value), VolumeConfigType + m_index,
                              record, VolumeConfigSize);
}

// The type includes the page index, so only the page that saved the volume shows the toast.
void CRealPlayWidget::onDeviceConfigSaved(long, int, int type, int result)
{
    if (type != VolumeConfigType + m_index)
        return;
    if (result > 0)
        showToast(tr("Save Success !"));
    else
        showToast(QStringLiteral("%1 nRet=%2").arg(tr("Save Fail")).arg(result));
}

// Replaces whatever the device is playing with a fresh run of windows from the current one. The
// start call's result serves as the number of windows filled, with a negative one counted as 0.
void CRealPlayWidget::onPlayDevice(long device, int stream)
{
    if (memoryShort(DeviceMemoryLimitMb))
        return;
    const int shown = m_display->getWindowMode();
    facade()->stopPreviewAll(int(device));
    const int opened = facade()->startPreviewAll(int(device), m_current, m_first, stream, shown);
    const int next = m_current + std::max(opened, 0);
    // The current window moves past the filled ones only while that stays inside the visible
    // split. On page 0 with 16 windows, 4 channels opened from window 2 make 6 current; 16 opened
    // from 0 leave it at 0.
    if (next < m_first + shown)
        setCurrentWnd(next);
}

// Plays the group's logged-in devices one after another; onPlayDevice advances the current window,
// so each starts where the last one ended while room remains.
void CRealPlayWidget::onAutoRealPlayByGroup(long group, int stream)
{
    std::vector<Halvo_DeviceInfo> devices(MaxGroupDevices);
    // Goes in as the array's capacity and comes back as the number of entries, hence the clamp
    // before the loop.
    int count = MaxGroupDevices;
    if (facade()->getLocalDeviceList(int(group), devices.data(), &count) < 0)
        return;
    for (int i = 0; i < std::clamp(count, 0, MaxGroupDevices); ++i)
        if (devices[size_t(i)].LoginHandle > 0)
            onPlayDevice(devices[size_t(i)].ID, stream);
}

void CRealPlayWidget::onAutoRealPlayDevice()
{
    std::vector<Halvo_DeviceGroupInfo> groups(MaxGroups);
    int count = MaxGroups;
    if (facade()->getGroupList(groups.data(), &count) < 0)
        return;
    for (int i = 0; i < std::clamp(count, 0, MaxGroups); ++i)
        onAutoRealPlayByGroup(groups[size_t(i)].ID, 0);
}

// Runs at each show, so with automatic play on, coming back to the page fills it again from its
// first window. Each device is stopped before it is restarted, so its channels do not pile up.
void CRealPlayWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    facade()->setPlayRenderStatus(m_first, m_first + WindowsPerPage, 1);
    if (CMainIni::getAutoRealPlay()) {
        setCurrentWnd(m_first);
        onAutoRealPlayDevice();
    }
}

// Only the render status is switched off; this handler does not stop any preview.
void CRealPlayWidget::hideEvent(QHideEvent *event)
{
    CDropWidget::hideEvent(event);
    facade()->setPlayRenderStatus(m_first, m_first + WindowsPerPage, 0);
}

// The facade signals all pages, and the first window number picks out the one that is meant.
void CRealPlayWidget::closeAllVideo(int firstWnd)
{
    if (firstWnd == m_first)
        m_display->closeAllVideo();
}

void CRealPlayWidget::onMaximizeWindow()
{
    emit emitMaximizeWindow(true);
}

void CRealPlayWidget::onNormalWindow()
{
    emit emitMaximizeWindow(false);
}

void CRealPlayWidget::onToggleDeviceTree()
{
    // isHidden looks at the tree's own hidden flag, not at whether it is on screen, so the toggle
    // also works while the page itself is not shown.
    m_deviceTree->setVisible(m_deviceTree->isHidden());
}

// Takes a global window number and ignores those of other pages. The toast counts from 1 within
// the page, so window 69 on page 1 is reported as window 6.
void CRealPlayWidget::onUpdateRecordStatus(long, int, int window, bool recording)
{
    if (window < m_first || window >= m_first + WindowsPerPage)
        return;
    // The operator's own stop turns the button off before the library's
    // report; a button still on was stopped or refused by the library.
    if (!recording && m_display->recordButtonOn(window - m_first) && liveCalls().toast)
        liveCalls().toast(tr("Window %1 does not record: the record disk is full or missing, the device went offline "
                             "or the file could not be written")
                              .arg(window - m_first + 1));
    // Has to follow the check above, which reads the button's old state before this line
    // overwrites it.
    m_display->setRecordButton(window - m_first, recording);
}
