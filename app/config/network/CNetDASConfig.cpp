/*
 * Moves the DAS settings between the record and the form. readRecord fills the fields and then
 * sets which of them can be edited; writeRecord puts them back into the same record at the same
 * offsets. The enable switch drives onCheckEnabledChanged, which only enables or disables the
 * edits, so their texts are stored even while the service is off.
 */
#include "CNetDASConfig.h"

#include "ui_CNetDASConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"

#include <QIntValidator>

namespace {

enum Offset : size_t
{
    Enable = 0,
    ServerAddr = 1,
    Port = 68,
    UserName = 72,
    Password = 136,
    // The last field: 200 + 64 = 264, the length of the record.
    SerialNO = 200,
    TextWidth = 64,
};

} // namespace

CNetDASConfig::CNetDASConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetDASConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetDASConfig"));
    ui->setupUi(this);
    ui->lineEditServerPort->setValidator(new QIntValidator(0, 65535, this));
    // These limits count characters, while each text has a field of 64 bytes in the record.
    ui->lineEditSerialNO->setMaxLength(63);
    ui->lineEditUserName->setMaxLength(64);
    ui->lineEditPassword->setMaxLength(64);
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetDASConfig::onCheckEnabledChanged);
}

CNetDASConfig::~CNetDASConfig() = default;

void CNetDASConfig::onCheckEnabledChanged(int state)
{
    for (QLineEdit *edit : {ui->lineEditSerialNO, ui->lineEditServerAddr, ui->lineEditServerPort, ui->lineEditUserName,
                            ui->lineEditPassword})
        edit->setEnabled(state != 0);
}

void CNetDASConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "Update DAS Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    ui->checkBoxEnable->setChecked(on);
    ui->lineEditSerialNO->setText(DeviceText::read(r, SerialNO, TextWidth));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditServerAddr->setText(DeviceText::read(r, ServerAddr, TextWidth));
    ui->lineEditPassword->setText(DeviceText::read(r, Password, TextWidth));
    ui->lineEditServerPort->setText(QString::number(r.int32(Port)));
    // Called directly because setChecked emits no signal when the box already had this state, and
    // the edits would then not follow the switch.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
}

bool CNetDASConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    // Logs the texts as typed; the second log reads them back from the record, so the pair shows
    // what storing changed.
    qCDebug(lcConfig) << "DAS serial" << ui->lineEditSerialNO->text() << "user" << ui->lineEditUserName->text()
                      << "server" << ui->lineEditServerAddr->text();
    DeviceText::write(r, SerialNO, TextWidth, ui->lineEditSerialNO->text(), DeviceText::FullWidth);
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text(), DeviceText::FullWidth);
    DeviceText::write(r, ServerAddr, TextWidth, ui->lineEditServerAddr->text(), DeviceText::FullWidth);
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassword->text(), DeviceText::FullWidth);
    // The account's password never goes to the log, only what was stored
    // of the other texts.
    qCDebug(lcConfig) << "DAS stored serial" << DeviceText::read(r, SerialNO, TextWidth) << "user"
                      << DeviceText::read(r, UserName, TextWidth) << "server"
                      << DeviceText::read(r, ServerAddr, TextWidth);
    // An empty port field does not parse and is stored as 0.
    r.setInt32(Port, int32_t(ui->lineEditServerPort->text().toUInt()));
    return true;
}
