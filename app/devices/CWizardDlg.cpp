#include "CWizardDlg.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CWaitingWidget.h"
#include "DeviceFormRules.h"
#include "DeviceInputCheck.h"
#include "DevicesLog.h"
#include "FixedText.h"
#include "IniFile.h"
#include "ResultText.h"
#include "ui_CWizardDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

CWizardDlg::CWizardDlg(QWidget *parent)
    : QDialog(parent, (Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint),
      m_ui(new Ui::CWizardDlg)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("WizardDlg"));
    m_ui->toolButtonNext->setObjectName(QStringLiteral("CommonToolButton"));
    m_ui->toolButtonCancel->setObjectName(QStringLiteral("CommonToolButton"));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.x() + (desktop.width() - width()) / 2, desktop.y() + (desktop.height() - height()) / 2);
    }

    m_waiting = new CWaitingWidget(CMainIni::getWizardWaitTime(),
                                   tr("Please wait for the program to automatically add nearby devices"));
    connect(m_waiting, &CWaitingWidget::sig_timeout, this, &CWizardDlg::onAddAllNearbyDevice);
    connect(m_ui->toolButtonCancel, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_ui->toolButtonNext, &QToolButton::clicked, this, &CWizardDlg::onNext);
    connect(m_ui->checkBoxDontShow, &QCheckBox::stateChanged, this, &CWizardDlg::onNextDontShowStateChanged);
}

CWizardDlg::~CWizardDlg()
{
    delete m_waiting;
}

void CWizardDlg::onNext()
{
    if (m_ui->radioButtonAutoAdd->isChecked()) {
        const int answer = CMessageBox::warning(
            QApplication::activeWindow(), tr("Prompt"),
            tr("This operation may modify the device's IP address,whether to continue?"), tr("Yes"), tr("No"));
        if (answer != 0) {
            accept();
        } else {
            allowAutoModifyIp();
            hide();
            m_waiting->startCountdown();
            // The countdown's end adds the devices before this returns.
            m_waiting->exec();
        }
    } else if (m_ui->radioButtonManualAdd->isChecked()) {
        hide();
    }
    emit sig_action(DeviceManagerFunction);
}

// The logged-in user's own setting; the library gets it at the next start.
void CWizardDlg::allowAutoModifyIp()
{
    Halvo_UserInfo user{};
    CGlobalLogic::Instance()->getLoginedUser(&user);
    const QString name = FixedText::read(user.Name);
    // Without a user there is no file of theirs to write.
    if (name.isEmpty())
        return;
    IniFile ini(CMainIni::userSettingsPath(name));
    SettingsKeys::write(ini, SettingsKeys::AutoModifyIp, true);
}

void CWizardDlg::onAddAllNearbyDevice()
{
    QStandardItemModel *found = CModelManager::Instance()->getModel(5);
    if (!found)
        return;
    QStringList skipped;
    const int count = found->rowCount();
    // A removed row steps back one, so the row that took its place is next;
    // the rows left bound the walk as well, so it never reads past the end.
    for (int row = 0; row < count && row < found->rowCount(); ++row) {
        QStandardItem *item = found->item(row, 0);
        if (!item)
            continue;
        const QString address = item->data(DeviceRole::role(10)).toString();
        const int port = item->data(DeviceRole::role(11)).toInt();
        const QString serial = item->data(DeviceRole::role(12)).toString();
        const int vendor = item->data(DeviceRole::Vendor).toInt();
        const QString user = item->data(DeviceRole::role(18)).toString();
        const QString password = item->data(DeviceRole::role(19)).toString();
        const QStandardItem *groupItem = found->item(row, 4);
        const int group = groupItem ? groupItem->data(DeviceRole::Group).toInt() : 0;
        // A search answer is outside input: it passes the checks a typed device passes.
        if (!DeviceInputCheck::isValidName(serial) || !DeviceInputCheck::isFieldText(user) ||
            !(DeviceInputCheck::isIPv4(address) || DeviceInputCheck::isIPv6(address))) {
            skipped << tr("%1: its search answer is not a valid device").arg(address);
            continue;
        }
        const auto add = [&](const QString &name) {
            return CGlobalLogic::Instance()->addDevice(group, HalvoLogin_SearchKnown, address, port, QString(), user,
                                                       password, name, vendor, 1,
                                                       DeviceFormRules::searchedDeviceType(address), 1);
        };
        int id = add(serial);
        // Devices of one make often answer with the same default serial, and
        // the serial is only the device's name: the device at another address
        // is another device, named after its address instead.
        if (id == HALVO_CLIENT_ERROR_DEVICE_NAMEHASEXIST && serial != address)
            id = add(address);
        if (id > 0) {
            found->removeRow(row);
            --row;
        } else {
            skipped << address + QStringLiteral(": ") + ResultText::general(id);
        }
    }
    if (skipped.isEmpty())
        return;
    qCWarning(lcDevices).noquote() << "Wizard: devices not added:" << skipped.join(QStringLiteral("; "));
    CMessageBox::information(QApplication::activeWindow(), tr("Prompt"),
                             tr("These devices were not added:") + QLatin1Char('\n') + skipped.join(QLatin1Char('\n')),
                             tr("Ok"));
}

void CWizardDlg::onNextDontShowStateChanged(int state)
{
    CMainIni::setShowWizard(state != Qt::Checked);
}
