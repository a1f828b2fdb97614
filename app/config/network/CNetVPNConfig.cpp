/*
 * Edits an account record whose server is given either by name and port or by address. The record
 * itself selects the form: readRecord shows the matching controls, and writeRecord tests the same
 * byte to decide which server fields to store. The account and the switch are saved in both cases.
 */
#include "CNetVPNConfig.h"

#include "ui_CNetVPNConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"
#include "NetAddress.h"

namespace {

// Byte positions, apart from TextWidth, the size shared by the three texts. The fields adjoin: 12
// + 64 = 76, 76 + 64 = 140, and after the four bytes of Address2, 144 + 64 = 208.
enum Offset : size_t
{
    ServerNameMode = 0,
    Enable = 4,
    Address1 = 8,
    UserName = 12,
    Password = 76,
    Address2 = 140,
    ServerName = 144,
    Port = 208,
    TextWidth = 64,
};

} // namespace

CNetVPNConfig::CNetVPNConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetVPNConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetVPNConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    for (QLineEdit *edit : {ui->lineEditPassword, ui->lineEditServerName, ui->lineEditUserName})
        edit->setMaxLength(64);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetVPNConfig::onStateChanged);
}

CNetVPNConfig::~CNetVPNConfig() = default;

// Locks the account and host address edits while the box is clear. The server name, port and
// lineEditIPAddress are not governed by it.
void CNetVPNConfig::onStateChanged(int state)
{
    for (QLineEdit *edit : {ui->lineEditUserName, ui->lineEditPassword, ui->lineEditHostIP})
        edit->setEnabled(state == Qt::Checked);
}

void CNetVPNConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetVPNConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // No control changes this byte, so the layout chosen here still holds when writeRecord reads
    // it again.
    const bool byName = r.uint8(ServerNameMode) != 0;
    ui->labelHostIP->setVisible(!byName);
    ui->lineEditHostIP->setVisible(!byName);
    for (QWidget *w : {static_cast<QWidget *>(ui->labelServerName), static_cast<QWidget *>(ui->lineEditServerName),
                       static_cast<QWidget *>(ui->labelPort), static_cast<QWidget *>(ui->lineEditPort)})
        w->setVisible(byName);
    if (byName) {
        ui->lineEditServerName->setText(DeviceText::read(r, ServerName, TextWidth));
        ui->lineEditPort->setText(QString::number(r.int32(Port)));
        ui->lineEditPort->setEnabled(false);
    } else {
        // Clears what an earlier record with a server name may have left in the hidden edits.
        ui->lineEditServerName->clear();
        ui->lineEditPort->clear();
    }
    ui->checkBoxEnable->setChecked(r.uint8(Enable) != 0);
    ui->lineEditPassword->setText(DeviceText::read(r, Password, TextWidth));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditIPAddress->setText(NetAddress::text(r, Address2));
    ui->lineEditHostIP->setText(NetAddress::text(r, Address1));
    // Called directly because setChecked emits only on a change. If the box was already clear,
    // setChildWidgetsEnabled(true) above would otherwise leave the account edits open.
    onStateChanged(ui->checkBoxEnable->checkState());
}

bool CNetVPNConfig::writeRecord()
{
    ConfigRecord r = record();
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassword->text());
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text());
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    // Only the fields of the active form are stored; those of the other form keep the bytes that
    // were read.
    if (r.uint8(ServerNameMode) != 0) {
        DeviceText::write(r, ServerName, TextWidth, ui->lineEditServerName->text());
        r.setInt32(Port, ui->lineEditPort->text().toInt());
    } else {
        // Each address from the field that shows it.
        NetAddress::store(r, Address1, ui->lineEditHostIP->text());
        NetAddress::store(r, Address2, ui->lineEditIPAddress->text());
    }
    return true;
}
