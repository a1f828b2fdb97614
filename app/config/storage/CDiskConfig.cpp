/*
 * Lists a device's disk partitions in a table and sends operations on the one the user has
 * clicked. A read fills the table from the record buffer and drops the selection, so a row must be
 * clicked again before the next operation. The button handlers check the selection, ask the user,
 * write a request into the end of that same buffer and save the whole record. The answer slot
 * looks at the request still in the buffer to word its message, then has the disks read again or
 * offers a restart.
 */
#include "CDiskConfig.h"

#include "ui_CDiskConfig.h"

#include "CConfigTarget.h"
#include "CDiskPartitionWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "ConfigLog.h"
#include "ConfigRestart.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <climits>

namespace {

// Byte offsets in the whole record. The parts join without gaps: 8 + 8 * 648 = 5192, where the
// request starts, and 5192 + 32 = 5224, the record's length.
enum Offset : size_t
{
    SnapshotFlag = 0,
    OperationsFlag = 1,
    DiskCount = 4,
    Disks = 8,
    DiskSize = 648,
    Request = 5192,
    RequestSize = 32
};

// Byte offsets within one partition. Each time takes 32 bytes, so the start time fills 24 to 55
// and the end time 56 to 87.
enum PartitionField : size_t
{
    PartType = 0,
    TotalSize = 8,
    FreeSize = 12,
    Status = 16,
    StartTime = 24,
    EndTime = 56,
    PartitionSize = 160
};

// Serves both as the type read from a partition and as the new type sent with SetType. The value 2
// has no name here.
enum PartitionType
{
    ReadWrite = 0,
    ReadOnly = 1,
    Redundant = 3,
    Snapshot = 4
};

// Type 2 and negative values end in the default text; readRecord drops those above Snapshot before
// they get here.
QString typeText(int type)
{
    switch (type) {
    case ReadWrite:
        return CDiskConfig::tr("Read/Wirte");
    case ReadOnly:
        return CDiskConfig::tr("Read Only");
    case Redundant:
        return CDiskConfig::tr("Redundant");
    case Snapshot:
        return CDiskConfig::tr("Snapshot");
    default:
        return CDiskConfig::tr("Unknow");
    }
}

// The caller receives a bare pointer and must hand it to the model, which takes ownership when the
// row is appended.
QStandardItem *cell(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

} // namespace

CDiskConfig::CDiskConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CDiskConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CDiskConfig"));
    clearSelection();
    // Takes the address of m_pConfig, the pointer that getConfigByRefush later carries when the
    // disks are to be read again.
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->setupUi(this);
    m_model = new QStandardItemModel(0, 7, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Type"), tr("Status"), tr("Total Size"), tr("Free Size"),
                                        tr("Record StartTime"), tr("Record EndTime")});
    ui->tableViewDisk->setModel(m_model);
    ui->tableViewDisk->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ui->tableViewDisk->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ui->tableViewDisk->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    ui->tableViewDisk->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    const int widths[] = {60, 80, 80, 70, 70, 130, 130};
    for (int c = 0; c < 7; ++c)
        ui->tableViewDisk->setColumnWidth(c, widths[c]);
    // Has to follow setupUi, which gives the buttons their own names. From here on they share one
    // object name, so findChild by name can no longer tell them apart; reach them through ui.
    for (QToolButton *b :
         {ui->toolButtonRWDisk, ui->toolButtonSnapshotDisk, ui->toolButtonReadOnlyDisk, ui->toolButtonRedundantDisk,
          ui->toolButtonFormat, ui->toolButtonRecover, ui->toolButtonPartition, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
    connect(ui->tableViewDisk, &QTableView::clicked, this, &CDiskConfig::onClickedTableViewDisk);
    connect(ui->toolButtonRWDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnReadWriteDisk);
    connect(ui->toolButtonSnapshotDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnSnapshotDisk);
    connect(ui->toolButtonReadOnlyDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnReadOnlyDisk);
    connect(ui->toolButtonRedundantDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnRedundantDisk);
    connect(ui->toolButtonFormat, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnFormatDisk);
    connect(ui->toolButtonRecover, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnRecoverDisk);
    connect(ui->toolButtonPartition, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnPartitionDisk);
}

// Defined here, where Ui::CDiskConfig is complete; the header only declares it, and the unique_ptr
// needs the full type to delete it.
CDiskConfig::~CDiskConfig() = default;

// 1536 gives "1.50GB". GB is the largest unit, and negative values fall into the MB branch.
QString CDiskConfig::sizeText(int megabytes)
{
    if (megabytes < 1024)
        return QStringLiteral("%1MB").arg(megabytes);
    return QString::asprintf("%0.2fGB", megabytes / 1024.0);
}

// Reads the date from the ints at 0, 4 and 8 and the time from those at 16, 20 and 24. Numbers
// that form no real date are printed as they stand, so a zeroed time shows as "0000-00-00
// 00:00:00".
QString CDiskConfig::timeText(const ConfigRecord &t)
{
    const int y = t.int32(0), mo = t.int32(4), d = t.int32(8);
    const int h = t.int32(16), mi = t.int32(20), s = t.int32(24);
    const QDateTime when(QDate(y, mo, d), QTime(h, mi, s));
    if (when.isValid())
        return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

// The index is the disk's position in the table, not the number shown to the user: position 1
// starts at 8 + 648 = 656.
ConfigRecord CDiskConfig::disk(int index) const
{
    return record().entry(ConfigTable{Disks, DiskSize, DiskRoom}, index);
}

// The offset 8 counts from the start of the disk and skips its number and partition count.
// Partition 3 starts at 8 + 3 * 160 = 488 and ends at 648, the end of the disk.
ConfigRecord CDiskConfig::partition(const ConfigRecord &disk, int index) const
{
    return disk.entry(ConfigTable{8, PartitionSize, PartitionRoom}, index);
}

void CDiskConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update StorageInfo";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    // Rows are built from a copy: a save answer arriving meanwhile does not
    // change the record under the loop.
    QByteArray copy(configBuffer(), configLength());
    // Looks into copy, which therefore has to live until the last use of r at the end of the
    // method.
    const ConfigRecord r(copy.data(), size_t(copy.size()));
    m_model->removeRows(0, m_model->rowCount());
    // The totals are not known yet, so columns 3 and 4 stay empty until after the loop. The
    // pointers remain valid then because the model owns the cells and no row is removed in
    // between.
    QList<QStandardItem *> summary = {
        cell(tr("All")), cell(QStringLiteral("--")), cell(QString()), cell(QString()), cell(QString()), cell(QString()),
        cell(QString())};
    summary[0]->setData(-1, DiskIndexRole);
    summary[0]->setData(-1, PartitionIndexRole);
    m_model->appendRow(summary);
    // Up to 32 partitions are added up, and their sum can pass the range of an int, so it is kept
    // in 64 bits.
    qint64 total = 0, free = 0;
    const int disks = r.count(DiskCount, DiskRoom);
    for (int i = 0; i < disks; ++i) {
        const ConfigRecord d = r.entry(ConfigTable{Disks, DiskSize, DiskRoom}, i);
        const int parts = d.count(4, PartitionRoom);
        for (int j = 0; j < parts; ++j) {
            const ConfigRecord p = partition(d, j);
            const int type = p.int32(PartType);
            // The skipped partition still counts in j, so the labels keep the record's numbering:
            // if the first partition is skipped, the next one is still "1-2". Its sizes stay out
            // of the totals.
            if (type > Snapshot)
                continue;
            QList<QStandardItem *> row = {
                cell(QStringLiteral("%1-%2").arg(d.int32(0) + 1).arg(j + 1)),
                cell(typeText(type)),
                cell(p.int32(Status) == 0 ? tr("Normal") : tr("Error")),
                cell(sizeText(p.int32(TotalSize))),
                cell(sizeText(p.int32(FreeSize))),
                cell(timeText(p.entry(ConfigTable{StartTime, 32, 1}, 0))),
                cell(timeText(p.entry(ConfigTable{EndTime, 32, 1}, 0))),
            };
            row[0]->setData(i, DiskIndexRole);
            row[0]->setData(j, PartitionIndexRole);
            total += p.int32(TotalSize);
            free += p.int32(FreeSize);
            m_model->appendRow(row);
        }
    }
    // Limits the sum before it is narrowed to int: 3000000000 becomes 2147483647 instead of
    // wrapping to a negative size.
    summary[3]->setText(sizeText(int(qBound(qint64(INT_MIN), total, qint64(INT_MAX)))));
    summary[4]->setText(sizeText(int(qBound(qint64(INT_MIN), free, qint64(INT_MAX)))));
    // The rows have just been replaced, so the old numbers could point at another partition or at
    // none.
    clearSelection();
    ui->toolButtonSnapshotDisk->setVisible(r.uint8(SnapshotFlag) != 0);
    const bool operations = r.uint8(OperationsFlag) != 0;
    for (QToolButton *b :
         {ui->toolButtonRWDisk, ui->toolButtonFormat, ui->toolButtonPartition, ui->toolButtonReadOnlyDisk,
          ui->toolButtonRecover, ui->toolButtonRedundantDisk, ui->toolButtonSnapshotDisk})
        b->setEnabled(operations);
}

// Gives five columns a tenth of the width each, the start time a quarter and the end time the rest
// less 2 pixels, so the last column takes up the rounding. A width of 705 gives 5 * 70, 176 and
// 177, which is 703 in all.
void CDiskConfig::resizeEvent(QResizeEvent *event)
{
    const int w = ui->tableViewDisk->width();
    for (int c = 0; c < 5; ++c)
        ui->tableViewDisk->setColumnWidth(c, w / 10);
    ui->tableViewDisk->setColumnWidth(5, w / 4);
    ui->tableViewDisk->setColumnWidth(6, w - 5 * (w / 10) - w / 4 - 2);
    CConfigPageBase::resizeEvent(event);
}

void CDiskConfig::onClickedTableViewDisk(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // Whichever column was clicked, the label and the disk position are stored in column 0.
    const QModelIndex first = m_model->index(index.row(), 0);
    static const QRegularExpression pair(QStringLiteral("^(\\d+)-(\\d+)$"));
    const QRegularExpressionMatch m = pair.match(first.data().toString());
    const int a = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int b = m.hasMatch() ? m.captured(2).toInt() : 0;
    // The "All" row does not match the pattern and leaves both numbers at 0, so clicking it clears
    // the selection. A number too large for toInt also becomes 0 and ends here.
    if (a < 1 || b < 1) {
        clearSelection();
        return;
    }
    // The label counts from 1 and the record from 0: "3-2" gives disk number 2 and partition 1.
    // The request uses m_diskIndex, the position, and not this number.
    m_diskNo = a - 1;
    m_partition = b - 1;
    m_diskIndex = first.data(DiskIndexRole).toInt();
}

// Fills the 32 bytes with action, disk position, partition, new type, record size and picture
// size, four bytes each. Formatting the second partition of the disk at position 0 writes 3, 0, 1,
// 0, 0, 0.
void CDiskConfig::writeRequest(int action, int newType, int recordSize, int pictureSize)
{
    ConfigRecord r = record();
    // Clears what an earlier request left behind; the last 8 bytes are written nowhere else here.
    r.setBytes(Request, QByteArray(RequestSize, '\0'));
    r.setInt32(Request, action);
    r.setInt32(Request + 4, m_diskIndex);
    // Partition acts on the whole disk, so its partition field stays at the 0 written above.
    if (action != Partition)
        r.setInt32(Request + 8, m_partition);
    r.setInt32(Request + 12, newType);
    r.setInt32(Request + 16, recordSize);
    r.setInt32(Request + 20, pictureSize);
}

void CDiskConfig::runOperation(const QString &question, int action, int newType)
{
    if (!hasSelection()) {
        FancyMessageBox::showMessage(tr("Please select a storage!"));
        return;
    }
    // Only the answer 0, the first button, goes on. Any other return leaves before the record is
    // touched.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), question, tr("Yes"), tr("No"), QString(), 0,
                              -1) != 0)
        return;
    writeRequest(action, newType, 0, 0);
    onSaveConfig();
}

