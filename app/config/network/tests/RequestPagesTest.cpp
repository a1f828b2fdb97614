// The pages with requests of their own (DDNS apply and status, e-mail test,
// Wi-Fi search) and the account pages (FTP, NTP, 3G, VPN) on the fake host.
#include "CMyIpPartLineEdit.h"
#include "CNet3GConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetNTPConfig.h"
#include "CNetVPNConfig.h"
#include "CNetWifiConfig.h"
#include "NetworkFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace {

using nettest::ipv4Bytes;

// Drives configuration pages on a fake host and compares what they show and save with records
// built byte by byte. A test fills a record, opens its tab with it, changes widgets by object
// name, applies, and then looks up the last save by its type number. Requests with an outcome of
// their own are held back with answerWrites off, so the test can inspect the waiting state and
// then deliver a chosen code, also one from a foreign device. The fixture supplies the ability
// bytes that decide which tabs and options appear. Calls to settle() come between an action and
// the checks that depend on it.
class RequestPagesTest : public nettest::NetworkFixture
{
protected:
    // Device 1 starts each test with these ability bytes. A later offer() replaces the set instead
    // of adding to it: the e-mail test offers only 44 and thereby loses the option that byte 96
    // gave.
    void SetUp() override
    {
        NetworkFixture::SetUp();
        offer(1, {43, 44, 46, 50, 53, 54, 67, 96});
    }
    // The view works directly on the array's own memory, so setInt32() through it changes the
    // array. Take a fresh view after the array has been copied or resized, because the pointer may
    // then be stale.
    static ConfigRecord view(QByteArray &b) { return ConfigRecord(b.data(), size_t(b.size())); }
    // Line edits are tried first and labels second, so one helper reads both kinds. A misspelt
    // name records a test failure and gives an empty string, which could otherwise pass for an
    // empty field.
    static QString text(QWidget *page, const char *name)
    {
        if (auto *e = page->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return e->text();
        if (auto *l = page->findChild<QLabel *>(QString::fromLatin1(name)))
            return l->text();
        ADD_FAILURE() << "no text widget " << name;
        return QString();
    }

    // Builds a DDNS record: the count at 0, five names of 64 bytes from 4, then five entries of
    // 336 bytes from 324 (4 + 5 * 64). In an entry the switch is at 0, the domain at 66 and the
    // user name at 204. The count is separate from the names, so a test can store one that does
    // not match them.
    static QByteArray ddns(std::initializer_list<const char *> names, int count)
    {
        QByteArray r(2048, '\0');
        view(r).setInt32(0, count);
        int i = 0;
        for (const char *n : names) {
            // Replacing exactly as many bytes as the name has keeps the array at 2048 bytes and
            // all later offsets in place. An empty name replaces nothing and leaves its slot zero.
            r.replace(4 + 64 * i, int(qstrlen(n)), n);
            const int e = 324 + 336 * i;
            // Odd entries are switched on and even ones off, so reading the wrong entry shows up
            // in the switch as well as in the texts.
            r[e] = char(i % 2);
            const QByteArray domain = QByteArray("dom") + QByteArray::number(i);
            r.replace(e + 66, domain.size(), domain);
            r.replace(e + 204, 5, "user" + QByteArray::number(i));
            ++i;
        }
        return r;
    }
};

TEST_F(RequestPagesTest, DdnsListsTheNamedServicesEachWithItsOwnEntry)
{
    // Service 1 has no name; service 2 still shows entry 2. A count beyond
    // five lists five names at most.
    auto *page = openTab<CNetDDNSConfig>("DDNS", 8, ddns({"Zarvo", "", "NoIp", "Dyn", "Own"}, 9));
    ASSERT_TRUE(page);
    auto *list = child<QComboBox>(page, "comboBoxDDNSType");
    // Five names less the empty one give 4 rows, which makes row and service numbers differ: row 1
    // is service 2, whose entry starts at 324 + 2 * 336 = 996.
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(1), QStringLiteral("NoIp"));
    list->setCurrentIndex(1);
    EXPECT_EQ(text(page, "lineEditDomain"), QStringLiteral("dom2"));
    EXPECT_EQ(text(page, "lineEditUserName"), QStringLiteral("user2"));
    EXPECT_FALSE(child<QToolButton>(page, "NormalControlButton")->isVisibleTo(page))
        << "the apply controls show only while the list is empty";

