/*
 * Edits the digital channels of a device inside one record buffer: link mode, tour time, time
 * source, decode level and the list of remote devices. readRecord() fills the lists from the
 * header and selects a channel, which leads through onChangedChannel() to showChannel(). Added,
 * changed and deleted devices and the single link go into the record at once; the other widgets
 * wait for saveChannel() or, for the device list, a mode change. m_loaded holds the slots back
 * while the lists are rebuilt, m_current names the channel on screen, and m_mode is the link mode
 * its check marks belong to.
 */
#include "CDigitalChannelConfig.h"

#include "ui_CDigitalChannelConfig.h"

#include "CConfigTarget.h"
#include "CRemoteChannelDlg.h"
#include "ConfigLog.h"
#include "DeviceText.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>

namespace {

// The header of the record.
constexpr size_t TimeBoxLocked = 0;
constexpr size_t TimeModesUsed = 1;
constexpr size_t TimeListShown = 2;
constexpr size_t DecodeOffered = 3;
constexpr size_t CountOffset = 4;
constexpr size_t FirstOffset = 8;
constexpr size_t Levels = 12;
constexpr int LevelCount = 7;
constexpr size_t DecodeValues = 40;
constexpr size_t TimeModes = 1239080;
// The tables follow one another: 7 levels of 4 bytes from 12 end at 40, 64 decode values from
// there end at 296, and 64 items of 19356 bytes end at 1239080, where the time modes start. Decode
// values and time modes therefore lie outside the items and must be handled separately when a
// channel is copied.
constexpr ConfigTable Items{296, 19356, CDigitalChannelConfig::Channels};
constexpr ConfigTable SlotTable{20, CDigitalChannelConfig::SlotSize, CDigitalChannelConfig::Slots};

// One channel's item.
constexpr size_t ItemOn = 0;
constexpr size_t ItemMode = 4;
constexpr size_t ItemTourTime = 8;
constexpr size_t ItemConnected = 12;
constexpr size_t ItemSync = 16;

// One remote device.
constexpr size_t DeviceEnabled = 0;
constexpr size_t DeviceAddress = 129;
constexpr size_t DeviceAddressRoom = 131;
constexpr size_t DeviceChannel = 268;
constexpr size_t DeviceName = 276;
constexpr size_t DeviceKindOffset = 340;
constexpr int ZoneTimeType = 3;

constexpr int MinTour = 10;
constexpr int MaxTour = 600;

// A slot counts as used when its address is not empty. DeviceEnabled is something else: the check
// mark in multi-link mode.
bool hasAddress(const ConfigRecord &device)
{
    return device.isValid() && !DeviceText::bytes(device, DeviceAddress, DeviceAddressRoom).isEmpty();
}

} // namespace

CDigitalChannelConfig::CDigitalChannelConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CDigitalChannelConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDigitalChannelConfig"));
    ui->setupUi(this);
    for (QToolButton *b :
         {ui->toolButtonAdd, ui->toolButtonDelete, ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    initConfigBuffer(Type, &m_pConfig, Length);
    m_dialog = new CRemoteChannelDlg(this);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(
        {tr("No."), tr("Config Name"), tr("Device Type"), tr("IP Address"), tr("Remote Channel")});
    QTableView *table = ui->tableViewNetConfigList;
    table->setModel(m_model);
    const int widths[] = {70, 100, 100, 100, 100};
    for (int c = 0; c < 5; ++c)
        table->setColumnWidth(c, widths[c]);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // The index in this list is what saveChannel() stores as the time mode, and forceTime() picks
    // entry 3, so the order of the texts is tied to the record.
    ui->comboBoxTime->addItems({tr("AuxOff"), tr("UTC Date"), tr("Local Time"), tr("Zone Time")});
    ui->comboBoxTime->hide();
    ui->checkBoxSync->setChecked(false);

    connect(ui->comboBoxChannel, &QComboBox::currentIndexChanged, this, &CDigitalChannelConfig::onChangedChannel);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CDigitalChannelConfig::onSetBtnEnable);
    connect(ui->comboBoxMode, &QComboBox::currentIndexChanged, this, &CDigitalChannelConfig::onChangedMode);
    connect(ui->lineEditTourTime, &QLineEdit::textChanged, this, &CDigitalChannelConfig::onTourTimeChanged);
    connect(ui->lineEditTourTime, &QLineEdit::editingFinished, this, &CDigitalChannelConfig::onTourTimeEditingFinished);
    connect(table, &QTableView::clicked, this, &CDigitalChannelConfig::onClickedRow);
    connect(table, &QTableView::doubleClicked, this, &CDigitalChannelConfig::onDoubleClickedRow);
    connect(ui->toolButtonAdd, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnAdd);
    connect(ui->toolButtonDelete, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnDelete);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CDigitalChannelConfig::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CDigitalChannelConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CDigitalChannelConfig::returnToMainPanel);
    // The window's answers to the dialog's own requests.
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelConfig, m_dialog,
            &CRemoteChannelDlg::onUpdateDeviceCofnig);
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice, m_dialog,
            &CRemoteChannelDlg::onUpdateSearchDevice);
    connect(this, &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP, m_dialog,
            &CRemoteChannelDlg::onUpdateModifyDeviceIP);
}

