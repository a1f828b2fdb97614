/*
 * Builds the request that creates a device group or changes an existing one, working on its own
 * copy of the device's user record. load has to run first: it copies the record, fixes the mode
 * and sizes the request buffer, which onbtnOK then fills and emits. Row k of the rights table
 * stands for right k of the record, and filling, ticking and collecting all rely on that match.
 * The two result slots share answer, which closes the dialog only for a result above 0.
 */
#include "CUserManagerAddGroup.h"

#include "ui_CUserManagerAddGroup.h"

#include "DeviceText.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"
#include "UserRightsTable.h"

#include <QSignalBlocker>
#include <QStandardItemModel>

#include <cstring>

using R = DeviceUserRecord;

CUserManagerAddGroup::CUserManagerAddGroup(QWidget *parent)
    : CDeviceUserDialog(parent), ui(std::make_unique<Ui::CUserManagerAddGroup>())
{
    ui->setupUi(this);
    centreOnDesktop();
    setUpButtons(ui->toolButtonOK, ui->toolButtonCancel);
    m_rights = UserRightsTable::setUp(ui->tableViewRight, "CUserManagerAddGroup");
    connect(ui->comboBoxGroupName, &QComboBox::currentIndexChanged, this, &CUserManagerAddGroup::onGroupNameChanged);
    connect(ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, &CUserManagerAddGroup::onIsSelectAll);
}

CUserManagerAddGroup::~CUserManagerAddGroup() = default;

int CUserManagerAddGroup::load(int nDeviceID, int nChannel, int nMode, const char *pInfo,
                               const UserAuthorityList &authority)
{
    if (!pInfo)
        return 0;
    m_device = nDeviceID;
    m_channel = nChannel;
    // Any mode other than 58 counts as adding, so a value of 0 ends up as 56. This must come
    // before loadBuffers, because the request size depends on it.
    m_mode = nMode == ModifyType ? ModifyType : AddType;
    loadBuffers(R::InfoLength, m_mode == ModifyType ? R::ModifyGroupLength : R::GroupLength);
    // pInfo must hold at least InfoLength bytes. The private copy keeps the dialog's indices
    // steady when the page re-reads its own record.
    std::memcpy(infoBuffer(), pInfo, size_t(R::InfoLength));
    m_authority = authority;
    // Lives until load returns, so unticking the box does not run onIsSelectAll.
    const QSignalBlocker selectAll(ui->checkBoxSelectAll);
    ui->checkBoxSelectAll->setChecked(false);
    const DeviceUserRecord info(infoBuffer());
    QStringList display;
    for (int k = 0; k < info.rightCount(); ++k)
        display.append(m_authority.displayOf(info.right(k)));
    UserRightsTable::fill(m_rights, display, true);
    {
        // clear and addItem change the current index; unblocked, they would run onGroupNameChanged
        // on a half-filled list.
        const QSignalBlocker block(ui->comboBoxGroupName);
        ui->comboBoxGroupName->clear();
        if (m_mode == ModifyType)
            for (int j = 0; j < info.groupCount(); ++j) {
                const QString name = R::text(info.group(j), R::GroupName);
                ui->comboBoxGroupName->addItem(name, name);
            }
    }
    ui->labelGroupName->setVisible(m_mode == ModifyType);
    ui->comboBoxGroupName->setVisible(m_mode == ModifyType);
    if (m_mode == ModifyType) {
        ui->comboBoxGroupName->setCurrentIndex(0);
        // With groups listed, addItem has already made entry 0 current, so setCurrentIndex emits
        // nothing and the fields need this direct call.
        onGroupNameChanged(0);
    } else {
        ui->lineEditGroup->clear();
        ui->lineEditDescribe->clear();
    }
    return 1;
}

void CUserManagerAddGroup::onGroupNameChanged(int index)
{
    if (index < 0 || m_mode != ModifyType || !infoBuffer())
        return;
    const DeviceUserRecord info(infoBuffer());
    const ConfigRecord group = info.group(index);
    ui->lineEditGroup->setText(R::text(group, R::GroupName));
    ui->lineEditDescribe->setText(R::text(group, R::GroupMemo));
    const QStringList granted = R::rights(group, R::GroupRightNum, R::GroupRights);
    // Every row is set, so ticks of the group shown before go away. With record rights A, B, C and
    // a group granting C and A, rows 0 and 2 are ticked and row 1 is cleared.
    for (int k = 0; k < m_rights->rowCount(); ++k)
        UserRightsTable::setTicked(m_rights, k, granted.contains(info.right(k)));
}

void CUserManagerAddGroup::onIsSelectAll(int state)
{
    UserRightsTable::setAllTicked(m_rights, state == Qt::Checked);
}

void CUserManagerAddGroup::onbtnOK()
{
    if (!R::validName(ui->lineEditGroup->text())) {
        FancyMessageBox::showMessage(
            tr("Group name can not contain .[ ] %\\ can not begin with &, also can not be empty"));
        return;
    }
    if (!requestBuffer() || !infoBuffer())
        return;
    const DeviceUserRecord info(infoBuffer());
    QStringList rights;
    for (int k : UserRightsTable::tickedRows(m_rights))
        rights.append(info.right(k));
    ConfigRecord request(requestBuffer(), size_t(requestLength()));
    // Both records write into the request buffer. When adding, the group entry starts at offset 0.
    ConfigRecord group = request;
    if (m_mode == ModifyType) {
        // The old name goes in front so that the name field can carry a new one. Renaming "user"
        // to "staff" puts "user" at offset 0 and "staff" inside the entry that begins at
        // TextWidth.
        DeviceText::write(request, 0, R::TextWidth, ui->comboBoxGroupName->currentData().toString());
        group = ConfigRecord(requestBuffer() + R::TextWidth, size_t(R::GroupLength));
    }
    DeviceText::write(group, R::GroupMemo, R::TextWidth, ui->lineEditDescribe->text());
    DeviceText::write(group, R::GroupName, R::TextWidth, ui->lineEditGroup->text());
    R::setRights(group, R::GroupRightNum, R::GroupRights, rights);
    if (rights.isEmpty()) {
        FancyMessageBox::showMessage(tr("Empty Authority"));
        return;
    }
    // Comes before the emit because a directly connected receiver runs inside it. The mode doubles
    // as the request type.
    requestSent();
    emit sendRequest(m_mode, requestBuffer(), requestLength());
}

void CUserManagerAddGroup::answer(int nResult, const char *success, const char *failed)
{
    FancyMessageBox::showMessage(R::answerText("CUserManagerAddGroup", nResult, success, failed));
    requestAnswered();
    if (nResult > 0)
        accept();
}

void CUserManagerAddGroup::onUpdateAddGroupResult(int nResult)
{
    answer(nResult, QT_TR_NOOP("Add Group Success!"), QT_TR_NOOP("Add Group Failed!"));
}

void CUserManagerAddGroup::onUpdateModifyGroupResult(int nResult)
{
    answer(nResult, QT_TR_NOOP("Modify Group Success!"), QT_TR_NOOP("Modify Group Failed!"));
}