    // A 64-byte user name fills its field without a NUL; the other entries
    // and the service list go back as read.
    tick(page, "checkBoxEnable", true);
    setLine(page, "lineEditUserName", QString(64, QLatin1Char('n')));
    host().forget();
    apply();
    QByteArray saved = lastSave(8);
    ASSERT_EQ(saved.size(), 2048);
    const int e2 = 324 + 336 * 2;
    EXPECT_EQ(saved.mid(e2 + 204, 64), QByteArray(64, 'n'));
    EXPECT_EQ(saved.at(e2), 1);
    // The expected record is built afresh with just the two edits applied: the switch of entry 2,
    // which the builder left at 0, and its user name. Comparing all 2048 bytes also catches a
    // write into a neighbouring entry or into the stored count of 9.
    QByteArray expected = ddns({"Zarvo", "", "NoIp", "Dyn", "Own"}, 9);
    expected[e2] = 1;
    expected.replace(e2 + 204, 64, QByteArray(64, 'n'));
    EXPECT_EQ(saved.toHex(), expected.toHex());

    page = openTab<CNetDDNSConfig>("DDNS", 8, ddns({}, 0));
    // The combo box pointer comes from the first opening, so this check relies on the container
    // reusing the page object for the second load.
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(child<QToolButton>(page, "NormalControlButton")->isVisibleTo(page));
}

TEST_F(RequestPagesTest, DdnsApplyTellsTheOutcomeAndReadsTheStatusOfItsDevice)
{
    auto *page = openTab<CNetDDNSConfig>("DDNS", 8, ddns({"Zarvo"}, 1));
    ASSERT_TRUE(page);
    // With automatic answers off, the apply request stays pending until answerWrite() delivers a
    // code. Otherwise the "Connecting..." state could not be observed.
    host().answerWrites = false;
    setLine(page, "lineEditDomain", QStringLiteral("frontdoor"));
    page->onBtnApply();
    settle();
    // Apply sends the record as type 10, apart from an ordinary save of type 8. The domain of
    // entry 0 lies at 324 + 66 = 390, and the ten compared bytes are nine letters and the NUL.
    ASSERT_EQ(saves(10), 1);
    QByteArray sent = lastSave(10);
    EXPECT_EQ(sent.mid(324 + 66, 10), QByteArray("frontdoor\0", 10));
    EXPECT_EQ(lastToast(), QStringLiteral("Connecting..."));

    // The status the device reports, read after the outcome.
    QByteArray status(44, '\0');
    status.replace(0, 6, "online");
    // The integer at 32 selects the "Connected" wording, and the text at offset 0 goes into the
    // brackets. The record has to be on the host before the outcome arrives, because the outcome
    // triggers the read.
    view(status).setInt32(32, 1);
    host().setRecord(1, -1, 9, status);
    // Another device's outcome is not this page's.
    host().answerWrite(2, -1, 10, -910);
    // Letting the events run before the check matters here: an unchanged toast proves something
    // only once the foreign answer has had its chance to be handled.
    settle();
    EXPECT_EQ(lastToast(), QStringLiteral("Connecting..."));
    host().answerWrite(1, -1, 10, -910);
    settle();
    EXPECT_EQ(lastToast(), QStringLiteral("Domain name successfully created (910)"));
    EXPECT_EQ(text(page, "labelDDNSStatusText"), QStringLiteral("Connected(online)"));
    // Looks for the status read by type, length and device together, so a read of type 9 sent to
    // another device would not satisfy the test.
    bool statusRead = false;
    for (const auto &r : host().reads())
        statusRead |= r.type == 9 && r.length == 44 && r.device == 1;
    EXPECT_TRUE(statusRead);

    // -907 puts back the domain of the previous outcome.
    setLine(page, "lineEditDomain", QStringLiteral("taken1"));
    page->onBtnApply();
    settle();
    host().answerWrite(1, -1, 10, -907);
    settle();
    // The first outcome made "frontdoor" the domain to fall back to, so the refused "taken1"
    // disappears from the edit.
    EXPECT_EQ(text(page, "lineEditDomain"), QStringLiteral("frontdoor"));
    EXPECT_EQ(lastToast(),
              QStringLiteral("The Domain name is already in use, please choose a different Domain name (907)"));
    // Pairs an outcome code with its text. Messages that quote the code show it without the minus
    // sign, for example -903 as (903).
    struct Code
    {
        int code;
        const char *message;
    };
    // The codes -1 and -25 give the same general failure text, while -3 still counts as
    // connecting. The texts pass through fromUtf8() because one of them holds a dash outside
    // ASCII.
    for (const Code &c : {Code{-601, "Domain name successfully removed(601)"},
                          Code{-903, "This device is not allowed to work with Zarvo DDNS \u2013 Free (903)"},
                          Code{-3, "Connecting..."}, Code{-1, "Failed!"}, Code{-25, "Failed!"}})
        EXPECT_EQ(CNetDDNSConfig::applyMessage(c.code), QString::fromUtf8(c.message)) << c.code;
}