CDigitalChannelConfig::~CDigitalChannelConfig() = default;

QString CDigitalChannelConfig::deviceTypeText(int type)
{
    switch (type) {
    case 0:
    case 3:
    case 5:
        return tr("IPC");
    case 1:
        return tr("DVR");
    case 2:
        return tr("HVR");
    case 4:
        return tr("NVR");
    default:
        return tr("Unknown");
    }
}

// The number of channels doubles as the mark for "All": with 4 channels the items are 0 to 3, and
// 4 in m_current or in the item data of the box means "All".
int CDigitalChannelConfig::count() const
{
    return record().count(CountOffset, Channels);
}

// The result is a view of the record's bytes, not a copy, so a setter called on it changes the
// page's buffer directly.
ConfigRecord CDigitalChannelConfig::item(int k) const
{
    return record().entry(Items, k);
}

ConfigRecord CDigitalChannelConfig::slot(int k, int i) const
{
    return item(k).entry(SlotTable, i);
}

// "All" is edited through channel 0. A -1 for no channel passes through, which is why callers test
// for a negative result.
int CDigitalChannelConfig::editedChannel() const
{
    return m_current == count() ? 0 : m_current;
}

void CDigitalChannelConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update DeigitalChannelConfig";
    qCDebug(lcConfig) << "updateSystemConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    // Must come before the lists are rebuilt: clear() and the first addItem() can change the
    // current index, and onChangedChannel() would otherwise save the old widgets into the newly
    // read record.
    m_current = -1;
    m_loaded = false;
    const ConfigRecord r = record();
    m_header0 = r.uint8(TimeBoxLocked);
    m_header1 = r.uint8(TimeModesUsed);
    const int n = count();
    const int first = r.int32(FirstOffset);

    ui->comboBoxChannel->clear();
    for (int i = 0; i < n; ++i)
        ui->comboBoxChannel->addItem(QString::number(first + i + 1), i);
    if (n != 1)
        ui->comboBoxChannel->addItem(tr("All"), n);
    m_mode = -1;
    ui->comboBoxMode->clear();
    ui->comboBoxMode->addItems({tr("SingleLink"), tr("MulLink")});

    ui->comboBoxDecode->clear();
    const bool decode = r.uint8(DecodeOffered) != 0;
    ui->labelDecode->setVisible(decode);
    ui->comboBoxDecode->setVisible(decode);
    if (decode) {
        ui->comboBoxDecode->addItems(
            {tr("RealPriority") + QStringLiteral("1"), tr("RealPriority") + QStringLiteral("2"), tr("Middle"),
             tr("FlowPriority") + QStringLiteral("1"), tr("FlowPriority") + QStringLiteral("2"),
             tr("FlowPriority") + QStringLiteral("3"), tr("FlowPriority") + QStringLiteral("4")});
    }
    const bool timeList = r.uint8(TimeListShown) != 0;
    ui->checkBoxSync->setVisible(!timeList);
    ui->comboBoxTime->setVisible(timeList);

    m_loaded = true;
    // Adding items has already made index 0 current, and selecting it again would send no signal.
    // Going through -1 makes the selection below reach onChangedChannel(), which needs m_loaded to
    // be true by now.
    ui->comboBoxChannel->setCurrentIndex(-1);
    m_current = -1;
    const int channel = CConfigTarget::current().nChannel;
    if (channel == -1) {
        // With one digital channel there is no "All": the one channel.
        ui->comboBoxChannel->setEnabled(true);
        ui->comboBoxChannel->setCurrentIndex(n == 1 ? 0 : n);
    } else {
        ui->comboBoxChannel->setEnabled(false);
        // The target's channel is turned into a record index by its distance from first: channel
        // 18 with first = 16 is item 2. Outside 0 to n - 1 no channel is selected, m_current stays
        // -1 and writeRecord() returns false.
        const int k = channel - first;
        if (k >= 0 && k < n)
            ui->comboBoxChannel->setCurrentIndex(k);
        else
            m_model->removeRows(0, m_model->rowCount()); // not a digital channel: nothing to edit
    }
}

