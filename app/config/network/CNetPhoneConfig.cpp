/*
 * Edits a switch, three phone numbers and a send count in one record. readRecord loads the widgets
 * and then calls onStateChanged itself, so the edits match the switch even when no signal was
 * sent. writeRecord stores the numbers with the same offsets and width that were used to read
 * them.
 */
#include "CNetPhoneConfig.h"

#include "ui_CNetPhoneConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

namespace {

// The numbers follow the switch byte without gaps: 1 + 16 = 17, 17 + 16 = 33, and the third ends
// at 49. SendTimes is a four-byte value at 52, which ends the 56-byte record.
enum Offset : size_t
{
    Enable = 0,
    PhoneNum1 = 1,
    PhoneNum2 = 17,
    PhoneNum3 = 33,
    NumberWidth = 16,
    SendTimes = 52,
};

} // namespace

CNetPhoneConfig::CNetPhoneConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetPhoneConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetPhoneConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    // The limit counts characters while the field counts bytes; sixteen plain digits fill it
    // exactly.
    for (QLineEdit *edit : {ui->lineEditPhoneNum1, ui->lineEditPhoneNum2, ui->lineEditPhoneNum3})
        edit->setMaxLength(NumberWidth);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetPhoneConfig::onStateChanged);
}

CNetPhoneConfig::~CNetPhoneConfig() = default;

void CNetPhoneConfig::onStateChanged(int state)
{
    for (QLineEdit *edit : {ui->lineEditPhoneNum1, ui->lineEditPhoneNum2, ui->lineEditPhoneNum3, ui->lineEditSendTimes})
        edit->setEnabled(state == Qt::Checked);
}

void CNetPhoneConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetPhoneConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->checkBoxEnable->setChecked(r.uint8(Enable) != 0);
    // The width passed here marks the end of a number that fills its field and so has no NUL.
    ui->lineEditPhoneNum1->setText(DeviceText::read(r, PhoneNum1, NumberWidth));
    ui->lineEditPhoneNum2->setText(DeviceText::read(r, PhoneNum2, NumberWidth));
    ui->lineEditPhoneNum3->setText(DeviceText::read(r, PhoneNum3, NumberWidth));
    ui->lineEditSendTimes->setText(QString::number(r.int32(SendTimes)));
    onStateChanged(ui->checkBoxEnable->checkState());
}

bool CNetPhoneConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    // A number that fills its 16 bytes has no NUL; a longer one (characters
    // of several bytes) is cut at a character boundary inside the field.
    DeviceText::write(r, PhoneNum1, NumberWidth, ui->lineEditPhoneNum1->text(), DeviceText::FullWidth);
    DeviceText::write(r, PhoneNum2, NumberWidth, ui->lineEditPhoneNum2->text(), DeviceText::FullWidth);
    DeviceText::write(r, PhoneNum3, NumberWidth, ui->lineEditPhoneNum3->text(), DeviceText::FullWidth);
    // Text that is not a number, including an empty edit, is stored as 0.
    r.setInt32(SendTimes, ui->lineEditSendTimes->text().toInt());
    return true;
}
