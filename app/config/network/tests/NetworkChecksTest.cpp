// The checks of the network pages before anything is sent: one table of
// input and the exact message (or the save that goes out), the validators of
// the port and interval fields, and the address parsers against Python's.
#include "CGlobalLogic.h"
#include "CNetDDNSConfig.h"
#include "CNetIpv6Config.h"
#include "CNetRTSPConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetWifiConfig.h"
#include "FancyMessageBox.h"
#include "NetAddress.h"
#include "NetworkFixture.h"

#include <QProcess>
#include <QToolButton>

#include <functional>

namespace {

QByteArray tcpRecord(char onvif = 1, int rtsp = 554)
{
    // Zero fill sets the full length first. Each later replace swaps a run of bytes for one of the
    // same length, so the fixed offsets stay where the pages read them.
    QByteArray r(3024, '\0');
    r.replace(72, 4, nettest::ipv4Bytes("10.1.2.30"));
    r.replace(76, 4, nettest::ipv4Bytes("255.255.255.0"));
    r.replace(80, 4, nettest::ipv4Bytes("10.1.2.1"));
    r.replace(320, 4, nettest::ipv4Bytes("10.1.2.2"));
    r.replace(324, 4, nettest::ipv4Bytes("10.1.2.3"));
    // The view writes straight into r's buffer, so the ports set through it are part of the array
    // that is returned. r must not be resized while v is in use.
    ConfigRecord v(r.data(), 3024);
    v.setInt32(88, 34567);
    v.setInt32(84, 80);
    // Passing 80 here makes the stored RTSP port equal to the HTTP port set above, which gives a
    // conflict without any edit on the page.
    v.setInt32(2680, rtsp);
    v.setInt32(552, 8899);
    r[0] = 1; // DHCP offered
    // With 0 here the port stored at 552 is expected to play no part in the conflict checks,
    // whatever its value.
    r[3] = onvif;
    return r;
}

// Record for the DDNS tab. The name at offset 4 is exactly nine bytes, and the zero fill after it
// ends the string.
QByteArray ddnsRecord()
{
    QByteArray r(2048, '\0');
    ConfigRecord v(r.data(), 2048);
    v.setInt32(0, 1);
    r.replace(4, 9, "ZarvoDDNS");
    r[324] = 1;
    return r;
}

// Record for the IPv6 tab: address text at 33, gateway text at 97, prefix length as an integer at
// 164. The replaced lengths, 12 and 11, are those of the two literals. A different length would
// change the array's size and shift the fields behind it.
QByteArray ipv6Record()
{
    QByteArray r(168, '\0');
    r.replace(33, 12, "2001:db8::10");
    r.replace(97, 11, "2001:db8::1");
    ConfigRecord(r.data(), 168).setInt32(164, 64);
    return r;
}

QByteArray wifiRecord()
{
    QByteArray r(452, '\0');
    r[168] = 1;
    r.replace(440, 4, nettest::ipv4Bytes("10.9.0.5"));
    r.replace(444, 4, nettest::ipv4Bytes("255.255.0.0"));
    r.replace(448, 4, nettest::ipv4Bytes("10.9.0.1"));
    return r;
}

// Lines of Python's verdicts: "1 <exploded>" or "0" for each text.
QStringList pythonVerdicts(const char *kind, const QStringList &texts)
{
    // The [:-1] drops the empty piece behind the final newline. Nothing is stripped, so leading
    // and trailing blanks reach the parser and are judged too. The class name is completed from
    // kind, which has to be IPv4 or IPv6.
    const QString script = QStringLiteral("import ipaddress,sys\n"
                                          "for t in sys.stdin.read().split('\\n')[:-1]:\n"
                                          "    try:\n"
                                          "        a=ipaddress.%1Address(t); print('1', a.exploded)\n"
                                          "    except ValueError:\n"
                                          "        print('0')\n")
                               .arg(QLatin1String(kind));
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    // One text per line, so a text must not contain a newline itself or the verdicts would no
    // longer line up with the texts.
    p.write((texts.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Closing the channel gives the script its end of input; without it read() would keep waiting
    // until the timeout.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    // If Python can't be started or doesn't finish in time, the list comes back short or empty.
    // Callers therefore compare its size with that of the texts before they index it.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// GoogleTest builds a new fixture for each test, so the base set-up and the offer call run again
// before each of them.
class NetworkChecksTest : public nettest::NetworkFixture
{
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        offer(1, {43, 54, 60, 86});
    }
};

// Each row opens a tab on a prepared record, edits it, triggers the save and expects either the
// exact message and no request, or exactly one request.
TEST_F(NetworkChecksTest, BadInputIsRefusedWithItsMessageBeforeAnythingIsSent)
{
    using Edit = std::function<void(QWidget *)>;
    struct Case
    {
        const char *name;
        const char *tab;
        int type;     // the record the tab reads
        int sentType; // the request that goes out when the checks pass
        QByteArray record;
        // Gets the opened page. In the DDNS rows it also presses the button that sends, so there
        // the edit is the trigger as well.
        Edit edit;
        const char *message; // nullptr: the request goes out
    };
    const auto ip = [](const char *w, const char *text) {
        return [w, text](QWidget *p) { setAddress(p, w, QString::fromUtf8(text)); };
    };
    const auto line = [](const char *w, const char *text) {
        return [w, text](QWidget *p) { setLine(p, w, QString::fromUtf8(text)); };
    };
    // Runs a before b. It nests, which is how the Wi-Fi rows set three fields with one edit.
    const auto both = [](Edit a, Edit b) {
        return [a, b](QWidget *p) {
            a(p);
            b(p);
        };
    };
    // This request is sent by the button on the page and not by apply(), so the click belongs to
    // the edit. The text is decoded as UTF-8 for the row with the accent.
    const auto domain = [](const char *text) {
        return [text](QWidget *p) {
            setLine(p, "lineEditDomain", QString::fromUtf8(text));
            child<QToolButton>(p, "NormalControlButton")->click();
        };
    };
    const auto v6 = [](const char *address, const char *gateway, const char *prefix) {
        return [=](QWidget *p) {
            setLine(p, "lineEditIpv6Address", QString::fromUtf8(address));
            setLine(p, "lineEditDefaultGateWay", QString::fromUtf8(gateway));
            setLine(p, "lineEditEffctive", QString::fromUtf8(prefix));
        };
    };
    const Edit none = [](QWidget *) {};
    const char *invalidDomain = "Domain Name is Invalid (Domain Name should be between 3 to 16 characters. No special "
                                "characters are allowed)";
    // The stored ONVIF port is made equal to the TCP port 34567 while the flag at offset 3 is 0,
    // so the save must still go out. The patch has to come before the table, because each row
    // takes its copy of the record when the table is built.
    QByteArray noOnvif = tcpRecord(0);
    ConfigRecord(noOnvif.data(), 3024).setInt32(552, 34567);
    // Same idea from the other side: 9000 is stored as the ONVIF port, the flag is 0, and typing
    // 9000 as the RTSP port must be accepted.
    QByteArray rtspOnOnvif = tcpRecord(0, 554);
    ConfigRecord(rtspOnOnvif.data(), 3024).setInt32(552, 9000);
    const Case cases[] = {
        {"the record as read", "TCP/IP", 2, 2, tcpRecord(), none, nullptr},
        {"empty address", "TCP/IP", 2, 2, tcpRecord(), ip("lineEditIP", ""), "IP address error"},
        {"empty mask", "TCP/IP", 2, 2, tcpRecord(), ip("lineEditSubmask", ""), "Submask address error"},
        {"mask 0.0.0.0", "TCP/IP", 2, 2, tcpRecord(), ip("lineEditSubmask", "0.0.0.0"), "SetSubMarkFailed"},
        {"mask with a hole", "TCP/IP", 2, 2, tcpRecord(), ip("lineEditSubmask", "255.255.0.255"), "SetSubMarkFailed"},
        {"host mask", "TCP/IP", 2, 2, tcpRecord(),
         both(ip("lineEditSubmask", "255.255.255.255"), ip("lineEditGateway", "10.1.2.30")), nullptr},
        {"gateway outside the subnet", "TCP/IP", 2, 2, tcpRecord(),
         both(ip("lineEditIP", "192.168.1.10"), ip("lineEditGateway", "192.168.2.1")), "SetGatewayFailed"},
        {"empty gateway", "TCP/IP", 2, 2, tcpRecord(), ip("lineEditGateway", ""), "Gateway address error"},
        {"empty primary DNS under DHCP", "TCP/IP", 2, 2, tcpRecord(),
         both([](QWidget *p) { tick(p, "checkBoxEnableDHCP", true); }, ip("lineEditPrimaryDNS", "")),
         "DNS address error"},
        {"empty secondary DNS", "TCP/IP", 2, 2, tcpRecord(), ip("lineEditSecDNS", ""), "DNS address error"},
        {"reserved TCP port", "TCP/IP", 2, 2, tcpRecord(), line("lineEditTCPPort", "34568"), "Port Conflict"},
        {"TCP port on the HTTP port", "TCP/IP", 2, 2, tcpRecord(), line("lineEditTCPPort", "80"),
         "TCP Port and Http Port Conflict"},
        {"the stored RTSP port on the HTTP port", "TCP/IP", 2, 2, tcpRecord(1, 80), none,
         "Http Port and RTSP Port Conflict"},
        {"ONVIF port on the HTTP port", "TCP/IP", 2, 2, tcpRecord(), line("lineEditOnvifPort", "80"),
         "Http Port and Onvif Port Conflict"},
        {"no ONVIF port: its stored value is no conflict", "TCP/IP", 2, 2, noOnvif, none, nullptr},
        {"RTSP on the HTTP port", "RTSP", 12, 12, tcpRecord(), line("lineEditPort", "80"),
         "Http Port and RTSP Port Conflict"},
        {"RTSP on the TCP port", "RTSP", 12, 12, tcpRecord(), line("lineEditPort", "34567"),
         "TCP Port and RTSP Port Conflict"},
        {"reserved RTSP port", "RTSP", 12, 12, tcpRecord(), line("lineEditPort", "34569"), "Port Conflict"},
        {"RTSP off still checked", "RTSP", 12, 12, tcpRecord(),
         both([](QWidget *p) { tick(p, "checkBoxEnable", false); }, line("lineEditPort", "80")),
         "Http Port and RTSP Port Conflict"},
        {"RTSP on the stored ONVIF port of a device without one", "RTSP", 12, 12, rtspOnOnvif,
         line("lineEditPort", "9000"), nullptr},
        {"domain of 2", "DDNS", 8, 10, ddnsRecord(), domain("ab"), invalidDomain},
        {"domain of 17", "DDNS", 8, 10, ddnsRecord(), domain("abcdefghijklmnopq"), invalidDomain},
        {"domain of 3", "DDNS", 8, 10, ddnsRecord(), domain("ab1"), nullptr},
        {"domain of 16 digits", "DDNS", 8, 10, ddnsRecord(), domain("0123456789012345"), nullptr},
        {"domain with a capital", "DDNS", 8, 10, ddnsRecord(), domain("Frontcam"), invalidDomain},
        {"domain with a hyphen", "DDNS", 8, 10, ddnsRecord(), domain("front-cam"), invalidDomain},
        {"domain with a dot", "DDNS", 8, 10, ddnsRecord(), domain("front.cam"), invalidDomain},
        {"domain with a blank", "DDNS", 8, 10, ddnsRecord(), domain("front cam"), invalidDomain},
        {"domain with an accent", "DDNS", 8, 10, ddnsRecord(), domain("caméra"), invalidDomain},
        {"IPv6 prefix inside", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "2001:db8::1", "64"), nullptr},
        {"IPv6 gateway outside the prefix", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "fe80::1", "64"),
         "Set prefix error"},
        {"IPv6 three colons", "IPV6", 34, 34, ipv6Record(), v6("2001:::1", "2001:db8::1", "64"), "IPv6 invalid"},
        {"IPv6 gateway with a g", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "2001:db8::g1", "64"),
         "Gateway invalid"},
        {"IPv6 both wrong", "IPV6", 34, 34, ipv6Record(), v6("2001:::1", "2001:db8::g1", "64"), "IPv6 invalid"},
        {"IPv6 group of five", "IPV6", 34, 34, ipv6Record(), v6("2001:db8:0:0:0:0:12345:1", "2001:db8::1", "64"),
         "IPv6 invalid"},
        {"IPv6 two double colons", "IPV6", 34, 34, ipv6Record(), v6("1::2::3", "2001:db8::1", "64"), "IPv6 invalid"},
        {"IPv6 longer than any address", "IPV6", 34, 34, ipv6Record(),
         v6("2001:0db8:0000:0000:0000:0000:0000:0010:0001:0002", "2001:db8::1", "64"), "IPv6 invalid"},
        {"IPv6 empty prefix", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "fe80::1", ""), nullptr},
        {"IPv6 negative prefix", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "fe80::1", "-5"), nullptr},
        {"IPv6 equal texts, prefix 128", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "2001:db8::10", "128"),
         nullptr},
        {"IPv6 equal texts, prefix 129", "IPV6", 34, 34, ipv6Record(), v6("2001:db8::10", "2001:db8::10", "129"),
         "Set prefix error"},
        {"Wi-Fi gateway outside the subnet", "Wifi", 21, 21, wifiRecord(),
         both(ip("lineEditIPAddress", "192.168.1.10"),
              both(ip("lineEditNetMask", "255.255.255.0"), ip("lineEditDefaultGateWay", "192.168.2.1"))),
         "SetGatewayFailed!"},
        {"Wi-Fi all zero", "Wifi", 21, 21, wifiRecord(),
         both(ip("lineEditIPAddress", "0.0.0.0"),
              both(ip("lineEditNetMask", "0.0.0.0"), ip("lineEditDefaultGateWay", "0.0.0.0"))),
         nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        CConfigPageBase *page = openTab<CConfigPageBase>(k.tab, k.type, k.record);
        // A failed assertion here ends the whole test, so the rows after it don't run; the
        // expectations below let the loop go on.
        ASSERT_TRUE(page && page->readSucceeded());
        // Many rows share a request type and each expects a count of one or zero, so what earlier
        // rows and the opening of this tab left behind must be cleared first.
        host().forget();
        // Puts a neutral text in place of the previous row's toast. The two rows expecting
        // SetSubMarkFailed follow each other, and without this the second could pass on the first
        // one's message.
        FancyMessageBox::showMessage(QStringLiteral("-"));
        k.edit(page);
        // DDNS reads 8 and sends 10, and its edit has already clicked the button; for the other
        // tabs the two numbers are equal and apply() starts the save.
        if (k.sentType == k.type)
            apply();
        settle();
        if (k.message) {
            // Both halves matter: a page that shows the right message but sends the request anyway
            // still fails.
            EXPECT_EQ(lastToast(), QString::fromUtf8(k.message));
            EXPECT_EQ(saves(k.sentType), 0);
        } else {
            EXPECT_EQ(saves(k.sentType), 1) << "toast: " << lastToast().toStdString();
        }
    }
}

