/*
 * Builds the device manager page, with its table of search results and its table of added devices,
 * and supplies the helpers that the page's other methods share. The constructor attaches both
 * models, builds the button cells for rows already present and then connects the signals; rows
 * inserted later get their cells through onDeviceRowAdded. Row buttons are registered in button
 * groups under the device id, so a click reports a device and not a row. Messages, file choosers
 * and modal dialogs pass through one set of replaceable hooks, and the models come from
 * CModelManager.
 */
#include "CDeviceManagerWidget.h"

#include "CChoiceGroupdlg.h"
#include "CDeviceEditDlg.h"
#include "CGlobalLogic.h"
#include "CItemCBGroupDelegate.h"
#include "CItemDeviceNameDelegate.h"
#include "CItemModifyIPDelegate.h"
#include "CItemOperationWidget.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSearchDeviceThread.h"
#include "CShowDimenCode.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "IniFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolButton>

#include <algorithm>

namespace {

// Decides which action buttons buildRowWidgets gives a row: a vendor outside these four values
// gets neither refresh, code nor address button.
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

} // namespace

// One set of hooks serves all pages of the process. It is created on first use and handed out by
// reference, so setHooks and resetHooks change what existing pages do too.
CDeviceManagerWidget::Hooks &CDeviceManagerWidget::hooks()
{
    static Hooks h;
    return h;
}

// Replaces the whole set, not single entries: a function left empty in h falls back to the real
// dialog or message box.
void CDeviceManagerWidget::setHooks(const Hooks &h)
{
    hooks() = h;
}

void CDeviceManagerWidget::resetHooks()
{
    hooks() = Hooks();
}

int CDeviceManagerWidget::searchGroupColumn()
{
    // Bit 0 of the capability mask is ignored; another set bit means there is a vendor column at
    // 4, which pushes the group column to 5. For example, 1 & ~1 is 0 and gives 4, while 3 & ~1 is
    // 2 and gives 5.
    return (CGlobalLogic::Instance()->getVendorCap() & ~1) != 0 ? 5 : 4;
}

QString CDeviceManagerWidget::defaultBackupName(const QDateTime &now)
{
    // Fields of fixed width, from year down to second, make the names sort by time, and the
    // pattern has no colon, which Windows forbids in file names.
    return QStringLiteral("%1_Device.xml").arg(now.toString(QStringLiteral("yyyyMMdd_hhmmss")));
}

