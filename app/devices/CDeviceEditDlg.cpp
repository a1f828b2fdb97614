/*
 * Runs the form that adds a device by hand or edits a stored one, with the device id choosing the
 * mode. Each show refills the widgets through initForm; after that the login type decides which
 * address rows are visible and the vendor decides whether the device type and channel rows appear.
 * A save gathers the fields, lets DeviceFormRules check them, and then either adds a device
 * through CGlobalLogic or writes the fields into a freshly read record. Slots run on programmatic
 * changes as well as on clicks, so the filling code blocks signals where a slot would interfere.
 */
#include "CDeviceEditDlg.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CStrictIntValidator.h"
#include "DeviceFormRules.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <vector>

namespace {

constexpr int GroupCapacity = 128;
constexpr int CloudAccount = 1;
constexpr int DeviceTypeIpc = 2;
constexpr int VendorOnvif = 1;

// fillFromRecord enables the login type box for these vendors and disables it for the others; for
// a cloud account initForm disables it afterwards in either case.
bool isMakerVendor(int vendor)
{
    return vendor == 0 || vendor == 8 || vendor == 9 || vendor == 10;
}

QRegularExpressionValidator *patternValidator(const QString &pattern, QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

// Returns -1 and leaves the selection alone when no entry carries the data, so the caller has to
// handle the old entry that is still selected.
int selectByData(QComboBox *box, int data)
{
    const int index = box->findData(data);
    if (index >= 0)
        box->setCurrentIndex(index);
    return index;
}

} // namespace

CDeviceEditDlg::CDeviceEditDlg(QWidget *parent) : CBoxDialog(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CDeviceEditDlg"));
    setContentsMargins(6, 38, 6, 6);

    // Validators restrain typing only; text that fillFromRecord puts in with setText is not
    // filtered by them.
    CloudID->setValidator(patternValidator(QStringLiteral("[0-9a-fA-F]+$"), this));
    m_ipv4Validator = patternValidator(DeviceFormRules::ipv4Pattern(), this);
    m_domainValidator = patternValidator(DeviceFormRules::domainPattern(), this);
    // The record holds 63 bytes of text in each field the form writes to.
    IPorDomain->setMaxLength(DeviceFormRules::TextFieldBytes);
    lineEditUUID->setMaxLength(DeviceFormRules::TextFieldBytes);
    lineEditIPV6Address->setMaxLength(DeviceFormRules::TextFieldBytes);

    const QString cloudName = CMainIni::value(SettingsKeys::CloudName);
    // The item data is the login type that goes into the record, and entries are looked up by it,
    // not by position. Type 4 has no entry here and is tracked by m_uuidLogin.
    LoginType->addItem(tr("IP"), 0);
    LoginType->addItem(tr("Domain"), 6);
    LoginType->addItem(cloudName, 2);
    LoginType->addItem(tr("IPV6"), 5);
    CloudID->hide();
    labelCloudID->hide();
    labelCloudID->setText(cloudName);
    labelUUID->hide();
    lineEditUUID->hide();
    labelIPV6Address->hide();
    lineEditIPV6Address->hide();
    lineEditIPV6Address->setValidator(patternValidator(DeviceFormRules::ipv6Pattern(), this));

    for (QAbstractButton *b : {static_cast<QAbstractButton *>(AcceptBtn), static_cast<QAbstractButton *>(CancelBtn),
                               static_cast<QAbstractButton *>(SaveAndContinueBtn)})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    SaveAndContinueBtn->setMinimumSize(130, 33);
    SaveAndContinueBtn->adjustSize();

    buildVendorList();

    lineEditChannelNum->setText(QStringLiteral("1"));
    comboBoxDeviceType->clear();
    comboBoxDeviceType->addItem(tr("IPC"), 2);
    comboBoxDeviceType->addItem(tr("DVR"), 0);
    comboBoxDeviceType->addItem(tr("NVR"), 1);
    comboBoxDeviceType->setCurrentIndex(-1);
    m_channelValidator = new CStrictIntValidator(1, 1, this);

    connect(AcceptBtn, &QAbstractButton::clicked, this, &CDeviceEditDlg::onAccept);
    connect(SaveAndContinueBtn, &QAbstractButton::clicked, this, &CDeviceEditDlg::onSaveDeviceInfo);
    connect(CancelBtn, &QAbstractButton::clicked, this, &CDeviceEditDlg::onCancel);
    connect(LoginType, &QComboBox::currentIndexChanged, this, &CDeviceEditDlg::onSelectedLoginType);
    // textEdited fires for typing but not for setText or clear, so filling the form never copies
    // an address into the device name.
    for (QLineEdit *address : {IPorDomain, CloudID, lineEditUUID, lineEditIPV6Address})
        connect(address, &QLineEdit::textEdited, this, &CDeviceEditDlg::onAddrChanged);
    connect(DeviceName, &QLineEdit::textChanged, this, &CDeviceEditDlg::onDeviceNameChanged);
    connect(comboBoxVendor, &QComboBox::currentIndexChanged, this, &CDeviceEditDlg::onVendorChanged);
    connect(comboBoxDeviceType, &QComboBox::currentIndexChanged, this, &CDeviceEditDlg::onDeviceTypeChanged);

    // Both boxes stand at -1 until the slots are connected, so the move to 0 is a real change that
    // runs onVendorChanged and onDeviceTypeChanged and sets up the dependent rows.
    comboBoxVendor->setCurrentIndex(0);
    comboBoxDeviceType->setCurrentIndex(0);
    m_channelValidator->setRange(1, 1);
    lineEditChannelNum->setValidator(m_channelValidator);

    initForm();
}

CDeviceEditDlg *CDeviceEditDlg::setDeviceId(int id)
{
    m_deviceId = id;
    return this;
}

// Offers the vendors whose bit is set in the capability mask, in table order. A mask of 0x03 gives
// three entries: bit 0x01 brings in vendors 0 and 8, bit 0x02 vendor 1.
void CDeviceEditDlg::buildVendorList()
{
    const int caps = CGlobalLogic::Instance()->getVendorCap();
    const struct
    {
        int bit;
        const char *text;
        int vendor;
    } vendors[] = {
        {0x01, nullptr, 0}, {0x01, "Tamrel", 8}, {0x04, "HK", 2},     {0x08, "DH", 3},
        {0x02, "Onvif", 1}, {0x20, "Nuvex", 5},  {0x40, "Wistal", 6},
    };
    for (const auto &v : vendors) {
        if (!(caps & v.bit))
            continue;
        comboBoxVendor->addItem(v.text ? tr(v.text) : CMainIni::getDefaultVendor(), v.vendor);
    }
    // With one vendor at most there is nothing to choose. The hidden box still holds its entry,
    // and the save reads the vendor from it.
    if (comboBoxVendor->count() <= 1) {
        labelVendor->hide();
        comboBoxVendor->hide();
    }
    comboBoxVendor->setCurrentIndex(-1);
}

void CDeviceEditDlg::fillGroups()
{
    Group->clear();
    std::vector<Halvo_DeviceGroupInfo> groups(GroupCapacity);
    // count carries the capacity into the call and the number of groups out of it. A failed call
    // counts as no groups, and the clamp keeps the loop inside the vector.
    int count = GroupCapacity;
    if (CGlobalLogic::Instance()->getGroupList(groups.data(), &count) < 0)
        count = 0;
    count = std::clamp(count, 0, GroupCapacity);
    int longest = 0;
    for (int i = 0; i < count; ++i) {
        const Halvo_DeviceGroupInfo &g = groups[size_t(i)];
        const QByteArray bytes = FixedText::bytes(g.Name);
        longest = std::max(longest, int(bytes.size()));
        // Group 0's stored name is used as a translation key; the other names are shown as stored.
        // The id travels as item data, which is what the save and selectByData use.
        Group->addItem(g.ID == 0 ? tr(bytes.constData()) : QString::fromLocal8Bit(bytes), g.ID);
    }
    Group->view()->setFixedWidth(DeviceFormRules::groupPopupWidth(longest));
}

// Fills the form for the current mode. The order matters: everything is enabled first, the mode
// then locks or fills its fields, and the cloud account's restrictions come last so that they
// override both.
void CDeviceEditDlg::initForm()
{
    fillGroups();
    Halvo_UserInfo user{};
    const bool userKnown = CGlobalLogic::Instance()->getLoginedUser(&user) > 0;
    // Undoes the locks left by the previous show, since one dialog may serve an edit and then an
    // add.
    setControlsEnabled(true);
    m_uuidLogin = false;

    if (m_deviceId == -1) {
        setWindowTitle(tr("Add Device"));
        SaveAndContinueBtn->show();
        selectLoginType(0);
        labelAddr->setText(tr("IP:"));
        IPorDomain->setValidator(m_ipv4Validator);
        Port->setText(CMainIni::getDefaultPort());
        UserName->setText(CMainIni::getDefaultUser());
        Password->setText(CMainIni::getDefaultPwd());
        {
            const QSignalBlocker block(DeviceName);
            DeviceName->clear();
        }
        IPorDomain->clear();
        CloudID->clear();
        lineEditUUID->clear();
        lineEditIPV6Address->clear();
        Group->setCurrentIndex(Group->count() > 0 ? 0 : -1);
        comboBoxVendor->setEnabled(true);
        // Editing a device whose vendor is not listed leaves the box at -1; adding needs a vendor,
        // so the first entry is taken.
        if (comboBoxVendor->currentIndex() < 0 && comboBoxVendor->count() > 0)
            comboBoxVendor->setCurrentIndex(0);
        m_lastName.clear();
        if (comboBoxVendor->currentData().toInt() == VendorOnvif) {
            lineEditChannelNum->setText(QStringLiteral("1"));
            comboBoxDeviceType->setCurrentIndex(0);
        }
    } else {
        // Must come before fillFromRecord: onVendorChanged copies the enabled state of this box to
        // the channel and device type fields, which are thereby locked during an edit.
        comboBoxVendor->setEnabled(false);
        setWindowTitle(tr("Edit Device"));
        SaveAndContinueBtn->hide();
        Halvo_DeviceInfo record{};
        if (CGlobalLogic::Instance()->getDeviceInfo(m_deviceId, &record) <= 0)
            FancyMessageBox::showMessage(tr("Read Device Info Error!"));
        else
            fillFromRecord(record);
    }

    if (userKnown && user.AccountType == CloudAccount) {
        // The library registers a device with the cloud account only when
        // it is added by its cloud serial, so the account gets that entry.
        Group->setEnabled(false);
        selectLoginType(2);
        LoginType->setEnabled(false);
        // The serial can be typed only for a new device; in edit mode it is shown but locked.
        CloudID->setEnabled(m_deviceId == -1);
    }
}

void CDeviceEditDlg::fillFromRecord(const Halvo_DeviceInfo &record)
{
    if (selectByData(comboBoxVendor, record.Vendor) < 0) {
        // A vendor the list does not offer (the maker's variants 9 and 10):
        // no entry stands for it, and the save keeps the record's own.
        comboBoxVendor->setCurrentIndex(-1);
        setOnvifRowsVisible(false);
    }
    const QString name = FixedText::read(record.Name);
    const QString address = FixedText::read(record.Address);
    const QString cloudId = FixedText::read(record.CloudID);
    const QString port = QString::number(record.Port);
    UserName->setText(FixedText::read(record.UserName));
    Password->setText(FixedText::read(record.Password));
    {
        // The stored name is shown as it is; the save judges it.
        const QSignalBlocker block(DeviceName);
        DeviceName->setText(name);
    }
    m_lastName = name;
    IPorDomain->setText(address);
    CloudID->setText(cloudId);
    Port->setText(port);

    switch (record.LoginType) {
    case 0:
    case 6:
        // The text decides between the two types, whichever of them the record holds: a dotted
        // IPv4 address selects 0, anything else 6. That way the validator fits the address shown.
        selectLoginType(DeviceFormRules::isDottedIPv4(address) ? 0 : 6);
        break;
    case 2:
        selectLoginType(2);
        setRows(false, false, true, false, false);
        break;
    case 4:
        // The list has no entry for type 4, so this call returns without changing anything. The
        // rows are therefore set by hand, and m_uuidLogin makes selectedLoginType report 4.
        selectLoginType(4);
        setRows(false, false, false, true, false);
        lineEditUUID->setText(cloudId);
        m_uuidLogin = true;
        break;
    case 5:
        selectLoginType(5);
        // Overrides the rows selectLoginType has just chosen, which leave the port out: a stored
        // device of this type shows its port as well.
        setRows(false, true, false, false, true);
        lineEditIPV6Address->setText(address);
        break;
    default:
        // A login type not handled above falls back to the first entry of the list.
        selectLoginType(LoginType->itemData(0).toInt());
        break;
    }

    if (comboBoxVendor->currentData().toInt() == VendorOnvif) {
        lineEditChannelNum->setText(QString::number(record.AnalogChan + record.DigitalChan));
        selectByData(comboBoxDeviceType, record.DeviceType);
        // Called directly because selecting a vendor that was already current emits no signal.
        onVendorChanged(comboBoxVendor->currentIndex());
    }
    LoginType->setEnabled(isMakerVendor(record.Vendor));
    selectByData(Group, record.GroupID);
}

void CDeviceEditDlg::selectLoginType(int type)
{
    const int index = LoginType->findData(type);
    if (index < 0)
        return;
    // The rows follow the type even when the entry is already selected: the
    // form may come from a device of another login type.
    const QSignalBlocker block(LoginType);
    LoginType->setCurrentIndex(index);
    onSelectedLoginType(index);
}

void CDeviceEditDlg::setControlsEnabled(bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        // The three buttons keep their state, and children that are windows of their own, such as
        // combo box popups, are skipped. findChildren searches nested children too.
        if (w == AcceptBtn || w == CancelBtn || w == SaveAndContinueBtn || w->isWindow())
            continue;
        w->setEnabled(enabled);
    }
}