// Asks the validators directly, without saving. The rows sit on the edges of the ranges, which
// differ by field: 0 is accepted as SMTP port but not as RTSP or NTP port, and the NTP interval
// ends at 99999.
TEST_F(NetworkChecksTest, PortAndIntervalFieldsTakeOnlyTheirRanges)
{
    offer(1, {44, 46, 53, 60});
    struct Case
    {
        const char *tab;
        int type, length;
        const char *edit;
        const char *typed;
        bool acceptable;
    };
    const Case cases[] = {
        {"TCP/IP", 2, 3024, "lineEditTCPPort", "65535", true},
        {"TCP/IP", 2, 3024, "lineEditTCPPort", "65536", false},
        {"RTSP", 12, 3024, "lineEditPort", "0", false},
        {"Email", 5, 716, "lineEditSMTPPort", "0", true},
        {"Email", 5, 716, "lineEditSMTPPort", "65536", false},
        {"Email", 5, 716, "lineEditSMTPPort", "25a", false},
        {"NTP", 16, 216, "lineEditHostPort", "0", false},
        {"NTP", 16, 216, "lineEditHostPort", "123", true},
        {"NTP", 16, 216, "lineEditUpdateInterval", "99999", true},
        {"NTP", 16, 216, "lineEditUpdateInterval", "100000", false},
        {"FTP", 7, 472, "lineEditServerPort", "65536", false},
        {"FTP", 7, 472, "lineEditMaxFileLen", "0", false},
    };
    for (const Case &k : cases) {
        // A record of zeros in the length given for its type is enough, since only the field's
        // validator is looked at and not the values read.
        CConfigPageBase *page = openTab<CConfigPageBase>(k.tab, k.type, QByteArray(k.length, '\0'));
        ASSERT_TRUE(page) << k.tab;
        QLineEdit *edit = child<QLineEdit>(page, k.edit);
        ASSERT_TRUE(edit && edit->validator()) << k.edit;
        // validate() takes text and position by reference and may change them, so both have to be
        // variables.
        QString text = QString::fromLatin1(k.typed);
        int pos = 0;
        // Intermediate counts as refused along with Invalid, because QLineEdit only treats
        // Acceptable as finished input.
        EXPECT_EQ(edit->validator()->validate(text, pos) == QValidator::Acceptable, k.acceptable)
            << k.tab << " " << k.edit << " " << k.typed;
    }
}