CDeviceManagerWidget::CDeviceManagerWidget(QWidget *parent) : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CDeviceManagerWidget"));
    setupUi(this);
    setAcceptDrops(true);

    m_editGroup = new QButtonGroup(this);
    m_modifyIpGroup = new QButtonGroup(this);
    m_dimenCodeGroup = new QButtonGroup(this);
    m_refreshGroup = new QButtonGroup(this);
    m_diskGroup = new QButtonGroup(this);
    m_recordGroup = new QButtonGroup(this);
    // A QButtonGroup is exclusive by default, which would let just one checkable button per group
    // be checked. The buttons belong to separate devices and must not affect one another.
    for (QButtonGroup *g : {m_editGroup, m_modifyIpGroup, m_dimenCodeGroup, m_refreshGroup, m_diskGroup, m_recordGroup})
        g->setExclusive(false);

    m_choiceGroupDialog = new CChoiceGroupdlg(this);
    connect(m_choiceGroupDialog, &CChoiceGroupdlg::choiceGroupInfo, this, &CDeviceManagerWidget::onUpdataGroupInfo);
    m_editDialog = new CDeviceEditDlg(this);
    centreDialog(m_editDialog);
    m_dimenCodeDialog = new CShowDimenCode(this);
    centreDialog(m_dimenCodeDialog);
    m_modifyIpDialog = nullptr;
    m_chosenGroup = 0;
    RefreshBtn->hide();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    connect(facade, &CGlobalLogic::searchDeviceEnded, this, &CDeviceManagerWidget::onSearchDeviceEnded);

    CModelManager *models = CModelManager::Instance();
    setupSearchTable();
    m_searchSelectAll = makeSelectAll(searchedDevices, 3, true);
    m_deviceSelectAll = makeSelectAll(ExistingDevices, 4, false);
    if (isCloudAccount())
        AddGroupBtn->hide();
    setupDeviceTable();
    // Rows already in the model emit no rowsInserted, so their cells are built here.
    // setupDeviceTable has to run first, because a view ignores an index widget whose index
    // belongs to a model it does not show.
    for (int row = 0; row < deviceModel()->rowCount(); ++row)
        buildRowWidgets(row, true);
    checkBoxShowAddedDevices->hide();

    searchedDevices->setObjectName(QStringLiteral("SearchedDeviceTable"));
    ExistingDevices->setObjectName(QStringLiteral("AddedDeviceTable"));
    for (QPushButton *b : {ReSearchBtn, pushButtonipv6Search, AddBtn, RefreshBtn, AddManualBtn, AddGroupBtn, RemoveBtn,
                           BackupBtn, ImportBtn})
        b->setObjectName(QStringLiteral("CommonToolButton"));

    connect(ReSearchBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onSearchDevice);
    connect(AddBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddSearchedDevice);
    connect(RemoveBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onRemoveDevice);
    connect(AddManualBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddManual);
    connect(AddGroupBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onAddGroup);
    connect(pushButtonipv6Search, &QPushButton::clicked, this, &CDeviceManagerWidget::onIPV6Search);
    connect(ImportBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onImportDevice);
    connect(BackupBtn, &QPushButton::clicked, this, &CDeviceManagerWidget::onBackupDevice);
    connect(deviceModel(), &QStandardItemModel::rowsInserted, this, &CDeviceManagerWidget::onDeviceRowAdded);
    connect(m_editGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onDeviceInfo);
    connect(m_modifyIpGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onModifyIP);
    connect(m_refreshGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onRefreshDeviceStatusInfo);
    connect(m_dimenCodeGroup, &QButtonGroup::idClicked, this, &CDeviceManagerWidget::onShowDimenCode);
    connect(m_searchSelectAll, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllSearchDevices);
    connect(m_deviceSelectAll, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onSelectAllExistDevices);

    m_nameDelegate = new CItemDeviceNameDelegate(this);
    // The page owns the delegates through their parent, since a view does not take ownership of
    // them. The group delegate stays on the column computed here, so it must match the layout set
    // up by setupSearchTable.
    m_groupDelegate = new CItemCBGroupDelegate(this);
    ExistingDevices->setItemDelegateForColumn(1, m_nameDelegate);
    searchedDevices->setItemDelegateForColumn(searchGroupColumn(), m_groupDelegate);
    m_ipDelegate = new CItemModifyIPDelegate(this);
    searchedDevices->setItemDelegateForColumn(3, m_ipDelegate);
    connect(m_ipDelegate, &CItemModifyIPDelegate::ipSaved, this, &CDeviceManagerWidget::onIPSaved);
    connect(m_nameDelegate, &QAbstractItemDelegate::closeEditor, this, &CDeviceManagerWidget::onCloseEditDeviceName);

    // Set before the box is connected: building the page tells the library
    // nothing; the start-up handed the stored value over at login.
    checkBoxAutoModIP->setChecked(
        IniFile(userSettingsPath()).value(QString::fromLatin1(SettingsKeys::AutoModifyIp.path)).toBool());
    connect(checkBoxAutoModIP, &QCheckBox::stateChanged, this, &CDeviceManagerWidget::onEnableAutoModDeviceIP);
    connect(checkBoxShowAddedDevices, &QCheckBox::stateChanged, this,
            &CDeviceManagerWidget::onEnableSearchShowAddedDevices);
    connect(ExistingDevices, &QTableView::clicked, this, &CDeviceManagerWidget::onClickedExistingDevicesTable);
    connect(searchedDevices, &QTableView::clicked, this, &CDeviceManagerWidget::onClickedsearchedDevicesTable);
    connect(models, &CModelManager::removeDevice, this, &CDeviceManagerWidget::onRemoveDeviceGroupBtn);
    connect(models, &CModelManager::updateOemDeviceStatusInfo, this,
            &CDeviceManagerWidget::onUpdateOemDeviceStatusInfo);
    connect(models, &CModelManager::updateAllDevicesNum, this, &CDeviceManagerWidget::onUpdateAllDevicesNum);

    // The frozen column's view is laid over the table after the corners were
    // made; the corners stay on top of it.
    m_searchSelectAll->parentWidget()->raise();
    m_deviceSelectAll->parentWidget()->raise();

    CSearchDeviceThread *search = CSearchDeviceThread::getSearchDeviceThread();
    // The signal's flag goes straight into setDisabled: true locks the search button and the
    // result table, false frees them again.
    connect(search, &CSearchDeviceThread::searchStateChanged, ReSearchBtn, &QWidget::setDisabled);
    connect(search, &CSearchDeviceThread::searchStateChanged, searchedDevices, &QWidget::setDisabled);
}

