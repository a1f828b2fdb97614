/*
 * Edits one account of the device's user record and sends the changed entry to the device. Control
 * runs down a cascade: load copies the record and lists the users, onUserNameChanged fills the
 * fields and the group list for the chosen user, and onGroupNameChanged rebuilds the rights table
 * for the chosen group. Row k of that table is right k of the group's entry, and onbtnOK relies on
 * this match to turn ticks back into right names. Both change handlers return early while there is
 * no record buffer.
 */
#include "CUserManagerModifyUser.h"

#include "ui_CUserManagerModifyUser.h"

#include "DeviceText.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"
#include "UserRightsTable.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

#include <cstring>

using R = DeviceUserRecord;

namespace {

// Offsets of the request: the old name, then the user entry.
constexpr size_t OldName = 0;
constexpr size_t User = 32;

} // namespace

CUserManagerModifyUser::CUserManagerModifyUser(QWidget *parent)
    : CDeviceUserDialog(parent), ui(std::make_unique<Ui::CUserManagerModifyUser>())
{
    ui->setupUi(this);
    centreOnDesktop();
    setUpButtons(ui->toolButtonModify, ui->toolButtonCancel);
    ui->checkBoxSelectAll->setChecked(false);
    ui->checkBoxSharable->setChecked(true);
    // The model has to exist before the connects below, because the handlers they attach work on
    // it.
    m_rights = UserRightsTable::setUp(ui->tableViewRight, "CUserManagerModifyUser");
    connect(ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerModifyUser::onIsSelectAll);
    connect(ui->comboBoxUserName, &QComboBox::currentIndexChanged, this, &CUserManagerModifyUser::onUserNameChanged);
    connect(ui->comboBoxGroup, &QComboBox::currentIndexChanged, this, &CUserManagerModifyUser::onGroupNameChanged);
}

CUserManagerModifyUser::~CUserManagerModifyUser() = default;

int CUserManagerModifyUser::load(int nDeviceID, int nChannel, int, const char *pInfo,
                                 const UserAuthorityList &authority)
{
    if (!pInfo)
        return 0;
    loadBuffers(R::InfoLength, R::ModifyUserLength);
    std::memcpy(infoBuffer(), pInfo, size_t(R::InfoLength));
    m_device = nDeviceID;
    m_channel = nChannel;
    m_hideDefault = nChannel != -1;
    {
        // Blocked so that resetting the box does not run onIsSelectAll over the rows left from the
        // previous load.
        const QSignalBlocker selectAll(ui->checkBoxSelectAll);
        ui->checkBoxSelectAll->setChecked(false);
    }
    ui->checkBoxSharable->setChecked(true);
    m_authority = authority;
    const DeviceUserRecord info(infoBuffer());
    {
        // Filling the list would otherwise run onUserNameChanged on the way; the explicit call at
        // the end of load does it once, with the list complete.
        const QSignalBlocker block(ui->comboBoxUserName);
        ui->comboBoxUserName->clear();
        for (int i = 0; i < info.userCount(); ++i) {
            const QString name = R::text(info.user(i), R::UserName);
            if (m_hideDefault && name == QLatin1String("default"))
                continue;
            // The item data is the index in the record, which differs from the list row once
            // "default" is skipped: with "default" at record index 0, the user at index 1 stands
            // in row 0 and carries 1.
            ui->comboBoxUserName->addItem(name, i);
        }
        ui->comboBoxUserName->setCurrentIndex(0);
    }
    // Emptied here too, because with no user listed the index is -1 and onUserNameChanged returns
    // before the table is touched.
    m_rights->removeRows(0, m_rights->rowCount());
    onUserNameChanged(ui->comboBoxUserName->currentIndex());
    return 1;
}

void CUserManagerModifyUser::onUserNameChanged(int index)
{
    if (index < 0 || !infoBuffer())
        return;
    const int u = ui->comboBoxUserName->itemData(index).toInt();
    if (u < 0)
        return;
    const DeviceUserRecord info(infoBuffer());
    const ConfigRecord user = info.user(u);
    ui->lineEditUser->setText(R::text(user, R::UserName));
    ui->lineEditDescribe->setText(R::text(user, R::UserMemo));
    // The account's own sharing, so that a change of its name or rights
    // does not turn sharing on by the way.
    ui->checkBoxSharable->setChecked(user.uint8(R::UserSharable) != 0);
    const QString groupName = R::text(user, R::UserGroupName);
    // A group name that matches no group of the record leaves the first group selected.
    int g = 0;
    {
        const QSignalBlocker block(ui->comboBoxGroup);
        ui->comboBoxGroup->clear();
        for (int j = 0; j < info.groupCount(); ++j) {
            const QString name = R::text(info.group(j), R::GroupName);
            ui->comboBoxGroup->addItem(name, name);
            if (name == groupName)
                g = j;
        }
        // Without groups the index stays -1, and onGroupNameChanged then only empties the table.
        ui->comboBoxGroup->setCurrentIndex(info.groupCount() > 0 ? g : -1);
    }
    onGroupNameChanged(ui->comboBoxGroup->currentIndex());
}

