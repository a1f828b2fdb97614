/*
 * Opens live video for alarms and closes it again by itself. onDeviceAlarm reads the channel's
 * settings, sends the camera command, picks a window and has openVideo start the preview and a
 * one-second timer. timerEvent counts the seconds and calls closeFrame, which asks the facade to
 * stop; the facade's closeVideoRsp then leads to onCloseVideo, which resets the pane and ends the
 * dialog once no window is busy. One index ties everything together: it is the key in m_windows,
 * the table row, the pane in the grid and the offset in the library's window number.
 */
#include "CAlarmPreviewFrame.h"

#include "AlarmBegins.h"
#include "AlarmSettingsRecord.h"
#include "CDialogTitle.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CPanelPainter.h"
#include "CSkinManager.h"
#include "CVideoWnd.h"
#include "FixedText.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PtzGotoPreset = 19;
constexpr int PtzStartCruise = 28;
constexpr int PtzSpeed = 5;
constexpr int ColumnCount = 8;

// The item has no owner until setItem hands it to the model, which also deletes the item it
// replaces.
QStandardItem *centred(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

QString CAlarmPreviewFrame::alarmTypeName(int type)
{
    // The position is the alarm type, so the order is fixed: 4 gives "Video Blind", while 12 lies
    // outside and shows as "12". The texts are translated once, on the first call. They are also
    // the translation keys, so respelling one loses its translation.
    static const QStringList names{tr("Video Loss"),   tr("Exteranl"),   tr("Motion Detect"), tr("VideoAnalyse"),
                                   tr("Video Blind"),  tr("Disk  Full"), tr("Disk Error"),    tr("Blur Check"),
                                   tr("Human Detect"), tr("Face Detect")};
    return type >= 0 && type < names.size() ? names[type] : QString::number(type);
}

CAlarmPreviewFrame::CAlarmPreviewFrame(QWidget *parent, int windowBase)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_base(windowBase), m_mover(this)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // The style sheet styles it as the tour project dialog.
    setObjectName(QStringLiteral("BoxDialog_CTourProjectConfig"));
    setWindowTitle(tr("Alarm Preview"));
    const QString skin = CSkinManager::skinPath();
    setWindowIcon(QIcon(skin + QStringLiteral("/icons/torvin.png")));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 5);
    outer->setSpacing(0);

    m_title = new CDialogTitle(this);
    m_title->setFixedHeight(40);
    m_title->initSkin(skin);
    m_title->setTitleColor(CSkinManager::titleTextColor());
    m_title->setTitle(tr("Alarm Preview"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_grid = new CVideoWnd(this);
    m_grid->Init(VideoWndKind::AlarmPlay, WindowCount, 6);
    m_grid->SetShowWndNum(WindowCount);
    // Agrees with the initial m_shown of 1, which onDeviceAlarm compares with the chosen index.
    m_grid->SetShowWndNum(1);
    m_grid->SetActiveWnd(0);
    m_grid->SetProportionEnabled(true);
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_grid, 0, 0, 1, 2);

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("ToggleButton"));
    m_toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toggle->setFixedHeight(9);
    m_toggle->setCheckable(true);
    m_toggle->setToolTip(tr("Toggle"));
    QIcon arrows;
    arrows.addFile(skin + QStringLiteral("/icons/PanelUpArrow.png"), QSize(), QIcon::Normal, QIcon::Off);
    arrows.addFile(skin + QStringLiteral("/icons/PanelDownArrow.png"), QSize(), QIcon::Normal, QIcon::On);
    m_toggle->setIcon(arrows);
    m_toggle->setIconSize(QSize(192, 9));
    grid->addWidget(m_toggle, 1, 0, 1, 2);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Device Name"), tr("Show Time"), tr("Channel"), tr("Alarm Type"),
                                        tr("Alarm Time"), tr("Record"), tr("PTZ Activation")});
    m_table = new QTableView(this);
    m_table->setFixedHeight(120);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[ColumnCount] = {50, 100, 80, 80, 150, 135, 80, 135};
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);

    outer->addWidget(m_title);
    outer->addLayout(grid);
    outer->addWidget(m_table);

    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Ties each pane to its library number before an alarm can ask for a preview there. With a
    // base of 9, pane 2 has number 384 + 9 + 2 = 395.
    for (int i = 0; i < WindowCount; ++i)
        facade->createPlayWindow(windowNumber(i), intptr_t(m_grid->GetWnd(i)), 0);
    m_windowCount = WindowCount;

    connect(m_title, &CDialogTitle::closed, this, &CAlarmPreviewFrame::on_closed_slots);
    connect(facade, &CGlobalLogic::alarmInfo, this, &CAlarmPreviewFrame::onDeviceAlarm);
    connect(facade, &CGlobalLogic::closeVideoRsp, this, &CAlarmPreviewFrame::onCloseVideo);
    connect(m_grid, &CVideoWnd::wndBtnClicked, this, &CAlarmPreviewFrame::onVideoOpration);
    connect(m_toggle, &QToolButton::clicked, this, &CAlarmPreviewFrame::onToggleDeviceTree);
    setMinimumSize(800, 650);
}

