/*
 * Shows one byte of the record as a checkbox and writes it back as 0 or 1; readRecord and
 * writeRecord share EnableOffset, so they always address the same byte.
 */
#include "CNetPMSConfig.h"

#include "ui_CNetPMSConfig.h"

#include "ConfigLog.h"

CNetPMSConfig::CNetPMSConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetPMSConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPMSConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
}

CNetPMSConfig::~CNetPMSConfig() = default;

void CNetPMSConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetPMSConfig";
    setChildWidgetsEnabled(nResult != 0);
    ui->checkBoxEnable->setChecked(record().uint8(EnableOffset) != 0);
}

bool CNetPMSConfig::writeRecord()
{
    ConfigRecord r = record();
    // Hands on the result of the store itself as the page's result.
    return r.setUInt8(EnableOffset, ui->checkBoxEnable->isChecked() ? 1 : 0);
}
