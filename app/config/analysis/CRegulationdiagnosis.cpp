/*
 * Shows two fields of a 40-byte rule, the sensitivity and the scene change switch, and writes them
 * back on OK. setRuleData fills m_rule and the widgets from it; onbtnOK stores the widgets into
 * m_rule and signals the page, which then reads ruleData().
 */
#include "CRegulationdiagnosis.h"

#include "ConfigRecord.h"
#include "ui_CRegulationdiagnosis.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

CRegulationdiagnosis::CRegulationdiagnosis(QWidget *parent)
    : CBoxDialog(parent), m_ui(new Ui::CRegulationdiagnosis), m_rule(RuleSize, '\0')
{
    setObjectName(QStringLiteral("BoxDialog_RegulationSettingDiagnosis"));
    setWindowTitle(tr("Regulation diagnosis"));
    m_ui->setupUi(this);
    // The position in the list is the stored level, 0 to 2, so the order of these texts must not
    // change.
    for (const char *text : {QT_TR_NOOP("lower"), QT_TR_NOOP("mid"), QT_TR_NOOP("hight")})
        m_ui->comboBoxSensitivity->addItem(tr(text));
    connect(m_ui->pushButtonOK, &QPushButton::clicked, this, &CRegulationdiagnosis::onbtnOK);
    connect(m_ui->pushButtonCancel, &QPushButton::clicked, this, &CRegulationdiagnosis::onbtnCancel);
    m_ui->pushButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    m_ui->pushButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
}

CRegulationdiagnosis::~CRegulationdiagnosis()
{
    delete m_ui;
}

void CRegulationdiagnosis::setRuleData(const char *rule, int)
{
    m_rule = rule ? QByteArray(rule, RuleSize) : QByteArray(RuleSize, '\0');
    ConfigRecord copy(m_rule.data(), size_t(m_rule.size()));
    // The device knows three levels; a higher one shows as the highest and
    // is stored so only when the user confirms.
    if (copy.int32(Sensitivity) >= 2)
        copy.setInt32(Sensitivity, 2);
    // A stored 7 has become 2 and shows the last entry. A negative level shows the first one but
    // stays in m_rule until OK.
    m_ui->comboBoxSensitivity->setCurrentIndex(qMax(0, copy.int32(Sensitivity)));
    m_ui->checkBoxScene->setChecked(copy.int32(SceneChange) != 0);
    // Only scene change detection is the user's to switch here.
    for (QCheckBox *b : {m_ui->checkBoxIntensity, m_ui->checkBoxNoise, m_ui->checkBoxScreen, m_ui->checkBoxPTZ,
                         m_ui->checkBoxSharpness, m_ui->checkBoxPartial, m_ui->checkBoxlack, m_ui->checkBoxDisturbance})
        b->hide();
}

void CRegulationdiagnosis::onbtnOK()
{
    ConfigRecord copy(m_rule.data(), size_t(m_rule.size()));
    copy.setInt32(Sensitivity, m_ui->comboBoxSensitivity->currentIndex());
    // Stores 1 for a checked box, so another nonzero value loaded earlier becomes 1.
    copy.setInt32(SceneChange, m_ui->checkBoxScene->isChecked() ? 1 : 0);
    accept();
    // Both fields must be stored by now, since the page reads the copy on this signal.
    emit getStrRuleAVD();
}

void CRegulationdiagnosis::onbtnCancel()
{
    reject();
}

void CRegulationdiagnosis::paintEvent(QPaintEvent *event)
{
    // The window title is the form's; the band shows the dialog's name.
    paintTitle(*this, titleLook(), tr("Regulation diagnosis"));
    QDialog::paintEvent(event);
}