CAlarmPreviewFrame::~CAlarmPreviewFrame()
{
    // The map holds plain pointers and would not delete the records itself.
    qDeleteAll(m_windows);
}

const CAlarmPreviewFrame::WindowRecord *CAlarmPreviewFrame::record(int index) const
{
    return m_windows.value(index);
}

void CAlarmPreviewFrame::onDeviceAlarm(Halvo_LogInfo alarm)
{
    // The end of an alarm neither opens video nor moves the camera.
    if (!alarmBegins(alarm))
        return;
    // entry points into this local copy, so the copy has to live until the last use of entry.
    const AlarmTypeSettings settings = channelAlarmSettings(alarm.DeviceID, alarm.ChannelID);
    const AlarmTypeSetting *entry = alarmSettingEntry(settings, alarm.SubLogType);
    if (!entry)
        return;
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // Comes before the ShowVideo check, so a camera link works for alarm types that open no video.
    if (entry->PTZType == 1)
        facade->sendPTZCtrl(alarm.DeviceID, alarm.ChannelID, PtzGotoPreset, entry->PTZParam, PtzSpeed);
    else if (entry->PTZType == 2)
        facade->sendPTZCtrl(alarm.DeviceID, alarm.ChannelID, PtzStartCruise, entry->PTZParam, PtzSpeed);
    if (!entry->ShowVideo)
        return;

    // A channel that already has a window keeps it, so repeated alarms do not fill the grid with
    // the same picture.
    WindowRecord *found = nullptr;
    for (WindowRecord *r : std::as_const(m_windows)) {
        if (r->device == alarm.DeviceID && r->channel == alarm.ChannelID) {
            found = r;
            break;
        }
    }
    int index;
    if (found) {
        index = found->index;
        // The latest alarm sets the show time. A running preview only has its count restarted,
        // without being opened again.
        found->stay = entry->ShowTime;
        if (found->busy)
            found->elapsed = 0;
        else
            openVideo(*found);
    } else {
        // Records are created for 0, 1, 2 and so on without gaps, so the size is the next unused
        // index. An idle record is preferred, the lowest first, since the map is sorted by key.
        // With windows 0 and 1 both busy, the result is 2.
        index = int(m_windows.size());
        for (WindowRecord *r : std::as_const(m_windows)) {
            if (!r->busy) {
                index = r->index;
                break;
            }
        }
        // A window beyond the visible panes enlarges the layout: index 4 with four panes shown
        // switches to six.
        if (index >= m_windowCount)
            index = 0; // every window busy: window 0 is taken over
        else if (index >= m_shown)
            changeWndNum(index);
        // operator[] adds a null pointer for a new index, and the reference lets the new record be
        // stored straight into the map.
        WindowRecord *&r = m_windows[index];
        if (!r) {
            r = new WindowRecord;
            r->index = index;
        }
        // Happens only when window 0 is taken over. The old preview runs under the same window
        // number, so it is stopped before openVideo starts the new one.
        if (r->busy) {
            facade->stopPreviewByWnd(windowNumber(index));
            stopTimer(*r);
        }
        r->device = alarm.DeviceID;
        r->channel = alarm.ChannelID;
        r->elapsed = 0;
        r->stay = entry->ShowTime;
        openVideo(*r);
    }
    showAlarmInfo(index, alarm);
    m_grid->SetActiveWnd(index);
    m_grid->SetShowWndNum(m_shown);
    if (!isVisible())
        show();
}

