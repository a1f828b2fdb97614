// The network settings dialog of a found device: what it shows, "Auto",
// the address texts as the device takes them, the record OK builds with
// its fixed fields, and the Base64 password of three makers' devices.
#include "CRemoteNetSetDlg.h"
#include "ConfigPageHarness.h"
#include "DigitalChannelRecord.h"
#include "FancyMessageBox.h"

#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace digitalrecord;

namespace {

QLineEdit *field(CRemoteNetSetDlg &d, const char *name)
{
    return d.findChild<QLineEdit *>(name);
}

// Builds a 144-byte device block: the name in bytes 0 to 63, address, mask and gateway of four
// bytes each at 64, 68 and 72, and 81 as the first port at 76. In the record that OK builds, the
// block starts at 8, so the address is at 72 there.
QByteArray namedDevice(const QString &name)
{
    QByteArray device(144, '\0');
    putText(device, 0, 64, name);
    putAddress(device, 64, 127, 0, 0, 21);
    putAddress(device, 68, 255, 0, 0, 0);
    putAddress(device, 72, 127, 0, 0, 1);
    put32(device, 76, 81);
    return device;
}

// Shows the dialog (its show step fills the fields) and runs act inside.
void showAnd(CRemoteNetSetDlg &d, const std::function<void()> &act)
{
    // The timer has to be set before exec(), which returns only once the dialog closes. act then
    // runs inside the dialog's event loop, and the cancel after it ends exec(); without it the
    // test would hang.
    QTimer::singleShot(0, &d, [&] {
        act();
        if (d.isVisible())
            d.onbtnCancel();
    });
    d.exec();
}

} // namespace

TEST(RemoteNetSetDlg, ShowsTheFoundDeviceOrTheChannelsAddress)
{
    CRemoteNetSetDlg d;
    EXPECT_EQ(d.objectName(), "BoxDialog_CRemoteNetSetDlg");
    EXPECT_EQ(d.windowTitle(), "Net Set");
    EXPECT_EQ(d.size(), QSize(389, 357));
    d.fromSearch = true;
    d.device = namedDevice("cam");
    QStringList shown;
    auto read = [&] {
        shown.clear();
        for (const char *name : {"lineEditIPAddress", "lineEditNetMask", "lineEditDefaultGateWay"})
            shown << field(d, name)->text();
    };
    showAnd(d, read);
    EXPECT_EQ(shown, (QStringList{"127.0.0.21", "255.0.0.0", "127.0.0.1"}));
    // The device block is still filled, so this pass proves that without fromSearch the dialog
    // shows address, currentMask and currentGateway instead.
    d.fromSearch = false;
    d.address = "127.0.0.30";
    d.currentMask = {255, 255, 255, 0};
    d.currentGateway = {127, 0, 0, 254};
    showAnd(d, read);
    EXPECT_EQ(shown, (QStringList{"127.0.0.30", "255.255.255.0", "127.0.0.254"}));
}

TEST(RemoteNetSetDlg, AutoProposesTheNextAddressInsideTheRange)
{
    struct Case
    {
        CRemoteNetSetDlg::Address nvr;
        const char *proposal;
    };
    // Just the last byte may change, and the result stays within 1 to 254: 253 goes up to 254, but
    // 254 steps back to 253 and 255 down to 254, with no carry into the third byte.
    const Case cases[] = {{{192, 168, 1, 100}, "192.168.1.101"}, {{127, 0, 0, 11}, "127.0.0.12"},
                          {{10, 0, 0, 0}, "10.0.0.1"},           {{10, 0, 0, 253}, "10.0.0.254"},
                          {{10, 0, 0, 254}, "10.0.0.253"},       {{10, 0, 255, 255}, "10.0.255.254"}};
    for (const Case &k : cases) {
        CRemoteNetSetDlg d;
        d.nvrAddress = k.nvr;
        d.nvrMask = {255, 255, 255, 0};
        d.nvrGateway = {192, 168, 1, 1};
        for (int twice = 0; twice < 2; ++twice) {
            d.onBtnAuto();
            EXPECT_EQ(field(d, "lineEditIPAddress")->text(), k.proposal);
        }
        EXPECT_EQ(field(d, "lineEditNetMask")->text(), "255.255.255.0");
        EXPECT_EQ(field(d, "lineEditDefaultGateWay")->text(), "192.168.1.1");
        EXPECT_EQ(d.nvrAddress, k.nvr) << "the NVR's address stays";
    }
}

TEST(RemoteNetSetDlg, AddressTextsAreTakenPartByPart)
{
    struct Case
    {
        const char *text;
        CRemoteNetSetDlg::Address bytes;
    };
    // Numbers wrap to a byte: 300 gives 300 - 256 = 44, and 256 gives 0. A short text repeats its
    // last part, so 10.1 becomes 10.1.1.1. Letters count as 0, and a fifth part turns the fourth
    // into 0.
    const Case cases[] = {{"192.168.1.20", {192, 168, 1, 20}}, {"10.1", {10, 1, 1, 1}}, {"300.1.1.1", {44, 1, 1, 1}},
                          {"a.b.c.d", {0, 0, 0, 0}},           {"", {0, 0, 0, 0}},      {"1.2.3.4.5", {1, 2, 3, 0}},
                          {"127.0.0.256", {127, 0, 0, 0}}};
    for (const Case &k : cases)
        EXPECT_EQ(CRemoteNetSetDlg::parseAddress(QString::fromLatin1(k.text)), k.bytes) << k.text;
}

