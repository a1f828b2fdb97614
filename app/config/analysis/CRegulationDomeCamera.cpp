/*
 * Edits a dome tracking block and a shelter record in private copies, m_tracking and m_shelter.
 * setRuleData() fills both copies and the widgets, and has to run before each opening, because
 * entry edits stay in the copy after a Cancel. Changes reach m_tracking at two moments: the cruise
 * entries are written at once by the preset list, Add and Delete, while the other settings wait in
 * their widgets until onSaveDomeConfigInfo() stores them. m_line names the cruise line that the
 * entry edits and the table work on. The shelter areas are edited in a child dialog, whose result
 * replaces m_shelter when it signals a save.
 */
#include "CRegulationDomeCamera.h"

#include "CDomeCameraPresetPoint.h"
#include "ConfigRecord.h"
#include "FancyMessageBox.h"
#include "ui_CRegulationDomeCamera.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// An interval of the cruise is more than 5 and less than 120 minutes.
constexpr int ShortestInterval = 5, LongestInterval = 120;

} // namespace

// Both copies start zeroed at full size, so the slots can read and write them before the first
// setRuleData(). The preset dialog and the model have this dialog as parent and are deleted by Qt;
// only m_ui needs the destructor.
CRegulationDomeCamera::CRegulationDomeCamera(QWidget *parent)
    : CTitledDialog(parent, Qt::WindowFlags(), true), m_ui(new Ui::CRegulationDomeCamera), m_tracking(BlockSize, '\0'),
      m_shelter(ShelterSize, '\0'), m_presetPoint(new CDomeCameraPresetPoint(this)),
      m_model(new QStandardItemModel(0, 3, this))
{
    m_ui->setupUi(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("PresetPoint"), tr("TimeInterval")});
    QTableView *table = m_ui->tableView;
    table->setModel(m_model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnWidth(0, 40);
    table->setColumnWidth(1, 95);
    table->setColumnWidth(2, 100);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // The new object names must come after setupUi(), which gives the widgets their own names.
    m_ui->pushButtonOk->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->pushButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));

    connect(m_ui->pushButtonOk, &QPushButton::clicked, this, &CRegulationDomeCamera::onSaveDomeConfigInfo);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->comboBoxType, &QComboBox::currentIndexChanged, this, &CRegulationDomeCamera::onComboBoxTypeChanged);
    connect(m_ui->comboBoxCruise, &QComboBox::currentIndexChanged, this,
            &CRegulationDomeCamera::onComboBoxCruiseChanged);
    // Only the user's choice writes a preset, never a load.
    connect(m_ui->comboBoxPreset, &QComboBox::activated, this, &CRegulationDomeCamera::onComboBoxPresetChanged);
    connect(m_ui->pushButtonAdd, &QPushButton::clicked, this, &CRegulationDomeCamera::onAddPresetPoint);
    connect(m_ui->pushButtonDelete, &QPushButton::clicked, this, &CRegulationDomeCamera::onDeletaDataRow);
    connect(m_ui->pushButton, &QPushButton::clicked, this, &CRegulationDomeCamera::onOpenPresetPointSetting);
    connect(m_presetPoint, &CDomeCameraPresetPoint::savePresetPointInfo, this,
            &CRegulationDomeCamera::onSavePresetPointInfo);
    connect(this, &CRegulationDomeCamera::updateCapturePic, m_presetPoint, &CDomeCameraPresetPoint::updateCapturePic);
}

CRegulationDomeCamera::~CRegulationDomeCamera()
{
    delete m_ui;
}

// Type 1 uses the word at 56; any other value, including the -1 of a list without a choice, uses
// the word at 28.
size_t CRegulationDomeCamera::overTimeOf(int type)
{
    return type == 1 ? CruiseOverTime : PresetOverTime;
}

size_t CRegulationDomeCamera::entryAt(int line, int entry) const
{
    return Cruises + size_t(LineSize) * size_t(line) + 2 * size_t(entry);
}