void CDigitalChannelConfig::onChangedChannel(int index)
{
    if (index < 0 || !m_loaded)
        return;
    const int k = ui->comboBoxChannel->itemData(index).toInt();
    const int n = count();
    if (k == n) {
        showChannel(0);
        m_current = n;
        rebuildMarkers(0);
    } else if (m_current == n) {
        showChannel(k);
        m_current = k;
        rebuildMarkers(k);
    } else {
        // Has to run while the widgets and m_current still belong to the channel being left. On
        // the first selection after a read m_current is -1 and nothing is saved.
        saveChannel(m_current);
        showChannel(k);
        rebuildMarkers(k);
        // Has to follow showChannel(): if the new channel has another mode, setting the mode box
        // runs onChangedMode(), which saves the rows still on screen to the channel m_current
        // names.
        m_current = k;
    }
}

// The markers hold the check marks as the record has them in single-link mode; onClickedRow()
// compares the rows with them to find a toggled box. The link counts from 1, so 3 marks row 2 and
// 0 marks none.
void CDigitalChannelConfig::rebuildMarkers(int c)
{
    if (c < 0 || c >= Channels)
        return;
    const int connected = item(c).int32(ItemConnected);
    for (int i = 0; i < Slots; ++i)
        m_markers[size_t(c)][size_t(i)] = i == connected - 1;
}

bool CDigitalChannelConfig::rowChecked(int row) const
{
    const QStandardItem *cell = m_model->item(row, 0);
    return cell && cell->checkState() == Qt::Checked;
}