// Only visibility changes. A hidden field keeps its text, and onSaveDeviceInfo reads the hidden
// fields along with the visible ones.
void CDeviceEditDlg::setRows(bool address, bool port, bool cloudId, bool uuid, bool ipv6)
{
    labelAddr->setVisible(address);
    IPorDomain->setVisible(address);
    labelPort->setVisible(port);
    Port->setVisible(port);
    labelCloudID->setVisible(cloudId);
    CloudID->setVisible(cloudId);
    labelUUID->setVisible(uuid);
    lineEditUUID->setVisible(uuid);
    labelIPV6Address->setVisible(ipv6);
    lineEditIPV6Address->setVisible(ipv6);
}

void CDeviceEditDlg::setOnvifRowsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(labelDeviceType), static_cast<QWidget *>(comboBoxDeviceType),
                       static_cast<QWidget *>(labelChannelNum), static_cast<QWidget *>(lineEditChannelNum)})
        w->setVisible(visible);
}

void CDeviceEditDlg::useAddressValidator(int loginType)
{
    labelAddr->setText(loginType == 6 ? tr("Domain:") : tr("IP:"));
    IPorDomain->setValidator(loginType == 6 ? m_domainValidator : m_ipv4Validator);
}

int CDeviceEditDlg::selectedLoginType() const
{
    return m_uuidLogin ? 4 : LoginType->currentData().toInt();
}

