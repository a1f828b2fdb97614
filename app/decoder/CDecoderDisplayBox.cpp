/*
 * Shows the outputs of one decoder in a grid of up to 64 windows, where the user previews them,
 * changes the split, or drops a camera to make it a digital channel's source. setDecoder comes
 * first: it names the device the later requests use, labels the windows and picks the opening
 * grid. Window i stands for channel i, analog channels before digital ones, and is known to the
 * player as FirstWindow + i. With the sync box ticked a new split goes to the decoder, and the
 * grid follows when onSplitAnswered gets a good answer; otherwise only the grid here changes.
 */
#include "CDecoderDisplayBox.h"

#include "CDialogTitle.h"
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "CMonitorToolBar.h"
#include "CSkinManager.h"
#include "CVToolBtnPanel.h"
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "DigitChannelRecord.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ItemModelDrag.h"
#include "QSubWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <iterator>

namespace {

constexpr int kDigitalChannelsType = 63;
constexpr int kSplitFunction = 13;
constexpr int kDecoderWndKind = 3;
constexpr int kIpCameraType = 2;
constexpr int kPreviewAction = 2;
constexpr int kCloseAction = 3;
constexpr int kCloseAllAction = 4;
const int kSplits[] = {1, 4, 6, 8, 9, 16, 25, 36, 64};

CGlobalLogic *facade()
{
    return CGlobalLogic::Instance();
}

// The grid a decoder of that many channels opens with; more channels than
// windows are held to the grid's 64.
int splitFor(int total)
{
    // Picks the smallest grid of this list that holds them all: 5 channels open with 8 windows and
    // 10 with 16. The grid of 6 is left to the user's choice.
    if (total <= 1)
        return 1;
    if (total <= 4)
        return 4;
    if (total <= 8)
        return 8;
    if (total == 9)
        return 9;
    if (total <= 16)
        return 16;
    if (total <= 25)
        return 25;
    if (total <= 36)
        return 36;
    return 64;
}

// The fewest channels a decoder needs for a grid of count windows.
bool gridFits(int count, int total)
{
    // A grid fits once the channels outgrow the next smaller one listed here: 16 windows need 10
    // channels because 9 holds nine. Grids of 1 and 6 take the default and fit every decoder.
    switch (count) {
    case 4:
        return total >= 2;
    case 8:
        return total >= 5;
    case 9:
        return total >= 9;
    case 16:
        return total >= 10;
    case 25:
        return total >= 17;
    case 36:
        return total >= 26;
    case 64:
        return total >= 37;
    default:
        return true;
    }
}

// Channels count from 0 in the code and from 1 on screen, so channel 0 ends in ":1".
QString sourceLabel(const QString &address, int channel)
{
    return QStringLiteral("%1:%2").arg(address).arg(channel + 1);
}

} // namespace

CDecoderDisplayBox::CDecoderDisplayBox(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint), m_config(int(DigitChannelRecord::kSize), '\0')
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(1, 1, 1, 0);
    layout->setSpacing(0);

    m_title = new CDialogTitle(this);
    m_title->initSkin(CSkinManager::skinPath());
    m_title->setTitleColor(CSkinManager::titleTextColor());
    m_title->setTitle(QString());
    m_title->setFixedHeight(20);
    layout->addWidget(m_title, 0, 0, 1, 2);

    m_grid = new CVideoWnd(this);
    // Brings the drags and drops over the video windows to eventFilter below.
    m_grid->SetWndEventFilter(this);
    m_grid->Init(kDecoderWndKind, Windows, 6);
    // Every window exists from the start, so that each is registered once.
    m_grid->SetShowWndNum(Windows);
    // Only a starting view, since setDecoder chooses the grid for the decoder it is given.
    m_grid->SetShowWndNum(36);
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(true);
    layout->addWidget(m_grid, 1, 0, 1, 2);
    // Links each window's handle to its number once. Preview, stop and status requests then pass
    // just the number.
    for (int i = 0; i < Windows; ++i)
        facade()->createPlayWindow(FirstWindow + i, intptr_t(m_grid->GetWnd(i)), 0);

    m_toolBar = new CMonitorToolBar(this);
    m_toolBar->setStyleSheet(QStringLiteral(
        "CMonitorToolBar{background:qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgba(107, 107, "
        "107, 255), stop:1 rgba(60, 60, 60, 255))}"));
    m_toolBar->hide();

    m_splitPanel = new CVToolBtnPanel(kSplits, int(std::size(kSplits)), this, 2);
    m_splitPanel->setObjectName(QStringLiteral("VToolBtnPanel"));
    m_splitPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_splitPanel->setMaximumSize(65535, 50);
    layout->addWidget(m_splitPanel, 2, 0);

    m_sync = new QCheckBox(tr("SyncWndMode"), this);
    m_sync->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    layout->addWidget(m_sync, 2, 1);

    connect(m_toolBar, &CMonitorToolBar::changePageNum, this, &CDecoderDisplayBox::changePageNo);
    connect(m_splitPanel, &CVToolBtnPanel::changeWindowMode, this, &CDecoderDisplayBox::changePageNo);
    // clicked comes from the user alone; ticking the box from code would send nothing.
    connect(m_sync, &QCheckBox::clicked, this, &CDecoderDisplayBox::onSyncWndMode);
    connect(m_grid, &CVideoWnd::sig_OnRightMouseClick, this, &CDecoderDisplayBox::onRightMenu);
    connect(m_grid, &CVideoWnd::sig_DoubleClickChangedWndType, this, &CDecoderDisplayBox::onShowModeChanged);
    // These signals come from the shared facade and may concern other windows or devices, so both
    // slots check before they act.
    connect(facade(), &CGlobalLogic::closeVideoRsp, this, &CDecoderDisplayBox::onVideoClosed);
    connect(facade(), &CGlobalLogic::updateSetDeviceConfigByFunction_DecoderSplit, this,
            &CDecoderDisplayBox::onSplitAnswered);
}

