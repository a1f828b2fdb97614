/*
 * Edits a single mobile connection record. readRecord copies the record's fields into the widgets,
 * and writeRecord copies the widgets back to the same offsets. The enable checkbox drives whether
 * the other editors can be used, through onstateChanged, which runs both on the user's click and
 * explicitly after a read.
 */
#include "CNet3GConfig.h"

#include "ui_CNet3GConfig.h"

#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "DeviceText.h"
#include "NetAddress.h"

namespace {

// Byte offsets in the record. The four texts lie back to back, 64 bytes each: 8 + 64 = 72, then
// 136, 200 and 264, where the address starts. Widening one would run into the next.
enum Offset : size_t
{
    Enable = 0,
    NetworkType = 4,
    AccessPoint = 8,
    DialNumber = 72,
    UserName = 136,
    Password = 200,
    Address = 264,
    TextWidth = 64,
};

} // namespace

CNet3GConfig::CNet3GConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNet3GConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNet3GConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->comboBoxWirelessType->addItems({tr("AUTO"), tr("TD-SCDMA"), tr("WCDMA"), tr("CDMA1X"), tr("GPRS"), tr("EVDO")});
    connect(ui->checkBoxEnableWireless, &QCheckBox::stateChanged, this, &CNet3GConfig::onstateChanged);
}

CNet3GConfig::~CNet3GConfig() = default;

void CNet3GConfig::onstateChanged(int state)
{
    // A partially checked state is ignored and leaves the editors as they are.
    if (state != Qt::Unchecked && state != Qt::Checked)
        return;
    const bool on = state == Qt::Checked;
    for (QWidget *w : {static_cast<QWidget *>(ui->comboBoxWirelessType), static_cast<QWidget *>(ui->lineEditWirelessAP),
                       static_cast<QWidget *>(ui->lineEditWirelessDialNum),
                       static_cast<QWidget *>(ui->lineEditUserName), static_cast<QWidget *>(ui->lineEditPassWord)})
        w->setEnabled(on);
    // The address editor has its own edit switch, so it is handled apart from the plain setEnabled
    // loop.
    ui->lineEditIPAddress->setEditEnabled(on);
}

void CNet3GConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update3GConfig";
    // Has to come before onstateChanged, whose finer choice of enabled editors this call could
    // otherwise override.
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    ui->checkBoxEnableWireless->setChecked(on);
    // Called directly because setChecked emits stateChanged only when the state changes; a record
    // with the same switch value as before would leave the editors unadjusted.
    onstateChanged(on ? Qt::Checked : Qt::Unchecked);
    ConfigListMapping::load(r, NetworkType, ConfigListMapping::Int32, ui->comboBoxWirelessType);
    ui->lineEditWirelessAP->setText(DeviceText::read(r, AccessPoint, TextWidth));
    ui->lineEditWirelessDialNum->setText(DeviceText::read(r, DialNumber, TextWidth));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditPassWord->setText(DeviceText::read(r, Password, TextWidth));
    NetAddress::show(ui->lineEditIPAddress, r, Address);
}

// Writes the known fields into the page's existing record, so bytes that no field here covers keep
// their values. The texts use the default NulPadded fill, which stores at most 63 bytes of each.
bool CNet3GConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnableWireless->isChecked() ? 1 : 0);
    ConfigListMapping::store(r, NetworkType, ConfigListMapping::Int32, ui->comboBoxWirelessType);
    DeviceText::write(r, AccessPoint, TextWidth, ui->lineEditWirelessAP->text());
    DeviceText::write(r, DialNumber, TextWidth, ui->lineEditWirelessDialNum->text());
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text());
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassWord->text());
    NetAddress::store(r, Address, ui->lineEditIPAddress->text());
    return true;
}
