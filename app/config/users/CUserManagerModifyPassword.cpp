/*
 * Lets the operator pick a device account and sends the device a request to change its password.
 * load has to run first: it sets up the buffers, copies the user record and fills the user list.
 * onbtnOK then packs the entries into the request buffer and emits sendRequest, and
 * onUpdateModifyPasswordResult takes the device's answer and closes the dialog only on success.
 */
#include "CUserManagerModifyPassword.h"

#include "ui_CUserManagerModifyPassword.h"

#include "CMainIni.h"
#include "DeviceText.h"
#include "DeviceUserRecord.h"
#include "FancyMessageBox.h"

#include <cstring>

using R = DeviceUserRecord;

CUserManagerModifyPassword::CUserManagerModifyPassword(QWidget *parent)
    : CDeviceUserDialog(parent), ui(std::make_unique<Ui::CUserManagerModifyPassword>())
{
    ui->setupUi(this);
    centreOnDesktop();
    setUpButtons(ui->toolButtonOK, ui->toolButtonCancel);
}

CUserManagerModifyPassword::~CUserManagerModifyPassword() = default;

int CUserManagerModifyPassword::load(int nDeviceID, int nChannel, int, const char *pInfo)
{
    if (!pInfo)
        return -1;
    loadBuffers(R::InfoLength, R::ModifyPasswordLength);
    // The full 721972 bytes are copied whatever counts the record holds, so pInfo must point to at
    // least that many.
    std::memcpy(infoBuffer(), pInfo, size_t(R::InfoLength));
    m_device = nDeviceID;
    m_channel = nChannel;
    m_hideDefault = nChannel != -1;
    ui->lineEditOldPassword->clear();
    ui->lineEditNewPassword->clear();
    ui->lineEditConfirmPassword->clear();
    ui->comboBoxUserName->clear();
    const DeviceUserRecord info(infoBuffer());
    for (int i = 0; i < info.userCount(); ++i) {
        const QString name = R::text(info.user(i), R::UserName);
        if (m_hideDefault && name == QLatin1String("default"))
            continue;
        // The name is also the item data that onbtnOK reads back, so skipping "default" cannot
        // shift the choice to another account.
        ui->comboBoxUserName->addItem(name, name);
    }
    return 1;
}

void CUserManagerModifyPassword::onbtnOK()
{
    if (ui->lineEditNewPassword->text() != ui->lineEditConfirmPassword->text()) {
        FancyMessageBox::showMessage(tr("The New Password is not the same with the Confirm Password !"));
        return;
    }
    // No user listed: there is no account whose password could change.
    if (ui->comboBoxUserName->currentIndex() < 0 || !requestBuffer())
        return;
    const QString user = ui->comboBoxUserName->currentData().toString();
    // Set before the request goes out, so that isAdministrator already matches this request when
    // its answer arrives.
    m_administrator = user == CMainIni::value(SettingsKeys::DeviceAdminUser);
    ConfigRecord request(requestBuffer(), size_t(requestLength()));
    // Three fields of 32 bytes at 0, 32 and 64 fill the 96 bytes of ModifyPasswordLength exactly.
    DeviceText::write(request, 0, R::TextWidth, user);
    DeviceText::write(request, 32, R::TextWidth, ui->lineEditOldPassword->text());
    DeviceText::write(request, 64, R::TextWidth, ui->lineEditNewPassword->text());
    requestSent();
    emit sendRequest(Type, requestBuffer(), requestLength());
}

void CUserManagerModifyPassword::onUpdateModifyPasswordResult(int nResult)
{
    FancyMessageBox::showMessage(R::answerText("CUserManagerModifyPassword", nResult,
                                               QT_TR_NOOP("Modify Password Success!"),
                                               QT_TR_NOOP("Modify Password Failed!")));
    requestAnswered();
    if (nResult > 0) {
        // The passwords are not kept past their change.
        clearRequest();
        accept();
    }
}
