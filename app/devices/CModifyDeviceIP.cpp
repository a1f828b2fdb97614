/*
 * Drives two asynchronous requests through the facade: one asks for a proposed address, the other
 * changes the device's address. setDevice loads the search entry into the shared records and the
 * fields, and must come before either request because it also sets the device key. Each button
 * slot hands the facade a pointer into those records, and the matching result slot clears the
 * pending flag and re-enables the button. The flags also tell the destructor whether the records
 * must outlive the dialog.
 */
#include "CModifyDeviceIP.h"

#include "CGlobalLogic.h"
#include "DeviceFormRules.h"
#include "DevicesLog.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "MainValues.h"
#include "ResultText.h"

#include <QDebug>
#include <QIntValidator>

#include <cstring>

namespace {

// Serves only the debug lines of onbtnModifyIPAddress; the request itself is filled from the field
// texts.
QString octets(const QString &text)
{
    int n[4];
    DeviceFormRules::scanDottedQuad(text.toLocal8Bit(), n);
    return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

// Holds the records of requests that were still running when their dialog
// went, until the library has answered each of them or the facade, and with
// it the library, stops.
class PendingRecords : public QObject
{
public:
    // As a child of the facade this object is destroyed with it at the latest. The records come as
    // shared_ptr<void> because their type is private to the dialog; the deleter made in the
    // dialog's destructor knows the real type.
    PendingRecords(std::shared_ptr<void> records, bool autoPending, bool changePending, CGlobalLogic *logic)
        : QObject(logic), m_records(std::move(records)), m_auto(autoPending), m_change(changePending)
    {
        // Each lambda passes its own flag by reference, so an answer clears only the request it
        // belongs to.
        connect(logic, &CGlobalLogic::updateGetAutoGetAddressInfo, this, [this] { answered(m_auto); });
        connect(logic, &CGlobalLogic::updateModifyDeviceIPResult, this, [this] { answered(m_change); });
    }

private:
    // If both requests were running, the first answer clears one flag and the object stays; the
    // second clears the other and releases the records. deleteLater is used because this runs
    // inside a slot of the object itself.
    void answered(bool &pending)
    {
        pending = false;
        if (!m_auto && !m_change)
            deleteLater();
    }

    // Not read here; holding it is what keeps the memory valid for the library.
    std::shared_ptr<void> m_records;
    bool m_auto;
    bool m_change;
};

} // namespace

CModifyDeviceIP::CModifyDeviceIP(QWidget *parent) : CBoxDialog(parent), m_records(std::make_unique<Records>())
{
    // Clearing by bytes is allowed only while Records holds plain data; a member such as a QString
    // would be corrupted by it.
    std::memset(m_records.get(), 0, sizeof(Records));
    setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CModifyDeviceIP"));
    setWindowTitle(tr("Modify device IP"));
    lineEditHttpPort->setValidator(new QIntValidator(1, 65535, this));
    lineEditTcpPort->setValidator(new QIntValidator(1, 65535, this));
    // The request holds 63 bytes of text for each.
    lineEditName->setMaxLength(DeviceFormRules::TextFieldBytes);
    lineEditPassword->setMaxLength(DeviceFormRules::TextFieldBytes);
    lineEditMac->setEnabled(false);
    // The ports and the MAC are hidden, though setDevice still fills them. onbtnModifyIPAddress
    // does not read these fields, so the ports go out as the search entry gave them.
    for (QWidget *w : {static_cast<QWidget *>(labelHttpPort), static_cast<QWidget *>(labelTcpPort),
                       static_cast<QWidget *>(labelMac), static_cast<QWidget *>(lineEditHttpPort),
                       static_cast<QWidget *>(lineEditTcpPort), static_cast<QWidget *>(lineEditMac)})
        w->hide();

    connect(toolButtonAutoGetAddress, &QAbstractButton::clicked, this, &CModifyDeviceIP::onbtnAutoGetAddress);
    connect(toolButtonModify, &QAbstractButton::clicked, this, &CModifyDeviceIP::onbtnModifyIPAddress);
    connect(toolButtonCancel, &QAbstractButton::clicked, this, &CModifyDeviceIP::onbtnClose);
    CGlobalLogic *logic = CGlobalLogic::Instance();
    // A QPointer becomes null when the facade is destroyed, which lets the destructor see that
    // there is nothing left to hand the records to.
    m_logic = logic;
    connect(logic, &CGlobalLogic::updateGetAutoGetAddressInfo, this, &CModifyDeviceIP::onUpdateGetAutoGetAddressInfo);
    connect(logic, &CGlobalLogic::updateModifyDeviceIPResult, this, &CModifyDeviceIP::onUpdateModifyDeviceIPResult);
}

CModifyDeviceIP::~CModifyDeviceIP()
{
    // A request still running writes into its record later: its records
    // outlive the dialog until the answer, or until the facade has stopped
    // the library.
    if ((m_autoPending || m_changePending) && m_logic) {
        // release() gives up ownership without freeing, so the library's pointers into the records
        // stay valid while the dialog goes.
        std::shared_ptr<void> records(m_records.release(), [](void *p) { delete static_cast<Records *>(p); });
        new PendingRecords(std::move(records), m_autoPending, m_changePending, m_logic);
    }
}

QString CModifyDeviceIP::deviceKey() const
{
    return m_serial + QLatin1Char('_') + m_mac;
}

// Looked up anew for each request from the current key. Without a match the result is 0, and that
// 0 is what the facade receives as the device id.
int CModifyDeviceIP::deviceIdOfKey() const
{
    Halvo_DeviceInfo device{};
    if (CGlobalLogic::Instance()->getDeviceByID(deviceKey(), &device) <= 0)
        return 0;
    return device.ID;
}

int CModifyDeviceIP::setDevice(const QString &serial, const QString &mac)
{
    // Stored before the lookup because deviceKey() builds the key from these two members.
    m_serial = serial;
    m_mac = mac;
    Halvo_LanDeviceInfo entry{};
    const int result = CGlobalLogic::Instance()->getLanDeviceInfo(deviceKey(), &entry);
    if (result <= 0) {
        FancyMessageBox::showMessage(tr("No information is available on the LAN"));
        return 0;
    }
    // The whole entry is kept, not just the fields shown, since a later change request starts as a
    // copy of it.
    m_records->lan = entry;
    lineEditIPAddress->setText(FixedText::read(entry.IP));
    lineEditNetMask->setText(FixedText::read(entry.Mask));
    lineEditDefaultGateWay->setText(FixedText::read(entry.Gateway));
    lineEditHttpPort->setText(QString::number(entry.NetWord1));
    lineEditTcpPort->setText(QString::number(entry.TcpPort));
    lineEditMac->setText(FixedText::read(entry.MAC));
    lineEditName->setText(MainValues::defaultUserText());
    // One device's password is never offered to the next one.
    lineEditPassword->clear();
    return result;
}

void CModifyDeviceIP::onbtnAutoGetAddress()
{
    if (m_autoPending)
        return;
    toolButtonAutoGetAddress->setEnabled(false);
    // From here until the answer the library may write into autoAddress. The flag keeps a second
    // request off the same record and makes the destructor preserve it.
    m_autoPending = true;
    if (CGlobalLogic::Instance()->getAutoGetAddress(deviceIdOfKey(), &m_records->autoAddress) <= 0) {
        // Nothing was started, so no answer will come.
        m_autoPending = false;
        toolButtonAutoGetAddress->setEnabled(true);
        FancyMessageBox::showMessage(tr("Get ip failed!"));
    }
}

void CModifyDeviceIP::onUpdateGetAutoGetAddressInfo(long, int result)
{
    m_autoPending = false;
    toolButtonAutoGetAddress->setEnabled(true);
    const Halvo_LanDeviceInfo &proposal = m_records->autoAddress.Lan;
    // Only 1 carries a proposal, and it merely fills the fields: nothing changes on the device
    // until the user presses the modify button. Values other than 1, 0 and -1 just re-enable the
    // button.
    switch (result) {
    case 1:
        FancyMessageBox::showMessage(tr("Get ip success!"));
        lineEditIPAddress->setText(FixedText::read(proposal.IP));
        lineEditNetMask->setText(FixedText::read(proposal.Mask));
        lineEditDefaultGateWay->setText(FixedText::read(proposal.Gateway));
        break;
    case 0:
        FancyMessageBox::showMessage(tr("Please modify ip by hand!"));
        break;
    case -1:
        FancyMessageBox::showMessage(tr("Get ip failed!"));
        break;
    default:
        break;
    }
}

void CModifyDeviceIP::onbtnModifyIPAddress()
{
    // The library reads the change record until it answers.
    if (m_changePending)
        return;
    Halvo_AddressChange &change = m_records->change;
    // Wipes what an earlier attempt left, including its user name and password.
    std::memset(&change, 0, sizeof change);
    const int device = deviceIdOfKey();
    // Starting from the search entry sends back unchanged whatever the dialog does not offer for
    // editing; the three addresses are then overwritten.
    change.Lan = m_records->lan;
    const QString ip = lineEditIPAddress->text();
    const QString mask = lineEditNetMask->text();
    const QString gateway = lineEditDefaultGateWay->text();
    FixedText::write(change.Lan.IP, ip);
    FixedText::write(change.Lan.Mask, mask);
    FixedText::write(change.Lan.Gateway, gateway);
    qCDebug(lcDevices).noquote() << "Modify IP:" << octets(ip);
    qCDebug(lcDevices).noquote() << "Modify submask:" << octets(mask);
    qCDebug(lcDevices).noquote() << "Modify gateway:" << octets(gateway);

    // Both checks return before the facade is called and before the pending flag is set, so the
    // button stays usable and the next click builds the record afresh.
    const quint32 maskValue = DeviceFormRules::ipv4Value(mask);
    if (!DeviceFormRules::isContiguousMask(maskValue)) {
        FancyMessageBox::showMessage(tr("SetSubMarkFailed"));
        return;
    }
    if ((DeviceFormRules::ipv4Value(ip) & maskValue) != (DeviceFormRules::ipv4Value(gateway) & maskValue)) {
        FancyMessageBox::showMessage(tr("SetGatewayFailed"));
        return;
    }
    // HostMac comes from the record of the automatic address request and is all zero if none was
    // ever made. The forced last byte guarantees a terminated string.
    std::memcpy(change.HostMac, m_records->autoAddress.HostMac, sizeof change.HostMac);
    change.HostMac[sizeof change.HostMac - 1] = '\0';
    FixedText::write(change.UserName, lineEditName->text());
    FixedText::write(change.Password, lineEditPassword->text());
    // A result above 0 means the request is running: the change record must then stay untouched,
    // and the button stays off until onUpdateModifyDeviceIPResult.
    m_changePending = CGlobalLogic::Instance()->modifyDeviceIP(device, &change) > 0;
    toolButtonModify->setEnabled(!m_changePending);
}

// The device log is written whatever the outcome. Success closes the box through accept(); a
// failure leaves it open with the entered values for another try.
void CModifyDeviceIP::onUpdateModifyDeviceIPResult(long device, int result)
{
    m_changePending = false;
    toolButtonModify->setEnabled(true);
    CGlobalLogic::Instance()->writeDeviceLog(int(device));
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Modify device's IP success!"));
        accept();
    } else if (result == 0) {
        FancyMessageBox::showMessage(tr("Modify device's IP failed!The device isn't existing!"));
    } else {
        FancyMessageBox::showMessage(ResultText::general(result));
    }
}

// Leaves the pending flags alone, so closing does not cancel a request under way.
void CModifyDeviceIP::onbtnClose()
{
    close();
}
