/*
 * Moves a switch and a text between a device record and the form. The base class calls readRecord
 * to fill the widgets and writeRecord to collect them, both working on the buffer registered in
 * the constructor.
 */
#include "CNetTutkConfig.h"

#include "DeviceText.h"
#include "ui_CNetTutkConfig.h"

CNetTutkConfig::CNetTutkConfig(QWidget *parent) : CConfigPageBase(parent), m_ui(new Ui::CNetTutkConfig)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetTutkConfig"));
    m_ui->setupUi(this);
    initConfigBuffer(ConfigType, &m_config, RecordSize);
    connect(m_ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetTutkConfig::onStateChanged);
    m_ui->labelEnable->hide();
    m_ui->checkBoxEnable->hide();
    m_ui->lineEditTUTKUUID->setEnabled(false);
}

CNetTutkConfig::~CNetTutkConfig()
{
    delete m_ui;
}

void CNetTutkConfig::onStateChanged(int state)
{
    m_ui->lineEditTUTKUUID->setEnabled(state != 0);
}

void CNetTutkConfig::readRecord(int nResult)
{
    // A result of 0 means the read failed and leaves the controls disabled.
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    m_ui->checkBoxEnable->setChecked(r.int32(EnableOffset) != 0);
    m_ui->lineEditTUTKUUID->setText(DeviceText::read(r, UidOffset, UidSize));
    // This has to come last: enabling the children, or a changed switch firing onStateChanged, may
    // just have enabled the field.
    m_ui->lineEditTUTKUUID->setEnabled(false);
}

bool CNetTutkConfig::writeRecord()
{
    // Starting from the record as read keeps the bytes outside the two fields unchanged.
    ConfigRecord r = record();
    r.setInt32(EnableOffset, m_ui->checkBoxEnable->isChecked() ? 1 : 0);
    // The field holds 319 bytes and its terminator; a longer text is cut at
    // a character boundary rather than running into the next field.
    DeviceText::write(r, UidOffset, UidSize, m_ui->lineEditTUTKUUID->text(), DeviceText::NulOnly);
    return true;
}