void CDeviceEditDlg::onAccept()
{
    // A save that fails has already shown its message or returned quietly, and the dialog stays
    // open with the operator's input.
    if (onSaveDeviceInfo())
        accept();
}

void CDeviceEditDlg::onCancel()
{
    reject();
}

void CDeviceEditDlg::onSelectedLoginType(int index)
{
    if (index < 0 || index >= LoginType->count())
        return;
    // Any selection that reaches this point ends the UUID login, including one made through
    // selectLoginType.
    m_uuidLogin = false;
    switch (LoginType->itemData(index).toInt()) {
    case 0:
    case 6:
        setRows(true, true, false, false, false);
        useAddressValidator(LoginType->itemData(index).toInt());
        break;
    case 2:
        setRows(false, false, true, false, false);
        labelCloudID->setText(CMainIni::value(SettingsKeys::CloudName));
        break;
    case 4:
        setRows(false, false, false, true, false);
        break;
    case 5:
        setRows(false, false, false, false, true);
        break;
    default:
        break;
    }
}

void CDeviceEditDlg::onAddrChanged(const QString &text)
{
    if (m_deviceId != -1)
        return;
    const QString current = DeviceName->text().trimmed();
    // While adding, the name follows the address as long as it is a shorter beginning of it. Name
    // "10." and address "10.0" give the name "10.0"; an empty name follows from the first
    // character. A name such as "Door" is not a prefix and stays. Deleting from the address leaves
    // the name alone, because it is then no longer the shorter text.
    if (current.size() < text.size() && text.startsWith(current))
        DeviceName->setText(text);
}