TEST_F(RequestPagesTest, EmailShowsItsRecordTestsItAndTakesOnlyItsOwnOutcome)
{
    // The e-mail record has its switch at 0, the server at 4, the port at 72, the encryption mode
    // at 208, the sender at 209 and the recipient at 273.
    QByteArray r(716, '\0');
    r[0] = 1;
    r.replace(4, 14, "smtp.example.o");
    view(r).setInt32(72, 465);
    r.replace(273, 4, "none");
    r[208] = 2;
    auto *page = openTab<CNetEmailConfig>("Email", 5, r);
    ASSERT_TRUE(page);
    // A stored recipient of "none" stands for no recipient and is shown as an empty edit.
    EXPECT_EQ(text(page, "lineEditRecipient"), QString());
    EXPECT_EQ(child<QComboBox>(page, "comboBoxSSL")->count(), 3) << "TSL offered by ability byte 96";
    EXPECT_EQ(child<QComboBox>(page, "comboBoxSSL")->currentText(), QStringLiteral("TSL"));
    // Mode NONE disables the account edits; their texts still go out.
    child<QComboBox>(page, "comboBoxSSL")->setCurrentIndex(0);
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditSender")->isEnabled());
    setLine(page, "lineEditRecipient", QString(40, QLatin1Char('r')));
    setLine(page, "lineEditSender", QStringLiteral("cam@example.org"));
    host().answerWrites = false;
    auto *test = child<QPushButton>(page, "PushButtonNormal");
    test->click();
    settle();
    // The test button sends the edited values as type 6, so they can be tried without a save of
    // type 5. The recipient fills all 32 bytes with no NUL, while the 15-character sender is
    // followed by one.
    ASSERT_EQ(saves(6), 1);
    QByteArray sent = lastSave(6);
    EXPECT_EQ(sent.mid(273, 32), QByteArray(32, 'r')) << "40 characters stored as their first 32 bytes";
    EXPECT_EQ(sent.mid(209, 16), QByteArray("cam@example.org\0", 16));
    // The button stays disabled while a test is pending and comes back with the outcome, failed or
    // not. The second click below depends on that.
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(text(page, "labelStatus"), QStringLiteral("Checking..."));
    host().answerWrite(2, -1, 6, 1);
    settle();
    EXPECT_FALSE(test->isEnabled()) << "another device's outcome";
    EXPECT_EQ(text(page, "labelStatus"), QStringLiteral("Checking..."));
    host().answerWrite(1, -1, 6, -4);
    settle();
    EXPECT_TRUE(test->isEnabled());
    EXPECT_EQ(text(page, "labelStatus"), QStringLiteral("Connect Server Failed!"));
    test->click();
    settle();
    host().answerWrite(1, -1, 6, 1);
    settle();
    EXPECT_EQ(text(page, "labelStatus"), QStringLiteral("Test Success!"));

    // With byte 96 withdrawn the list has two modes, but the record still stores mode 2. No row is
    // selected then, and the save has to take the mode from the record instead of from the index
    // -1.
    offer(1, {44});
    r[0] = 0;
    page = openTab<CNetEmailConfig>("Email", 5, r);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxSSL")->count(), 2);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxSSL")->currentIndex(), -1);
    // The test button is also unavailable while the record's switch at 0 is off.
    EXPECT_FALSE(child<QPushButton>(page, "PushButtonNormal")->isEnabled());
    host().forget();
    apply();
    EXPECT_EQ(lastSave(5).at(208), 2) << "a mode the list does not offer goes back as read";
}

