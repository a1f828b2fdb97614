/*
 * Edits a device's blur detection settings by copying check frequency and level between the
 * configuration record and the form. The linkage base is given a layout with the record's type,
 * size and offsets, built before the form's widgets exist. Only after setupUi() has made them can
 * the constructor pass the enable box to setUpLinkage().
 */
#include "CBlurCheckAlarmConfig.h"

#include "CStrictIntValidator.h"
#include "ui_CBlurCheckAlarmConfig.h"

namespace {

LinkagePageLayout blurLayout()
{
    LinkagePageLayout l;
    l.type = CBlurCheckAlarmConfig::Type;
    l.size = CBlurCheckAlarmConfig::Size;
    l.block = 32;
    l.enableByte = 20;
    l.context = "CBlurCheckAlarmConfig";
    l.debugLine = "update BlurCheck";
    return l;
}

} // namespace

CBlurCheckAlarmConfig::CBlurCheckAlarmConfig(QWidget *parent)
    : CLinkagePage(parent, blurLayout()), m_ui(new Ui::CBlurCheckAlarmConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CBlurCheckAlarmConfig"));
    m_ui->setupUi(this);
    m_ui->labelChannel->hide();
    m_ui->comboBoxChannel->hide();
    m_ui->lineEditLevel->setValidator(new CStrictIntValidator(1, 6, m_ui->lineEditLevel));
    setUpLinkage(m_ui->checkBoxEnable);
    // The tab container's row stands in for these.
    for (QToolButton *b : {m_ui->toolButtonOK, m_ui->toolButtonCancel, m_ui->toolButtonApply})
        b->hide();
}

CBlurCheckAlarmConfig::~CBlurCheckAlarmConfig()
{
    delete m_ui;
}

void CBlurCheckAlarmConfig::onStateChanged(int state)
{
    m_ui->lineEditCheckFrequency->setEnabled(state != 0);
}

void CBlurCheckAlarmConfig::readOwn(const ConfigRecord &r)
{
    m_ui->lineEditCheckFrequency->setText(QString::number(r.int32(CheckFrequency)));
    // setText() bypasses the validator, so a stored level outside 1 to 6 is shown as it is and
    // written back unless the user edits it.
    m_ui->lineEditLevel->setText(QString::number(r.int32(Level)));
}

void CBlurCheckAlarmConfig::writeOwn(ConfigRecord &r)
{
    // Text that is not a number is stored as 0.
    r.setInt32(CheckFrequency, m_ui->lineEditCheckFrequency->text().toInt());
    r.setInt32(Level, m_ui->lineEditLevel->text().toInt());
}