// SetType and ReadWrite are both 0, so apart from the disk and partition numbers this request
// consists of zeros.
void CDiskConfig::onClickedBtnReadWriteDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment As Work Disk ,can be read or written"), SetType,
                 ReadWrite);
}

void CDiskConfig::onClickedBtnSnapshotDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment As Snapshot Disk, and Store Snapshot Only, Are You "
                    "Sure to Execute?"),
                 SetType, Snapshot);
}

void CDiskConfig::onClickedBtnReadOnlyDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment Read Only, All the Video Record will not be "
                    "Covered, Are You Sure to Execute?"),
                 SetType, ReadOnly);
}

void CDiskConfig::onClickedBtnRedundantDisk()
{
    runOperation(tr("This Operation will Set the Storage Equipment As Redundant Disk, and Store Redundancy Only, Are "
                    "You Sure to Execute?"),
                 SetType, Redundant);
}

// The type 0 only fills the parameter; Format is told apart by its action, 3.
void CDiskConfig::onClickedBtnFormatDisk()
{
    runOperation(tr("This Operation Will Clear All Video Record In the Storage Equipment, Click OK to Continue, Click "
                    "Cancel to Suspend"),
                 Format, 0);
}

void CDiskConfig::onClickedBtnRecoverDisk()
{
    runOperation(tr("Are You Sure to Execute?"), Recover, 0);
}

