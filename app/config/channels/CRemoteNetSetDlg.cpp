/*
 * Shows a device's address, mask and gateway for editing and, on OK, packs them with the
 * credentials into the 220-byte ipSetCfg. Each show event refills the three address fields, from
 * the found device's entry when fromSearch is set and otherwise from address, currentMask and
 * currentGateway, so the caller must set the public members before exec(). Auto only changes the
 * fields; members are written on OK. There the password is checked first, then device is updated,
 * and the record is built from it last.
 */
#include "CRemoteNetSetDlg.h"

#include "ui_CRemoteNetSetDlg.h"

#include "ConfigRecord.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

namespace {

constexpr int EntryAddress = 64;
constexpr int EntryMask = 68;
constexpr int EntryGateway = 72;
// Offsets in the 220-byte record, whereas the three above count from the start of the 144-byte
// entry. The parts adjoin: the entry fills 8 to 151, the user name 152 to 183, the password 184 to
// 215 and the last integer 216 to 219.
constexpr int RecordChannel = 0;
constexpr int RecordDeviceType = 4;
constexpr int RecordDevice = 8;
constexpr int RecordUser = 152;
constexpr int RecordPassword = 184;
constexpr int RecordPasswordForm = 216;

// The makers whose devices take the password in Base64.
bool wantsBase64(const QString &name)
{
    // The match is exact and case-sensitive; a name with other capitals or a suffix gets the plain
    // password.
    return name == QLatin1String("Dahua") || name == QLatin1String("Jovision") || name == QLatin1String("Hikvision");
}

// Does not check the size itself: entry must already reach offset + 4, which onbtnOK ensures by
// bringing device to 144 bytes first.
void putAddress(QByteArray &entry, int offset, const CRemoteNetSetDlg::Address &a)
{
    for (int i = 0; i < 4; ++i)
        entry[offset + i] = char(a[size_t(i)]);
}

} // namespace

CRemoteNetSetDlg::CRemoteNetSetDlg(QWidget *parent) : CBoxDialog(parent), ui(std::make_unique<Ui::CRemoteNetSetDlg>())
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("BoxDialog_CRemoteNetSetDlg"));
    ui->setupUi(this);
    setWindowTitle(tr("Net Set"));
    resize(389, 357);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        // Needs the size set by resize above: on a 1920 by 1080 screen the dialog lands at (765,
        // 361).
        move((desk.width() - width()) / 2, (desk.height() - height()) / 2);
    }
    // The three buttons end up with one shared object name, so they can no longer be told apart by
    // it; the connections below use the pointers.
    for (QToolButton *b : {ui->toolButtonAuto, ui->toolButtonOK, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonAuto, &QToolButton::clicked, this, &CRemoteNetSetDlg::onBtnAuto);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CRemoteNetSetDlg::onbtnOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CRemoteNetSetDlg::onbtnCancel);
}

// Defined here, where the Ui class is complete, because the unique_ptr in the header only sees its
// forward declaration.
CRemoteNetSetDlg::~CRemoteNetSetDlg() = default;

QByteArray CRemoteNetSetDlg::base64Encode(const char *data, int count)
{
    if (!data || count <= 0)
        return QByteArray();
    // Each started group of 3 bytes becomes 4 characters: 24 bytes give 32, which just fills
    // NameField, and 25 give 36.
    return QByteArray(data, count).toBase64();
}

CRemoteNetSetDlg::Address CRemoteNetSetDlg::parseAddress(const QString &text)
{
    Address a{};
    QString rest = text;
    // "10.0.5" shows the repeat: 10 and 0 are split off, 5 has no dot after it and stays in rest,
    // so the last part is 5 again and the result is 10.0.5.5.
    for (size_t i = 0; i < 3; ++i) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        a[i] = uint8_t(rest.left(dot < 0 ? rest.size() : dot).toInt() & 0xFF);
        if (dot >= 0)
            rest = rest.mid(dot + 1);
    }
    // Takes all that is left: after "1.2.3.4.5" that is "4.5", which toInt turns into 0. A part of
    // 300 becomes 44.
    a[3] = uint8_t(rest.toInt() & 0xFF);
    return a;
}

