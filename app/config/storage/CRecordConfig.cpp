/*
 * Carries one recording record between the page's buffer and the form. readRecord fills the
 * widgets and hands the week and mode to the embedded schedule widget, and writeRecord goes the
 * same way back. Both save buttons pass through formAccepted first, so a refused form shows one
 * message and does not reach the base class's save. The schedule gets its offsets in the
 * constructor because its load and store depend on them.
 */
#include "CRecordConfig.h"

#include "ui_CRecordConfig.h"

#include "CStrictIntValidator.h"
#include "CWeekSchedule.h"
#include "FancyMessageBox.h"

namespace {

// Byte positions in the record. The week takes 7 x 6 x 28 = 1176 bytes, so Masks is 24 + 1176 =
// 1200, and its 168 bytes end at 1368, ahead of the two switches.
enum Offset : size_t
{
    AlarmFlag = 0,
    SdFlag = 1,
    UsbFlag = 2,
    PreRecord = 8,
    Redundancy = 12,
    RecordLength = 16,
    Mode = 20,
    Sections = 24,
    Masks = 1200,
    UsbOn = 1369,
    SdOn = 1370
};

} // namespace

CRecordConfig::CRecordConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CRecordConfig>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CRecordConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->widgetSchedule->setRecordLayout(Sections, Masks, Mode);
    ui->widgetSchedule->bindModeButtons(this);
    ui->lineEditRecordLen->setValidator(new CStrictIntValidator(0, 120, ui->lineEditRecordLen));
    ui->lineEditPreRecord->setValidator(new CStrictIntValidator(0, 30, ui->lineEditPreRecord));
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CRecordConfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CRecordConfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

CRecordConfig::~CRecordConfig() = default;

void CRecordConfig::readRecord(int nResult)
{
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();
    ui->widgetSchedule->setAlarmColumnShown(r.uint8(AlarmFlag) != 0);
    ui->checkBoxEnableSD->setVisible(r.uint8(SdFlag) != 0);
    ui->checkBoxEnableUSB->setVisible(r.uint8(UsbFlag) != 0);
    ui->checkBoxEnableReduce->setChecked(r.uint8(Redundancy) != 0);
    ui->checkBoxEnableSD->setChecked(r.uint8(SdOn) != 0);
    ui->checkBoxEnableUSB->setChecked(r.uint8(UsbOn) != 0);
    ui->lineEditRecordLen->setText(QString::number(r.int32(RecordLength)));
    ui->lineEditPreRecord->setText(QString::number(r.int32(PreRecord)));
    // Comes after the page-wide enabling above, because the load enables or disables the
    // schedule's rows by mode.
    ui->widgetSchedule->load(r, CWeekSchedule::today());
}

bool CRecordConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Redundancy, ui->checkBoxEnableReduce->isChecked() ? 1 : 0);
    // A hidden SD or USB box is written too; it still holds the state readRecord gave it.
    r.setUInt8(SdOn, ui->checkBoxEnableSD->isChecked() ? 1 : 0);
    r.setUInt8(UsbOn, ui->checkBoxEnableUSB->isChecked() ? 1 : 0);
    r.setInt32(RecordLength, ui->lineEditRecordLen->text().toInt());
    r.setInt32(PreRecord, ui->lineEditPreRecord->text().toInt());
    ui->widgetSchedule->store(r);
    return true;
}

bool CRecordConfig::formAccepted()
{
    // Tested before the zero check, since toInt() of an empty text is also 0 and would bring up
    // the wrong message.
    if (ui->lineEditRecordLen->text().isEmpty()) {
        FancyMessageBox::showMessage(tr("record length can't empty"));
        return false;
    }
    if (ui->lineEditRecordLen->text().toInt() == 0) {
        FancyMessageBox::showMessage(tr("record length can't equal zero"));
        return false;
    }
    if (!ui->widgetSchedule->timesValid()) {
        FancyMessageBox::showMessage(tr("begin time bigger than or equal to the end time"));
        return false;
    }
    return true;
}

void CRecordConfig::onOK()
{
    if (formAccepted())
        CConfigPageBase::onOK();
}

void CRecordConfig::onApply()
{
    if (formAccepted())
        CConfigPageBase::onApply();
}
