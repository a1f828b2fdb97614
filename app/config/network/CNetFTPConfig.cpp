/*
 * Shows the FTP record in a form and puts the form's values back into it. readRecord and
 * writeRecord use the same byte offsets, so the two must agree field by field. In between, two
 * check boxes decide which edits can be used: the enable box rules them all, and the login edits
 * also need the anonymous box clear.
 */
#include "CNetFTPConfig.h"

#include "ui_CNetFTPConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"
#include "NetPorts.h"

#include <QIntValidator>

namespace {

// Byte offsets in the record, then the widths of its text fields. A field must end before the next
// begins: UserName 76 + 64 = 140 is Password, 140 + 64 = 204 is Anonymous, RemotePath 208 + 260 =
// 468 is MaxFileLength, whose 4 bytes end at Length, 472.
enum Offset : size_t
{
    Enable = 0,
    Server = 4,
    Port = 72,
    UserName = 76,
    Password = 140,
    Anonymous = 204,
    RemotePath = 208,
    MaxFileLength = 468,
    TextWidth = 64,
    PathWidth = 260,
};

} // namespace

CNetFTPConfig::CNetFTPConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetFTPConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetFTPConfig"));
    ui->setupUi(this);
    // The validator limits typing, not setText, and an empty edit stays possible. The edit is its
    // parent and so deletes it.
    ui->lineEditServerPort->setValidator(new QIntValidator(1, 65535, ui->lineEditServerPort));
    ui->lineEditMaxFileLen->setValidator(new QIntValidator(1, 65535, ui->lineEditMaxFileLen));
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetFTPConfig::onCheckEnabledChanged);
    connect(ui->lineEditServerPort, &QLineEdit::cursorPositionChanged, this, &CNetFTPConfig::onServerPortChanged);
    connect(ui->checkBoxAnonymous, &QCheckBox::stateChanged, this, &CNetFTPConfig::oncheckBoxAnonymousChanged);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
CNetFTPConfig::~CNetFTPConfig() = default;

void CNetFTPConfig::onCheckEnabledChanged(int state)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBoxAnonymous), static_cast<QWidget *>(ui->lineEditMaxFileLen),
                       static_cast<QWidget *>(ui->lineEditRemotePath), static_cast<QWidget *>(ui->lineEditServerAddr),
                       static_cast<QWidget *>(ui->lineEditServerPort)})
        w->setEnabled(state != 0);
    // The login edits depend on both boxes, so a change of this one has to re-apply their rule
    // with the other's present state.
    oncheckBoxAnonymousChanged(ui->checkBoxAnonymous->checkState());
}

void CNetFTPConfig::oncheckBoxAnonymousChanged(int state)
{
    const bool named = state == 0 && ui->checkBoxEnable->isChecked();
    ui->lineEditUserName->setEnabled(named);
    ui->lineEditPassword->setEnabled(named);
}

void CNetFTPConfig::onServerPortChanged(int, int)
{
    const QString text = ui->lineEditServerPort->text();
    // Replaced only when the correction differs: setText can move the cursor and so enter this
    // slot again, and a text that needs no correction ends that chain.
    if (const QString fixed = NetPorts::corrected(text, NetPorts::NegativeStays); fixed != text)
        ui->lineEditServerPort->setText(fixed);
}

void CNetFTPConfig::readRecord(int nResult)
{
    ui->checkBoxAnonymous->setChecked(false);
    qCDebug(lcConfig) << "Update FTP Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    const bool anonymous = r.uint8(Anonymous) != 0;
    ui->checkBoxEnable->setChecked(on);
    ui->checkBoxAnonymous->setChecked(anonymous);
    ui->lineEditServerAddr->setText(DeviceText::read(r, Server, TextWidth));
    ui->lineEditServerPort->setText(QString::number(r.int32(Port)));
    ui->lineEditMaxFileLen->setText(QString::number(r.int32(MaxFileLength)));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditPassword->setText(DeviceText::read(r, Password, TextWidth));
    ui->lineEditRemotePath->setText(DeviceText::read(r, RemotePath, PathWidth));
    // setChecked signals only a real change, so the slots may not have run since
    // setChildWidgetsEnabled. The rule is therefore applied here from the record itself.
    for (QWidget *w : {static_cast<QWidget *>(ui->checkBoxAnonymous), static_cast<QWidget *>(ui->lineEditMaxFileLen),
                       static_cast<QWidget *>(ui->lineEditRemotePath), static_cast<QWidget *>(ui->lineEditServerAddr),
                       static_cast<QWidget *>(ui->lineEditServerPort)})
        w->setEnabled(on);
    ui->lineEditUserName->setEnabled(on && !anonymous);
    ui->lineEditPassword->setEnabled(on && !anonymous);
}

bool CNetFTPConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    r.setUInt8(Anonymous, ui->checkBoxAnonymous->isChecked() ? 1 : 0);
    // toUInt gives 0 for an empty text, so a cleared port or file length is stored as 0.
    r.setInt32(Port, int32_t(ui->lineEditServerPort->text().toUInt()));
    r.setInt32(MaxFileLength, int32_t(ui->lineEditMaxFileLen->text().toUInt()));
    DeviceText::write(r, Server, TextWidth, ui->lineEditServerAddr->text(), DeviceText::FullWidth);
    DeviceText::write(r, RemotePath, PathWidth, ui->lineEditRemotePath->text(), DeviceText::FullWidth);
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text(), DeviceText::FullWidth);
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassword->text(), DeviceText::FullWidth);
    return true;
}
