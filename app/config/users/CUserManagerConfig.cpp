/*
 * Shows one device's accounts in a table and passes requests and answers between the user dialogs
 * and the window. readRecord stores the current target and fills the table from m_pConfig, the
 * page's copy of the record. A button slot loads its dialog from that record and runs it; the
 * dialog's request leaves through sendRequest, and its answer comes back in
 * onUpdateUserManagerResult, which signals the dialog. A success asks for a new read, which
 * arrives in onUpdateUserManagerInfo and rebuilds the table.
 */
#include "CUserManagerConfig.h"

#include "ui_CUserManagerConfig.h"

#include "CConfigTarget.h"
#include "CMessageBox.h"
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "CUserManagerSafeQuestion.h"
#include "ConfigLog.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cstring>

using R = DeviceUserRecord;

CUserManagerConfig::CUserManagerConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CUserManagerConfig>())
{
    // Passes m_pConfig by address, with the length of a whole record. fillTable, the dialogs' load
    // calls and the re-read all go through this pointer, so it has to be set up first.
    initConfigBuffer(Type, &m_pConfig, R::InfoLength);
    ui->setupUi(this);
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("User Name"), tr("Group")});
    ui->tableViewUser->setModel(m_model);
    ui->tableViewUser->setColumnWidth(0, 40);
    ui->tableViewUser->setColumnWidth(1, 200);
    ui->tableViewUser->setColumnWidth(2, 200);
    ui->tableViewUser->horizontalHeader()->setStretchLastSection(true);
    ui->tableViewUser->verticalHeader()->hide();
    // Whole rows and single selection go together: onDeleteUser takes the first selected row as
    // the one the operator means.
    ui->tableViewUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableViewUser->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableViewUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableViewUser->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    ui->tableViewUser->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    // The dialogs are children of the page, so Qt deletes them with it. They are made once and
    // loaded afresh before each use, which is why load has to reset what the last use left.
    m_addGroup = new CUserManagerAddGroup(this);
    m_addUser = new CUserManagerAddUser(this);
    m_deleteGroup = new CUserManagerDeleteGroup(this);
    m_modifyPassword = new CUserManagerModifyPassword(this);
    m_modifyUser = new CUserManagerModifyUser(this);
    for (QDialog *d :
         std::initializer_list<QDialog *>{m_addGroup, m_addUser, m_deleteGroup, m_modifyPassword, m_modifyUser})
        d->hide();
    m_authority = UserAuthorityList::build();

    connect(ui->toolButtonModUser, &QPushButton::clicked, this, &CUserManagerConfig::onModifyUser);
    connect(ui->toolButtonModGroup, &QPushButton::clicked, this, &CUserManagerConfig::onModifyGroup);
    connect(ui->toolButtonModPassword, &QPushButton::clicked, this, &CUserManagerConfig::onModifyPassword);
    connect(ui->toolButtonAddUser, &QPushButton::clicked, this, &CUserManagerConfig::onAddUser);
    connect(ui->toolButtonAddGroup, &QPushButton::clicked, this, &CUserManagerConfig::onAddGroup);
    connect(ui->toolButtonDeleteUser, &QPushButton::clicked, this, &CUserManagerConfig::onDeleteUser);
    connect(ui->toolButtonDeleteGroup, &QPushButton::clicked, this, &CUserManagerConfig::onDeleteGroup);
    connect(ui->btnSafeQuestion, &QPushButton::clicked, this, &CUserManagerConfig::on_btnSafeQuestion_clicked);
    connect(ui->toolButtonRefrush, &QPushButton::clicked, this, &CUserManagerConfig::onRefrush);
    connect(ui->toolButtonCancel, &QPushButton::clicked, this, &CUserManagerConfig::returnToMainPanel);
    // From here on these buttons share one object name, so code must reach them through ui and not
    // look them up by name.
    for (QPushButton *b : {ui->toolButtonModUser, ui->toolButtonModGroup, ui->toolButtonModPassword,
                           ui->toolButtonAddUser, ui->toolButtonAddGroup, ui->toolButtonDeleteUser,
                           ui->toolButtonDeleteGroup, ui->btnSafeQuestion, ui->toolButtonRefrush, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));

    // Each answer signal reaches one dialog slot. m_addGroup takes two of them because the same
    // dialog both adds (56) and modifies (58).
    connect(this, &CUserManagerConfig::updateAddUserResult, m_addUser, &CUserManagerAddUser::onUpdateAddUserResult);
    connect(this, &CUserManagerConfig::updateAddGroupResult, m_addGroup, &CUserManagerAddGroup::onUpdateAddGroupResult);
    connect(this, &CUserManagerConfig::updateModifyUserResult, m_modifyUser,
            &CUserManagerModifyUser::onUpdateModifyUserResult);
    connect(this, &CUserManagerConfig::updateModifyGroupResult, m_addGroup,
            &CUserManagerAddGroup::onUpdateModifyGroupResult);
    connect(this, &CUserManagerConfig::updateModifyPasswordResult, m_modifyPassword,
            &CUserManagerModifyPassword::onUpdateModifyPasswordResult);
    connect(this, &CUserManagerConfig::updateDeleteGroupResult, m_deleteGroup,
            &CUserManagerDeleteGroup::onUpdateDeleteGroupResult);
    connect(m_addGroup, &CUserManagerAddGroup::sendRequest, this, &CUserManagerConfig::sendRequest);
    connect(m_addUser, &CUserManagerAddUser::sendRequest, this, &CUserManagerConfig::sendRequest);
    connect(m_deleteGroup, &CUserManagerDeleteGroup::sendRequest, this, &CUserManagerConfig::sendRequest);
    connect(m_modifyPassword, &CUserManagerModifyPassword::sendRequest, this, &CUserManagerConfig::sendRequest);
    connect(m_modifyUser, &CUserManagerModifyUser::sendRequest, this, &CUserManagerConfig::sendRequest);
}