CDecoderDisplayBox::~CDecoderDisplayBox() = default;

// Returns false, after telling the user why, when the device is unknown or its channel record
// cannot be read. The caller shows the box only on true.
bool CDecoderDisplayBox::setDecoder(long decoder)
{
    m_decoder = decoder;
    Halvo_DeviceInfo record{};
    if (facade()->getDeviceInfo(int(decoder), &record) != 1) {
        FancyMessageBox::showMessage(
            tr("The device's id is not existing!Please delete this PreProgram and add the device again!"));
        return false;
    }
    // A negative count is taken as none. With 2 analog and 6 digital channels the grid has 8
    // windows: 0 and 1 are analog, and 2 to 7 show digital channels 0 to 5.
    const int analog = std::max(record.AnalogChan, 0);
    const int split = splitFor(analog + std::max(record.DigitalChan, 0));
    if (facade()->getDeviceConfigV2(decoder, -1, kDigitalChannelsType, m_config.data(), int(m_config.size()), -1) <=
        0) {
        FancyMessageBox::showMessage(tr("Get digital channel config failed."));
        return false;
    }
    for (int i = 0; i < split; ++i) {
        QString label;
        if (i < analog) {
            label = tr("Analog Channel");
        } else {
            const DigitChannelRecord::ChannelState s =
                DigitChannelRecord::state(m_config.constData(), size_t(m_config.size()), i - analog);
            switch (s.kind) {
            case DigitChannelRecord::ChannelState::Source:
                label = sourceLabel(s.address, s.channel);
                break;
            case DigitChannelRecord::ChannelState::NotConfigured:
                label = tr("Not Configured");
                break;
            case DigitChannelRecord::ChannelState::Tour:
                label = tr("Tour Configured");
                break;
            default:
                label = tr("UnEnable");
                break;
            }
        }
        m_grid->SetWndMessage(m_grid->GetWnd(i), label);
    }
    // Goes the same way as the split buttons, so with the sync box ticked the opening split is
    // sent to the decoder as well.
    changePageNo(split);
    return true;
}

bool CDecoderDisplayBox::mayConfigure()
{
    // Asked where the decoder is written: the user may have changed since
    // the page was opened.
    if (facade()->getUserPower(DeviceConfigRight) > 0)
        return true;
    // The user is told here, so callers just return on false.
    FancyMessageBox::showMessage(tr("No Power!"));
    return false;
}

// Asks the decoder for a split; window is -1 for the whole grid or the index of a single window.
// Each request accepted adds one entry to m_pendingSplits: the count if the grid is to follow the
// answer, 0 if not. The entry for 0 is needed to keep the queue in step with the answers.
void CDecoderDisplayBox::sendSplit(int count, int window, bool applyGrid)
{
    if (!mayConfigure())
        return;
    if (facade()->setDecoderSplit(m_decoder, count, m_splitRecord, window) < 0) {
        // A request that would not change the grid fails without a message.
        if (applyGrid)
            FancyMessageBox::showMessage(tr("The configuration failed! May the device not support this split."));
        return;
    }
    // The decoder answers later; the grid follows only a split it took.
    m_pendingSplits.append(applyGrid ? count : 0);
}