void CDigitalChannelConfig::setRowChecked(int row, bool on)
{
    if (QStandardItem *cell = m_model->item(row, 0))
        cell->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void CDigitalChannelConfig::setRow(int row, const ConfigRecord &device, Qt::CheckState state)
{
    const QStringList texts = {QString::number(row + 1), DeviceText::read(device, DeviceName, 64),
                               deviceTypeText(device.int32(DeviceKindOffset)),
                               DeviceText::read(device, DeviceAddress, DeviceAddressRoom),
                               QString::number(device.int32(DeviceChannel) + 1)};
    for (int c = 0; c < texts.size(); ++c) {
        auto *cell = new QStandardItem(texts[c]);
        cell->setTextAlignment(Qt::AlignCenter);
        if (c == 0) {
            cell->setCheckable(true);
            cell->setCheckState(state);
        }
        m_model->setItem(row, c, cell);
    }
}

// Sets m_timeForced so that onSetBtnEnable() keeps the time list disabled. isVisibleTo() is needed
// since isVisible() would be false as long as the page itself is not on screen.
void CDigitalChannelConfig::forceTime()
{
    ui->comboBoxTime->setEnabled(false);
    ui->checkBoxSync->setVisible(!ui->comboBoxTime->isVisibleTo(this));
    ui->comboBoxTime->setCurrentIndex(3);
    m_timeForced = true;
}

void CDigitalChannelConfig::showChannel(int k)
{
    if (k < 0 || !m_loaded)
        return;
    const ConfigRecord it = item(k);
    m_timeForced = false;
    // With "All" selected the box stays there while channel 0 is shown. Otherwise signals are
    // blocked, so onChangedChannel() is not entered a second time.
    if (ui->comboBoxChannel->currentIndex() != count()) {
        const QSignalBlocker block(ui->comboBoxChannel);
        ui->comboBoxChannel->setCurrentIndex(k);
    }
    ui->checkBoxEnable->setChecked(it.uint8(ItemOn) != 0);
    ui->checkBoxSync->setChecked(it.uint8(ItemSync) != 0);
    const int timeMode = record().int32(TimeModes + 4 * size_t(k));
    if (m_header1)
        ui->checkBoxSync->setChecked(timeMode > 0);
    const int mode = it.int32(ItemMode);
    ui->comboBoxMode->setCurrentIndex(mode);
    // A mode the list does not know leaves no mode to save the list by.
    m_mode = ui->comboBoxMode->currentIndex();

    m_model->removeRows(0, m_model->rowCount());
    // Slots without an address get no row. Other methods use the row number as the slot number,
    // which holds as long as used slots are packed at the front; onBtnAdd() fills the next one and
    // onBtnDelete() closes the gap.
    for (int i = 0; i < Slots; ++i) {
        const ConfigRecord device = slot(k, i);
        if (hasAddress(device))
            setRow(m_model->rowCount(), device, Qt::Unchecked);
    }
    ui->comboBoxTime->setEnabled(true);
    ui->checkBoxSync->setVisible(!ui->comboBoxTime->isVisibleTo(this));
    const bool multiple = mode != 0;
    ui->labelTourTime->setVisible(multiple);
    ui->lineEditTourTime->setVisible(multiple);
    ui->labelSec->setVisible(multiple);
    if (multiple) {
        ui->lineEditTourTime->setText(QString::number(it.int32(ItemTourTime)));
        for (int i = 0; i < m_model->rowCount(); ++i) {
            const ConfigRecord device = slot(k, i);
            const bool on = device.uint8(DeviceEnabled) != 0;
            setRowChecked(i, on);
            if (on && device.int32(DeviceKindOffset) == ZoneTimeType)
                forceTime();
        }
    } else {
        const int connected = it.int32(ItemConnected);
        if (connected > 0 && connected <= m_model->rowCount()) {
            setRowChecked(connected - 1, true);
            if (slot(k, connected - 1).int32(DeviceKindOffset) == ZoneTimeType)
                forceTime();
        }
    }
    // Picks the level range that contains the value, lower bound excluded and upper included: with
    // levels 10, 20, 30 a value of 10 gives entry 0 and 15 gives entry 1. The comparison is
    // unsigned, so a negative number counts as very large.
    const uint32_t value = uint32_t(record().int32(DecodeValues + 4 * size_t(k)));
    for (int i = 0; i < LevelCount; ++i) {
        const uint32_t high = uint32_t(record().int32(Levels + 4 * size_t(i)));
        const bool aboveLower = i == 0 || uint32_t(record().int32(Levels + 4 * size_t(i - 1))) < value;
        if (aboveLower && value <= high) {
            ui->comboBoxDecode->setCurrentIndex(i);
            break;
        }
    }
    // Called directly because setChecked() sends no signal when the state stays the same. It comes
    // after forceTime() so that m_timeForced is up to date.
    onSetBtnEnable(ui->checkBoxEnable->isChecked() ? 2 : 0);
    if (m_header1)
        ui->comboBoxTime->setCurrentIndex(timeMode);
}

void CDigitalChannelConfig::saveChannel(int k)
{
    if (k < 0 || k >= count())
        return;
    ConfigRecord it = item(k);
    ConfigRecord r = record();
    it.setUInt8(ItemOn, ui->checkBoxEnable->isChecked() ? 1 : 0);
    uint8_t sync = ui->checkBoxSync->isChecked() ? 1 : 0;
    if (m_header1 && ui->comboBoxTime->currentIndex() >= 0)
        sync = ui->comboBoxTime->currentIndex() > 0 ? 1 : 0;
    it.setUInt8(ItemSync, sync);
    // A list without a current item keeps the value read.
    if (ui->comboBoxMode->currentIndex() >= 0)
        it.setInt32(ItemMode, ui->comboBoxMode->currentIndex());
    // The upper bound of the chosen level is stored, not the value that was read: with levels 10,
    // 20, 30 a value of 15 shows entry 1 and goes back as 20.
    const int level = ui->comboBoxDecode->currentIndex();
    if (r.uint8(DecodeOffered) && level >= 0 && level < LevelCount)
        r.setInt32(DecodeValues + 4 * size_t(k), r.int32(Levels + 4 * size_t(level)));
    if (m_header1 && ui->comboBoxTime->currentIndex() >= 0)
        r.setInt32(TimeModes + 4 * size_t(k), ui->comboBoxTime->currentIndex());
    // saveDeviceList() takes its channel from m_current and not from k, so callers have to pass
    // the channel on screen.
    saveDeviceList(m_mode);
}

void CDigitalChannelConfig::saveDeviceList(int mode)
{
    if (mode < 0)
        return;
    const int c = editedChannel();
    if (c < 0)
        return;
    if (ui->lineEditTourTime->text().toInt() < MinTour)
        ui->lineEditTourTime->setText(QString::number(MinTour));
    // In single-link mode the check mark shows the linked device, which onClickedRow() has already
    // stored. Writing it as DeviceEnabled would erase the selection made for multi-link mode.
    if (mode == 0)
        return;
    for (int i = 0; i < m_model->rowCount() && i < Slots; ++i)
        slot(c, i).setUInt8(DeviceEnabled, rowChecked(i) ? 1 : 0);
    item(c).setInt32(ItemTourTime, qBound(MinTour, ui->lineEditTourTime->text().toInt(), MaxTour));
}

void CDigitalChannelConfig::onChangedMode(int index)
{
    const bool multiple = index != 0;
    ui->labelTourTime->setVisible(multiple);
    ui->lineEditTourTime->setVisible(multiple);
    ui->labelSec->setVisible(multiple);
    if (!m_loaded || index < 0)
        return;
    int c = ui->comboBoxChannel->currentIndex();
    if (c == count())
        c = 0;
    if (index != m_mode) {
        // Saves under the old mode before m_mode changes. The loop below then reloads the check
        // marks from the record, so the multi-link selection is back after a detour through single
        // link.
        saveDeviceList(m_mode);
        m_mode = index;
    }
    if (c < 0)
        return;
    bool forced = false;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const bool on = multiple ? slot(c, i).uint8(DeviceEnabled) != 0 : i + 1 == item(c).int32(ItemConnected);
        setRowChecked(i, on);
        if (on && slot(c, i).int32(DeviceKindOffset) == ZoneTimeType)
            forced = true;
    }
    if (multiple)
        ui->lineEditTourTime->setText(QString::number(item(c).int32(ItemTourTime)));
    if (forced) {
        ui->comboBoxTime->setEnabled(false);
        ui->comboBoxTime->setCurrentIndex(3);
    } else {
        ui->comboBoxTime->setEnabled(true);
    }
}

