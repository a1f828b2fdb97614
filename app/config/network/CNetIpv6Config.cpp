/*
 * Moves an IPv6 address, its prefix length and the gateway between the record and the form. The
 * save is where the rules are applied: writeRecord turns both texts into hex, then compares the
 * prefix with what the two addresses allow, and returns false after a message at the first check
 * that fails.
 */
#include "CNetIpv6Config.h"

#include "ui_CNetIpv6Config.h"

#include "CGlobalLogic.h"
#include "ConfigLog.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"

namespace {

// Byte offsets in the record. The texts lie back to back, 33 + 64 = 97, and the gateway ends at
// 161, before the prefix at 164. The page neither reads nor writes bytes 0 to 32.
enum Offset : size_t
{
    Address = 33,
    Gateway = 97,
    TextWidth = 64,
    PrefixLength = 164,
};

} // namespace

CNetIpv6Config::CNetIpv6Config(QWidget *parent) : CConfigPageBase(parent), ui(std::make_unique<Ui::CNetIpv6Config>())
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetIpv6Config"));
    ui->setupUi(this);
    initConfigBuffer(Type, &m_pConfig, Length);
    for (QWidget *w : {static_cast<QWidget *>(ui->labelDNSTip), static_cast<QWidget *>(ui->labelPrimaryDNS),
                       static_cast<QWidget *>(ui->labelSecondaryDNS), static_cast<QWidget *>(ui->lineEditPrimaryDNS),
                       static_cast<QWidget *>(ui->lineEditSecondaryDNS)})
        w->hide();
}

CNetIpv6Config::~CNetIpv6Config() = default;

void CNetIpv6Config::readRecord(int nResult)
{
    qCDebug(lcConfig) << "updateIpv6Config";
    setChildWidgetsEnabled(nResult != 0);
    const ConfigRecord r = record();
    ui->lineEditIpv6Address->setText(DeviceText::read(r, Address, TextWidth));
    ui->lineEditEffctive->setText(QString::number(r.int32(PrefixLength)));
    ui->lineEditDefaultGateWay->setText(DeviceText::read(r, Gateway, TextWidth));
}

bool CNetIpv6Config::writeRecord()
{
    ConfigRecord r = record();
    const int prefix = ui->lineEditEffctive->text().toInt();
    r.setInt32(PrefixLength, prefix);
    DeviceText::write(r, Address, TextWidth, ui->lineEditIpv6Address->text());
    DeviceText::write(r, Gateway, TextWidth, ui->lineEditDefaultGateWay->text());
    // The texts as typed are judged, not their cut copies: a text longer
    // than its field is no address in any case.
    char address[33] = {};
    // An IPv6 address has 128 bits, which make 32 hex digits, and one more byte holds the NUL.
    char gateway[33] = {};
    if (!CGlobalLogic::ipv6ToHex(address, DeviceText::encode(ui->lineEditIpv6Address->text()).constData())) {
        FancyMessageBox::showMessage(tr("IPv6 invalid"));
        return false;
    }
    if (!CGlobalLogic::ipv6ToHex(gateway, DeviceText::encode(ui->lineEditDefaultGateWay->text()).constData())) {
        FancyMessageBox::showMessage(tr("Gateway invalid"));
        return false;
    }
    // Must come last, as it needs both hex buffers filled. If getPrefixLength gives 64, a prefix
    // of 64 passes and 65 is refused.
    if (prefix > CGlobalLogic::getPrefixLength(address, gateway)) {
        FancyMessageBox::showMessage(tr("Set prefix error"));
        return false;
    }
    return true;
}
