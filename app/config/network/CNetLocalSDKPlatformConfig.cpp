/*
 * Moves the platform's switch, provider, service, login, address and port between the record and
 * the form. Texts go through DeviceText and the IPv4 address through NetAddress, while the
 * provider is stored as its position in the combo box. onStateChanged makes the controls follow
 * the switch, both on a click and at the end of a load.
 */
#include "CNetLocalSDKPlatformConfig.h"

#include "ui_CNetLocalSDKPlatformConfig.h"

#include "ConfigLog.h"
#include "DeviceText.h"
#include "NetAddress.h"

namespace {

// Byte offsets in the record. The four texts of 32 bytes lie back to back from 8 (8 + 32 = 40,
// then 72, 104 and 136), so a text written past its width would run into the next field, and the
// last one into IPAddress.
enum Offset : size_t
{
    Enable = 0,
    NetISP = 4,
    NetService = 8,
    ID = 40,
    UserName = 72,
    Password = 104,
    IPAddress = 136,
    Port = 140,
    TextWidth = 32,
};

// Counted in characters, whereas TextWidth counts bytes: 16 characters of two bytes each come to
// 32 bytes.
constexpr int TextChars = 16;

} // namespace

CNetLocalSDKPlatformConfig::CNetLocalSDKPlatformConfig(QWidget *parent)
    : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetLocalSDKPlatformConfig>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetLocalSDKPlatformConfig"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    // Controls of the form the device's record has no field for.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lineEditDeviceName, ui->lineEditDomionID,
                                                       ui->radioButtonMediaUDP, ui->radioButtonMediaTCP,
                                                       ui->radioButtonPlaybackTCP, ui->radioButtonPlaybackUDP})
        w->hide();
    for (QLineEdit *edit : {ui->lineEditNetService, ui->lineEditID, ui->lineEditPassWord, ui->lineEditUserName})
        edit->setMaxLength(TextChars);
    // Items the form may bring along are removed first, because an item's position is the value
    // stored in the record: ISP_AUTO is 0 and ISP_USER is 5. Inserting or reordering items would
    // change the meaning of stored records.
    ui->comboBoxNetISP->clear();
    ui->comboBoxNetISP->addItems(
        {tr("ISP_AUTO"), tr("ISP_TELCOM"), tr("ISP_UNIONCOM"), tr("ISP_CNC"), tr("ISP_MOBILE"), tr("ISP_USER")});
    connect(ui->checkBoxEnable, &QCheckBox::stateChanged, this, &CNetLocalSDKPlatformConfig::onStateChanged);
}

CNetLocalSDKPlatformConfig::~CNetLocalSDKPlatformConfig() = default;

void CNetLocalSDKPlatformConfig::onStateChanged(int state)
{
    // A partially checked state counts as off.
    const bool on = state == Qt::Checked;
    ui->comboBoxNetISP->setEnabled(on);
    for (QLineEdit *edit : {ui->lineEditHostPort, ui->lineEditID, ui->lineEditUserName, ui->lineEditPassWord,
                            ui->lineEditIPAddress, ui->lineEditNetService})
        edit->setEnabled(on);
}

void CNetLocalSDKPlatformConfig::readRecord(int nResult)
{
    qCDebug(lcConfig) << "update NetLocalSDKPlatformConfig";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    // The switch is a 4-byte integer in this record, so load and save both use int32 for it.
    ui->checkBoxEnable->setChecked(r.int32(Enable) != 0);
    const int isp = r.int32(NetISP);
    // A value without an item leaves the box with no selection: with six items, 5 selects the
    // last, while 6 or -1 selects none.
    ui->comboBoxNetISP->setCurrentIndex(isp >= 0 && isp < ui->comboBoxNetISP->count() ? isp : -1);
    ui->lineEditNetService->setText(DeviceText::read(r, NetService, TextWidth));
    ui->lineEditID->setText(DeviceText::read(r, ID, TextWidth));
    ui->lineEditPassWord->setText(DeviceText::read(r, Password, TextWidth));
    ui->lineEditUserName->setText(DeviceText::read(r, UserName, TextWidth));
    ui->lineEditIPAddress->setText(NetAddress::text(r, IPAddress));
    ui->lineEditHostPort->setText(QString::number(r.int32(Port)));
    // Called directly, since setChecked signals only a change and setChildWidgetsEnabled has just
    // set the controls by nResult.
    onStateChanged(ui->checkBoxEnable->checkState());
}

bool CNetLocalSDKPlatformConfig::writeRecord()
{
    ConfigRecord r = record();
    r.setInt32(Enable, ui->checkBoxEnable->isChecked() ? 1 : 0);
    r.setInt32(NetISP, ui->comboBoxNetISP->currentIndex());
    DeviceText::write(r, NetService, TextWidth, ui->lineEditNetService->text());
    DeviceText::write(r, ID, TextWidth, ui->lineEditID->text());
    DeviceText::write(r, Password, TextWidth, ui->lineEditPassWord->text());
    DeviceText::write(r, UserName, TextWidth, ui->lineEditUserName->text());
    NetAddress::store(r, IPAddress, ui->lineEditIPAddress->text());
    // An empty port, or one that is no number, is stored as 0.
    r.setInt32(Port, ui->lineEditHostPort->text().toInt());
    return true;
}
