/*
 * Edits the e-mail settings and can have the device test them before they are saved. readRecord
 * notes the device and channel, fills the form and rebuilds the list of secure modes. onbtnTest
 * stores the form through writeRecord and sends a copy of the record through m_test;
 * onUpdateNetEmailTestResult takes the answer, releases that copy and shows the outcome. The
 * enable switch and the secure mode together decide which fields can be edited.
 */
#include "CNetEmailConfig.h"

#include "ui_CNetEmailConfig.h"

#include "CConfigTarget.h"
#include "ConfigListMapping.h"
#include "ConfigLog.h"
#include "DeviceText.h"

#include <QIntValidator>

namespace {

enum Offset : size_t
{
    Enable = 0,
    Server = 4,
    Port = 72,
    UserName = 76,
    Password = 140,
    SecureMode = 208,
    Sender = 209,
    // From here to Subject lie 593 - 273 = 320 bytes; this page reads and writes only the first 32
    // of them and leaves the rest as read.
    Recipient = 273,
    Subject = 593,
    TextWidth = 64,
    RecipientWidth = 32,
};

// Asked of the current target in readRecord; it decides whether the list offers "TSL".
constexpr int AbilityTsl = 96;

} // namespace

CNetEmailConfig::CNetEmailConfig(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetEmailConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetEmailConfig"));
    ui->setupUi(this);
    ui->lineEditSMTPPort->setValidator(new QIntValidator(0, 65535, this));
    initConfigBuffer(Type, &m_pConfig, Length);
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetEmailConfig::onCheckEnabledChanged);
    connect(ui->checkBoxSafeConnection, &QCheckBox::stateChanged, this,
            &CNetEmailConfig::onCheckSafeConnectionEnabledChanged);
    connect(ui->pushButtonTest, &QPushButton::clicked, this, &CNetEmailConfig::onbtnTest);
    connect(ui->comboBoxSSL, &QComboBox::currentIndexChanged, this, &CNetEmailConfig::onSSLCurrentChanged);
    ui->labelSender->setText(tr("Sender"));
    ui->labelStatus->clear();
    ui->pushButtonTest->setObjectName(QStringLiteral("PushButtonNormal"));
    ui->checkBoxSafeConnection->hide();
}

CNetEmailConfig::~CNetEmailConfig() = default;

void CNetEmailConfig::setAccountEditsEnabled(bool on)
{
    // The account fields are kept apart from the server fields because they also depend on the
    // secure mode: the two slots below pass true only with the switch on and an item other than
    // the first, "NONE", selected.
    for (QLineEdit *edit :
         {ui->lineEditUserName, ui->lineEditPassword, ui->lineEditSender, ui->lineEditRecipient, ui->lineEditSubject})
        edit->setEnabled(on);
}

void CNetEmailConfig::onCheckEnabledChanged(int state)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->pushButtonTest), static_cast<QWidget *>(ui->lineEditSMTPPort),
                       static_cast<QWidget *>(ui->lineEditSMTPServerAddr), static_cast<QWidget *>(ui->comboBoxSSL)})
        w->setEnabled(state != 0);
    setAccountEditsEnabled(state != 0 && ui->comboBoxSSL->currentIndex() != 0);
}

void CNetEmailConfig::onSSLCurrentChanged(int index)
{
    // While the page is switched off, a change of mode must not open the account fields. An index
    // of -1, sent when the list is cleared, counts as a mode other than "NONE".
    if (ui->checkBoxEnable->isChecked()) {
        setAccountEditsEnabled(index != 0);
        return;
    }
    setAccountEditsEnabled(false);
    ui->checkBoxSafeConnection->setEnabled(false);
}

void CNetEmailConfig::onCheckSafeConnectionEnabledChanged(int state)
{
    // The check state stands in for a list index: Unchecked is 0 and acts like "NONE", Checked is
    // 2 and acts like a secure mode. Only the comparison with 0 matters there.
    onSSLCurrentChanged(state);
}