void CDigitalChannelConfig::onClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_selectedRow = index.row();
    if (ui->comboBoxMode->currentIndex() != 0)
        return;
    const int c = editedChannel();
    if (c < 0 || c >= Channels)
        return;
    const int rows = qMin(m_model->rowCount(), Slots);
    // A click anywhere in a row arrives here; a row that differs from its marker tells that a
    // check box was toggled. With row 0 linked, checking row 2 differs at row 2: the markers are
    // cleared, the other rows unchecked and link 3 is stored. Unchecking it again stores 0.
    for (int row = 0; row < rows; ++row) {
        const bool checked = rowChecked(row);
        if (checked == m_markers[size_t(c)][size_t(row)])
            continue;
        const bool nowChecked = checked;
        const int clicked = qBound(0, index.row(), Slots - 1);
        for (int other = 0; other < rows; ++other) {
            m_markers[size_t(c)][size_t(other)] = false;
            if (other != clicked)
                setRowChecked(other, false);
        }
        m_markers[size_t(c)][size_t(clicked)] = nowChecked;
        item(c).setInt32(ItemConnected, nowChecked ? clicked + 1 : 0);
        return;
    }
}

void CDigitalChannelConfig::onBtnAdd()
{
    const int c = editedChannel();
    const int n = m_model->rowCount();
    // A channel has room for 32 remote devices; a further one is refused.
    if (c < 0 || n >= Slots)
        return;
    m_dialog->initRemoteDevice(nullptr, n, 0, CConfigTarget::current().lDeviceID, c);
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    const QByteArray device = m_dialog->getRemoteDevice();
    ConfigRecord target = slot(c, n);
    const ConfigRecord got(const_cast<char *>(device.constData()), size_t(device.size()));
    if (!hasAddress(got) || !target.isValid())
        return;
    // Cutting a longer result to one slot keeps the following slot from being overwritten.
    target.setBytes(0, device.left(SlotSize));
    setRow(n, target, Qt::Unchecked);
}

void CDigitalChannelConfig::onDoubleClickedRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const int c = editedChannel();
    const int r = index.row();
    ConfigRecord target = slot(c, r);
    if (!target.isValid())
        return;
    m_dialog->initRemoteDevice(target.data(), 0, 0, CConfigTarget::current().lDeviceID, c);
    if (m_dialog->exec() != QDialog::Accepted)
        return;
    const QByteArray device = m_dialog->getRemoteDevice();
    const ConfigRecord got(const_cast<char *>(device.constData()), size_t(device.size()));
    if (!hasAddress(got))
        return;
    // Read before setRow() replaces the cell that holds the check mark.
    const Qt::CheckState state = rowChecked(r) ? Qt::Checked : Qt::Unchecked;
    target.setBytes(0, device.left(SlotSize));
    setRow(r, target, state);
}

