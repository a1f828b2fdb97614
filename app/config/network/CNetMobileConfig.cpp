/*
 * Moves an on/off byte and a port between a device record and two widgets. readRecord fills the
 * widgets, writeRecord puts them back into the record, and onstateChanged keeps the port edit
 * usable while the box is checked.
 */
#include "CNetMobileConfig.h"

#include "ui_CNetMobileConfig.h"

#include "ConfigLog.h"

#include <QIntValidator>

namespace {

constexpr size_t Enable = 0;
constexpr size_t Port = 72;

} // namespace

CNetMobileConfig::CNetMobileConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetMobileConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetMobileConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->lineEditHostPort->setValidator(new QIntValidator(1, 65535, ui->lineEditHostPort));
    connect(ui->checkBoxEnableMobile, &QCheckBox::stateChanged, this, &CNetMobileConfig::onstateChanged);
}

CNetMobileConfig::~CNetMobileConfig() = default;

void CNetMobileConfig::onstateChanged(int)
{
    ui->lineEditHostPort->setEnabled(ui->checkBoxEnableMobile->isChecked());
}

void CNetMobileConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateMobileConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->checkBoxEnableMobile->setChecked(r.uint8(Enable) != 0);
    // Comes after setChecked, whose signal can run onstateChanged and enable the edit without
    // looking at nResult.
    ui->lineEditHostPort->setEnabled(nResult != 0 && ui->checkBoxEnableMobile->isChecked());
    ui->lineEditHostPort->setText(QString::number(r.int32(Port)));
}

bool CNetMobileConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnableMobile->isChecked() ? 1 : 0);
    // An empty edit is stored as 0, since toInt gives 0 for text that is not a number.
    r.setInt32(Port, ui->lineEditHostPort->text().toInt());
    return true;
}
