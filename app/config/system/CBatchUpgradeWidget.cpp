/*
 * Sends one chosen upgrade file to the devices ticked in a table and shows how each of them gets
 * on. The table's model comes from CModelManager, so the rows and their device ids are not created
 * here; this code adds only result and progress cells. A run starts from the Upgrade button, which
 * collects the ticked ids and hands them with the path to CGlobalLogic. Progress then arrives
 * through a CGlobalLogic signal, which finds the row by device id. The button stays disabled from
 * an accepted start until the signal comes with device id -1, which ends the run.
 */
#include "CBatchUpgradeWidget.h"
#include "ui_CBatchUpgradeWidget.h"

#include "CGlobalLogic.h"
#include "CItemProcessbarDelegate.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ResultText.h"

#include <QDebug>
#include <QFileDialog>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

constexpr int CheckColumnWidth = 30;
constexpr int ColumnWidths[] = {CheckColumnWidth, 200, 150, 100, 100, 250, 150};
constexpr int FailedValue = CItemProcessbarDelegate::Failed;

// One set shared by all instances of the widget. As a local static it is built at first use, so it
// can be set before a widget exists.
CBatchUpgradeWidget::Seams &seams()
{
    static CBatchUpgradeWidget::Seams s;
    return s;
}

// Gives an empty string when the device info can't be had, so the messages then appear without an
// address.
QString deviceAddress(long device)
{
    Halvo_DeviceInfo info{};
    if (CGlobalLogic::Instance()->getDeviceInfo(int(device), &info) < 1)
        return QString();
    return FixedText::read(info.Address);
}

// Result and progress cells may not exist yet in a row, so a missing one is created on first use.
// The model owns it after setItem.
QStandardItem *cell(QStandardItemModel *model, int row, int column)
{
    QStandardItem *item = model->item(row, column);
    if (!item) {
        item = new QStandardItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setEditable(false);
        model->setItem(row, column, item);
    }
    return item;
}

} // namespace

// Replaces the whole set for every instance. With chooseUpgradeFile left empty, Browse opens the
// normal file dialog.
void CBatchUpgradeWidget::setSeams(const Seams &s)
{
    seams() = s;
}

CBatchUpgradeWidget::CBatchUpgradeWidget(QWidget *parent) : CDropWidget(parent), ui(new Ui::CBatchUpgradeWidget)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget_CBatchUpgradeWidget"));
    // The type boxes are hidden but stay connected below, so their handlers still run if their
    // state is changed by code.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->checkBoxSelectAllIPC), static_cast<QWidget *>(ui->checkBoxSelectAllDVR),
          static_cast<QWidget *>(ui->checkBoxSelectAllNVR), static_cast<QWidget *>(ui->label_2)})
        w->hide();
    // The path can't be typed, so a user's path comes through Browse and its length check.
    ui->lineEditUpgradeFilePath->setEnabled(false);
    ui->toolButtonBroswe->setObjectName(QStringLiteral("CommonToolButton"));
    ui->toolButtonUpgrade->setObjectName(QStringLiteral("CommonToolButton"));
    QTableView *table = ui->tableViewDeviceUpgrade;
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_model = CModelManager::Instance()->getModel(ModelIndex);
    table->setModel(m_model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Starting widths only; resizeEvent later shares out the real width of the table.
    for (int c = 0; c < int(std::size(ColumnWidths)); ++c)
        table->setColumnWidth(c, ColumnWidths[c]);
    // A view doesn't take ownership of its delegate, so the table is made its parent and deletes
    // it.
    table->setItemDelegateForColumn(ProgressColumn, new CItemProcessbarDelegate(table));

    connect(ui->toolButtonBroswe, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgradeFileBroswe);
    connect(ui->toolButtonUpgrade, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgrade);
    connect(ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllChanged);
    connect(ui->checkBoxSelectAllIPC, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllIPCChanged);
    connect(ui->checkBoxSelectAllDVR, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllDVRChanged);
    connect(ui->checkBoxSelectAllNVR, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllNVRChanged);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::updateDeviceBatchUpgradeProgress, this,
            &CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress);
}

CBatchUpgradeWidget::~CBatchUpgradeWidget() = default;

void CBatchUpgradeWidget::onBtnUpgradeFileBroswe()
{
    // The seam, when set, stands in for the dialog, so a path can be supplied without user input.
    const QString path = seams().chooseUpgradeFile
                             ? seams().chooseUpgradeFile(this)
                             : QFileDialog::getOpenFileName(this, tr("Upgrade File"), QStringLiteral("/"),
                                                            QStringLiteral("*.zip *.bin"));
    // Cancelling, like a path that is too long, leaves the earlier choice in the field.
    if (path.isEmpty())
        return;
    if (path.size() > MaxPathLength) {
        FancyMessageBox::showMessage(tr("The upgrade file path is too long!"));
        return;
    }
    ui->lineEditUpgradeFilePath->setText(path);
}

void CBatchUpgradeWidget::onBtnUpgrade()
{
    const QString path = ui->lineEditUpgradeFilePath->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one upgrade file"));
        return;
    }
    QList<long> ticked;
    // Ids are collected in row order, so with more than MaxDevices ticked the upper rows are taken
    // first. Their ticks are not cleared here.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *c0 = m_model->item(row, 0);
        if (c0 && c0->checkState() == Qt::Checked)
            ticked << long(c0->data(DeviceRole::Id).toInt());
    }
    if (ticked.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one device"));
        return;
    }
    // One run takes at most MaxDevices; the rest wait for the next.
    m_lastRun = ticked.mid(0, MaxDevices);
    // Called only with a non-empty path and at least one device, both checked above.
    const int started = CGlobalLogic::Instance()->startDeviceBatchUpgrade(path, m_lastRun);
    // A start the library refused sends no end marker: the button would
    // stay disabled for good.
    if (started > 0)
        ui->toolButtonUpgrade->setEnabled(false);
}