// With first 10, a stored 15 selects index 5, while a stored 9 gives -1 and leaves the list
// without a choice. store() then skips that list, which is how a value not on offer survives OK.
void CRegulationDomeCamera::select(QComboBox *combo, size_t offset, int first)
{
    const int index = ConfigRecord(m_tracking.data(), BlockSize).int32(offset) - first;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The reverse of select(), so both must be called with the same first: index 5 with first 10
// writes 15.
void CRegulationDomeCamera::store(QComboBox *combo, size_t offset, int first)
{
    if (combo->currentIndex() >= 0)
        ConfigRecord(m_tracking.data(), BlockSize).setInt32(offset, combo->currentIndex() + first);
}

// The sizes are not passed in: block must point to 388 readable bytes and shelter, unless null, to
// 124. Both are copied, so the caller's buffers may go away afterwards. A null shelter gives a
// zeroed record.
void CRegulationDomeCamera::setRuleData(const char *block, int channel, const char *shelter)
{
    if (!block)
        return;
    m_channel = channel;
    m_tracking = QByteArray(block, BlockSize);
    m_shelter = shelter ? QByteArray(shelter, ShelterSize) : QByteArray(ShelterSize, '\0');
    const ConfigRecord r(m_tracking.data(), BlockSize);
    {
        // The lists are set from the block; none of their slots may write
        // into it while it loads.
        const QSignalBlocker type(m_ui->comboBoxType), cruise(m_ui->comboBoxCruise);
        m_ui->checkBoxEnable->setChecked(r.int32(Enable) != 0);
        select(m_ui->comboBoxTrackSpeed, Speed, 0);
        select(m_ui->comboBoxTargetSize, TargetSize, 0);
        select(m_ui->comboBoxChangedLimet, ChangedLimit, 1);
        select(m_ui->comboBoxType, Type, 0);
        // The type list has to be set before this line, since its index decides which of the two
        // over times is shown.
        select(m_ui->comboBoxOverTime, overTimeOf(m_ui->comboBoxType->currentIndex()), 10);
        select(m_ui->comboBoxKeepWatch, KeepWatch, 1);
        const int line = r.int32(CruiseLine);
        m_line = line >= 0 && line < Lines ? line : 0;
        m_ui->comboBoxCruise->setCurrentIndex(line >= 0 && line < Lines ? line : -1);
    }
    // Presets 1 to 32 map to indexes 0 to 31, so preset 7 selects index 6; an empty entry, 0,
    // selects nothing.
    const uint8_t preset = r.uint8(entryAt(m_line, 0));
    m_ui->comboBoxPreset->setCurrentIndex(preset >= 1 && preset <= 32 ? preset - 1 : -1);
    m_ui->lineEditTime->setText(QString::number(int8_t(r.uint8(entryAt(m_line, 0) + 1))));
    // The type list's signals were blocked during the load, so its slot did not run and the
    // widgets must be switched here.
    showTrackingWidgets(r.int32(Type) != 1);
    refreshTable();
}

// The over time list is in neither group because it serves both tracking types.
void CRegulationDomeCamera::showTrackingWidgets(bool preset)
{
    for (QWidget *w : {static_cast<QWidget *>(m_ui->label_4), static_cast<QWidget *>(m_ui->comboBoxKeepWatch),
                       static_cast<QWidget *>(m_ui->pushButton)})
        w->setVisible(preset);
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->label_5, m_ui->comboBoxCruise, m_ui->label_6,
                                                       m_ui->comboBoxPreset, m_ui->label_7, m_ui->lineEditTime,
                                                       m_ui->tableView, m_ui->pushButtonAdd, m_ui->pushButtonDelete})
        w->setVisible(!preset);
}

void CRegulationDomeCamera::onComboBoxTypeChanged(int index)
{
    // The list now stands for the other over time, so it is reloaded from the block. A choice made
    // before the switch is not in the block yet, as only OK stores it.
    select(m_ui->comboBoxOverTime, overTimeOf(index), 10);
    showTrackingWidgets(index == 0);
}

void CRegulationDomeCamera::onComboBoxCruiseChanged(int index)
{
    // An index of -1 arrives when the list loses its choice; m_line then keeps its last valid
    // value, which entryAt() relies on.
    if (index < 0 || index >= Lines)
        return;
    m_line = index;
    refreshTable();
}

void CRegulationDomeCamera::onComboBoxPresetChanged(int index)
{
    ConfigRecord r(m_tracking.data(), BlockSize);
    const size_t first = entryAt(m_line, 0);
    // The first place of the line takes the chosen preset; an empty line
    // gets its entries through Add, with their intervals.
    if (index >= 0 && r.uint8(first) != 0)
        r.setUInt8(first, uint8_t(index + 1));
    refreshTable();
}

void CRegulationDomeCamera::onAddPresetPoint()
{
    // toInt() gives 0 for text that is not a number, so such input fails the range test too. The
    // accepted values, 6 to 119, fit the single interval byte.
    const int minutes = m_ui->lineEditTime->text().toInt();
    if (minutes <= ShortestInterval || minutes >= LongestInterval) {
        FancyMessageBox::showMessage(tr("The time interval must be more than 5 and less than 120 minutes"));
        return;
    }
    // Without a choice the index -1 would be stored as preset 0, which marks an empty entry.
    if (m_ui->comboBoxPreset->currentIndex() < 0)
        return;
    ConfigRecord r(m_tracking.data(), BlockSize);
    // The first entry with preset 0 is filled and the loop stops: with three packed entries, k = 3
    // is written. A line with all 20 entries in use stays as it is.
    for (int k = 0; k < Entries; ++k)
        if (r.uint8(entryAt(m_line, k)) == 0) {
            r.setUInt8(entryAt(m_line, k), uint8_t(m_ui->comboBoxPreset->currentIndex() + 1));
            r.setUInt8(entryAt(m_line, k) + 1, uint8_t(minutes));
            break;
        }
    refreshTable();
}

