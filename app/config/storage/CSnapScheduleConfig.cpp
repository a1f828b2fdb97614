/*
 * Edits one channel's block in a record shared by all channels, plus one switch that lies behind
 * the blocks. The table model is itself the list of time points between a read and a write: times
 * are kept as text and destinations as a mark or an empty cell, and writeRecord parses them back.
 * Adding and deleting therefore touch only the model, and each ends in sortAndRenumber. The chosen
 * mode lives in m_mode, which readRecord and the radio buttons both set through
 * onGroupButtonClicked.
 */
#include "CSnapScheduleConfig.h"

#include "ui_CSnapScheduleConfig.h"

#include "CConfigTarget.h"
#include "FancyMessageBox.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// Follows the last channel block: 64 x 9236 = 591104.
constexpr size_t Breviary = 591104;
constexpr int BreviaryAbility = 176;

// Positions within one channel's block. The points fill the rest of it: 20 + 256 x 36 = 9236, the
// block size.
enum BlockField : size_t
{
    Mode = 0,
    PointCount = 4,
    FtpInterval = 8,
    EmailInterval = 12,
    StorageInterval = 16,
    Points = 20,
    PointSize = 36
};

// Two digits per part make the text sort in time order: "09:05:00" comes before "10:00:00", which
// "9:05:00" would not.
const QString TimePattern = QStringLiteral("hh:mm:ss");

// The caller gets a new item without a parent; the model takes ownership once appendRow receives
// it.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// writeRecord tests only whether the cell is empty, so the "on" text must never be an empty one.
QString mark(bool on)
{
    return on ? QStringLiteral("*") : QString();
}

} // namespace