CUserManagerConfig::~CUserManagerConfig() = default;

void CUserManagerConfig::sendRequest(int nType, char *pBuf, int nLen)
{
    // The window sends a copy of the request for the device whose record
    // the dialog was loaded with.
    emit saveConfig(nType, pBuf, nLen);
}

void CUserManagerConfig::readRecord(int nResult)
{
    const CConfigTarget &target = CConfigTarget::current();
    ui->btnSafeQuestion->setVisible(target.ability(174));
    qCDebug(lcConfig) << "updateSystemConfig";
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    // Later answers are checked against these stored values, not against CConfigTarget::current(),
    // which may have moved on by then.
    m_device = target.lDeviceID;
    m_channel = target.nChannel;
    // Must be set before fillTable, which reads it. With channel -1 the "default" account is
    // listed; with channel 0 it is left out.
    m_hideDefault = m_channel != -1;
    fillTable();
}

void CUserManagerConfig::fillTable()
{
    // Removing the rows keeps the column headers, which clear() would drop as well.
    m_model->removeRows(0, m_model->rowCount());
    const DeviceUserRecord info(m_pConfig);
    int shown = 0;
    for (int i = 0; i < info.userCount(); ++i) {
        const ConfigRecord user = info.user(i);
        const QString name = R::text(user, R::UserName);
        if (m_hideDefault && name == QLatin1String("default"))
            continue;
        const QString group = R::text(user, R::UserGroupName);
        // Counts rows shown, not record entries. With admin, default and guest in the record and
        // default hidden, guest is number 2 in table row 1 but entry 2 of the record, so a row
        // must not be used as a record index.
        auto *number = new QStandardItem(QString::number(++shown));
        // onDeleteUser reads the name back from this role of column 0, so it is more than a
        // tooltip.
        number->setData(name, Qt::ToolTipRole);
        number->setData(group, Qt::StatusTipRole);
        auto *nameItem = new QStandardItem(name);
        auto *groupItem = new QStandardItem(group);
        for (QStandardItem *item : {number, nameItem, groupItem})
            item->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({number, nameItem, groupItem});
    }
}

void CUserManagerConfig::onUpdateUserManagerInfo(long lDeviceID, int nChannel, int nType, char *pConfig, int nResult)
{
    // The window passes only good re-reads of its current target; the page
    // keeps its own record when one of another device slips through.
    if (nType != RereadType || nResult <= 0 || !pConfig || lDeviceID != m_device || nChannel != m_channel)
        return;
    // onRefrush hands out m_pConfig itself as the target of the read, so the answer may already be
    // in place; memcpy must not be given overlapping ranges.
    if (pConfig != m_pConfig)
        std::memcpy(m_pConfig, pConfig, size_t(R::InfoLength));
    // Rebuilding the rows also drops the selection, so a user has to be selected again before
    // Delete User.
    fillTable();
}

void CUserManagerConfig::onRefrush()
{
    // m_device is -1 until readRecord has run, so no read is requested without a device.
    if (!isVisible() || m_device <= 0)
        return;
    emit getConfig(RereadType, m_pConfig, R::InfoLength);
}

void CUserManagerConfig::onUpdateUserManagerResult(long lDeviceID, int nChannel, int nType, int nResult)
{
    // A write answer counts only for the device and channel the dialogs
    // were loaded for.
    if (lDeviceID != m_device || nChannel != m_channel)
        return;
    // The numbers are the request types the dialogs send, so an answer finds its dialog by type
    // alone.
    switch (nType) {
    case 55:
        emit updateAddUserResult(nResult);
        break;
    case 56:
        emit updateAddGroupResult(nResult);
        break;
    case 57:
        emit updateModifyUserResult(nResult);
        break;
    case 58:
        emit updateModifyGroupResult(nResult);
        break;
    case 59:
        emit updateModifyPasswordResult(nResult);
        break;
    // Deleting a user has no dialog of its own, so the page reports the outcome itself.
    case DeleteUserType:
        FancyMessageBox::showMessage(nResult > 0 ? tr("Delete User Success!") : tr("Delete User Failed!"));
        break;
    case 61:
        emit updateDeleteGroupResult(nResult);
        break;
    // An unknown type returns here and so never triggers a re-read, even with a good result.
    default:
        return;
    }
    // Comes after the switch: the signals call the dialog slots directly, so the dialog has
    // handled its answer before the new read is requested. A failed write leaves record and table
    // as they are.
    if (nResult > 0)
        onRefrush();
}