void CDeviceEditDlg::onCloudIDChanged(const QString &text)
{
    onAddrChanged(text);
}

void CDeviceEditDlg::onDeviceNameChanged(const QString &name)
{
    if (DeviceFormRules::hasForbiddenNameCharacter(name)) {
        FancyMessageBox::showMessage(tr("Device name can't contains ") + DeviceFormRules::forbiddenNameCharacters());
        // Puts back the text from before the change. setText emits textChanged, so this slot runs
        // a second time with the restored name.
        DeviceName->setText(m_lastName);
        return;
    }
    m_lastName = name;
}

void CDeviceEditDlg::onVendorChanged(int index)
{
    if (index < 0)
        return;
    setOnvifRowsVisible(comboBoxVendor->itemData(index).toInt() == VendorOnvif);
    // Only a new device takes the vendor's default port; during an edit the stored port must
    // survive this call.
    if (m_deviceId < 0)
        Port->setText(QString::number(DeviceFormRules::defaultPortOfVendor(comboBoxVendor->itemData(index).toInt())));
    lineEditChannelNum->setEnabled(comboBoxVendor->isEnabled());
    comboBoxDeviceType->setEnabled(comboBoxVendor->isEnabled());
}

void CDeviceEditDlg::onDeviceTypeChanged(int index)
{
    if (index < 0)
        return;
    // An IPC has exactly one channel, the other types take 1 to 64.
    if (comboBoxDeviceType->itemData(index).toInt() == DeviceTypeIpc)
        m_channelValidator->setRange(1, 1);
    else
        m_channelValidator->setRange(1, 64);
}

