/*
 * Moves a switch and two server addresses with their ports between the record and the form. The
 * switch enables or disables the four edits through onStateChanged, which runs on a click and
 * again at the end of each load. Saving writes the edits even while they are disabled, so
 * switching the service off keeps its addresses.
 */
#include "CNetGodEyeConfig.h"

#include "ui_CNetGodEyeConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

namespace {

// Byte offsets in the record. MainAddress starts right behind the one-byte switch and ends at 1 +
// 64 = 65, before MainPort at 68; ExtraAddress ends at 72 + 64 = 136, exactly where ExtraPort
// begins.
enum Offset : size_t
{
    Enable = 0,
    MainAddress = 1,
    MainPort = 68,
    ExtraAddress = 72,
    ExtraPort = 136,
    AddressWidth = 64,
};

} // namespace

CNetGodEyeConfig::CNetGodEyeConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetGodEyeConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetGodEyeConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    // This limit counts characters while the field counts bytes, so the save still has to cut a
    // text whose characters take several bytes.
    ui->lineEditMainAddress->setMaxLength(int(AddressWidth));
    ui->lineEditExtraAddress->setMaxLength(int(AddressWidth));
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetGodEyeConfig::onStateChanged);
}

CNetGodEyeConfig::~CNetGodEyeConfig() = default;

void CNetGodEyeConfig::onStateChanged(int state)
{
    for (QLineEdit *edit :
         {ui->lineEditMainAddress, ui->lineEditMainPort, ui->lineEditExtraAddress, ui->lineEditExtraPort})
        edit->setEnabled(state == Qt::Checked);
}

void CNetGodEyeConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetGodEyeConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->checkBoxEnable->setChecked(r.uint8(Enable) != 0);
    ui->lineEditMainAddress->setText(DeviceText::read(r, MainAddress, AddressWidth));
    ui->lineEditExtraAddress->setText(DeviceText::read(r, ExtraAddress, AddressWidth));
    ui->lineEditMainPort->setText(QString::number(r.int32(MainPort)));
    ui->lineEditExtraPort->setText(QString::number(r.int32(ExtraPort)));
    // Called directly, since setChecked sends no signal when the box already had that state.
    onStateChanged(ui->checkBoxEnable->checkState());
}

bool CNetGodEyeConfig::writeRecord()
{
    // An address of 64 bytes fills its field without a NUL; a longer one is
    // cut at a character boundary, so the port behind it keeps its value.
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    DeviceText::write(r, MainAddress, AddressWidth, ui->lineEditMainAddress->text(), DeviceText::FullWidth);
    DeviceText::write(r, ExtraAddress, AddressWidth, ui->lineEditExtraAddress->text(), DeviceText::FullWidth);
    // toInt gives 0 for a text that is no number, so an empty port is stored as 0.
    r.setInt32(MainPort, ui->lineEditMainPort->text().toInt());
    r.setInt32(ExtraPort, ui->lineEditExtraPort->text().toInt());
    return true;
}