void CDigitalChannelConfig::onBtnDelete()
{
    const int n = m_model->rowCount();
    if (m_selectedRow < 0 || m_selectedRow >= n)
        return;
    const int c = editedChannel();
    if (c < 0)
        return;
    const int removed = m_selectedRow;
    m_model->removeRow(removed);
    // The slots after the removed one move up by one; the last is cleared.
    ConfigRecord it = item(c);
    // With row 4 removed, slots 5 to 31 are copied over 4 to 30 and slot 31 is zeroed. With row 31
    // removed the tail is empty and just the zeroing remains.
    const size_t from = SlotTable.base + size_t(removed + 1) * SlotSize;
    const size_t end = SlotTable.base + size_t(Slots) * SlotSize;
    const QByteArray tail = it.bytes(from, end - from);
    it.setBytes(from - SlotSize, tail);
    it.setBytes(end - SlotSize, QByteArray(SlotSize, '\0'));
    // The single link stays on its device: it moves up with it, and is
    // cleared when the deleted device was the one linked.
    const int connected = it.int32(ItemConnected);
    if (connected == removed + 1)
        it.setInt32(ItemConnected, 0);
    else if (connected > removed + 1)
        it.setInt32(ItemConnected, connected - 1);
    // Without this the next click would compare the shifted rows with the old markers and take a
    // shifted check mark for a toggled one.
    rebuildMarkers(c);
    m_selectedRow = -1;
}

void CDigitalChannelConfig::onTourTimeChanged(const QString &text)
{
    // Just the upper limit applies during typing, as the 6 of 60 would otherwise turn into 10 at
    // once; onTourTimeEditingFinished() adds the lower one. setText() enters this slot again, but
    // 600 is not above the limit and the recursion ends.
    if (text.toInt() > MaxTour)
        ui->lineEditTourTime->setText(QString::number(MaxTour));
}

void CDigitalChannelConfig::onTourTimeEditingFinished()
{
    const int value = ui->lineEditTourTime->text().toInt();
    if (value > MaxTour)
        ui->lineEditTourTime->setText(QString::number(MaxTour));
    else if (value < MinTour)
        ui->lineEditTourTime->setText(QString::number(MinTour));
}

// The enable box and the Apply and OK buttons are not in this list, so a channel that is off can
// be switched on again and saved. A forced time list and a locked sync box stay disabled even when
// the channel is on.
void CDigitalChannelConfig::onSetBtnEnable(int state)
{
    const bool on = state != 0;
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBoxSync), static_cast<QWidget *>(ui->comboBoxDecode),
                       static_cast<QWidget *>(ui->comboBoxMode), static_cast<QWidget *>(ui->tableViewNetConfigList),
                       static_cast<QWidget *>(ui->toolButtonAdd), static_cast<QWidget *>(ui->toolButtonDelete),
                       static_cast<QWidget *>(ui->lineEditTourTime)})
        w->setEnabled(on);
    ui->comboBoxTime->setEnabled(on && !m_timeForced);
    if (on && m_header0)
        ui->checkBoxSync->setEnabled(false);
}

bool CDigitalChannelConfig::writeRecord()
{
    const int index = ui->comboBoxChannel->currentIndex();
    if (index < 0 || m_current < 0)
        return false; // no channel was shown from the record
    const int k = ui->comboBoxChannel->itemData(index).toInt();
    const int n = count();
    if (k == n) {
        // "All" was edited as channel 0, so that one is saved first and its whole item, remote
        // devices and link included, is copied over items 1 to n - 1.
        saveChannel(0);
        ConfigRecord r = record();
        const QByteArray first = item(0).bytes(0, Items.stride);
        for (int c = 1; c < n; ++c) {
            item(c).setBytes(0, first);
            r.setInt32(DecodeValues + 4 * size_t(c), r.int32(DecodeValues));
            r.setInt32(TimeModes + 4 * size_t(c), r.int32(TimeModes));
        }
    } else {
        saveChannel(k);
    }
    return true;
}