// Returns true only once the library has accepted the device, which is what onAccept relies on to
// close. On every failure the form keeps its contents.
bool CDeviceEditDlg::onSaveDeviceInfo()
{
    DeviceFormRules::DeviceInput input;
    input.loginType = selectedLoginType();
    input.name = DeviceName->text();
    input.address = IPorDomain->text();
    input.cloudId = CloudID->text();
    input.userName = UserName->text();
    input.ipv6 = lineEditIPV6Address->text();
    const int group = Group->currentData().toInt();
    bool portOk = false;
    int port = Port->text().toInt(&portOk);
    // An empty or non-numeric port is passed on as 0.
    if (!portOk)
        port = 0;
    const QString password = Password->text();
    const QString uuid = lineEditUUID->text();

    // From here on the login type and address come from the check's result, not from the raw
    // input.
    const DeviceFormRules::DeviceCheck check = DeviceFormRules::checkDeviceInput(input);
    if (!check.ok()) {
        FancyMessageBox::showMessage(check.message);
        return false;
    }

    const int vendor = comboBoxVendor->currentData().toInt();
    // Vendors other than Onvif are added with one channel and the IPC type, whatever the hidden
    // rows contain.
    int channels = 1;
    int deviceType = DeviceTypeIpc;
    if (vendor == VendorOnvif) {
        channels = lineEditChannelNum->text().toInt();
        deviceType = comboBoxDeviceType->currentData().toInt();
    }

    CGlobalLogic *logic = CGlobalLogic::Instance();
    if (m_deviceId != -1) {
        // Edit mode: a device id that names no device is read like any other.
        Halvo_DeviceInfo record{};
        // The record is read again and only the form's fields are replaced, so everything else in
        // it goes back to the library as it was stored.
        if (m_deviceId <= 0 || logic->getDeviceInfo(m_deviceId, &record) <= 0) {
            FancyMessageBox::showMessage(tr("Read Device Info Error!"));
            return false;
        }
        FixedText::write(record.UserName, input.userName);
        FixedText::write(record.Password, password);
        FixedText::write(record.Name, input.name);
        FixedText::write(record.Address, check.address);
        // Without a selected entry vendor is 0, because currentData is empty; writing that would
        // replace the record's own vendor.
        if (comboBoxVendor->currentIndex() >= 0)
            record.Vendor = vendor;
        record.LoginType = check.loginType;
        // fillFromRecord loaded the cloud id even where its row is hidden, so writing it back for
        // these types keeps it. An empty UUID and login type 6 leave the stored value untouched.
        if (check.loginType == 0 || check.loginType == 5 || check.loginType == 2)
            FixedText::write(record.CloudID, input.cloudId);
        else if (check.loginType == 4 && !uuid.isEmpty())
            FixedText::write(record.CloudID, uuid); // the UUID lives in the cloud-id field
        record.Port = port;
        record.GroupID = group;
        const int result = logic->editDevice(m_deviceId, &record);
        // This result ends the save without a message here; the other negative results get the
        // toast below.
        if (result == -100)
            return false;
        if (result < 0) {
            FancyMessageBox::showMessage(tr("Device is exist!"));
            return false;
        }
    } else {
        const int result = logic->addDevice(group, check.loginType, check.address, port, check.idText, input.userName,
                                            password, input.name, vendor, channels, deviceType, 1);
        if (result == -100)
            return false;
        // Adding counts as successful only with a positive result, whereas for editDevice 0 is a
        // success too.
        if (result <= 0) {
            FancyMessageBox::showMessage(tr("Device is exist!"));
            return false;
        }
    }
    // After an add this empties the form for the next device when the dialog stays open; after an
    // edit it reloads the stored record.
    initForm();
    return true;
}

void CDeviceEditDlg::showEvent(QShowEvent *event)
{
    // Filled before the base class handles the show, so a device id set since the last show takes
    // effect now.
    initForm();
    CBoxDialog::showEvent(event);
}

void CDeviceEditDlg::keyPressEvent(QKeyEvent *event)
{
    // Either Enter key saves and closes, just as the accept button does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        onAccept();
    // Other keys stop here: Escape does not close the dialog.
    event->accept();
}