TEST(NetworkAddressTexts, Ipv4TextsAreJudgedAsPythonJudgesThem)
{
    const QStringList texts = {"192.168.1.10", "0.0.0.0",    "255.255.255.255", "256.1.1.1",  "1.2.3",
                               "1.2.3.4.5",    "01.2.3.4",   "1.2.3.04",        "1..2.3",     "...",
                               " 1.2.3.4",     "1.2.3.4 ",   "a.b.c.d",         "1.2.3.-4",   "10.0.0.255",
                               "999.0.0.1",    "1.2.3.4/32", "127.0.0.1",       "0x7f.0.0.1", "1e2.0.0.1"};
    const QStringList verdicts = pythonVerdicts("IPv4", texts);
    ASSERT_EQ(verdicts.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        uint32_t value = 0;
        const bool ours = NetAddress::parse(texts[i], &value);
        EXPECT_EQ(ours, verdicts[i].startsWith(QLatin1Char('1'))) << texts[i].toStdString();
        if (ours) {
            const QString dotted = QStringLiteral("%1.%2.%3.%4")
                                       .arg(value >> 24)
                                       .arg((value >> 16) & 255)
                                       .arg((value >> 8) & 255)
                                       .arg(value & 255);
            // mid(2) cuts off the leading "1 " and leaves the address Python printed.
            EXPECT_EQ(dotted, verdicts[i].mid(2)) << texts[i].toStdString();
        }
    }
}