// Call it with m_selectGuard lowered. Each box that changes emits stateChanged, and the handlers
// would otherwise run inside one another.
void CBatchUpgradeWidget::untickOthers(QObject *keep)
{
    for (QCheckBox *box :
         {ui->checkBoxSelectAll, ui->checkBoxSelectAllIPC, ui->checkBoxSelectAllDVR, ui->checkBoxSelectAllNVR})
        if (box != keep)
            box->setCheckState(Qt::Unchecked);
}

// m_selectGuard is true when a change comes from outside these handlers and false while one of
// them is changing boxes. A type box that unticks "select all" therefore leaves the row ticks as
// they are.
void CBatchUpgradeWidget::onSelectAllChanged(int state)
{
    if (!m_selectGuard)
        return;
    m_selectGuard = false;
    if (state > 0)
        untickOthers(ui->checkBoxSelectAll);
    // Runs for both directions: state 2 ticks every row that has an item in column 0, and state 0
    // unticks it.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (QStandardItem *c0 = m_model->item(row, 0))
            c0->setCheckState(Qt::CheckState(state));
    m_selectGuard = true;
}

// The type boxes tick no rows: each only unticks the other select boxes.
void CBatchUpgradeWidget::onTypeBoxChanged(QCheckBox *box, int state)
{
    if (!m_selectGuard)
        return;
    // Lowered so that unticking "select all" doesn't reach its handler and clear the rows.
    m_selectGuard = false;
    if (state > 0)
        untickOthers(box);
    m_selectGuard = true;
}

void CBatchUpgradeWidget::onSelectAllIPCChanged(int state)
{
    onTypeBoxChanged(ui->checkBoxSelectAllIPC, state);
}

void CBatchUpgradeWidget::onSelectAllDVRChanged(int state)
{
    onTypeBoxChanged(ui->checkBoxSelectAllDVR, state);
}

void CBatchUpgradeWidget::onSelectAllNVRChanged(int state)
{
    onTypeBoxChanged(ui->checkBoxSelectAllNVR, state);
}

void CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress(long lDeviceID, long lHandle, int nKind, int nProgress,
                                                             int nState, int nError)
{
    // Device id -1 stands for the run as a whole and not for a row: it marks the end and releases
    // the button.
    if (lDeviceID == -1) {
        qDebug().noquote() << "CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress" << lDeviceID << lHandle << nKind
                           << nProgress << nState << nError;
        ui->toolButtonUpgrade->setEnabled(true);
        return;
    }
    // The device may have no row any more, and an item of another model would give a row number
    // that means nothing in this table.
    const QStandardItem *c0 = CModelManager::Instance()->findItem(ModelIndex, lDeviceID);
    if (!c0 || c0->model() != m_model)
        return;
    const int row = c0->row();
    const QString address = deviceAddress(lDeviceID);
    QString text;
    // Progress is scaled by ten, so a reported 7 is stored as 70. A failure replaces this with the
    // delegate's own failed value.
    int value = nProgress * 10;
    switch (nState) {
    case 0:
        text = tr("Upgrade Failed");
        value = FailedValue;
        FancyMessageBox::showMessage(tr("Device:") + address + " " + tr("Upgrade Failed"));
        cell(m_model, row, ResultColumn)->setText(ResultText::upgrade(nError));
        break;
    case 1:
        text = tr("Upgrade Success");
        FancyMessageBox::showMessage(tr("Device:") + address + " " + tr("Upgrade Success"));
        // Clears the reason left by an earlier failed attempt.
        cell(m_model, row, ResultColumn)->setText(QString());
        break;
    case 2:
        text = tr("Start Upgrade");
        break;
    case 3:
        text = tr("Downloading");
        break;
    case 4:
        text = tr("SendData");
        break;
    case 5:
        text = tr("Upgrading");
        break;
    default:
        // An unknown state leaves before the progress cell is touched, so the row keeps its last
        // text and value.
        return;
    }
    QStandardItem *progress = cell(m_model, row, ProgressColumn);
    progress->setText(text);
    // The number goes into Qt::UserRole, apart from the displayed text, so the two can be read
    // separately.
    progress->setData(value, Qt::UserRole);
    ui->tableViewDeviceUpgrade->viewport()->update();
}

void CBatchUpgradeWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
}

void CBatchUpgradeWidget::resizeEvent(QResizeEvent *event)
{
    CDropWidget::resizeEvent(event);
    QTableView *table = ui->tableViewDeviceUpgrade;
    // The width left after the check column is split into 19 parts: 4, 3, 2, 2, 5 and 3. A table
    // 980 wide leaves 950, which gives 200, 150, 100, 100, 250 and 130. Multiplying before
    // dividing keeps the rounding loss below one pixel per column.
    const int a = table->width() - CheckColumnWidth;
    table->setColumnWidth(0, CheckColumnWidth);
    table->setColumnWidth(1, a * 4 / 19);
    table->setColumnWidth(2, a * 3 / 19);
    table->setColumnWidth(3, a * 2 / 19);
    table->setColumnWidth(4, a * 2 / 19);
    table->setColumnWidth(5, a * 5 / 19);
    // Taking 20 off here keeps the sum of the set widths below the table's width: 960 of 980 in
    // the example above.
    table->setColumnWidth(6, a * 3 / 19 - 20);
}