void CDecoderDisplayBox::onSplitAnswered(long device, int, int function, int result)
{
    // Lets through only split answers from the decoder shown, and only while a request is waiting.
    if (device != m_decoder || function != kSplitFunction || m_pendingSplits.isEmpty())
        return;
    // Taken off before the result is looked at, because a refusal uses up its entry too. With 16
    // and 0 waiting, the first answer sets 16 windows and the second changes nothing. This relies
    // on answers coming in the order of the requests.
    const int count = m_pendingSplits.takeFirst();
    if (count == 0)
        return;
    if (result < 0) {
        FancyMessageBox::showMessage(tr("The configuration failed! May the device not support this split."));
        return;
    }
    m_split = count;
    m_grid->SetShowWndNum(count);
}

// Serves the split buttons, the tool bar and setDecoder. A count that does not fit is dropped
// without a message: 16 windows for a decoder of 8 channels leave the grid as it is.
void CDecoderDisplayBox::changePageNo(int count)
{
    Halvo_DeviceInfo record{};
    if (facade()->getDeviceInfo(int(m_decoder), &record) != 1)
        return;
    // gridFits accepts counts it does not list, so the range is checked here as well.
    if (!gridFits(count, std::max(record.AnalogChan, 0) + std::max(record.DigitalChan, 0)) || count < 1 ||
        count > Windows)
        return;
    if (m_sync->isChecked()) {
        sendSplit(count, -1, true);
        // The grid stays unchanged for now; onSplitAnswered sets it if the decoder agrees.
        return;
    }
    m_split = count;
    m_grid->SetShowWndNum(count);
}

void CDecoderDisplayBox::onSyncWndMode(bool on)
{
    // Ticking the box brings the decoder to the split shown here. Clearing it sends nothing.
    if (on)
        sendSplit(m_split, -1, true);
}

void CDecoderDisplayBox::onShowModeChanged(void *hWnd, int mode)
{
    const int index = m_grid->GetWndIndex(hWnd);
    if (index < 0)
        return;
    // Modes 0 and 4 concern the whole grid, the others the one window.
    const int window = mode == 0 || mode == 4 ? -1 : index;
    // With false the answer leaves the grid alone, and a refusal is not reported.
    if (m_sync->isChecked())
        sendSplit(m_split, window, false);
}

// Makes a camera channel the source of the digital channel behind a window. It checks the window,
// the user's right and the source, then reads the decoder's record, changes one block and writes
// it back.
void CDecoderDisplayBox::bindChannelToWnd(void *hWnd, long device, int channel)
{
    Halvo_DeviceInfo decoder{};
    facade()->getDeviceInfo(int(m_decoder), &decoder);
    const int analog = std::max(decoder.AnalogChan, 0);
    const int total = analog + std::max(decoder.DigitalChan, 0);
    const int index = m_grid->GetWndIndex(hWnd);
    // With 2 analog and 6 digital channels, windows 2 to 7 pass this and the next check and become
    // blocks 0 to 5, while window 8 is refused. The last condition keeps the block within the
    // record.
    if (index < 0 || index >= total || index - analog >= DigitChannelRecord::kBlocks) {
        FancyMessageBox::showMessage(tr("Set channel failed, check channel is exist."));
        return;
    }
    if (index < analog) {
        FancyMessageBox::showMessage(tr("This channel is an analog channel."));
        return;
    }
    if (!mayConfigure())
        return;
    const int block = index - analog;
    // Read afresh, so that the change is made to the decoder's present settings and not to those
    // from when the box was opened.
    if (facade()->getDeviceConfigV2(m_decoder, block, kDigitalChannelsType, m_config.data(), int(m_config.size()), -1) <
        0) {
        FancyMessageBox::showMessage(tr("set channel failed"));
        return;
    }
    Halvo_DeviceInfo source{};
    facade()->getDeviceInfo(int(device), &source);
    // The record starts zeroed, so a device that was not found counts as offline too.
    if (source.LoginHandle <= 0) {
        FancyMessageBox::showMessage(tr("The device is not Online."));
        return;
    }
    // Analog channels come first, so a source with 4 of them offers channels 0 to 3 and everything
    // above is digital.
    if (channel >= source.AnalogChan) {
        FancyMessageBox::showMessage(tr("Digital channel can not set."));
        return;
    }
    DigitChannelRecord::Source s;
    s.user = FixedText::bytes(source.UserName);
    s.password = FixedText::bytes(source.Password);
    s.address = FixedText::bytes(source.Address);
    s.port = source.Port;
    s.channel = channel;
    s.ipCamera = source.DeviceType == kIpCameraType;
    DigitChannelRecord::bind(m_config.data(), size_t(m_config.size()), block, s);
    if (facade()->setDeviceConfigV2(m_decoder, block, kDigitalChannelsType, m_config.constData(),
                                    int(m_config.size())) < 0) {
        FancyMessageBox::showMessage(tr("set channel failed"));
        return;
    }
    // The label changes only once the write was accepted, so a failed attempt leaves the old
    // source on show.
    m_grid->SetWndMessage(hWnd, sourceLabel(QString::fromUtf8(s.address), channel));
}