CDeviceManagerWidget::~CDeviceManagerWidget()
{
    // The page may outlive the page factory, which owns the thread.
    if (CSearchDeviceThread *search = CSearchDeviceThread::existingThread())
        search->finish(CMainIni::value(SettingsKeys::SearchDeviceTime) * 1000);
}

QStandardItemModel *CDeviceManagerWidget::deviceModel() const
{
    return CModelManager::Instance()->getModel(6);
}

QStandardItemModel *CDeviceManagerWidget::searchModel() const
{
    return CModelManager::Instance()->getModel(5);
}

// Common setup for both tables. Column widths are left to the callers, which can set them only
// after the model has been attached here and the columns exist.
void CDeviceManagerWidget::setupTable(QTableView *table, QAbstractItemModel *model)
{
    table->setContextMenuPolicy(Qt::NoContextMenu);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = table->horizontalHeader();
    header->setDefaultSectionSize(10);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSortIndicatorShown(true);
    // Set before sorting is enabled, because setSortingEnabled(true) sorts at once by the
    // indicator's current column and order.
    header->setSortIndicator(0, Qt::AscendingOrder);
    header->setSectionsClickable(true);
    table->setSortingEnabled(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The cast is unchecked, so a table passed in must really be a FreezeTableWidget. The resize
    // mode of section 0 is set afterwards because the section does not exist until the model is
    // attached.
    static_cast<FreezeTableWidget *>(table)->setTableModel(model, true);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
}

void CDeviceManagerWidget::setupSearchTable()
{
    setupTable(searchedDevices, searchModel());
    const bool vendorColumn = searchGroupColumn() == 5;
    // These are starting widths. resizeEvent later recomputes the columns from 1 on, so only the
    // 25 pixels of the checkbox column last.
    const int widths[] = {25, 95, 124, 124};
    for (int c = 0; c < 4; ++c)
        searchedDevices->setColumnWidth(c, widths[c]);
    if (vendorColumn)
        searchedDevices->setColumnWidth(4, 80);
    searchedDevices->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CDeviceManagerWidget::setupDeviceTable()
{
    setupTable(ExistingDevices, deviceModel());
    // One width for each of the 11 columns; the loop bound and this list must change together.
    // Column 0 keeps its 22 pixels, the others are recomputed in resizeEvent.
    const int widths[] = {22, 95, 130, 130, 260, 100, 100, 100, 100, 100, 100};
    for (int c = 0; c < 11; ++c)
        ExistingDevices->setColumnWidth(c, widths[c]);
    ExistingDevices->setEditTriggers(QAbstractItemView::DoubleClicked);
    ExistingDevices->setMouseTracking(true);
}

// Lays a small cell with a checkbox over the table's top left corner as a child of the table, not
// as part of the header. Callers get the box, and the constructor reaches the cell through
// parentWidget() to raise it.
QCheckBox *CDeviceManagerWidget::makeSelectAll(QTableView *table, int leftMargin, bool moveCell)
{
    auto *cell = new CItemOperationWidget(table);
    cell->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cell->setFixedSize(25, 25);
    auto *box = new QCheckBox(cell);
    box->setToolTip(tr("Select All"));
    box->setFixedSize(20, 20);
    cell->addOperationWidget(box, 0);
    cell->setContentsMargins(leftMargin, 5, 5, 5);
    if (moveCell)
        cell->move(2, 2);
    cell->show();
    return box;
}

QToolButton *CDeviceManagerWidget::makeButton(const char *objectName, const char *icon, const QString &tip, int size,
                                              int iconSize)
{
    // Created without a parent: the caller has to place it in a cell, which then takes part in the
    // table's ownership.
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(size, size);
    button->setIcon(QIcon(CSkinManager::skinPath() + QLatin1String(icon)));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    return button;
}

// The button is a disabled icon, not something to click. Registering it under the device id lets
// it be found again with group->button(device), whatever row the device has moved to.
QWidget *CDeviceManagerWidget::makeStatusCell(QButtonGroup *group, int device, const char *objectName, const char *icon,
                                              const QString &tip)
{
    auto *cell = new CItemOperationWidget;
    QToolButton *button = makeButton(objectName, icon, tip, 20, 20);
    button->setCheckable(false);
    button->setEnabled(false);
    cell->addOperationWidget(button, device);
    group->addButton(button, device);
    return cell;
}

// Fills columns 7, 8 and 10 of one row. The view takes ownership of the cells and deletes an
// earlier one when the same index gets a new one. atConstruction changes the button size, 20
// against 22, and whether spacers are added. A row without an item in column 0 has no device id
// and is skipped.
void CDeviceManagerWidget::buildRowWidgets(int row, bool atConstruction)
{
    QStandardItemModel *model = deviceModel();
    const QStandardItem *first = model->item(row, 0);
    if (!first)
        return;
    const int device = first->data(DeviceRole::Id).toInt();
    ExistingDevices->setIndexWidget(
        model->index(row, 7),
        makeStatusCell(m_diskGroup, device, "DiskStatusButton", "/icons/disk_online.png", tr("Disk status unkown")));
    ExistingDevices->setIndexWidget(model->index(row, 8),
                                    makeStatusCell(m_recordGroup, device, "RecordStatusButton",
                                                   "/icons/record_online.png", tr("Record status unkown")));

    Halvo_DeviceInfo record{};
    // If the record can't be read, maker and byAddress are both false, and the row offers editing
    // but no action that depends on the vendor.
    const bool readable = CGlobalLogic::Instance()->getDeviceInfo(device, &record) > 0;
    const bool maker = readable && isMakerVendor(record.Vendor);
    // The code and address buttons need both a listed vendor and login type 0 or -1; a device with
    // login type 5, as used for IPv6 search results, gets the refresh button alone.
    const bool byAddress = maker && (record.LoginType == 0 || record.LoginType == -1);
    const int size = atConstruction ? 20 : 22;

    auto *cell = new CItemOperationWidget;
    auto spacer = [] {
        auto *w = new QWidget;
        w->setFixedSize(20, 20);
        return w;
    };
    QToolButton *edit = makeButton("EditDeviceButton", "/icons/edit.png", tr("Edit"), size, size);
    cell->addOperationWidget(edit, device);
    if (atConstruction)
        m_editGroup->addButton(edit, device);
    if (byAddress) {
        QToolButton *code =
            makeButton("DimenCodeImageButton", "/icons/DimenCodeImage.png", tr("DimenCode"), size, size);
        m_dimenCodeGroup->addButton(code, device);
        cell->addOperationWidget(code, device);
        QToolButton *ip = makeButton("ModifyIpButton", "/icons/modifyip.png", tr("Modify IP"), size, size);
        m_modifyIpGroup->addButton(ip, device);
        cell->addOperationWidget(ip, device);
    } else if (atConstruction) {
        cell->addOperationWidget(spacer(), device);
    }
    if (maker) {
        QToolButton *refresh = makeButton("RefreshButton", "/icons/refresh.png", tr("Refresh"), 20, 20);
        m_refreshGroup->addButton(refresh, device);
        cell->addOperationWidget(refresh, device);
    } else if (atConstruction) {
        // Together with the spacer above, a row of another vendor has the edit button and three
        // spacers, the same four places as edit, code, address and refresh in a full row.
        cell->addOperationWidget(spacer(), device);
        cell->addOperationWidget(spacer(), device);
    }
    if (isCloudAccount()) {
        QToolButton *cloud =
            makeButton("CloudButton", "/icons/cloud.png", tr("Device Has been Added to My Cloud"), 22, 22);
        cloud->setCheckable(true);
        cloud->setChecked(true);
        cell->addOperationWidget(cloud, device);
    }
    // The other half of the check above: each edit button enters the group exactly once, whichever
    // way the row came in.
    if (!atConstruction)
        m_editGroup->addButton(edit, device);
    ExistingDevices->setIndexWidget(model->index(row, 10), cell);
}

void CDeviceManagerWidget::onDeviceRowAdded(const QModelIndex &parent, int first, int last)
{
    // Just top-level rows stand for table rows; insertions below an item are ignored.
    if (parent.isValid())
        return;
    for (int row = first; row <= last; ++row)
        buildRowWidgets(row, false);
}

void CDeviceManagerWidget::onUpdateAllDevicesNum()
{
    // Mind the label names: labelOnlineDevicesNum shows the number of devices found by the search,
    // while labelOnlineNum shows the number online.
    labelOnlineDevicesNum->setText(QString::number(CModelManager::searchedDevicesNum));
    labelAllDevicesNum->setText(QString::number(CModelManager::allDevicesNum));
    labelOnlineNum->setText(QString::number(CModelManager::onlineDevicesNum));
}

void CDeviceManagerWidget::showEvent(QShowEvent *event)
{
    CDropWidget::showEvent(event);
    // Reads the shared counters again so that the labels are current whenever the page appears,
    // even without a fresh updateAllDevicesNum signal.
    onUpdateAllDevicesNum();
}

void CDeviceManagerWidget::resizeEvent(QResizeEvent *event)
{
    CDropWidget::resizeEvent(event);
    // The columns share the table's width, but none gets narrower than its
    // header text: a narrow window scrolls the table instead of cutting the
    // captions.
    const auto share = [](QTableView *table, int column, int width) {
        table->setColumnWidth(column, std::max(width, table->horizontalHeader()->sectionSizeHint(column)));
    };
    const int n = searchGroupColumn();
    // The fixed 25 pixels of the checkbox column come off first. At a table width of 825 and n =
    // 4, w is 800: columns 1 to 3 get 200 each and column 4 gets 180, unless a header text needs
    // more.
    int w = searchedDevices->width() - 25;
    for (int c = 1; c < n; ++c)
        share(searchedDevices, c, w / n);
    share(searchedDevices, n, w / n - 20);

    w = ExistingDevices->width() - 25;
    // The shares are parts of 28: three columns of 3, one of 6, five of 2 and one of 3 add up to
    // 28. With w = 1120 that gives 120, 240, 80 and, less 20, 100 pixels. Changing one share means
    // changing the divisor or another share.
    for (int c = 1; c <= 3; ++c)
        share(ExistingDevices, c, 3 * w / 28);
    share(ExistingDevices, 4, 6 * w / 28);
    for (int c = 5; c <= 9; ++c)
        share(ExistingDevices, c, 2 * w / 28);
    share(ExistingDevices, 10, 3 * w / 28 - 20);
}

void CDeviceManagerWidget::onClickedExistingDevicesTable(const QModelIndex &index)
{
    if (index.isValid())
        ExistingDevices->setCurrentIndex(index);
}

void CDeviceManagerWidget::onClickedsearchedDevicesTable(const QModelIndex &index)
{
    if (index.isValid())
        searchedDevices->setCurrentIndex(index);
}

void CDeviceManagerWidget::focusStep(int device)
{
    QStandardItemModel *model = deviceModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStandardItem *first = model->item(row, 0);
        if (first && first->data(DeviceRole::Id).toInt() == device) {
            ExistingDevices->clearFocus();
            return;
        }
    }
}

bool CDeviceManagerWidget::isCloudAccount() const
{
    Halvo_UserInfo user{};
    // A failed query counts as no cloud account, so the group button stays visible and rows get no
    // cloud button.
    return CGlobalLogic::Instance()->getLoginedUser(&user) > 0 && user.AccountType == 1;
}

QString CDeviceManagerWidget::userSettingsPath() const
{
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    // The path depends on the name of the logged-in user, so settings such as the automatic
    // address change are kept per user.
    return CMainIni::userSettingsPath(FixedText::read(user.Name));
}

void CDeviceManagerWidget::toast(const QString &text) const
{
    if (hooks().toast)
        hooks().toast(text);
    else
        FancyMessageBox::showMessage(text);
}

int CDeviceManagerWidget::runDialog(QDialog &dialog) const
{
    // A hook stands in for exec() and must return the same kind of result code, since chooseGroup
    // compares it with 1.
    return hooks().runDialog ? hooks().runDialog(dialog) : dialog.exec();
}

QString CDeviceManagerWidget::saveFileName(const QString &caption, const QString &startName,
                                           const QString &filter) const
{
    if (hooks().saveFileName)
        return hooks().saveFileName(caption, startName, filter);
    // A cancelled dialog returns an empty string, which the callers treat as a quiet way out. A
    // hook has to keep to the same convention.
    return QFileDialog::getSaveFileName(nullptr, caption, startName, filter);
}

QString CDeviceManagerWidget::openFileName(const QString &caption, const QString &filter) const
{
    if (hooks().openFileName)
        return hooks().openFileName(caption, QString(), filter);
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

bool CDeviceManagerWidget::hasCheckedRow(const QStandardItemModel *model)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->item(row, 0) && model->item(row, 0)->checkState() == Qt::Checked)
            return true;
    return false;
}