// The caller must have set device, channel, index and stay. An old timer is stopped before its id
// is overwritten; otherwise it would go on firing with no record to match it.
void CAlarmPreviewFrame::openVideo(WindowRecord &record)
{
    CGlobalLogic::Instance()->startPreview(record.device, record.channel, windowNumber(record.index), 0);
    m_grid->SetWndStatus(m_grid->GetWndByIndex(record.index), 1);
    record.busy = 1;
    record.elapsed = 0;
    stopTimer(record);
    record.timerId = startTimer(1000);
}

void CAlarmPreviewFrame::stopTimer(WindowRecord &record)
{
    if (record.timerId >= 0)
        killTimer(record.timerId);
    // The value -1 means no timer, so stopping twice does no harm and timerEvent skips the record.
    record.timerId = -1;
}

void CAlarmPreviewFrame::showAlarmInfo(int index, Halvo_LogInfo alarm)
{
    CGlobalLogic *facade = CGlobalLogic::Instance();
    Halvo_DeviceInfo device{};
    // Without device data the row stays as it was, or is not created at all.
    if (index < 0 || facade->getDeviceInfo(alarm.DeviceID, &device) <= 0)
        return;
    // Empty rows fill the gap up to the index, as the row number has to equal the window index.
    while (m_model->rowCount() < index + 1)
        m_model->appendRow(QList<QStandardItem *>());
    // Read again here because this slot can also be called on its own, without onDeviceAlarm.
    const AlarmTypeSettings settings = channelAlarmSettings(alarm.DeviceID, alarm.ChannelID);
    const AlarmTypeSetting *entry = alarmSettingEntry(settings, alarm.SubLogType);
    // If the date is not valid, the time cell stays empty.
    const QDateTime when(QDate(alarm.Year, alarm.Month, alarm.Day), QTime(alarm.Hour, alarm.Minute, alarm.Second));
    QString ptz = QStringLiteral("NONE");
    if (entry && entry->PTZType == 1)
        ptz = QStringLiteral("%1 - %2").arg(tr("Preset")).arg(entry->PTZParam);
    else if (entry && entry->PTZType == 2)
        ptz = QStringLiteral("%1 - %2").arg(tr("Cruise")).arg(entry->PTZParam);
    // Same order as the header labels. Without an entry the show time reads "0 S" and the record
    // cell "NONE".
    const QString cells[ColumnCount] = {
        QStringLiteral("%1").arg(index + 1),
        FixedText::read(device.Name),
        QStringLiteral("%1 S").arg(entry ? entry->ShowTime : 0),
        QStringLiteral("%1").arg(alarm.ChannelID),
        alarmTypeName(alarm.SubLogType),
        when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        entry && entry->RecordEnable ? QStringLiteral("%1 S").arg(entry->RecordTime) : QStringLiteral("NONE"),
        ptz,
    };
    for (int c = 0; c < ColumnCount; ++c)
        m_model->setItem(index, c, centred(cells[c]));
}

void CAlarmPreviewFrame::timerEvent(QTimerEvent *event)
{
    // closeFrame changes the record but not the map, so calling it inside this loop keeps the
    // iteration valid.
    for (WindowRecord *r : std::as_const(m_windows)) {
        if (r->timerId < 0 || r->timerId != event->timerId())
            continue;
        // The count before the increment is compared: with a stay of 20, the first tick sees 0 and
        // the 21st sees 20 and closes the window.
        const int elapsed = r->elapsed++;
        if (elapsed >= r->stay)
            closeFrame(r->index);
    }
}

void CAlarmPreviewFrame::closeFrame(int index)
{
    CGlobalLogic::Instance()->stopPreviewByWnd(windowNumber(index));
    // Clearing busy frees the window for the next alarm, and clearing device and channel keeps the
    // old channel from matching it.
    if (WindowRecord *r = m_windows.value(index)) {
        r->device = 0;
        r->channel = 0;
        r->busy = 0;
        // A closed window counts down no more.
        stopTimer(*r);
    }
    // The row may not exist if showAlarmInfo found no device data. Column 0 keeps the window
    // number.
    if (index >= 0 && index < m_model->rowCount())
        for (int c = 1; c < ColumnCount; ++c)
            m_model->setItem(index, c, centred(QStringLiteral("NONE")));
}

