/*
 * Moves a switch and an MTU between the record and the form, where the MTU can be edited only
 * while the switch is on. The MTU is saved in either state.
 */
#include "CNetKorvelCloudConfig.h"

#include "ui_CNetKorvelCloudConfig.h"

#include "ConfigLog.h"

#include <QIntValidator>

namespace {

// Byte offsets in the record: the switch is a single byte, the MTU a 4-byte integer at 4 to 7.
enum Offset : size_t
{
    Enable = 0,
    Mtu = 4,
};

} // namespace

CNetKorvelCloudConfig::CNetKorvelCloudConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetKorvelCloudConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetKorvelCloudConfig"));
    ui->setupUi(this);
    ui->lineEditMTU->setValidator(new QIntValidator(0, 65535, this));
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnabe, &QCheckBox::stateChanged, this, &CNetKorvelCloudConfig::onCheckEnabledChanged);
}

CNetKorvelCloudConfig::~CNetKorvelCloudConfig() = default;

void CNetKorvelCloudConfig::onCheckEnabledChanged(int state)
{
    ui->lineEditMTU->setEnabled(state != 0);
}

void CNetKorvelCloudConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update Korvel Cloud Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    ui->checkBoxEnabe->setChecked(on);
    // Set directly as well, because setChecked sends no signal when the box already had this
    // state.
    ui->lineEditMTU->setEnabled(on);
    // Shown as the device keeps it, also outside the edit's range.
    ui->lineEditMTU->setText(QString::number(r.int32(Mtu)));
}

bool CNetKorvelCloudConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnabe->isChecked() ? 1 : 0);
    // An empty edit gives 0, and the largest number that can be typed, 65535, fits the signed
    // field.
    r.setInt32(Mtu, int32_t(ui->lineEditMTU->text().toUInt()));
    return true;
}