void CDeviceManagerWidget::setAllChecked(QStandardItemModel *model, int state)
{
    // The state arrives as the integer of stateChanged and is cast back unchanged, so it must be a
    // valid Qt::CheckState: 0 clears the rows and 2 checks them.
    for (int row = 0; row < model->rowCount(); ++row)
        if (QStandardItem *first = model->item(row, 0))
            first->setCheckState(Qt::CheckState(state));
}

// Calls act for each checked row and allows it to remove that row, but no other. With three
// checked rows, removing row 0 moves the old row 1 to position 0, so the index stays at 0; a row
// that act leaves in place is passed by the increment.
void CDeviceManagerWidget::walkCheckedRows(QStandardItemModel *model,
                                           const std::function<void(QStandardItem *, int)> &act)
{
    int row = 0;
    while (row < model->rowCount()) {
        QStandardItem *first = model->item(row, 0);
        if (first && first->checkState() == Qt::Checked) {
            act(first, row);
            // The row count is tested again because act may have removed the last row; the
            // increment below then simply ends the loop.
            if (row < model->rowCount() && model->item(row, 0) != first)
                continue; // the row left the model; the next one moved up
        }
        ++row;
    }
}

void CDeviceManagerWidget::centreDialog(QWidget *dialog)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // Uses the dialog's size at the time of the call and does not follow later resizing. On a
        // 1920 by 1080 screen, a dialog of 400 by 300 is moved to 760, 390.
        dialog->move((desktop.width() - dialog->width()) / 2, (desktop.height() - dialog->height()) / 2);
    }
}