TEST_F(RequestPagesTest, WifiListsTheSearchAnswerAndCopiesTheChosenAccessPoint)
{
    QByteArray r(452, '\0');
    r[0] = 0; // no DHCP offered
    r[67] = char(0x5A);
    r[168] = 1;
    r.replace(169, 4, "home");
    r.replace(244, 3, "AES");
    r.replace(440, 4, ipv4Bytes("10.9.0.5"));
    r.replace(444, 4, ipv4Bytes("255.255.0.0"));
    r.replace(448, 4, ipv4Bytes("10.9.0.1"));
    auto *page = openTab<CNetWifiConfig>("Wifi", 21, r);
    ASSERT_TRUE(page);
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableNetDHCP")->isVisibleTo(page));
    EXPECT_FALSE(child<QComboBox>(page, "comboBoxKeyType")->isVisibleTo(page));

    // A scan that reports 40 entries: the list holds 32.
    QByteArray list(4484, '\0');
    view(list).setInt32(0, 40);
    // The levels cover both ends of the known range and values outside it: 3 reads "Good", 5
    // "Excellent", and 6 and -1 fall back to the text for 0, "NoSignal".
    const int levels[] = {0, 3, 5, 6, -1};
    for (int i = 0; i < 32; ++i) {
        // Entries of 140 bytes start at 4 and 32 of them fit, which gives the record length of 4 +
        // 32 * 140 = 4484. The stored count of 40 therefore must not be used as the loop limit.
        ConfigRecord e = view(list).entry({4, 140, 32}, i);
        const QByteArray ssid = "net" + QByteArray::number(i);
        e.setBytes(0, ssid);
        e.setInt32(36, levels[i % 5]);
        e.setBytes(44, "Infra");
        // Only entry 1 uses WEP, so choosing it is what brings up the key type box that was hidden
        // after the load.
        e.setBytes(76, i == 1 ? QByteArray("WEP") : QByteArray("AES"));
        e.setBytes(108, "WPA2PSK");
    }
    // The answer must be in place before the click, since the search button makes the page read
    // type 22.
    host().setRecord(1, -1, 22, list);
    child<QToolButton>(page, "NormalFunctionToolButton")->click();
    settle();
    auto *table = child<QTableView>(page, "tableViewAPList");
    ASSERT_EQ(table->model()->rowCount(), 32);
    const QString levelTexts[] = {"NoSignal", "Good", "Excellent", "NoSignal", "NoSignal"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table->model()->index(i, 2).data().toString(), levelTexts[i]) << i;
    EXPECT_EQ(table->model()->index(3, 1).data().toString(), QStringLiteral("WPA2PSK"));

    // The WEP network shows its key type with Hex; switching to ASCII
    // empties the key.
    setLine(page, "lineEditPPPoEPassWord", QStringLiteral("secret"));
    page->onClickedRow(table->model()->index(1, 0));
    EXPECT_EQ(page->chosenAccessPoint(), 1);
    EXPECT_TRUE(child<QComboBox>(page, "comboBoxKeyType")->isVisibleTo(page));
    EXPECT_EQ(child<QComboBox>(page, "comboBoxKeyType")->currentIndex(), 0);
    EXPECT_EQ(text(page, "lineEditSSID"), QStringLiteral("net1"));
    setLine(page, "lineEditPPPoEPassWord", QStringLiteral("0badc0ffee"));
    host().forget();
    apply();
    QByteArray saved = lastSave(21);
    ASSERT_EQ(saved.size(), 452);
    // Choosing a row copies its network name, network kind and encryption into the page's record
    // at 169, 212 and 244. The key is not part of a search entry and comes from the edit, with the
    // key type index at 308.
    EXPECT_EQ(saved.mid(169, 5), QByteArray("net1\0", 5));
    EXPECT_EQ(saved.mid(244, 4), QByteArray("WEP\0", 4));
    EXPECT_EQ(saved.mid(212, 6), QByteArray("Infra\0", 6));
    EXPECT_EQ(view(saved).int32(308), 0);
    EXPECT_EQ(saved.mid(312, 11), QByteArray("0badc0ffee\0", 11));
    EXPECT_EQ(saved.at(67), char(0x5A)) << "no DHCP offered: its byte goes back as read";

    // A load empties the table but keeps the choice.
    page = openTab<CNetWifiConfig>("Wifi", 21, r);
    // The table and the choice have different lifetimes: reloading the record clears the rows, yet
    // the chosen number stays 1.
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_EQ(page->chosenAccessPoint(), 1);
    // An answer nobody asked for is not taken.
    view(list).setInt32(0, 2);
    // The count was set to 2, so this is a list with entries to show. A row count that stays 0
    // then means the answer was turned away, not that it was empty.
    char *stray = list.data();
    emit window().getSeviceWifiDevices(stray);
    EXPECT_EQ(table->model()->rowCount(), 0);
}

