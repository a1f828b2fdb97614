/*
 * Edits a service switch and its port inside a larger shared record. readRecord loads both,
 * onPortChanged corrects the port text as the cursor moves, and writeRecord stores both values and
 * then lets NetPorts check the record for a port conflict. The outcome of that check is the page's
 * result.
 */
#include "CNetRTSPConfig.h"

#include "ui_CNetRTSPConfig.h"

#include "ConfigLog.h"
#include "NetPorts.h"

#include <QIntValidator>

namespace {

constexpr size_t RtspEnabled = 2608;

} // namespace

CNetRTSPConfig::CNetRTSPConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetRTSPConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetRTSPConfig"));
    ui->setupUi(this);
    ui->lineEditPort->setValidator(new QIntValidator(1, 65535, ui->lineEditPort));
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetRTSPConfig::onCheckEnabledChanged);
    connect(ui->lineEditPort, &QLineEdit::cursorPositionChanged, this, &CNetRTSPConfig::onPortChanged);
}

CNetRTSPConfig::~CNetRTSPConfig() = default;

void CNetRTSPConfig::onCheckEnabledChanged(int state)
{
    ui->lineEditPort->setEnabled(state != 0);
}

// Setting the text can move the cursor and bring control back here; the comparison ends this once
// the corrected text equals the shown one.
void CNetRTSPConfig::onPortChanged(int, int)
{
    const QString text = ui->lineEditPort->text();
    if (const QString fixed = NetPorts::corrected(text, NetPorts::NegativeStays); fixed != text)
        ui->lineEditPort->setText(fixed);
}

void CNetRTSPConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update RTSP Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(RtspEnabled) != 0;
    ui->checkBoxEnable->setChecked(on);
    ui->lineEditPort->setText(QString::number(r.int32(NetPorts::RtspPort)));
    // Must follow setChecked, whose handler looks at the switch but not at nResult.
    ui->lineEditPort->setEnabled(on && nResult != 0);
}

bool CNetRTSPConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(RtspEnabled, ui->checkBoxEnable->isChecked() ? 1 : 0);
    r.setInt32(NetPorts::RtspPort, int32_t(ui->lineEditPort->text().toUInt()));
    // The new port has to be in the record by now, as the check is given the record and not the
    // edit.
    return NetPorts::checkConflict(r, "CNetRTSPConfig");
}
