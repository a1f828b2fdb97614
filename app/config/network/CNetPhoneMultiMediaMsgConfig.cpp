/*
 * Edits a switch, five texts and two ports in one record. The table returned by texts() binds each
 * text edit to its place in the record, and enabling, reading and writing all loop over it, so
 * they can't disagree on an offset. The ports are handled one by one beside those loops.
 */
#include "CNetPhoneMultiMediaMsgConfig.h"

#include "ui_CNetPhoneMultiMediaMsgConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

namespace {

// Both ports are four-byte values that start right after their domain texts; the second ends the
// 140-byte record.
enum Offset : size_t
{
    Enable = 0,
    GateWayPort = 92,
    MmscPort = 136,
};

} // namespace

CNetPhoneMultiMediaMsgConfig::CNetPhoneMultiMediaMsgConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetPhoneMultiMediaMsgConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPhoneMultiMediaMsgConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPhoneMultiMediaMsgConfig::onStateChanged);
}

CNetPhoneMultiMediaMsgConfig::~CNetPhoneMultiMediaMsgConfig() = default;

// Builds the rows anew on each call; the edit pointers are borrowed from ui. The numbers run 1,
// 17, 33 and end at 49, the gateway domain fills 49 to 91 (49 + 43 = 92) and the other domain 96
// to 135 (96 + 40 = 136). A wider row would run into the port behind it.
std::vector<CNetPhoneMultiMediaMsgConfig::TextField> CNetPhoneMultiMediaMsgConfig::texts() const
{
    return {{ui->lineEditPhoneNum1, 1, 16},
            {ui->lineEditPhoneNum2, 17, 16},
            {ui->lineEditPhoneNum3, 33, 16},
            {ui->lineEditGateWayDomain, 49, 43},
            {ui->lineEditMmscDomain, 96, 40}};
}

void CNetPhoneMultiMediaMsgConfig::onStateChanged(int state)
{
    for (const TextField &f : texts())
        f.edit->setEnabled(state == Qt::Checked);
    ui->lineEditGateWayPort->setEnabled(state == Qt::Checked);
    ui->lineEditMmscPort->setEnabled(state == Qt::Checked);
}

void CNetPhoneMultiMediaMsgConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetPhoneMultiMediaMsgConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->checkBoxEnable->setChecked(r.uint8(Enable) != 0);
    for (const TextField &f : texts())
        f.edit->setText(DeviceText::read(r, f.offset, f.width));
    ui->lineEditGateWayPort->setText(QString::number(r.int32(GateWayPort)));
    ui->lineEditMmscPort->setText(QString::number(r.int32(MmscPort)));
    // Called directly, because setChecked sends no signal when the state stays the same.
    onStateChanged(ui->checkBoxEnable->checkState());
}

bool CNetPhoneMultiMediaMsgConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    // A longer text is cut at a character boundary inside its field.
    for (const TextField &f : texts())
        DeviceText::write(r, f.offset, f.width, f.edit->text(), DeviceText::FullWidth);
    r.setInt32(GateWayPort, ui->lineEditGateWayPort->text().toInt());
    r.setInt32(MmscPort, ui->lineEditMmscPort->text().toInt());
    return true;
}