TEST_F(RequestPagesTest, FtpNtp3gAndVpnKeepTheirRules)
{
    // FTP: an emptied port becomes 1; anonymous login still saves the
    // account; a long path fills its field.
    QByteArray ftp(472, '\0');
    ftp[0] = 1;
    ftp[204] = 1;
    auto *page = openTab<CConfigPageBase>("FTP", 7, ftp);
    ASSERT_TRUE(page);
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditUserName")->isEnabled());
    // Emptying the port corrects it in the edit at once, before any save. An emptied maximum file
    // length is treated differently and is stored as 0.
    setLine(page, "lineEditServerPort", QString());
    EXPECT_EQ(text(page, "lineEditServerPort"), QStringLiteral("1"));
    setLine(page, "lineEditUserName", QStringLiteral("uploader"));
    setLine(page, "lineEditRemotePath", QString(300, QLatin1Char('p')));
    setLine(page, "lineEditMaxFileLen", QString());
    host().forget();
    apply();
    QByteArray saved = lastSave(7);
    EXPECT_EQ(saved.mid(76, 9), QByteArray("uploader\0", 9));
    // The path takes all 260 bytes from 208 and ends exactly where the length at 468 begins. Of
    // the 300 characters 40 are dropped, and none may spill into that integer.
    EXPECT_EQ(saved.mid(208, 260), QByteArray(260, 'p'));
    EXPECT_EQ(view(saved).int32(468), 0);
    EXPECT_EQ(view(saved).int32(72), 1);

    // NTP: "Auto Select Server" hides the server rows and keeps 14; a click
    // on "Custom" stores 13 and the dotted address with its NUL only.
    QByteArray ntp(216, char(0x33));
    // The rest of the record is filled with a non-zero byte, so bytes that a save clears by
    // mistake stand out.
    ntp[0] = 1;
    view(ntp).setInt32(212, 14);
    page = openTab<CConfigPageBase>("NTP", 16, ntp);
    EXPECT_TRUE(child<QRadioButton>(page, "radioButtonAuto")->isChecked());
    EXPECT_FALSE(child<CMyIpAddrEdit>(page, "lineEditHostIP")->isVisibleTo(page));
    child<QRadioButton>(page, "radioButtonCustom")->click();
    EXPECT_TRUE(child<CMyIpAddrEdit>(page, "lineEditHostIP")->isVisibleTo(page));
    setAddress(page, "lineEditHostIP", QStringLiteral("10.0.0.123"));
    host().forget();
    apply();
    saved = lastSave(16);
    EXPECT_EQ(view(saved).int32(212), 13);
    // Ten characters and a NUL fill offsets 4 to 14. Offset 15 still holds the filler, which shows
    // that the rest of the address field is not cleared.
    EXPECT_EQ(saved.mid(4, 12), QByteArray("10.0.0.123\0\x33", 12));
    EXPECT_EQ(saved.mid(76, 132), ntp.mid(76, 132));

    // 3G: off disables every field; a type the list does not know is kept;
    // a 63-character password keeps its NUL in the last byte.
    QByteArray g3(464, '\0');
    view(g3).setInt32(4, 9);
    page = openTab<CConfigPageBase>("3G", 18, g3);
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditWirelessAP")->isEnabled());
    EXPECT_FALSE(child<CMyIpAddrEdit>(page, "lineEditIPAddress")->field(0)->isEnabled());
    setLine(page, "lineEditPassWord", QString(70, QLatin1Char('w')));
    host().forget();
    apply();
    saved = lastSave(18);
    EXPECT_EQ(view(saved).int32(4), 9);
    // Unlike the 64-byte DDNS user name, this password field always ends in a NUL: 70 characters
    // are cut to 63. The address behind it at 264 stays zero.
    EXPECT_EQ(saved.mid(200, 64), QByteArray(63, 'w') + QByteArray(1, '\0'));
    EXPECT_EQ(saved.mid(264, 4), QByteArray(4, '\0'));

    // VPN in address mode: each address from its own field; in server-name
    // mode both addresses go back as read.
    QByteArray vpn(212, '\0');
    // Byte 0 stays 0 and selects address mode. The two addresses are stored far apart, at 8 and
    // 140, and differ, so a page that swapped or shared its fields would fail.
    vpn[4] = 1;
    vpn.replace(8, 4, ipv4Bytes("10.8.0.1"));
    vpn.replace(140, 4, ipv4Bytes("10.8.0.2"));
    page = openTab<CConfigPageBase>("VPN", 33, vpn);
    EXPECT_EQ(text(page, "lineEditHostIP"), QStringLiteral("10.8.0.1"));
    EXPECT_EQ(text(page, "lineEditIPAddress"), QStringLiteral("10.8.0.2"));
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditServerName")->isVisibleTo(page));
    host().forget();
    apply();
    saved = lastSave(33);
    EXPECT_EQ(saved.toHex(), vpn.toHex()) << "a save without edits changes nothing";
    // Only the second address is edited. The first must still come from its own field and not
    // follow the change.
    setLine(page, "lineEditIPAddress", QStringLiteral("10.8.0.9"));
    apply();
    saved = lastSave(33);
    EXPECT_EQ(saved.mid(8, 4).toHex(), ipv4Bytes("10.8.0.1").toHex());
    EXPECT_EQ(saved.mid(140, 4).toHex(), ipv4Bytes("10.8.0.9").toHex());
    vpn[0] = 1;
    vpn.replace(144, 7, "vpn.lan");
    view(vpn).setInt32(208, 1723);
    page = openTab<CConfigPageBase>("VPN", 33, vpn);
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditServerName")->isVisibleTo(page));
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditPort")->isEnabled());
    EXPECT_EQ(text(page, "lineEditPort"), QStringLiteral("1723"));
    // The address edit is changed although the mode does not use it. The full comparison proves
    // that this text does not reach the record.
    setLine(page, "lineEditHostIP", QStringLiteral("10.8.0.77"));
    host().forget();
    apply();
    saved = lastSave(33);
    EXPECT_EQ(saved.toHex(), vpn.toHex());
}

} // namespace
