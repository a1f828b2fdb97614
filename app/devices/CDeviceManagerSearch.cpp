// The search half of the device manager page: the network search, the
// found devices' group and address, and adding the checked ones.
#include "CDeviceManagerWidget.h"

#include "CChoiceGroupdlg.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSearchDeviceThread.h"
#include "DeviceFormRules.h"
#include "DeviceInputCheck.h"
#include "IniFile.h"
#include "ResultText.h"

#include <QCheckBox>
#include <QStandardItemModel>

// The stored search time is multiplied by 1000 for the thread, so a setting of 5 is passed as
// 5000. The last argument separates the two searches: 0 here, 1 in onIPV6Search.
void CDeviceManagerWidget::onSearchDevice()
{
    CSearchDeviceThread::startSearchDevice(CMainIni::value(SettingsKeys::SearchDeviceTime) * 1000, 0);
}

void CDeviceManagerWidget::onIPV6Search()
{
    CSearchDeviceThread::startSearchDevice(CMainIni::value(SettingsKeys::SearchDeviceTime) * 1000, 1);
}

// Nothing is left to do here: the search button and the table follow searchStateChanged, which the
// constructor connects to their setDisabled.
void CDeviceManagerWidget::onSearchDeviceEnded() {}

void CDeviceManagerWidget::onSelectAllSearchDevices(int state)
{
    setAllChecked(searchModel(), state);
}

// Called through the group dialog's choiceGroupInfo signal. The value outlives the dialog, and
// onAddSearchedDevice uses it for each row it adds.
void CDeviceManagerWidget::onUpdataGroupInfo(long group)
{
    m_chosenGroup = group;
}

void CDeviceManagerWidget::onEnableSearchShowAddedDevices(int state)
{
    CSearchDeviceThread::getSearchDeviceThread()->setShowAdded(state != 0);
}

void CDeviceManagerWidget::onEnableAutoModDeviceIP(int state)
{
    // The library gets the new value at once, and the ini file of the logged-in user keeps it for
    // the constructor to read when the page is next built.
    CGlobalLogic::Instance()->enableAutoModDeviceIP(state != 0);
    IniFile(userSettingsPath()).setValue(QString::fromLatin1(SettingsKeys::AutoModifyIp.path), state != 0);
}

void CDeviceManagerWidget::onAddSearchedDevice()
{
    QStandardItemModel *model = searchModel();
    if (!hasCheckedRow(model)) {
        toast(tr("Please select one item in the above!"));
        return;
    }
    if (!chooseGroup())
        return;

    CModelManager *models = CModelManager::Instance();
    CGlobalLogic *facade = CGlobalLogic::Instance();
    // A return inside this function ends the work on one row, not the walk, so a bad device does
    // not stop the ones after it.
    walkCheckedRows(model, [&](QStandardItem *first, int row) {
        const QString name = model->item(row, 1) ? model->item(row, 1)->text() : QString();
        const QString address = first->data(DeviceRole::role(10)).toString();
        const int port = first->data(DeviceRole::role(11)).toInt();
        const int vendor = first->data(DeviceRole::Vendor).toInt();
        const QString user = first->data(DeviceRole::role(18)).toString();
        const QString password = first->data(DeviceRole::role(19)).toString();
        const bool ipv6 = address.indexOf(QLatin1Char(':')) > 0;

        // What a device answers to a search is outside input: it passes the
        // checks typed input passes before it reaches the library.
        const bool addressOk = ipv6 ? DeviceInputCheck::isIPv6(address) : DeviceInputCheck::isIPv4(address);
        if (!DeviceInputCheck::isValidName(name) || !addressOk || !DeviceInputCheck::isPort(port)) {
            toast(tr("Invalid device name or address: %1").arg(address.left(DeviceFormRules::TextFieldBytes)));
            return;
        }
        // Login type 5 goes with an IPv6 address and -1 with an IPv4 one. A result above 0 counts
        // as added.
        const int result =
            facade->addDevice(int(m_chosenGroup), ipv6 ? 5 : -1, address, port, first->data(DeviceRole::Key).toString(),
                              user, password, name, vendor, 1, DeviceFormRules::searchedDeviceType(address), 1);
        if (result > 0) {
            // Removing the row from inside the walk is allowed: walkCheckedRows notices that the
            // item at this position changed and does not advance. The counter drops by one with
            // each removed row to stay in step with the table.
            models->removeModelRows(model, row);
            models->changeDevicesNum(CModelManager::SearchedCounter, -1);
            return;
        }
        toast(result == -100 ? tr("The device list is full!") : ResultText::general(result));
    });
    // Only the box: the rows that failed stay checked for another try.
    const QSignalBlocker quiet(m_searchSelectAll);
    m_searchSelectAll->setChecked(false);
}

void CDeviceManagerWidget::onIPSaved(int row, const QString &address, int port, const QString &mask,
                                     const QString &gateway)
{
    if (row < 0)
        return;
    QStandardItemModel *model = searchModel();
    QStandardItem *first = model->item(row, 0);
    if (!first)
        return;
    const QString oldAddress = first->data(DeviceRole::role(10)).toString();
    QStandardItem *nameItem = model->item(row, 1);
    // A name equal to the old address follows the address to its new value, while a name that
    // differs from it is kept. The old address must therefore be read before the roles are
    // overwritten below.
    if (address != oldAddress && nameItem && nameItem->text() == oldAddress)
        nameItem->setText(address);
    if (QStandardItem *ip = model->item(row, 3)) {
        ip->setData(address, DeviceRole::role(10));
        ip->setData(port, DeviceRole::role(11));
        ip->setData(mask, DeviceRole::role(34));
        ip->setData(gateway, DeviceRole::role(35));
        ip->setText(QStringLiteral("%1:%2").arg(address).arg(port));
    }
    // Column 0 needs its own copy, because onAddSearchedDevice reads address and port from there
    // and not from column 3.
    first->setData(address, DeviceRole::role(10));
    first->setData(port, DeviceRole::role(11));
}

bool CDeviceManagerWidget::chooseGroup()
{
    m_choiceGroupDialog->loadGroups();
    // 1 is QDialog::Accepted, so any other result makes onAddSearchedDevice stop before a device
    // is added.
    return runDialog(*m_choiceGroupDialog) == 1;
}