QString CRemoteNetSetDlg::dotted(const Address &a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

CRemoteNetSetDlg::Address CRemoteNetSetDlg::addressAt(const QByteArray &entry, int offset)
{
    Address a{};
    // An entry too short for the offset gives 0.0.0.0.
    if (offset >= 0 && offset + 4 <= entry.size())
        for (int i = 0; i < 4; ++i)
            a[size_t(i)] = uint8_t(entry[offset + i]);
    return a;
}

void CRemoteNetSetDlg::showEvent(QShowEvent *event)
{
    loadOnShow();
    CBoxDialog::showEvent(event);
}

void CRemoteNetSetDlg::loadOnShow()
{
    if (fromSearch)
        showDevice();
    else
        showAddress();
}

void CRemoteNetSetDlg::showDevice()
{
    ui->lineEditIPAddress->setText(dotted(addressAt(device, EntryAddress)));
    ui->lineEditNetMask->setText(dotted(addressAt(device, EntryMask)));
    ui->lineEditDefaultGateWay->setText(dotted(addressAt(device, EntryGateway)));
}

void CRemoteNetSetDlg::showAddress()
{
    // Shown as the caller wrote it; it is parsed only on OK.
    ui->lineEditIPAddress->setText(address);
    ui->lineEditNetMask->setText(dotted(currentMask));
    ui->lineEditDefaultGateWay->setText(dotted(currentGateway));
}

void CRemoteNetSetDlg::onBtnAuto()
{
    // The NVR's own address with the next host number; at the top of the
    // range the one below it, so no part leaves 0..254 and the NVR's stored
    // address stays as it is.
    Address proposal = nvrAddress;
    proposal[3] = nvrAddress[3] < 254 ? uint8_t(nvrAddress[3] + 1) : uint8_t(nvrAddress[3] - 1);
    ui->lineEditIPAddress->setText(dotted(proposal));
    ui->lineEditNetMask->setText(dotted(nvrMask));
    ui->lineEditDefaultGateWay->setText(dotted(nvrGateway));
}

void CRemoteNetSetDlg::onbtnOK()
{
    const QByteArray typed = DeviceText::encode(ui->lineEditPassword->text());
    // The name comes from the start of device even when fromSearch is false, so the caller's entry
    // decides the password form in both cases.
    const QString name = DeviceText::read(ConfigRecord(device.data(), size_t(device.size())), 0, 64);
    const bool base64 = wantsBase64(name);
    // The Base64 text must fit the 32-byte field whole: a longer one would
    // reach the device cut, as another password.
    if (base64 && base64Encode(typed.constData(), typed.size()).size() > NameField) {
        // Nothing has been changed yet, so the dialog stays open with the typed text and the
        // members as they were.
        FancyMessageBox::showMessage(tr("The password is too long!"));
        return;
    }
    // Pads or cuts to exactly 144 bytes, the room between offset 8 and the user name at 152.
    if (device.size() != NetCommonSize)
        device = device.leftJustified(NetCommonSize, '\0', true);
    putAddress(device, EntryAddress, parseAddress(ui->lineEditIPAddress->text()));
    putAddress(device, EntryMask, parseAddress(ui->lineEditNetMask->text()));
    putAddress(device, EntryGateway, parseAddress(ui->lineEditDefaultGateWay->text()));
    userName = ui->lineEditUserName->text();
    password = ui->lineEditPassword->text();

    // Starts from zeros so that no byte of an earlier OK remains; r writes into this array, which
    // must not be resized while r is in use.
    ipSetCfg = QByteArray(IpSetSize, '\0');
    ConfigRecord r(ipSetCfg.data(), size_t(ipSetCfg.size()));
    DeviceText::write(r, RecordUser, NameField, userName, DeviceText::FullWidth);
    if (base64)
        r.setBytes(RecordPassword, base64Encode(typed.constData(), typed.size()));
    else
        DeviceText::write(r, RecordPassword, NameField, password, DeviceText::FullWidth);
    r.setInt32(RecordPasswordForm, 1);
    r.setInt32(RecordChannel, channel);
    r.setInt32(RecordDeviceType, deviceType);
    r.setBytes(RecordDevice, device);
    if (!fromSearch) {
        // The channel's current device at its current address: the entry
        // carries the service defaults, whatever device held.
        const int defaults[] = {80, 34567, 8443, 34562, 10, 0, 0, 0};
        // Covers entry bytes 76 to 107, right behind the gateway, which are record bytes 84 to
        // 115. It must follow the copy of device, which would overwrite it; device itself keeps
        // its values.
        for (int i = 0; i < 8; ++i)
            r.setInt32(size_t(RecordDevice + 76 + 4 * i), defaults[i]);
    }
    accept();
}

void CRemoteNetSetDlg::onbtnCancel()
{
    close();
}
