/*
 * Shows the offered drives and four recording values in a form and stores them as one set of keys.
 * Each showing takes a new drive list and refills the table and controls from the stored keys, so
 * unsaved edits are dropped. Saving checks the ranges, asks first if every drive's free space is
 * within the reserve, then writes the keys and reads them back to judge success. Reads and writes
 * go through one process-wide store, whose functions take the place of CMainIni when they are set.
 */
#include "CSelvaneDiskSetWidget.h"

#include "ui_CSelvaneDiskSetWidget.h"

#include "CMainIni.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

// The item has no owner until it is appended to the model, which then deletes it with its row.
QStandardItem *centred(const QString &text, bool editable)
{
    auto *item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(editable);
    return item;
}

// A function-local static, shared by all instances; both functions start out empty.
CSelvaneDiskSetWidget::KeyStore &keyStore()
{
    static CSelvaneDiskSetWidget::KeyStore store;
    return store;
}

// The write and read functions are tested separately, so a store needs both: with one alone,
// onBtnSave would compare values from two different places.
void writeKeys(const CSelvaneDiskSetWidget::Keys &k)
{
    if (keyStore().write) {
        keyStore().write(k);
        return;
    }
    CMainIni::setSelvaneDiskReserveSpace(k.reserve);
    CMainIni::setSelvaneFilePacketTime(k.packet);
    CMainIni::setSelvaneOverWrite(k.overwrite);
    CMainIni::setSelvaneAlarmRecordDelayTime(k.alarm);
    CMainIni::setSelvaneDiskNo(k.diskNo);
}

CSelvaneDiskSetWidget::Keys readKeys()
{
    if (keyStore().read)
        return keyStore().read();
    CSelvaneDiskSetWidget::Keys k;
    k.reserve = CMainIni::getSelvaneDiskReserveSpace();
    k.packet = CMainIni::getSelvaneFilePacketTime();
    k.overwrite = CMainIni::getSelvaneOverWrite();
    k.alarm = CMainIni::getSelvaneAlarmRecordDelayTime();
    k.diskNo = CMainIni::getSelvaneDiskNo();
    return k;
}

} // namespace

void CSelvaneDiskSetWidget::setKeyStore(const KeyStore &store)
{
    keyStore() = store;
}

CSelvaneDiskSetWidget::CSelvaneDiskSetWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::CSelvaneDiskSetWidget>())
{
    ui->setupUi(this);
    m_reserve = ui->spinBoxReserve;
    m_packet = ui->spinBoxPacket;
    m_alarm = ui->spinBoxAlarm;
    m_overwrite = ui->checkBoxOverwrite;
    m_ok = ui->CommonToolButton;
    m_table = ui->tableViewDisk;
    // Parented to this widget because QTableView::setModel takes no ownership.
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QString(), tr("Disk No."), tr("Total Capacity(GB)"), tr("Used Capacity(GB)"),
                                        tr("Remaining Capacity(GB)"), tr("Remaining Percentage(%)")});
    m_table->setModel(m_model);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // Widths can be set only after setModel, since the header has no columns before that.
    const int widths[] = {30, 70, 180, 180, 180, 180};
    for (int c = 0; c < 6; ++c)
        m_table->setColumnWidth(c, widths[c]);
    connect(m_ok, &QToolButton::clicked, this, &CSelvaneDiskSetWidget::onBtnSave);
}

CSelvaneDiskSetWidget::~CSelvaneDiskSetWidget() = default;

void CSelvaneDiskSetWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Kept in the member so that the space check in onBtnSave judges the same drives the table
    // shows.
    m_drives = RecordDrives::offered();
    refill();
}

void CSelvaneDiskSetWidget::refill()
{
    // removeRows keeps the header labels and column widths, which clear() would drop.
    m_model->removeRows(0, m_model->rowCount());
    const Keys stored = readKeys();
    m_reserve->setValue(stored.reserve);
    // The range comes before the value because setValue clamps to it: a stored 5 shows as 10 and
    // is stored as 10 at the next save.
    m_packet->setRange(10, 60);
    m_packet->setValue(stored.packet);
    m_overwrite->setChecked(stored.overwrite);
    m_alarm->setRange(10, 120);
    m_alarm->setValue(stored.alarm);
    // The chosen drives are one string of paths joined by commas, and a drive counts as chosen
    // only on an exact match.
    const QStringList chosen = stored.diskNo.split(QLatin1Char(','));
    for (const RecordDrives::Drive &drive : m_drives) {
        auto *check = centred(QString(), false);
        check->setCheckable(true);
        check->setCheckState(Qt::Unchecked);
        // A system drive is listed but can't be ticked, even if its path is stored, so the next
        // save leaves it out.
        if (drive.system)
            check->setEnabled(false);
        else if (chosen.contains(drive.path))
            check->setCheckState(Qt::Checked);
        // onBtnSave reads column 0 for the tick and column 1 for the path; keep both in place.
        m_model->appendRow({check, centred(drive.path, false), centred(QString::number(drive.totalGB), false),
                            centred(QString::number(drive.usedGB), false),
                            centred(QString::number(drive.freeGB), false),
                            centred(QString::number(RecordDrives::freePercent(drive)), false)});
    }
}

void CSelvaneDiskSetWidget::onBtnSave()
{
    const int packet = m_packet->value();
    const int alarm = m_alarm->value();
    if (packet < 10 || packet > 60) {
        FancyMessageBox::showMessage(tr("The packet time must be more than 10 and less than 60 minutes"));
        return;
    }
    if (alarm < 10 || alarm > 120) {
        FancyMessageBox::showMessage(tr("The alarm record delay time must be more than 10 and less than 120 seconds"));
        return;
    }
    // Free space equal to the reserve counts as too small. With a reserve of 50 and drives with 50
    // and 200 free, one of two is too small, so no question is asked.
    const int reserve = m_reserve->value();
    int tooSmall = 0;
    for (const RecordDrives::Drive &drive : m_drives) {
        if (int64_t(drive.freeGB) <= reserve)
            ++tooSmall;
    }
    if (tooSmall == m_drives.size() &&
        CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                              tr("The space is more than every disk space!Sure to Save?"), tr("Yes"), tr("No")) != 0)
        return;

    // The list is built from the rows, so a stored path whose drive is no longer offered is
    // dropped here.
    QStringList disks;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->checkState() == Qt::Checked)
            disks << m_model->item(r, 1)->text();
    }
    // The values follow the member order of Keys; reordering that struct would mix them up without
    // an error where the types agree.
    const Keys keys{reserve, packet, m_overwrite->isChecked(), alarm, disks.join(QLatin1Char(','))};
    writeKeys(keys);
    // The settings file gives no error of its own: what reads back is what was saved.
    FancyMessageBox::showMessage(readKeys() == keys ? tr("Save Success") : tr("Save Failed"));
}
