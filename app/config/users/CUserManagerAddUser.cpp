/*
 * Collects the data of a new account and packs it into one request for the device. load copies the
 * device's record, lists its groups and shows the first one; each change of group rebuilds the
 * rights table. Row i of that table stands for right i of the selected group, not of the whole
 * record, so onbtnOK reads the same group's rights again to turn ticked rows into right names.
 * onUpdateAddUserResult then ends the exchange.
 */
#include "CUserManagerAddUser.h"

#include "ui_CUserManagerAddUser.h"

#include "DeviceText.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"
#include "UserRightsTable.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

#include <cstring>

using R = DeviceUserRecord;

CUserManagerAddUser::CUserManagerAddUser(QWidget *parent)
    : CDeviceUserDialog(parent), ui(std::make_unique<Ui::CUserManagerAddUser>())
{
    ui->setupUi(this);
    centreOnDesktop();
    setUpButtons(ui->toolButtonOK, ui->toolButtonCancel);
    ui->checkBoxSharable->setChecked(true);
    m_rights = UserRightsTable::setUp(ui->tableViewRight, "CUserManagerAddUser");
    connect(ui->comboBoxGroup, &QComboBox::currentIndexChanged, this, &CUserManagerAddUser::onGroupNameChanged);
    connect(ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerAddUser::onIsSelectAll);
}

CUserManagerAddUser::~CUserManagerAddUser() = default;

// The type argument is ignored, since this dialog sends only Type. pInfo must hold at least
// InfoLength bytes.
int CUserManagerAddUser::load(int nDeviceID, int nChannel, int, const char *pInfo, const UserAuthorityList &authority)
{
    if (!pInfo)
        return 0;
    // Has to precede the copy, which writes InfoLength bytes into the info buffer.
    loadBuffers(R::InfoLength, R::UserLength);
    std::memcpy(infoBuffer(), pInfo, size_t(R::InfoLength));
    m_device = nDeviceID;
    m_channel = nChannel;
    {
        const QSignalBlocker selectAll(ui->checkBoxSelectAll);
        ui->checkBoxSelectAll->setChecked(false);
    }
    ui->checkBoxSharable->setChecked(true);
    m_authority = authority;
    // The page opens the same dialog object each time, so the entries of the last use, passwords
    // included, are emptied here.
    ui->lineEditUserName->clear();
    ui->lineEditUserPassword->clear();
    ui->lineEditConfirmPassword->clear();
    ui->lineEditDescribe->clear();
    const DeviceUserRecord info(infoBuffer());
    {
        // Keeps clear and addItem from running onGroupNameChanged while the list is being filled.
        const QSignalBlocker block(ui->comboBoxGroup);
        ui->comboBoxGroup->clear();
        for (int j = 0; j < info.groupCount(); ++j) {
            const QString name = R::text(info.group(j), R::GroupName);
            ui->comboBoxGroup->addItem(name, name);
        }
        ui->comboBoxGroup->setCurrentIndex(0);
    }
    // Without groups the index is -1 and onGroupNameChanged returns at once, so rows of an earlier
    // load would stay if they were not removed here.
    m_rights->removeRows(0, m_rights->rowCount());
    // The blocker swallowed the index change, so the first group's rights have to be shown by
    // hand.
    onGroupNameChanged(ui->comboBoxGroup->currentIndex());
    return 1;
}

void CUserManagerAddUser::onGroupNameChanged(int index)
{
    if (index < 0 || !infoBuffer())
        return;
    const DeviceUserRecord info(infoBuffer());
    const QStringList rights = R::rights(info.group(index), R::GroupRightNum, R::GroupRights);
    QStringList display;
    for (const QString &r : rights)
        display.append(m_authority.displayOf(r));
    UserRightsTable::fill(m_rights, display, false);
    QStringList known;
    for (int k = 0; k < info.rightCount(); ++k)
        known.append(info.right(k));
    // Only rights that the record itself lists start ticked. If the group grants A and X and the
    // record knows A and B, row 0 is ticked and row 1 is not.
    for (int i = 0; i < rights.size(); ++i)
        UserRightsTable::setTicked(m_rights, i, known.contains(rights[i]));
}

void CUserManagerAddUser::onIsSelectAll(int state)
{
    UserRightsTable::setAllTicked(m_rights, state == Qt::Checked);
}

void CUserManagerAddUser::onbtnOK()
{
    if (!R::validName(ui->lineEditUserName->text())) {
        FancyMessageBox::showMessage(
            tr("User name can not contain .[ ] %\\ can not begin with &, also can not be empty"));
        return;
    }
    if (ui->lineEditUserPassword->text() != ui->lineEditConfirmPassword->text()) {
        FancyMessageBox::showMessage(tr("The Password is not the same with the Confirm Password !"));
        return;
    }
    // Without a group there are no rights to give: nothing can be sent.
    const int group = ui->comboBoxGroup->currentIndex();
    if (!requestBuffer() || !infoBuffer() || group < 0) {
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    const DeviceUserRecord info(infoBuffer());
    // Read from the same group that filled the table, so row numbers fit. With group rights A, B,
    // C and rows 0 and 2 ticked, A and C are sent; the size test drops a row that has no right
    // behind it.
    const QStringList groupRights = R::rights(info.group(group), R::GroupRightNum, R::GroupRights);
    QStringList rights;
    for (int row : UserRightsTable::tickedRows(m_rights))
        if (row < groupRights.size())
            rights.append(groupRights[row]);
    ConfigRecord request(requestBuffer(), size_t(requestLength()));
    DeviceText::write(request, R::UserMemo, R::TextWidth, ui->lineEditDescribe->text());
    DeviceText::write(request, R::UserName, R::TextWidth, ui->lineEditUserName->text());
    DeviceText::write(request, R::UserPassword, R::TextWidth, ui->lineEditUserPassword->text());
    // The group is sent by name, not by its index in the list.
    DeviceText::write(request, R::UserGroupName, R::TextWidth, ui->comboBoxGroup->currentData().toString());
    request.setUInt8(R::UserSharable, ui->checkBoxSharable->isChecked() ? 1 : 0);
    R::setRights(request, R::UserRightNum, R::UserRights, rights);
    // An account without rights is not sent; the dialog stays open with its entries for another
    // try.
    if (rights.isEmpty()) {
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    requestSent();
    emit sendRequest(Type, requestBuffer(), requestLength());
}

void CUserManagerAddUser::onUpdateAddUserResult(int nResult)
{
    FancyMessageBox::showMessage(
        R::answerText("CUserManagerAddUser", nResult, QT_TR_NOOP("Add User Success!"), QT_TR_NOOP("Add User Failed!")));
    requestAnswered();
    // A result of 0 or below leaves the dialog open with the typed fields intact.
    if (nResult > 0) {
        // The password is not kept past the account's creation.
        clearRequest();
        accept();
    }
}
