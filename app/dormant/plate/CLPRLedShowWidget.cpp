/*
 * Lets the user edit one LED line record in a form, while the base page is given the record's
 * address, its size and the four result messages. showRecord carries m_record into the form and
 * collectRecord carries the form back into the same m_record. A combo without a choice therefore
 * leaves its field as it was read.
 */
#include "CLPRLedShowWidget.h"

#include "ui_CLPRLedShowWidget.h"

#include <QCoreApplication>
#include <QIntValidator>
#include <QLabel>

// The base is constructed before m_record, so the base constructor may keep the address but must
// not read or fill the record. The messages are only marked for translation here, not translated.
CLPRLedShowWidget::CLPRLedShowWidget(QWidget *parent)
    : CLprFunctionPage(LPRLedShowConfig, &m_record, int(sizeof m_record),
                       {QT_TRANSLATE_NOOP("CLPRLedShowWidget", "Get Led Show Config Success"),
                        QT_TRANSLATE_NOOP("CLPRLedShowWidget", "Get Led Show Config Failed"),
                        QT_TRANSLATE_NOOP("CLPRLedShowWidget", "Set Led Show Config Success"),
                        QT_TRANSLATE_NOOP("CLPRLedShowWidget", "Set Led Show Config Failed")},
                       parent),
      m_ui(new Ui::CLPRLedShowWidget)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPRLedShowWidget"));
    m_ui->comboBoxShowType->addItem(tr("Free parking"), 0);
    m_ui->comboBoxShowType->addItem(tr("Amount"), 1);
    m_ui->comboBoxLineNo->addItem(QStringLiteral("1"), 1);
    m_ui->comboBoxLineNo->addItem(QStringLiteral("2"), 2);
    // Adding the first entry selected it; this undoes that, so an untouched combo does not
    // overwrite its field in collectRecord.
    m_ui->comboBoxShowType->setCurrentIndex(-1);
    m_ui->comboBoxLineNo->setCurrentIndex(-1);
    // The interval is one byte on the camera, the data a 32-bit number.
    m_ui->lineEditInterval->setValidator(new QIntValidator(0, 255, m_ui->lineEditInterval));
    m_ui->lineEditData->setValidator(new QIntValidator(m_ui->lineEditData));
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLPRLedShowWidget::onBtnApply);
    connect(m_ui->comboBoxShowType, &QComboBox::currentIndexChanged, this, &CLPRLedShowWidget::onShowTypeChanged);
    connect(m_ui->comboBoxLineNo, &QComboBox::currentIndexChanged, this, &CLPRLedShowWidget::onLineNoChanged);
}

CLPRLedShowWidget::~CLPRLedShowWidget()
{
    delete m_ui;
}

void CLPRLedShowWidget::onShowTypeChanged(int index)
{
    labelData(metaObject()->className(), m_ui->labelData, m_ui->labelData2, index);
}

void CLPRLedShowWidget::labelData(const char *context, QLabel *name, QLabel *unit, int showType)
{
    static const char *const Texts[2][2] = {
        {QT_TRANSLATE_NOOP("CLPRLedShowWidget", "Free parking"), QT_TRANSLATE_NOOP("CLPRLedShowWidget", "ge")},
        {QT_TRANSLATE_NOOP("CLPRLedShowWidget", "Amount"), QT_TRANSLATE_NOOP("CLPRLedShowWidget", "yuan")}};
    // Guards the table index. A combo that loses its choice reports -1, and the labels then keep
    // their last texts.
    if (showType != 0 && showType != 1)
        return;
    name->setText(QCoreApplication::translate(context, Texts[showType][0]));
    unit->setText(QCoreApplication::translate(context, Texts[showType][1]));
}

void CLPRLedShowWidget::onLineNoChanged(int) {}

void CLPRLedShowWidget::showRecord()
{
    // A value the combos have no entry for leaves them without one.
    m_ui->comboBoxShowType->setCurrentIndex(m_record.showType < 2 ? m_record.showType : -1);
    m_ui->comboBoxLineNo->setCurrentIndex(m_record.lineNumber == 1 || m_record.lineNumber == 2 ? m_record.lineNumber - 1
                                                                                               : -1);
    m_ui->lineEditInterval->setText(QString::number(m_record.interval));
    m_ui->lineEditData->setText(QString::number(m_record.data));
}

void CLPRLedShowWidget::collectRecord()
{
    // A combo without a choice sends the value it was given.
    if (m_ui->comboBoxShowType->currentIndex() >= 0)
        m_record.showType = uint8_t(m_ui->comboBoxShowType->currentIndex());
    if (m_ui->comboBoxLineNo->currentIndex() >= 0)
        m_record.lineNumber = uint8_t(m_ui->comboBoxLineNo->currentIndex() + 1);
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255 and not 44. Empty text
    // counts as 0.
    m_record.interval = uint8_t(std::clamp(m_ui->lineEditInterval->text().toInt(), 0, 255));
    m_record.data = m_ui->lineEditData->text().toInt();
}
