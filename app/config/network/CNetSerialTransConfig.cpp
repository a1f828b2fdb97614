/*
 * Shows one device record as a form and turns the form back into the record. readRecord fills the
 * controls from record(), and writeRecord stores them at the same offsets, so the two must stay in
 * step. The constructor sets up the buffer and lists before any reading, and the enable box drives
 * the state of the other controls through its slot.
 */
#include "CNetSerialTransConfig.h"

#include "ui_CNetSerialTransConfig.h"

#include "ConfigListMapping.h"
#include "DeviceText.h"

#include <QIntValidator>

namespace {

// Byte positions in the record, except ServerNameWidth, which is a size: the name takes bytes 12
// to 75, so Port starts at 12 + 64 = 76.
enum Offset : size_t
{
    Enable = 0,
    SerialType = 4,
    TransProtocol = 8,
    ServerName = 12,
    ServerNameWidth = 64,
    Port = 76,
};

} // namespace

CNetSerialTransConfig::CNetSerialTransConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetSerialTransConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetSerialTransConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->comboBoxFunc->addItems({tr("RS485"), tr("RS232")});
    ui->comboBoxType->addItems({tr("TCP"), tr("UDP")});
    // The validator restricts typing only; setText in readRecord bypasses it, so a stored port of
    // 0 still appears as 0.
    ui->lineEditPort->setValidator(new QIntValidator(1, 65535, ui->lineEditPort));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetSerialTransConfig::onCheckEnabledChanged);
}

CNetSerialTransConfig::~CNetSerialTransConfig() = default;

void CNetSerialTransConfig::onCheckEnabledChanged(int state)
{
    setChildWidgetsEnabled(state == Qt::Checked, ui->checkBoxEnable);
}

void CNetSerialTransConfig::readRecord(int nResult)
{
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // Only a change of the box's state re-applies its rule; otherwise the
    // controls keep what the read result gave them.
    ui->checkBoxEnable->setChecked(r.uint8(Enable) != 0);
    ConfigListMapping::load(r, SerialType, ConfigListMapping::Int32, ui->comboBoxFunc);
    ConfigListMapping::load(r, TransProtocol, ConfigListMapping::Int32, ui->comboBoxType);
    ui->lineEditName->setText(DeviceText::read(r, ServerName, ServerNameWidth));
    ui->lineEditPort->setText(QString::number(r.int32(Port)));
}

bool CNetSerialTransConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    // A kind the lists do not know goes back as read unless one is chosen.
    ConfigListMapping::store(r, SerialType, ConfigListMapping::Int32, ui->comboBoxFunc);
    ConfigListMapping::store(r, TransProtocol, ConfigListMapping::Int32, ui->comboBoxType);
    // An empty edit gives 0 from toInt, and that 0 is stored.
    r.setInt32(Port, ui->lineEditPort->text().toInt());
    DeviceText::write(r, ServerName, ServerNameWidth, ui->lineEditName->text(), DeviceText::FullWidth);
    return true;
}