void CRegulationDomeCamera::onDeletaDataRow()
{
    // Selecting a row yields one index for each of its columns, so the first index is enough to
    // find the row.
    const QModelIndexList selected = m_ui->tableView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // The table row is used as the entry index, which matches as long as the entries are packed
    // from the first place.
    const int row = selected.first().row();
    if (row < 0 || row >= Entries || !m_model->item(row, 0))
        return;
    m_model->removeRow(row);
    ConfigRecord r(m_tracking.data(), BlockSize);
    // The entries stay packed from the first place.
    for (int k = row; k < Entries - 1; ++k)
        r.setUInt16(entryAt(m_line, k), r.uint16(entryAt(m_line, k + 1)));
    // Each 16-bit move carries a preset together with its interval. Deleting row 1 of A, B, C
    // moves C to place 1, and the last place is zeroed so that a full line does not end with its
    // final entry twice.
    r.setUInt16(entryAt(m_line, Entries - 1), 0);
    refreshTable();
}

// Rebuilds the whole table from the current line, so every change to an entry ends with this call.
// Removing only the rows keeps the headers, and the model owns the items appended to it.
void CRegulationDomeCamera::refreshTable()
{
    m_model->removeRows(0, m_model->rowCount());
    const ConfigRecord r(m_tracking.data(), BlockSize);
    for (int k = 0; k < Entries; ++k) {
        const uint8_t preset = r.uint8(entryAt(m_line, k));
        if (preset == 0)
            continue;
        QList<QStandardItem *> row;
        for (int value : {k + 1, int(preset), int(int8_t(r.uint8(entryAt(m_line, k) + 1)))}) {
            auto *item = new QStandardItem(QString::number(value));
            item->setTextAlignment(Qt::AlignCenter);
            row << item;
        }
        m_model->appendRow(row);
    }
}

void CRegulationDomeCamera::onOpenPresetPointSetting()
{
    // The dome turns to the keep-watch preset first; its snapshot arrives
    // while the shelter areas are open.
    const int preset = m_ui->comboBoxKeepWatch->currentIndex();
    // Without a chosen preset no order is sent, but the shelter dialog still opens. The order goes
    // out first because exec() returns only when that dialog closes.
    if (preset >= 0)
        emit ptzControllOrder(GoToPreset, preset + 1, m_channel,
                              std::max(m_ui->comboBoxTrackSpeed->currentIndex(), 0) + 1, DomePicture);
    m_presetPoint->setShelterData(m_shelter.constData());
    m_presetPoint->exec();
}

void CRegulationDomeCamera::onSavePresetPointInfo()
{
    // This changes only the copy held here; the dialog's own OK is what signals the page to take
    // it.
    m_shelter = m_presetPoint->shelterData();
}

void CRegulationDomeCamera::onUpdateCapturePic(const QString &strFile)
{
    // Areas and picture are both handed over before exec(), which does not return until the dialog
    // is closed.
    m_presetPoint->setShelterData(m_shelter.constData());
    emit m_presetPoint->updateCapturePic(strFile);
    m_presetPoint->exec();
}

void CRegulationDomeCamera::onSaveDomeConfigInfo()
{
    ConfigRecord r(m_tracking.data(), BlockSize);
    // Only the over time of the chosen type is written; the other type's word keeps its loaded
    // value.
    store(m_ui->comboBoxOverTime, overTimeOf(m_ui->comboBoxType->currentIndex()), 10);
    // A switch the box shows as it was stays the word the device sent.
    if ((r.int32(Enable) != 0) != m_ui->checkBoxEnable->isChecked())
        r.setInt32(Enable, m_ui->checkBoxEnable->isChecked() ? 1 : 0);
    store(m_ui->comboBoxTrackSpeed, Speed, 0);
    store(m_ui->comboBoxTargetSize, TargetSize, 0);
    store(m_ui->comboBoxChangedLimet, ChangedLimit, 1);
    store(m_ui->comboBoxType, Type, 0);
    store(m_ui->comboBoxKeepWatch, KeepWatch, 1);
    store(m_ui->comboBoxCruise, CruiseLine, 0);
    accept();
    // The signal goes out last, when the block already holds all the settings, so a slot that runs
    // at once reads the finished data.
    emit getStrRuleBCT();
}