// Goes its own way instead of through runOperation because the sizes have to be asked for between
// the selection check and the final question.
void CDiskConfig::onClickedBtnPartitionDisk()
{
    if (!hasSelection()) {
        FancyMessageBox::showMessage(tr("Please select a storage!"));
        return;
    }
    const ConfigRecord d = disk(m_diskIndex);
    const int parts = d.count(4, PartitionRoom);
    bool readOnly = partition(d, m_partition).int32(PartType) == ReadOnly;
    int recordSize = 0, pictureSize = 0;
    // The whole disk is divided anew, so one read-only partition anywhere on it is enough to
    // refuse. Everything that is not a snapshot partition counts as record space: 400000
    // read/write, 50000 redundant and 50000 snapshot give 450000 and 50000.
    for (int j = 0; j < parts; ++j) {
        const ConfigRecord p = partition(d, j);
        readOnly = readOnly || p.int32(PartType) == ReadOnly;
        if (p.int32(PartType) == Snapshot)
            pictureSize = p.int32(TotalSize);
        else
            recordSize += p.int32(TotalSize);
    }
    if (readOnly) {
        FancyMessageBox::showMessage(tr("Just read the disk can not be partitioned"));
        return;
    }
    CDiskPartitionWidget dialog;
    // Must come before exec, since the dialog copies the sizes into its fields when it is shown.
    // The total is passed as the exact sum of the two parts, which the dialog relies on.
    dialog.setSizes(recordSize, pictureSize, recordSize + pictureSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are You Sure to Execute?"), tr("Yes"),
                              tr("No"), QString(), 0, -1) != 0)
        return;
    writeRequest(Partition, 0, dialog.recordSize(), dialog.pictureSize());
    onSaveConfig();
}

