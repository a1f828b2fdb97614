/*
 * Links the snapshot record to its form: a picture count plus the week and mode, which the
 * embedded schedule widget loads and stores itself. A text change in the count field runs through
 * onPrePictureChanged, whether typed or set by readRecord. OK and Apply ask formAccepted before
 * the base class saves.
 */
#include "CSnapConfig.h"

#include "ui_CSnapConfig.h"

#include "CStrictIntValidator.h"
#include "CWeekSchedule.h"
#include "FancyMessageBox.h"

namespace {

// The tables fill the record to its end: 12 + 1176 = 1188 for the masks, and 1188 + 168 = 1356,
// the record length.
enum Offset : size_t
{
    PreSnap = 0,
    Mode = 8,
    Sections = 12,
    Masks = 1188
};

} // namespace

CSnapConfig::CSnapConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CSnapConfig>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSnapConfig"));
    initConfigBuffer(Type, &m_pConfig, Length);
    ui->widgetSchedule->setRecordLayout(Sections, Masks, Mode);
    ui->widgetSchedule->bindModeButtons(this);
    ui->lineEditPreRecord->setValidator(new CStrictIntValidator(0, 30, ui->lineEditPreRecord));
    for (QToolButton *b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->lineEditPreRecord, &QLineEdit::textChanged, this, &CSnapConfig::onPrePictureChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CSnapConfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CSnapConfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CConfigPageBase::returnToMainPanel);
}

CSnapConfig::~CSnapConfig() = default;

// setText() emits textChanged again, but the nested call sees 3 or 1 and stops. Typing 25 gives 3;
// clearing the field gives 1, because an empty text converts to 0. A stored 0 likewise shows as 1
// and is saved as 1.
void CSnapConfig::onPrePictureChanged(const QString &text)
{
    const int v = text.toInt();
    if (v > 3)
        ui->lineEditPreRecord->setText(QStringLiteral("3"));
    else if (v < 1)
        ui->lineEditPreRecord->setText(QStringLiteral("1"));
}

void CSnapConfig::readRecord(int nResult)
{
    setChildWidgetsEnabled(nResult != 0, ui->toolButtonCancel);
    const ConfigRecord r = record();
    ui->lineEditPreRecord->setText(QString::number(r.int32(PreSnap)));
    ui->widgetSchedule->load(r, CWeekSchedule::today());
}

bool CSnapConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setInt32(PreSnap, ui->lineEditPreRecord->text().toInt());
    ui->widgetSchedule->store(r);
    return true;
}

bool CSnapConfig::formAccepted()
{
    if (!ui->widgetSchedule->timesValid()) {
        FancyMessageBox::showMessage(tr("begin time bigger than or equal to the end time"));
        return false;
    }
    return true;
}

void CSnapConfig::onOK()
{
    if (formAccepted())
        CConfigPageBase::onOK();
}

void CSnapConfig::onApply()
{
    if (formAccepted())
        CConfigPageBase::onApply();
}