// Where both parsers should agree, the verdict and the expanded digits are compared. Rows marked
// as device rules must disagree.
TEST(NetworkAddressTexts, Ipv6TextsAreJudgedAsPythonJudgesThemSaveTheDevicesOwnRules)
{
    struct Case
    {
        const char *text;
        bool deviceRule; // the device's parser judges this text otherwise than Python
    };
    const Case cases[] = {
        {"2001:db8::10", false},
        {"2001:0db8:0000:0000:0000:0000:0000:0010", false},
        {"fe80::1", false},
        {"::1", false},
        {"1::", false},
        {"1:2:3:4:5:6:7:8", false},
        {"1:2:3:4:5:6:7", false},
        {"1:2:3:4:5:6:7:8:9", true}, // the device ignores what follows the eighth group
        {"2001:::1", false},
        {"1::2::3", false},
        {"12345::1", false},
        {"2001:db8::g1", false},
        {":1:2:3:4:5:6:7", false},
        {"1:2:3:4:5:6:7:", false},
        {"ABCD:EF01::1", false},
        {"::", true},             // shorter than three characters
        {"::ffff:1.2.3.4", true}, // dots are no hexadecimal digits
    };
    // Filled in the order of the table, so one index serves cases, texts and verdicts alike.
    QStringList texts;
    for (const Case &c : cases)
        texts << QString::fromLatin1(c.text);
    const QStringList verdicts = pythonVerdicts("IPv6", texts);
    ASSERT_EQ(verdicts.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        // Room for 32 hexadecimal digits and the terminating zero; it is cleared anew for each
        // text.
        char hex[33] = {};
        const bool ours = CGlobalLogic::ipv6ToHex(hex, cases[i].text) != 0;
        const bool python = verdicts[i].startsWith(QLatin1Char('1'));
        if (cases[i].deviceRule) {
            // Pins the difference in either direction: nine groups pass here and fail in Python,
            // while "::" does the reverse. If the parser is changed to agree with Python, this
            // fails and the row's flag has to change with it.
            EXPECT_NE(ours, python) << cases[i].text;
            continue;
        }
        EXPECT_EQ(ours, python) << cases[i].text;
        if (ours) {
            // Python's exploded form pads every group to four lower-case digits, so without colons
            // it has the layout of hex: fe80::1 becomes fe80, 24 zeros and 0001. The row
            // ABCD:EF01::1 thus also requires lower-case output.
            EXPECT_EQ(QString::fromLatin1(hex), verdicts[i].mid(2).remove(QLatin1Char(':'))) << cases[i].text;
        }
    }
}

} // namespace
