/*
 * Shows a record with one switch and three reported ports. readRecord displays the ports only when
 * the mapping is active, and writeRecord stores the switch alone, so the ports remain in the
 * record as the device gave them.
 */
#include "CNetUPNPConfig.h"

#include "ui_CNetUPNPConfig.h"

#include "ConfigLog.h"

#include <QIntValidator>

namespace {

// Two single bytes come first, then three 32-bit ports from offset 4; the last ends at 12 + 4 =
// 16, the record's length.
enum Offset : size_t
{
    Enable = 0,
    State = 1,
    HttpPort = 4,
    TcpPort = 8,
    MobilePort = 12,
};

} // namespace

CNetUPNPConfig::CNetUPNPConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetUPNPConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetUPNPConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->widgetPanel->setFixedSize(231, 231);
    ui->textBrowser->setText(tr("Make sure UPNP is running on rounter,before using this."));
    for (QLineEdit *edit : {ui->lineEditHttpPort, ui->lineEditTcpPort, ui->lineEditMobilePort}) {
        edit->setValidator(new QIntValidator(1, 65535, edit));
        edit->setEnabled(false);
    }
}

CNetUPNPConfig::~CNetUPNPConfig() = default;

void CNetUPNPConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateUPNPConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->checkBoxEnableUPNP->setChecked(r.uint8(Enable) != 0);
    // Both bytes must be set. With Enable 1 and State 0, the three edits show 0 whatever port
    // numbers the record holds.
    const bool mapped = r.uint8(Enable) != 0 && r.uint8(State) != 0;
    ui->lineEditHttpPort->setText(mapped ? QString::number(r.int32(HttpPort)) : QStringLiteral("0"));
    ui->lineEditTcpPort->setText(mapped ? QString::number(r.int32(TcpPort)) : QStringLiteral("0"));
    ui->lineEditMobilePort->setText(mapped ? QString::number(r.int32(MobilePort)) : QStringLiteral("0"));
}

bool CNetUPNPConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnableUPNP->isChecked() ? 1 : 0);
    return true;
}