void CDecoderDisplayBox::onRightMenu(void *hWnd)
{
    const int index = m_grid->GetWndIndex(hWnd);
    if (index < 0)
        return;
    // Made and connected once, then refilled for each click. A second connect would run the action
    // twice.
    if (!m_menu) {
        m_menu = new QMenu(this);
        connect(m_menu, &QMenu::triggered, this, &CDecoderDisplayBox::onRightAction);
    }
    m_menu->clear();
    int state = 0;
    // Offers Close for a window that is playing and Preview for any other.
    if (facade()->getPlayStatus(FirstWindow + index, &state) == 1 && state == 1)
        m_menu->addAction(tr("Close Window"))->setData(kCloseAction);
    else
        m_menu->addAction(tr("Preview"))->setData(kPreviewAction);
    m_menu->addSeparator();
    m_menu->addAction(tr("Close All Windows"))->setData(kCloseAllAction);
    // popup returns at once, so the choice arrives later in onRightAction.
    m_menu->popup(QCursor::pos());
}

void CDecoderDisplayBox::idle(int index)
{
    // The library answers no close for these windows: the box brings the
    // window back to its idle look after its own stop request.
    void *hWnd = m_grid->GetWnd(index);
    m_grid->ResetWnd(hWnd);
    m_grid->UpdateWnd(hWnd);
}

void CDecoderDisplayBox::onRightAction(QAction *action)
{
    // The entries carry only an action code, so the window is the grid's active one; the index is
    // negative if there is none.
    const int active = m_grid->GetActiveWndIndex();
    switch (action ? action->data().toInt() : -1) {
    case kPreviewAction:
        // The window's index doubles as the channel: window 3 previews channel 3 in player window
        // FirstWindow + 3.
        if (active >= 0)
            facade()->startPreview(int(m_decoder), active, FirstWindow + active, 0);
        break;
    case kCloseAction:
        if (active >= 0) {
            facade()->stopPreviewByWnd(FirstWindow + active);
            idle(active);
        }
        break;
    case kCloseAllAction:
        // Covers all windows and not just those on show, as a smaller grid can hide one that is
        // still playing.
        for (int i = 0; i < Windows; ++i) {
            facade()->stopPreviewByWnd(FirstWindow + i);
            idle(i);
        }
        break;
    default:
        break;
    }
}

void CDecoderDisplayBox::onVideoClosed(int window)
{
    // Windows outside the box's own range belong to other pages.
    if (window >= FirstWindow && window < FirstWindow + Windows)
        m_grid->UpdateWnd(m_grid->GetWnd(window - FirstWindow));
}

void CDecoderDisplayBox::dropOnWindow(QObject *watched, QDropEvent *event)
{
    void *hWnd = nullptr;
    const QMap<void *, CVideoWidget *> windows = m_grid->GetWndMap();
    // The event arrives on a video frame, so the handle is found by looking for the window that
    // holds that frame.
    for (auto it = windows.cbegin(); it != windows.cend(); ++it)
        if (static_cast<QObject *>(it.value()->surface()->videoFrame()) == watched)
            hWnd = it.key();
    if (!hWnd)
        return;
    // An IP camera row is a device and gives its own id with channel 0. A row of kind 2 is a
    // channel and gives its owner's id with its own number. Several rows dropped together are
    // bound to the same window in turn.
    for (const QMap<int, QVariant> &roles : ItemModelDrag::items(event->mimeData())) {
        // Copies: the camera tree keeps its rows.
        if (roles.value(DeviceRole::Type).toInt() == kIpCameraType) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            bindChannelToWnd(hWnd, long(roles.value(DeviceRole::Id).toLongLong()), 0);
        } else if (roles.value(DeviceRole::Kind).toInt() == 2) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
            bindChannelToWnd(hWnd, long(roles.value(DeviceRole::Owner).toLongLong()),
                             roles.value(DeviceRole::Id).toInt());
        }
    }
}

bool CDecoderDisplayBox::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Every drag is accepted while it moves; what it carries is examined on the drop.
        // Returning true keeps the video frame from answering differently.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop:
        dropOnWindow(watched, static_cast<QDropEvent *>(event));
        return false;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

void CDecoderDisplayBox::closeEvent(QCloseEvent *event)
{
    // Closing also deletes the box, so every preview is stopped while its window still exists.
    for (int i = 0; i < Windows; ++i)
        facade()->stopPreviewByWnd(FirstWindow + i);
    QFrame::closeEvent(event);
}

void CDecoderDisplayBox::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
}

// Hiding the box stops no preview; closeEvent does that.
void CDecoderDisplayBox::hideEvent(QHideEvent *) {}