void CDiskConfig::onUpdateSaveOpertionStorageInfoResult(long lDeviceID, int, int nConfigType, int nResult)
{
    // Answers for another device or another kind of configuration are ignored.
    if (lDeviceID != CConfigTarget::current().lDeviceID || nConfigType != Type)
        return;
    if (nResult > 0) {
        FancyMessageBox::showMessage(tr("Save success"));
        emit getConfigByRefush(Type, m_pConfig, Length);
        return;
    }
    if (nResult == -100) {
        // The answer does not name the operation, so it is taken from the request in the record.
        // That request must therefore still be in the buffer when the answer arrives.
        const int action = record().int32(Request);
        const QString done = action == Partition ? tr("Partition success,Need to reboot!")
                             : action == Format  ? tr("Format has finished!")
                                                 : tr("Save success!");
        // The device applies the change only after a restart; it restarts
        // on the user's word, never by itself. Without one, the disks are
        // read again to show what the device holds now.
        if (!ConfigRestart::ask(lDeviceID, done, QStringLiteral(" ")))
            emit getConfigByRefush(Type, m_pConfig, Length);
        return;
    }
    // The remaining results, 0 among them, only show a message; the table is not read again and
    // the selection stays, so the user can repeat the operation.
    if (nResult == -15)
        FancyMessageBox::showMessage(tr("No power"));
    else if (nResult == -4)
        FancyMessageBox::showMessage(tr("Timeout"));
    else
        FancyMessageBox::showMessage(tr("Save config failed!"));
}