void CNetEmailConfig::readRecord(int nResult)
{
    const CConfigTarget &target = CConfigTarget::current();
    // Kept for the test, which must go to the device whose settings are in the form even if the
    // current target changes later.
    m_lDeviceID = target.lDeviceID;
    m_nChannel = target.nChannel;
    qCDebug(lcConfig) << "Update Email Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    const bool on = r.uint8(Enable) != 0;
    ui->checkBoxEnable->setChecked(on);
    ui->lineEditSMTPServerAddr->setText(DeviceText::read(r, Server, TextWidth));
    ui->lineEditSMTPPort->setText(QString::number(r.int32(Port)));
    ui->lineEditSender->setText(DeviceText::read(r, Sender, TextWidth));
    const QString recipient = DeviceText::read(r, Recipient, RecipientWidth);
    // The word "none" is shown as an empty field. A save then stores the empty text, not the word.
    ui->lineEditRecipient->setText(recipient == QLatin1String("none") ? QString() : recipient);
    ui->lineEditSubject->setText(DeviceText::read(r, Subject, TextWidth));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditPassword->setText(DeviceText::read(r, Password, TextWidth));

    // Rebuilt on each read because the offered modes depend on the target: "NONE" is item 0, "SSL"
    // item 1 and, where supported, "TSL" item 2. The items have to be in place before the stored
    // mode is loaded into the list.
    ui->comboBoxSSL->clear();
    ui->comboBoxSSL->addItems({tr("NONE"), tr("SSL")});
    if (target.ability(AbilityTsl))
        ui->comboBoxSSL->addItem(tr("TSL"));
    ConfigListMapping::load(r, SecureMode, ConfigListMapping::Byte, ui->comboBoxSSL);

    // Clearing and refilling the list ran onSSLCurrentChanged with passing indexes, so the fields
    // are set once more, here from the switch alone.
    for (QWidget *w : {static_cast<QWidget *>(ui->comboBoxSSL), static_cast<QWidget *>(ui->lineEditPassword),
                       static_cast<QWidget *>(ui->lineEditRecipient), static_cast<QWidget *>(ui->lineEditSender),
                       static_cast<QWidget *>(ui->lineEditSMTPPort), static_cast<QWidget *>(ui->lineEditSMTPServerAddr),
                       static_cast<QWidget *>(ui->lineEditSubject), static_cast<QWidget *>(ui->lineEditUserName),
                       static_cast<QWidget *>(ui->pushButtonTest)})
        w->setEnabled(on);
    // A test outcome shown earlier does not belong to the record just read.
    ui->labelStatus->clear();
}

bool CNetEmailConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setUInt8(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    // An empty port field does not parse and is stored as 0.
    r.setInt32(Port, int32_t(ui->lineEditSMTPPort->text().toUInt()));
    DeviceText::write(r, Server, TextWidth, ui->lineEditSMTPServerAddr->text(), DeviceText::FullWidth);
    DeviceText::write(r, Sender, TextWidth, ui->lineEditSender->text(), DeviceText::FullWidth);
    DeviceText::write(r, Subject, TextWidth, ui->lineEditSubject->text(), DeviceText::FullWidth);
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text(), DeviceText::FullWidth);
    DeviceText::write(r, Recipient, RecipientWidth, ui->lineEditRecipient->text(), DeviceText::FullWidth);
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassword->text(), DeviceText::FullWidth);
    ConfigListMapping::store(r, SecureMode, ConfigListMapping::Byte, ui->comboBoxSSL);
    return true;
}

void CNetEmailConfig::onbtnTest()
{
    // The test sends the whole record: never one that was not read.
    if (!saveAllowed())
        return;
    // Puts the form into the record first, so the test covers what is on screen. The edits stay in
    // the record whatever the test's outcome.
    writeRecord();
    // A refused request brings no answer, so the button stays usable and the status text
    // unchanged.
    if (!m_test.write(m_lDeviceID, m_nChannel, TestType, m_pConfig, Length))
        return;
    ui->pushButtonTest->setEnabled(false);
    ui->labelStatus->setText(tr("Checking..."));
}

void CNetEmailConfig::onUpdateNetEmailTestResult(long lDeviceID, int nChannel, int nResult)
{
    // Another device's test outcome says nothing about this one.
    if (lDeviceID != m_lDeviceID || nChannel != m_nChannel || !m_test.outstanding())
        return;
    // Checked as outstanding above, so an answer that no test of this page is waiting for changes
    // neither the button nor the status.
    m_test.answered();
    ui->pushButtonTest->setEnabled(true);
    // Only the result 1 is a success; 0, negative and other positive values are shown as a failed
    // connection.
    ui->labelStatus->setText(nResult == 1 ? tr("Test Success!") : tr("Connect Server Failed!"));
}
