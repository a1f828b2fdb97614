/*
 * Moves the domain server settings between the record and the form. readRecord shows the fields
 * and matches their enabled state to the switch, and writeRecord stores them at the same offsets
 * whether the switch is on or off. onStateChanged serves both the user's click and the read.
 */
#include "CNetDomainServerSetConfig.h"

#include "ui_CNetDomainServerSetConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

namespace {

enum Offset : size_t
{
    Enable = 0,
    ServerName = 8,
    Port = 72,
    UserName = 76,
    // The password ends at 140 + 64 = 204; the remaining 24 of the record's 228 bytes are not
    // touched by this page.
    Password = 140,
    TextWidth = 64,
};

} // namespace

CNetDomainServerSetConfig::CNetDomainServerSetConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetDomainServerSetConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDomainServerSetConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetDomainServerSetConfig::onStateChanged);
}

CNetDomainServerSetConfig::~CNetDomainServerSetConfig() = default;

void CNetDomainServerSetConfig::onStateChanged(int state)
{
    // Compares with Checked, so a partially checked box would count as off.
    for (QLineEdit *edit : {ui->lineEditServerName, ui->lineEditHostPort, ui->lineEditUserName, ui->lineEditPassword})
        edit->setEnabled(state == Qt::Checked);
}

void CNetDomainServerSetConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update NetDomainServerSetConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->checkBoxEnable->setChecked(r.uint8(Enable) != 0);
    ui->lineEditServerName->setText(DeviceText::read(r, ServerName, TextWidth));
    ui->lineEditHostPort->setText(QString::number(r.int32(Port)));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditPassword->setText(DeviceText::read(r, Password, TextWidth));
    // The check box may not have changed, so its signal is not enough.
    onStateChanged(ui->checkBoxEnable->checkState());
}

bool CNetDomainServerSetConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    DeviceText::write(r, ServerName, TextWidth, ui->lineEditServerName->text());
    // Text that is not a whole number, an empty field included, is stored as port 0.
    r.setInt32(Port, ui->lineEditHostPort->text().toInt());
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text());
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassword->text());
    return true;
}
