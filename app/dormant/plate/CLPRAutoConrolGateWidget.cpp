/*
 * Ties two check boxes to the two gate flags of a settings record whose address and size the base
 * class CLprFunctionPage receives with the four result texts. showRecord carries the record into
 * the boxes and collectRecord carries the boxes back, while the Apply button runs the inherited
 * onBtnApply.
 */
#include "CLPRAutoConrolGateWidget.h"

#include "ui_CLPRAutoConrolGateWidget.h"

CLPRAutoConrolGateWidget::CLPRAutoConrolGateWidget(QWidget *parent)
    : CLprFunctionPage(LPRAutoControlGateConfig, &m_record, int(sizeof m_record),
                       {QT_TRANSLATE_NOOP("CLPRAutoConrolGateWidget", "Get Auto Control Gate Config Success"),
                        QT_TRANSLATE_NOOP("CLPRAutoConrolGateWidget", "Get Auto Control Gate Config Failed"),
                        QT_TRANSLATE_NOOP("CLPRAutoConrolGateWidget", "Set Auto Control Gate Config Success"),
                        QT_TRANSLATE_NOOP("CLPRAutoConrolGateWidget", "Set Auto Control Gate Config Failed")},
                       parent),
      m_ui(new Ui::CLPRAutoConrolGateWidget)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPRAutoConrolGateWidget"));
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLPRAutoConrolGateWidget::onBtnApply);
}

CLPRAutoConrolGateWidget::~CLPRAutoConrolGateWidget()
{
    delete m_ui;
}

void CLPRAutoConrolGateWidget::showRecord()
{
    // Every non-zero value counts as on, so a flag read as 2 shows as checked and becomes 1 when
    // collected.
    m_ui->checkBoxEntryEnable->setChecked(m_record.entry != 0);
    m_ui->checkBoxExitEnable->setChecked(m_record.exit != 0);
}

void CLPRAutoConrolGateWidget::collectRecord()
{
    m_record.entry = m_ui->checkBoxEntryEnable->isChecked() ? 1 : 0;
    m_record.exit = m_ui->checkBoxExitEnable->isChecked() ? 1 : 0;
}