CSnapScheduleConfig::CSnapScheduleConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CSnapScheduleConfig>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSnapScheduleConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("TimePoint"), tr("Email"), tr("FTP"), tr("PicStor")});
    QTableView *table = ui->tableView;
    table->setModel(m_model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    // Only draws the arrow on the time column; the rows are put in order by sortAndRenumber.
    table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    ui->lineEditEmail->setMaximum(86400);
    ui->lineEditFtp->setMaximum(86400);
    for (QPushButton *b : {ui->btnOK, ui->btnApply, ui->btnCancel, ui->btnAdd, ui->btnDelete})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    m_group = new QButtonGroup(this);
    // The ids are the mode numbers kept in the record, so a clicked id can go straight into
    // m_mode.
    m_group->addButton(ui->radioButtonInterval, 0);
    m_group->addButton(ui->radioButtonUploading, 1);
    m_group->addButton(ui->radioButtonClose, 2);
    // Matches the initial m_mode of 2 until a record is read.
    ui->radioButtonClose->setChecked(true);
    // idClicked follows user clicks and not setChecked(), which is why readRecord calls the slot
    // itself.
    connect(m_group, &QButtonGroup::idClicked, this, &CSnapScheduleConfig::onGroupButtonClicked);
    connect(ui->checkBoxInEmail, &QCheckBox::stateChanged, this, &CSnapScheduleConfig::onIntervalEmailStateChanged);
    connect(ui->checkBoxInFtp, &QCheckBox::stateChanged, this, &CSnapScheduleConfig::onIntervalFtpStateChanged);
    connect(ui->checkBoxInStorage, &QCheckBox::stateChanged, this, &CSnapScheduleConfig::onIntervalStorageStateChanged);
    connect(ui->btnAdd, &QPushButton::clicked, this, &CSnapScheduleConfig::onAddClicked);
    connect(ui->btnDelete, &QPushButton::clicked, this, &CSnapScheduleConfig::onDeleteClicked);
    connect(ui->btnApply, &QPushButton::clicked, this, &CConfigPageBase::onApply);
    connect(ui->btnOK, &QPushButton::clicked, this, &CConfigPageBase::onOK);
    connect(ui->btnCancel, &QPushButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

CSnapScheduleConfig::~CSnapScheduleConfig() = default;

ConfigRecord CSnapScheduleConfig::block() const
{
    return record().entry(ConfigTable{0, BlockSize, Channels}, CConfigTarget::current().nChannel);
}

void CSnapScheduleConfig::readRecord(int)
{
    ui->timeEdit->setTime(QTime::currentTime());
    const CConfigTarget &target = CConfigTarget::current();
    const bool breviary = target.ability(BreviaryAbility);
    ui->checkBoxBreviary->setVisible(breviary);
    if (breviary)
        ui->checkBoxBreviary->setChecked(record().uint8(Breviary) != 0);
    const ConfigRecord b = block();
    // A mode other than 0 or 1 selects the "Close" radio, yet m_mode keeps the number as read. A
    // stored 5 would be written back as 5 unless a radio is clicked.
    const int mode = b.int32(Mode);
    (mode == 0   ? ui->radioButtonInterval
     : mode == 1 ? ui->radioButtonUploading
                 : ui->radioButtonClose)
        ->setChecked(true);
    onGroupButtonClicked(mode);
    // The shortest interval grows with the device: 16 channels in total give 4 x 16 = 64.
    const int minimum = 4 * (target.nAnalogChannels + target.nDigitalChannels);
    const struct
    {
        QCheckBox *box;
        QSpinBox *spin;
        size_t at;
    } intervals[] = {{ui->checkBoxInEmail, ui->lineEditEmail, EmailInterval},
                     {ui->checkBoxInFtp, ui->lineEditFtp, FtpInterval},
                     {ui->checkBoxInStorage, ui->lineEditStorage, StorageInterval}};
    // An interval of 0 means that the destination is off. Its spin box then keeps its former
    // value, raised to the minimum if needed, ready for when the box is ticked. The minimum is set
    // first, so with a minimum of 64 a stored 10 shows as 64.
    for (const auto &k : intervals) {
        k.spin->setMinimum(minimum);
        const int v = b.int32(k.at);
        if (v != 0)
            k.spin->setValue(v);
        k.box->setChecked(v != 0);
        // Set directly because stateChanged is not emitted when the box already had this state.
        k.spin->setEnabled(v != 0);
    }
    m_model->removeRows(0, m_model->rowCount());
    const int count = b.count(PointCount, PointRoom);
    for (int k = 0; k < count; ++k) {
        // In a point, the ints at 16, 20 and 24 are hour, minute and second. The flag bytes are
        // not in column order: 32 is FTP, 33 e-mail and 34 storage, and writeRecord must use the
        // same places.
        const ConfigRecord p = b.entry(ConfigTable{Points, PointSize, PointRoom}, k);
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(p.int32(16), 2, 10, QLatin1Char('0'))
                                 .arg(p.int32(20), 2, 10, QLatin1Char('0'))
                                 .arg(p.int32(24), 2, 10, QLatin1Char('0'));
        appendPoint(time, p.uint8(33) != 0, p.uint8(32) != 0, p.uint8(34) != 0);
    }
    sortAndRenumber();
}

bool CSnapScheduleConfig::writeRecord()
{
    ConfigRecord b = block();
    // A channel outside the record has no block to write.
    if (!b.isValid())
        return false;
    // readRecord hides the box on devices without the ability, and the byte is then left as it
    // was. isHidden() reports that explicit hiding, whereas isVisible() would also be false while
    // a parent is not shown.
    if (!ui->checkBoxBreviary->isHidden())
        record().setUInt8(Breviary, ui->checkBoxBreviary->isChecked() ? 1 : 0);
    b.setInt32(Mode, m_mode);
    b.setInt32(EmailInterval, ui->checkBoxInEmail->isChecked() ? ui->lineEditEmail->value() : 0);
    b.setInt32(FtpInterval, ui->checkBoxInFtp->isChecked() ? ui->lineEditFtp->value() : 0);
    b.setInt32(StorageInterval, ui->checkBoxInStorage->isChecked() ? ui->lineEditStorage->value() : 0);
    // Clears all 9216 bytes of points first, so deleted points leave nothing behind the new count
    // and the bytes of a point not set below are 0.
    b.setBytes(Points, QByteArray(PointRoom * PointSize, '\0'));
    const int rows = qMin(m_model->rowCount(), PointRoom);
    b.setInt32(PointCount, rows);
    for (int r = 0; r < rows; ++r) {
        ConfigRecord p = b.entry(ConfigTable{Points, PointSize, PointRoom}, r);
        const QTime t = QTime::fromString(m_model->item(r, 1)->text(), TimePattern);
        p.setInt32(16, t.hour());
        p.setInt32(20, t.minute());
        p.setInt32(24, t.second());
        p.setUInt8(33, m_model->item(r, 2)->text().isEmpty() ? 0 : 1);
        p.setUInt8(32, m_model->item(r, 3)->text().isEmpty() ? 0 : 1);
        p.setUInt8(34, m_model->item(r, 4)->text().isEmpty() ? 0 : 1);
    }
    return true;
}

// Enables only the frame that belongs to the mode; 2 disables both. An unknown id leaves the
// frames alone but is still kept for writeRecord.
void CSnapScheduleConfig::onGroupButtonClicked(int id)
{
    if (id == 0 || id == 1 || id == 2) {
        ui->IntervalFrame->setEnabled(id == 0);
        ui->UploadFrame->setEnabled(id == 1);
    }
    m_mode = id;
}

// The value stays in the disabled spin box. What gets saved depends on the check box: writeRecord
// stores 0 when it is clear.
void CSnapScheduleConfig::onIntervalEmailStateChanged(int state)
{
    ui->lineEditEmail->setEnabled(state != Qt::Unchecked);
}

void CSnapScheduleConfig::onIntervalFtpStateChanged(int state)
{
    ui->lineEditFtp->setEnabled(state != Qt::Unchecked);
}

void CSnapScheduleConfig::onIntervalStorageStateChanged(int state)
{
    ui->lineEditStorage->setEnabled(state != Qt::Unchecked);
}

// The number is provisional until sortAndRenumber runs. The check box in this first cell is what
// marks a row for onDeleteClicked.
void CSnapScheduleConfig::appendPoint(const QString &time, bool email, bool ftp, bool storage)
{
    QStandardItem *no = cell(QString::number(m_model->rowCount() + 1));
    no->setCheckable(true);
    no->setCheckState(Qt::Unchecked);
    m_model->appendRow({no, cell(time), cell(mark(email)), cell(mark(ftp)), cell(mark(storage))});
}

// Check states and marks move along with their rows, so only the numbers need to be rewritten.
void CSnapScheduleConfig::sortAndRenumber()
{
    m_model->sort(1, Qt::AscendingOrder);
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->item(r, 0)->setText(QString::number(r + 1));
}

void CSnapScheduleConfig::onAddClicked()
{
    const QTime t = ui->timeEdit->time();
    const QString text = t.toString(TimePattern);
    if (m_model->rowCount() >= PointRoom) {
        FancyMessageBox::showMessage(tr("The number of time configurations cannot be more than 256"));
        return;
    }
    // The new time is compared with every row before anything is added. A time already listed is
    // dropped without a message, and a gap of up to 5 seconds is refused: next to 10:00:00,
    // 10:00:05 fails and 10:00:06 passes. secsTo() ignores the milliseconds the editor may hold
    // from currentTime().
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const int d = t.secsTo(QTime::fromString(m_model->item(r, 1)->text(), TimePattern));
        if (d == 0)
            return;
        if (d >= -5 && d <= 5) {
            FancyMessageBox::showMessage(tr("The time interval cannot be less than 5s"));
            return;
        }
    }
    appendPoint(text, ui->checkBoxUpEmail->isChecked(), ui->checkBoxUpFtp->isChecked(),
                ui->checkBoxUpStorage->isChecked());
    sortAndRenumber();
}

void CSnapScheduleConfig::onDeleteClicked()
{
    // Runs from the bottom up, because removing a row shifts the ones below it and would make an
    // upward count skip some.
    for (int r = m_model->rowCount() - 1; r >= 0; --r)
        if (m_model->item(r, 0)->checkState() == Qt::Checked)
            m_model->removeRow(r);
    sortAndRenumber();
}