// exec runs its own event loop, so the device's answer can reach the dialog's slot while this call
// is still waiting. Its return value tells onModifyPassword whether the dialog was accepted.
int CUserManagerConfig::runDialog(QDialog *dialog)
{
    return dialog->exec();
}

void CUserManagerConfig::onAddUser()
{
    if (!isVisible())
        return;
    // Adding stops at UserRoom - 1 accounts, one short of the record's room. The count comes from
    // the last record read, so it depends on the re-read after each success.
    if (DeviceUserRecord(m_pConfig).userCount() >= R::UserRoom - 1) {
        FancyMessageBox::showMessage(tr("The number of users isn't more than 60 !"));
        return;
    }
    m_addUser->setWindowTitle(tr("Add User Dlg"));
    m_addUser->load(int(m_device), m_channel, 55, m_pConfig, m_authority);
    runDialog(m_addUser);
}

void CUserManagerConfig::onAddGroup()
{
    if (!isVisible())
        return;
    // Same rule as for users: one group entry of the room stays unused.
    if (DeviceUserRecord(m_pConfig).groupCount() >= R::GroupRoom - 1) {
        FancyMessageBox::showMessage(tr("The number of groups isn't more than 50 !"));
        return;
    }
    if (m_addGroup->load(int(m_device), m_channel, CUserManagerAddGroup::AddType, m_pConfig, m_authority) > 0) {
        m_addGroup->setWindowTitle(tr("Add Group Dlg"));
        runDialog(m_addGroup);
    }
}

void CUserManagerConfig::onModifyUser()
{
    if (!isVisible())
        return;
    m_modifyUser->setWindowTitle(tr("Modify User Dlg"));
    if (m_modifyUser->load(int(m_device), m_channel, 57, m_pConfig, m_authority) > 0)
        runDialog(m_modifyUser);
}

void CUserManagerConfig::onModifyGroup()
{
    if (!isVisible())
        return;
    // The mode picks the request layout and shows the list of existing groups; the title is set
    // each time because Add Group uses the same object.
    if (m_addGroup->load(int(m_device), m_channel, CUserManagerAddGroup::ModifyType, m_pConfig, m_authority) > 0) {
        m_addGroup->setWindowTitle(tr("Modify Group Dlg"));
        runDialog(m_addGroup);
    }
}

void CUserManagerConfig::onModifyPassword()
{
    if (!isVisible())
        return;
    if (m_modifyPassword->load(int(m_device), m_channel, 59, m_pConfig) <= 0)
        return;
    m_modifyPassword->setWindowTitle(tr("Modify Password Dlg"));
    // The question window follows only an accepted change of an administrator's password.
    // Cancelling the dialog, or changing another account, ends here.
    if (runDialog(m_modifyPassword) == QDialog::Accepted && m_modifyPassword->isAdministrator())
        openSafeQuestion();
}

void CUserManagerConfig::onDeleteGroup()
{
    if (!isVisible())
        return;
    if (m_deleteGroup->load(int(m_device), m_channel, 61, m_pConfig) > 0) {
        m_deleteGroup->setWindowTitle(tr("Delete Group Dlg"));
        runDialog(m_deleteGroup);
    }
}

void CUserManagerConfig::on_btnSafeQuestion_clicked()
{
    if (!isVisible())
        return;
    openSafeQuestion();
}

void CUserManagerConfig::openSafeQuestion()
{
    // Made on first use and owned by the unique_ptr, with no parent passed. show does not wait for
    // the window to close, and raise brings forward one that is already open.
    if (!m_safeQuestion)
        m_safeQuestion = std::make_unique<CUserManagerSafeQuestion>();
    m_safeQuestion->show();
    m_safeQuestion->raise();
}

void CUserManagerConfig::onDeleteUser()
{
    if (!isVisible())
        return;
    const QModelIndexList rows = ui->tableViewUser->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please Select One User!"));
        return;
    }
    // The name, not the row number, leads to the record entry, because hidden accounts shift the
    // rows.
    const QString name = m_model->item(rows.first().row(), 0)->data(Qt::ToolTipRole).toString();
    const DeviceUserRecord info(m_pConfig);
    const int entry = info.findUser(name);
    if (entry < 0)
        return; // the name is no entry of the record: nothing to delete
    // 0 is the first button, Yes; every other result cancels.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are you sure to delete this User?"),
                              tr("Yes"), tr("No")) != 0)
        return;
    // A member buffer, so the emitted pointer stays valid after this slot returns. It is made
    // once, and each deletion overwrites its full length.
    if (!m_deleteRecord)
        m_deleteRecord.reset(new char[R::UserLength]());
    std::memcpy(m_deleteRecord.get(), info.user(entry).data(), size_t(R::UserLength));
    // The row stays in the table for now; it goes when the device reports success and the re-read
    // refills the model.
    emit saveConfig(DeleteUserType, m_deleteRecord.get(), R::UserLength);
}
