/*
 * Edits the mode and the name of a camera, both held in one record that the base class
 * CLprFunctionPage receives by address and size. showRecord fills the form from the record and
 * collectRecord writes it back, reaching the name through a ConfigRecord laid over the record's
 * bytes.
 */
#include "CLPREntryExitSetWidget.h"

#include "ConfigRecord.h"
#include "DeviceText.h"
#include "ui_CLPREntryExitSetWidget.h"

CLPREntryExitSetWidget::CLPREntryExitSetWidget(QWidget *parent)
    : CLprFunctionPage(LPREntryExitSetConfig, &m_record, int(sizeof m_record),
                       {QT_TRANSLATE_NOOP("CLPREntryExitSetWidget", "Get Entry Exit Set Config Success"),
                        QT_TRANSLATE_NOOP("CLPREntryExitSetWidget", "Get Entry Exit Set Config Failed"),
                        QT_TRANSLATE_NOOP("CLPREntryExitSetWidget", "Set Entry Exit Set Config Success"),
                        QT_TRANSLATE_NOOP("CLPREntryExitSetWidget", "Set Entry Exit Set Config Failed")},
                       parent),
      m_ui(new Ui::CLPREntryExitSetWidget)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CLPREntryExitSetWidget"));
    // The position of an item must equal its mode value, because showRecord and collectRecord work
    // with the index and not with the item data.
    m_ui->comboBoxCameraMode->addItem(tr("Entry"), 0);
    m_ui->comboBoxCameraMode->addItem(tr("Exit"), 1);
    connect(m_ui->toolButtonApply, &QToolButton::clicked, this, &CLPREntryExitSetWidget::onBtnApply);
}

CLPREntryExitSetWidget::~CLPREntryExitSetWidget()
{
    delete m_ui;
}

void CLPREntryExitSetWidget::showRecord()
{
    // A mode the camera knows no item for leaves the combo without one.
    const int mode = m_record.cameraMode;
    m_ui->comboBoxCameraMode->setCurrentIndex(mode == 0 || mode == 1 ? mode : -1);
    // The name is addressed as starting at byte 1 of the record. A change to the record's layout
    // has to be followed here and in collectRecord.
    ConfigRecord r(reinterpret_cast<char *>(&m_record), sizeof m_record);
    m_ui->lineEditCameraName->setText(DeviceText::read(r, 1, sizeof m_record.cameraName));
}

void CLPREntryExitSetWidget::collectRecord()
{
    // No current item sends the mode as read.
    if (m_ui->comboBoxCameraMode->currentIndex() >= 0)
        m_record.cameraMode = int8_t(m_ui->comboBoxCameraMode->currentIndex());
    // A long name is cut at a character boundary to the 23 bytes that fit.
    ConfigRecord r(reinterpret_cast<char *>(&m_record), sizeof m_record);
    DeviceText::write(r, 1, sizeof m_record.cameraName, m_ui->lineEditCameraName->text());
}
