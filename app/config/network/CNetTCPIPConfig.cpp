/*
 * Presents the network record for editing and checks the result before it may be saved. readRecord
 * rebuilds the controls and relies on the check box slots to lock the address edits. writeRecord
 * stores each address in the record, reads it back in host order for the mask and gateway tests,
 * and returns false after a message when a value is refused. The port edits correct themselves
 * while text changes, and conflicts between ports are tested once at save time.
 */
#include "CNetTCPIPConfig.h"

#include "ui_CNetTCPIPConfig.h"

#include "CConfigTarget.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"
#include "NetAddress.h"
#include "NetPorts.h"

#include <QIntValidator>

namespace {

// Byte positions in the record. The Supported bytes decide which boxes are visible and the On
// bytes whether they are ticked. MacWidth is a size: the text runs from 117 up to DhcpOn at 152,
// which makes 35 bytes.
enum Offset : size_t
{
    DhcpSupported = 0,
    AdapSupported = 1,
    OnvifProtectSupported = 5,
    Ip = 72,
    Mask = 76,
    Gateway = 80,
    TransPolicy = 112,
    HighSpeedDownload = 116,
    Mac = 117,
    MacWidth = 152 - 117,
    DhcpOn = 152,
    AdapOn = 317,
    PrimaryDns = 320,
    SecondaryDns = 324,
    OnvifProtectOn = 3020,
};

constexpr int IpCamera = 2;

} // namespace

CNetTCPIPConfig::CNetTCPIPConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetTCPIPConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetTCPIPConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    // One validator serves all three port edits, so it belongs to the page and not to one of them.
    // It admits 0, and it does not check text placed by setText.
    m_portValidator = new QIntValidator(0, 65535, this);
    for (QLineEdit *edit : {ui->lineEditTCPPort, ui->lineEditHttpPort, ui->lineEditOnvifPort})
        edit->setValidator(m_portValidator);
    connect(ui->checkBoxEnableDHCP, &QCheckBox::stateChanged, this, &CNetTCPIPConfig::onEnableDHCP);
    connect(ui->checkBoxEnableADAP, &QCheckBox::stateChanged, this, &CNetTCPIPConfig::onEnableADAP);
    connect(ui->lineEditTCPPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onTCPPortChanged);
    connect(ui->lineEditHttpPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onHttpPortChanged);
    connect(ui->lineEditOnvifPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onOnvifPortChanged);
}

CNetTCPIPConfig::~CNetTCPIPConfig() = default;

// The address, mask and gateway can be typed only while both DHCP and ADAP are off; either one
// alone locks all three.
void CNetTCPIPConfig::setAddressEditsEnabled(bool dhcp, bool adap)
{
    for (QWidget *edit : {static_cast<QWidget *>(ui->lineEditIP), static_cast<QWidget *>(ui->lineEditSubmask),
                          static_cast<QWidget *>(ui->lineEditGateway)})
        edit->setEnabled(!dhcp && !adap);
}

// The new state of this box comes from the signal and the other box is asked directly, so clearing
// DHCP while ADAP is still ticked leaves the edits locked.
void CNetTCPIPConfig::onEnableDHCP(int state)
{
    setAddressEditsEnabled(state == Qt::Checked, ui->checkBoxEnableADAP->isChecked());
}

void CNetTCPIPConfig::onEnableADAP(int state)
{
    setAddressEditsEnabled(ui->checkBoxEnableDHCP->isChecked(), state == Qt::Checked);
}

// setText emits textChanged again, so this slot re-enters itself with the corrected text. The
// comparison ends that: once corrected() returns its input unchanged, nothing more is set. The
// other two port slots work the same way.
void CNetTCPIPConfig::onTCPPortChanged(const QString &text)
{
    if (const QString fixed = NetPorts::corrected(text, NetPorts::NegativeToOne); fixed != text)
        ui->lineEditTCPPort->setText(fixed);
}

void CNetTCPIPConfig::onHttpPortChanged(const QString &text)
{
    if (const QString fixed = NetPorts::corrected(text, NetPorts::NegativeToOne); fixed != text)
        ui->lineEditHttpPort->setText(fixed);
}

void CNetTCPIPConfig::onOnvifPortChanged(const QString &text)
{
    if (const QString fixed = NetPorts::corrected(text, NetPorts::NegativeToOne); fixed != text)
        ui->lineEditOnvifPort->setText(fixed);
}

void CNetTCPIPConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateTCPConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // Both boxes are cleared first so that ticking them below is a real change. If DHCP was on
    // before and is on again, setChecked(true) alone would emit nothing, and the address edits
    // just enabled by setChildWidgetsEnabled would stay open.
    ui->checkBoxEnableDHCP->setChecked(false);
    ui->checkBoxEnableADAP->setChecked(false);
    ui->comboBoxInterfaces->clear();
    ui->comboBoxInterfaces->addItem(tr("Wired Interface"));
    ui->comboBoxInterfaces->setEnabled(false);

    // Hiding a box does not stop its value being loaded: writeRecord saves hidden boxes too, so
    // the On byte has to be in the box even when the option is not offered.
    ui->checkBoxEnableDHCP->setHidden(r.uint8(DhcpSupported) == 0);
    ui->checkBoxEnableDHCP->setChecked(r.uint8(DhcpOn) != 0);
    ui->checkBoxEnableADAP->setHidden(r.uint8(AdapSupported) == 0);
    ui->checkBoxEnableADAP->setChecked(r.uint8(AdapOn) != 0);
    ui->checkBoxEnableOnvifProtect->setHidden(r.uint8(OnvifProtectSupported) == 0);
    ui->checkBoxEnableOnvifProtect->setChecked(r.uint8(OnvifProtectOn) != 0);

    NetAddress::show(ui->lineEditIP, r, Ip);
    NetAddress::show(ui->lineEditSubmask, r, Mask);
    NetAddress::show(ui->lineEditGateway, r, Gateway);
    NetAddress::show(ui->lineEditPrimaryDNS, r, PrimaryDns);
    NetAddress::show(ui->lineEditSecDNS, r, SecondaryDns);
    ui->lineEditTCPPort->setText(QString::number(r.int32(NetPorts::TcpPort)));
    ui->lineEditHttpPort->setText(QString::number(r.int32(NetPorts::HttpPort)));
    const bool onvif = r.uint8(NetPorts::OnvifSupported) != 0;
    ui->labelOnvifPort->setVisible(onvif);
    ui->lineEditOnvifPort->setVisible(onvif);
    // The port is loaded under the same condition that guards its store in writeRecord; without
    // support the edit is neither filled nor saved.
    if (onvif)
        ui->lineEditOnvifPort->setText(QString::number(r.int32(NetPorts::OnvifPort)));
    ui->lineEditMAC->setText(DeviceText::read(r, Mac, MacWidth));
    ui->checkBoxEnableHSD->setChecked(r.uint8(HighSpeedDownload) != 0);

    // The list is rebuilt on each read because its fourth item depends on the type of the current
    // device. It must be complete before load picks an entry from it.
    ui->comboBoxTransPolicy->clear();
    ui->comboBoxTransPolicy->addItems({tr("Adaptive"), tr("QualityPre"), tr("FluencyPre")});
    if (CConfigTarget::current().nDeviceType == IpCamera)
        ui->comboBoxTransPolicy->addItem(tr("TransMission"));
    ConfigListMapping::load(r, TransPolicy, ConfigListMapping::Int32, ui->comboBoxTransPolicy);
}

bool CNetTCPIPConfig::writeRecord()
{
    ConfigRecord r = record();
    // Shows the reason and yields false, so each failed check can leave writeRecord in one
    // statement.
    const auto refuse = [](const QString &message) {
        FancyMessageBox::showMessage(message);
        return false;
    };
    if (!NetAddress::store(r, Ip, ui->lineEditIP->text()))
        return refuse(tr("IP address error"));
    if (!NetAddress::store(r, Mask, ui->lineEditSubmask->text()))
        return refuse(tr("Submask address error"));
    // Read back from the record, so it must follow the store of Mask. Host order puts the first
    // part of the address in the top byte, as the bit tests below need.
    const uint32_t mask = NetAddress::hostOrder(r, Mask);
    if (!NetAddress::isContiguousMask(mask))
        return refuse(tr("SetSubMarkFailed"));
    if (!NetAddress::store(r, Gateway, ui->lineEditGateway->text()))
        return refuse(tr("Gateway address error"));
    // The address and gateway must agree in all bits the mask covers. With a mask of 0xFFFFFF00
    // they may differ in the last byte, while a difference in the third byte is refused.
    if ((NetAddress::hostOrder(r, Ip) & mask) != (NetAddress::hostOrder(r, Gateway) & mask))
        return refuse(tr("SetGatewayFailed"));
    if (!NetAddress::store(r, PrimaryDns, ui->lineEditPrimaryDNS->text()))
        return refuse(tr("DNS address error"));
    if (!NetAddress::store(r, SecondaryDns, ui->lineEditSecDNS->text()))
        return refuse(tr("DNS address error"));

    r.setUInt8(DhcpOn, ui->checkBoxEnableDHCP->isChecked() ? 1 : 0);
    r.setUInt8(AdapOn, ui->checkBoxEnableADAP->isChecked() ? 1 : 0);
    r.setInt32(NetPorts::TcpPort, ui->lineEditTCPPort->text().toInt());
    r.setInt32(NetPorts::HttpPort, ui->lineEditHttpPort->text().toInt());
    // Without ONVIF support the edit was not filled from this record, so storing it would replace
    // the port with unrelated text.
    if (r.uint8(NetPorts::OnvifSupported) != 0)
        r.setInt32(NetPorts::OnvifPort, ui->lineEditOnvifPort->text().toInt());
    // The check takes the ports from the record, so it has to come after they are stored.
    if (!NetPorts::checkConflict(r, "CNetTCPIPConfig"))
        return false;
    r.setUInt8(HighSpeedDownload, ui->checkBoxEnableHSD->isChecked() ? 1 : 0);
    ConfigListMapping::store(r, TransPolicy, ConfigListMapping::Int32, ui->comboBoxTransPolicy);
    r.setUInt8(OnvifProtectOn, ui->checkBoxEnableOnvifProtect->isChecked() ? 1 : 0);
    return true;
}