// Layout changes go through here so that m_shown and the grid agree.
void CAlarmPreviewFrame::setShown(int count)
{
    m_shown = count;
    m_grid->SetShowWndNum(count);
}

// Takes a window index, not a count, and chooses the smallest layout that contains it: 6 needs
// eight panes, and 1 already gives four. An index above 8 changes nothing.
void CAlarmPreviewFrame::changeWndNum(int index)
{
    if (index < 1)
        setShown(1);
    else if (index <= 3)
        setShown(4);
    else if (index <= 5)
        setShown(6);
    else if (index <= 7)
        setShown(8);
    else if (index == 8)
        setShown(9);
}

void CAlarmPreviewFrame::setWindowMode(int mode)
{
    // The mode is a position in this list, so 2 shows six panes; other values are ignored.
    static const int counts[] = {1, 4, 6, 8, 9};
    if (mode >= 0 && mode < int(std::size(counts)))
        setShown(counts[mode]);
}

void CAlarmPreviewFrame::onSelectWndLayout(int mode)
{
    setWindowMode(mode);
}

void CAlarmPreviewFrame::onVideoOpration(void *handle, Btn_Type_EX button)
{
    const int index = m_grid->GetWndIndex(handle);
    // Buttons other than stop are ignored, as is a handle that maps to no window of the grid.
    if (button == Btn_Stop && index >= 0 && index < m_windowCount)
        closeFrame(index);
}

void CAlarmPreviewFrame::onCloseVideo(int window)
{
    // The facade reports every window of the program; only ours count here.
    const int index = window - WindowNumberOrigin - m_base;
    if (index < 0 || index >= m_windowCount)
        return;
    if (void *handle = m_grid->GetWnd(index)) {
        m_grid->SetWndStatus(handle, 0);
        m_grid->UpdateWnd(handle);
        m_grid->SetWndText(handle, QString());
        m_grid->ResetWnd(handle);
        m_grid->SetWndValue(handle, 0);
        m_grid->SetColor(64, 64, 64, 64);
        m_grid->SetWndSound(handle, false);
    }
    // One busy record is enough to keep the dialog open; closeFrame is what clears the flag.
    for (const WindowRecord *r : std::as_const(m_windows))
        if (r->busy)
            return;
    changeWndNum(1);
    accept();
}

void CAlarmPreviewFrame::on_closed_slots()
{
    // Stops the previews without waiting for their close responses. accept hides the dialog, and a
    // later alarm that opens a window shows it again.
    for (WindowRecord *r : std::as_const(m_windows))
        if (r->busy)
            closeFrame(r->index);
    accept();
}

void CAlarmPreviewFrame::onToggleDeviceTree()
{
    // isHidden looks at the table's own state, so the toggle also works while the dialog itself is
    // not visible.
    m_table->setVisible(m_table->isHidden());
}

void CAlarmPreviewFrame::resizeEvent(QResizeEvent *event)
{
    // A mask has a fixed pixel shape, so each new size needs its own.
    setMask(CPanelPainter::roundedMask(size(), CMainIni::getBoxDialogTitleArcR()));
    QDialog::resizeEvent(event);
}

void CAlarmPreviewFrame::mousePressEvent(QMouseEvent *event)
{
    // Any empty spot moves the dialog.
    if (!childAt(event->position().toPoint()) && m_mover.press(event))
        return;
    QDialog::mousePressEvent(event);
}

void CAlarmPreviewFrame::mouseMoveEvent(QMouseEvent *event)
{
    // While the mover handles the drag, the base class does not see the movement.
    if (m_mover.move(event))
        return;
    QDialog::mouseMoveEvent(event);
}

void CAlarmPreviewFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // The drag ends on any release, and the base class still gets the event.
    m_mover.release();
    QDialog::mouseReleaseEvent(event);
}
