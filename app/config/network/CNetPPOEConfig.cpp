/*
 * Edits a dial-up switch, a user name, a password and an address held at fixed places in one
 * record. readRecord fills the widgets and then settles which edits are usable, while
 * onCheckEnabledChanged does so when the box changes. writeRecord stores all four values, whether
 * or not the switch is on.
 */
#include "CNetPPOEConfig.h"

#include "ui_CNetPPOEConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"
#include "NetAddress.h"

namespace {

// The two texts lie back to back: 76 + 64 = 140. The password ends at 204, and the address takes
// the last four bytes, 208 to 211.
enum Offset : size_t
{
    Enable = 0,
    UserName = 76,
    Password = 140,
    TextWidth = 64,
    Address = 208,
};

} // namespace

CNetPPOEConfig::CNetPPOEConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetPPOEConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPPOEConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPPOEConfig::onCheckEnabledChanged);
}

CNetPPOEConfig::~CNetPPOEConfig() = default;

void CNetPPOEConfig::onCheckEnabledChanged(int state)
{
    ui->lineEditUserName->setEnabled(state != 0);
    ui->lineEditPassword->setEnabled(state != 0);
    ui->lineEditIP->setEditEnabled(false);
}

void CNetPPOEConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update PPOE Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    ui->checkBoxEnable->setChecked(on);
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditPassword->setText(DeviceText::read(r, Password, TextWidth));
    NetAddress::show(ui->lineEditIP, r, Address);
    // These calls must follow setChecked, because the handler it can trigger enables both text
    // edits without regard to nResult and closes the address edit.
    ui->lineEditUserName->setEnabled(on && nResult != 0);
    ui->lineEditPassword->setEnabled(on && nResult != 0);
    ui->lineEditIP->setEditEnabled(on);
}

bool CNetPPOEConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text());
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassword->text());
    NetAddress::store(r, Address, ui->lineEditIP->text());
    return true;
}