int CUserManagerModifyUser::chosenUser() const
{
    const DeviceUserRecord info(infoBuffer());
    const QString current = ui->comboBoxUserName->currentText();
    // The loop does not stop at a match, so of several users with the same name the last one is
    // returned. The index kept as item data is the fallback when no name matches.
    int found = -1;
    for (int i = 0; i < info.userCount(); ++i)
        if (R::text(info.user(i), R::UserName) == current)
            found = i;
    if (found >= 0)
        return found;
    return ui->comboBoxUserName->currentIndex() < 0 ? -1 : ui->comboBoxUserName->currentData().toInt();
}

void CUserManagerModifyUser::onGroupNameChanged(int index)
{
    // Cleared ahead of the checks, so that a missing user or group shows no rights instead of
    // those of the previous choice.
    m_rights->removeRows(0, m_rights->rowCount());
    if (index < 0 || ui->comboBoxUserName->currentIndex() < 0 || !infoBuffer())
        return;
    const DeviceUserRecord info(infoBuffer());
    // The group list skips no entry, so its row is also the group's index in the record.
    const QStringList rights = R::rights(info.group(index), R::GroupRightNum, R::GroupRights);
    QStringList display;
    for (const QString &r : rights)
        display.append(m_authority.displayOf(r));
    UserRightsTable::fill(m_rights, display, false);
    // Only the group's rights have rows. A right that the user holds but the group lacks is not
    // shown, and therefore is not part of the request either.
    const QStringList held = R::rights(info.user(chosenUser()), R::UserRightNum, R::UserRights);
    for (int k = 0; k < rights.size(); ++k)
        UserRightsTable::setTicked(m_rights, k, held.contains(rights[k]));
}

void CUserManagerModifyUser::onIsSelectAll(int state)
{
    // Any state other than fully checked clears the ticks.
    UserRightsTable::setAllTicked(m_rights, state == Qt::Checked);
}

void CUserManagerModifyUser::onbtnOK()
{
    if (!R::validName(ui->lineEditUser->text())) {
        FancyMessageBox::showMessage(
            tr("User name can not contain .[ ] %\\ can not begin with &, also can not be empty"));
        return;
    }
    // No user listed: there is no account to change.
    const int group = ui->comboBoxGroup->currentIndex();
    if (ui->comboBoxUserName->currentIndex() < 0 || !infoBuffer() || !requestBuffer())
        return;
    const DeviceUserRecord info(infoBuffer());
    const QStringList groupRights = R::rights(info.group(group), R::GroupRightNum, R::GroupRights);
    QStringList rights;
    // Rows become names by their position; a row past the group's list has no name and is passed
    // over.
    for (int row : UserRightsTable::tickedRows(m_rights))
        if (row < groupRights.size())
            rights.append(groupRights[row]);
    ConfigRecord request(requestBuffer(), size_t(requestLength()));
    // A second view of the same buffer, shifted by 32 bytes so that the offsets of a user entry
    // apply: UserName at 6468 lands at byte 6500 of the request. The sizes add up to 32 + 6536 =
    // 6568, ModifyUserLength.
    ConfigRecord user(requestBuffer() + User, size_t(R::UserLength));
    // The name as listed goes in front to tell which account is meant; the possibly changed name
    // goes into the entry.
    DeviceText::write(request, OldName, R::TextWidth, ui->comboBoxUserName->currentText());
    DeviceText::write(user, R::UserGroupName, R::TextWidth, ui->comboBoxGroup->currentData().toString());
    DeviceText::write(user, R::UserMemo, R::TextWidth, ui->lineEditDescribe->text());
    DeviceText::write(user, R::UserName, R::TextWidth, ui->lineEditUser->text());
    // The form has no control for this flag, so it is carried over from the user's entry in the
    // record.
    user.setUInt8(R::UserReserved, info.user(ui->comboBoxUserName->currentData().toInt()).uint8(R::UserReserved));
    user.setUInt8(R::UserSharable, ui->checkBoxSharable->isChecked() ? 1 : 0);
    R::setRights(user, R::UserRightNum, R::UserRights, rights);
    // Checked after the fields are filled in: the buffer has then changed, but nothing is sent and
    // the dialog stays open.
    if (rights.isEmpty()) {
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    requestSent();
    emit sendRequest(Type, requestBuffer(), requestLength());
}

void CUserManagerModifyUser::onUpdateModifyUserResult(int nResult)
{
    FancyMessageBox::showMessage(R::answerText("CUserManagerModifyUser", nResult, QT_TR_NOOP("Modify User Success!"),
                                               QT_TR_NOOP("Modify User Failed!")));
    requestAnswered();
    if (nResult > 0)
        accept();
}