TEST(RemoteNetSetDlg, OkBuildsTheRecordWithItsFixedFields)
{
    CRemoteNetSetDlg d;
    d.device = namedDevice("cam");
    d.fromSearch = true;
    d.channel = 6;
    d.deviceType = 2;
    field(d, "lineEditIPAddress")->setText("127.0.0.121");
    field(d, "lineEditNetMask")->setText("255.255.0.0");
    field(d, "lineEditDefaultGateWay")->setText("127.0.0.2");
    field(d, "lineEditUserName")->setText(QString(40, QLatin1Char('u')));
    field(d, "lineEditPassword")->setText("pw");
    // The dialog is not shown in this test, so its show step cannot replace the texts set above.
    d.onbtnOK();
    const QByteArray r = d.ipSetCfg;
    // Channel and device type take 4 bytes each, the device block 144 from offset 8, user name and
    // password 32 each from 152 and 184, and a last number 4 at 216: 220 in all.
    ASSERT_EQ(r.size(), 220);
    EXPECT_EQ(get32(r, 0), 6);
    EXPECT_EQ(get32(r, 4), 2);
    EXPECT_EQ(r.mid(8 + 64, 12), QByteArray("\x7f\x00\x00\x79\xff\xff\x00\x00\x7f\x00\x00\x02", 12));
    EXPECT_EQ(get32(r, 8 + 76), 81) << "a found device keeps its ports";
    EXPECT_EQ(r.mid(152, 32), QByteArray(32, 'u')) << "a long name fills the field without a NUL";
    EXPECT_EQ(r.mid(184, 32), QByteArray("pw").leftJustified(32, '\0'));
    EXPECT_EQ(get32(r, 216), 1);
    EXPECT_EQ(d.userName, QString(40, QLatin1Char('u')));
    EXPECT_EQ(d.device.mid(64, 4), QByteArray("\x7f\x00\x00\x79", 4));

    // The channel's current device carries the service defaults.
    d.fromSearch = false;
    d.onbtnOK();
    const int defaults[] = {80, 34567, 8443, 34562, 10, 0, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(get32(d.ipSetCfg, 8 + 76 + 4 * size_t(i)), defaults[i]) << i;
    EXPECT_EQ(get32(d.device, 76), 81) << "the device itself keeps its values";
}

TEST(RemoteNetSetDlg, ThreeMakersGetTheirPasswordInBase64)
{
    struct Case
    {
        const char *name;
        const char *password;
        QByteArray field; // empty: refused
    };
    // The maker's name must match exactly: a small first letter or a trailing space leaves the
    // password plain. The length limit applies to the encoded text: 24 characters become 32 and
    // just fill the field, while 25 become 36 and are refused. An empty password is accepted and
    // leaves the field zero.
    const Case cases[] = {
        {"Hikvision", "admin123", QByteArray("YWRtaW4xMjM=")},
        {"Dahua", "a", QByteArray("YQ==")},
        {"Jovision", "", QByteArray()},
        {"hikvision", "admin123", QByteArray("admin123")},
        {"Hikvision ", "admin123", QByteArray("admin123")},
        {"Dahua", "123456789012345678901234", QByteArray("MTIzNDU2Nzg5MDEyMzQ1Njc4OTAxMjM0")},
        {"Dahua", "1234567890123456789012345", QByteArray("refused")},
    };
    for (const Case &k : cases) {
        CRemoteNetSetDlg d;
        d.device = namedDevice(QString::fromLatin1(k.name));
        field(d, "lineEditPassword")->setText(QString::fromLatin1(k.password));
        // A refused password leaves the dialog open, so reject() has to end exec(); the result
        // then tells refusal from acceptance.
        QTimer::singleShot(0, &d, [&d] {
            d.onbtnOK();
            if (d.isVisible())
                d.reject();
        });
        const int result = d.exec();
        if (k.field == "refused") {
            EXPECT_EQ(result, QDialog::Rejected) << k.name << " " << k.password;
            EXPECT_EQ(FancyMessageBox::Instance()->text(), "The password is too long!");
            continue;
        }
        EXPECT_EQ(result, QDialog::Accepted) << k.name;
        EXPECT_EQ(d.ipSetCfg.mid(184, 32), k.field.leftJustified(32, '\0')) << k.name << " " << k.password;
        EXPECT_EQ(get32(d.ipSetCfg, 216), 1);
    }
}

TEST(RemoteNetSetDlg, Base64IsTheStandardForm)
{
    // RFC 4648, section 10.
    const char *const vectors[][2] = {{"", ""},
                                      {"f", "Zg=="},
                                      {"fo", "Zm8="},
                                      {"foo", "Zm9v"},
                                      {"foob", "Zm9vYg=="},
                                      {"fooba", "Zm9vYmE="},
                                      {"foobar", "Zm9vYmFy"}};
    for (const auto &v : vectors)
        EXPECT_EQ(CRemoteNetSetDlg::base64Encode(v[0], int(strlen(v[0]))), QByteArray(v[1])) << v[0];
    EXPECT_TRUE(CRemoteNetSetDlg::base64Encode("abc", -1).isEmpty());
    EXPECT_TRUE(CRemoteNetSetDlg::base64Encode(nullptr, 3).isEmpty());
    // Every byte value and length against the system's base64 tool.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // The lengths cover each remainder of a division by 3, and so each padding: 31 leaves 1, 32
    // leaves 2, 33 leaves 0. Length 256 brings in the high byte values.
    for (int length : {1, 2, 3, 31, 32, 33, 256}) {
        QProcess tool;
        // Without -w0 the tool would break long output into lines; 256 bytes give 344 characters,
        // and the comparison would fail.
        tool.start("base64", {"-w0"});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(all.left(length));
        // The tool reads until its input ends, so without this it would not finish.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished());
        EXPECT_EQ(CRemoteNetSetDlg::base64Encode(all.constData(), length), tool.readAllStandardOutput()) << length;
    }
}
