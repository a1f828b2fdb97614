/*
 * Sends a group's own entry back to the device to have it deleted and stays ready for the next
 * deletion. load copies the record and lists its groups, so an index in the combo box is also the
 * group's index in the copy; both have to change together. onbtnOK remembers the index it sent,
 * and the result slot uses that, not the current selection, to remove the group from both.
 */
#include "CUserManagerDeleteGroup.h"

#include "ui_CUserManagerDeleteGroup.h"

#include "CMessageBox.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"

#include <QApplication>
#include <QSignalBlocker>

#include <cstring>

using R = DeviceUserRecord;

CUserManagerDeleteGroup::CUserManagerDeleteGroup(QWidget *parent)
    : CDeviceUserDialog(parent), ui(std::make_unique<Ui::CUserManagerDeleteGroup>())
{
    ui->setupUi(this);
    centreOnDesktop();
    setUpButtons(ui->toolButtonOK, ui->toolButtonCancel);
    // The memo field is hidden, though onGroupNameChanged still fills it.
    ui->labelDescribe->hide();
    ui->lineEditDescribe->hide();
    connect(ui->comboBoxGroup, &QComboBox::currentIndexChanged, this, &CUserManagerDeleteGroup::onGroupNameChanged);
}

CUserManagerDeleteGroup::~CUserManagerDeleteGroup() = default;

int CUserManagerDeleteGroup::load(int nDeviceID, int nChannel, int, const char *pInfo)
{
    if (!pInfo)
        return 0;
    loadBuffers(R::InfoLength, R::GroupLength);
    std::memcpy(infoBuffer(), pInfo, size_t(R::InfoLength));
    m_device = nDeviceID;
    m_channel = nChannel;
    // Forgets a request from an earlier use, so that a late answer cannot remove an entry from the
    // new list.
    m_sentIndex = -1;
    const DeviceUserRecord info(infoBuffer());
    {
        const QSignalBlocker block(ui->comboBoxGroup);
        ui->comboBoxGroup->clear();
        for (int j = 0; j < info.groupCount(); ++j) {
            const QString name = R::text(info.group(j), R::GroupName);
            ui->comboBoxGroup->addItem(name, name);
        }
        ui->comboBoxGroup->setCurrentIndex(0);
    }
    ui->lineEditGroupName->clear();
    ui->lineEditDescribe->clear();
    // The blocker held back the index change, so the first group is shown by this call. An empty
    // list gives -1 and leaves the fields cleared.
    onGroupNameChanged(ui->comboBoxGroup->currentIndex());
    return 1;
}

void CUserManagerDeleteGroup::onGroupNameChanged(int index)
{
    if (index < 0 || !infoBuffer())
        return;
    const ConfigRecord group = DeviceUserRecord(infoBuffer()).group(index);
    ui->lineEditGroupName->setText(R::text(group, R::GroupName));
    ui->lineEditDescribe->setText(R::text(group, R::GroupMemo));
}

void CUserManagerDeleteGroup::onbtnOK()
{
    const int index = ui->comboBoxGroup->currentIndex();
    if (index < 0 || !infoBuffer() || !requestBuffer())
        return; // no group to delete
    // Deleting a group cannot be undone on the device: ask first.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are you sure to delete this Group?"),
                              tr("Yes"), tr("No")) != 0)
        return;
    const ConfigRecord group = DeviceUserRecord(infoBuffer()).group(index);
    // Zeroed first, so no bytes of the previous request remain if the entry is shorter than the
    // buffer; the minimum keeps the copy within it.
    std::memset(requestBuffer(), 0, size_t(requestLength()));
    std::memcpy(requestBuffer(), group.data(), std::min(group.size(), size_t(requestLength())));
    // Stored before the emit, because an answer delivered inside it would already need the index.
    m_sentIndex = index;
    requestSent();
    emit sendRequest(Type, requestBuffer(), requestLength());
}

void CUserManagerDeleteGroup::onUpdateDeleteGroupResult(int nResult)
{
    requestAnswered();
    // Taken and reset ahead of the early returns, so one answer uses the index up whatever its
    // result.
    const int k = m_sentIndex;
    m_sentIndex = -1;
    // The two specific codes are negative, so they must be tested before the general failure check
    // below.
    if (nResult == -1013) {
        FancyMessageBox::showMessage(tr("It exists Users in this Group!"));
        return;
    }
    if (nResult == -1010) {
        FancyMessageBox::showMessage(tr("This Group is not existing!"));
        return;
    }
    if (nResult <= 0) {
        FancyMessageBox::showMessage(tr("Delete Group Failed!"));
        return;
    }
    FancyMessageBox::showMessage(tr("Delete Group Success!"));
    if (k < 0 || k >= ui->comboBoxGroup->count())
        return;
    // The entries behind the deleted one move down, up to the end of the
    // used part of the list (an entry without rights).
    const DeviceUserRecord info(infoBuffer());
    // Stopping at GroupRoom - 1 keeps i + 1 inside the list. With A, B, C and k = 1, C is copied
    // over B, then the empty entry 3 over entry 2, whose right count of 0 ends the loop and leaves
    // A, C.
    for (int i = k; i < R::GroupRoom - 1; ++i) {
        ConfigRecord to = info.group(i);
        const ConfigRecord from = info.group(i + 1);
        std::memcpy(to.data(), from.data(), size_t(R::GroupLength));
        if (to.int32(R::GroupRightNum) == 0)
            break;
    }
    {
        // removeItem can change the current index; the blocker leaves the refresh to the call
        // below.
        const QSignalBlocker block(ui->comboBoxGroup);
        ui->comboBoxGroup->removeItem(k);
        ui->comboBoxGroup->setCurrentIndex(0);
    }
    // The copy has already been shifted, so index 0 reads the new first group; after deleting
    // entry 0 that is the former entry 1.
    if (ui->comboBoxGroup->count() > 0)
        onGroupNameChanged(0);
    else
        ui->lineEditGroupName->clear();
}
