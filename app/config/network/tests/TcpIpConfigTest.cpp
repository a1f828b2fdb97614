// The network container and the TCP/IP page on the fake host.
#include "CNetTCPIPConfig.h"
#include "NetworkFixture.h"

#include <QLabel>

namespace {

using nettest::Network;

// Builds records for the TCP/IP page and opens it on the fake host. The numbers passed to put and
// putInt are byte offsets into the page's 3024-byte record.
class TcpIpConfigTest : public nettest::NetworkFixture
{
protected:
    // A record of random bytes whose addresses and ports pass the checks.
    static QByteArray validRecord(uint32_t seed)
    {
        // Random bytes fill the places the page does not own, so a byte it changes by mistake
        // shows up when the saved record is compared.
        QByteArray r = randomRecord(CNetTCPIPConfig::Length, seed);
        // The three addresses lie back to back at 72, 76 and 80, four bytes each, which is why the
        // tests compare them as one 12-byte run. The two DNS addresses form an 8-byte run at 320
        // in the same way.
        put(r, 72, ipv4("10.1.2.30"));
        put(r, 76, ipv4("255.255.255.0"));
        put(r, 80, ipv4("10.1.2.1"));
        put(r, 320, ipv4("10.1.2.2"));
        put(r, 324, ipv4("10.1.2.3"));
        putInt(r, 88, 34567);
        putInt(r, 84, 80);
        putInt(r, 2680, 554);
        putInt(r, 552, 8899);
        // Policy 1 exists in both the three-entry and the four-entry list, so this record selects
        // a real entry on either kind of device.
        putInt(r, 112, 1);
        return r;
    }
    CNetTCPIPConfig *openTcp(const QByteArray &r, long device = 1)
    {
        return openTab<CNetTCPIPConfig>("TCP/IP", CNetTCPIPConfig::Type, r, device);
    }
};

// Offers the device with an empty list and still expects exactly one tab, then opens the network
// container again to see that the page is kept and not built anew.
TEST_F(TcpIpConfigTest, TheContainerOffersTheTcpIpTabAlwaysAndKeepsItsPage)
{
    offer(1, {});
    CNetTCPIPConfig *page = openTcp(validRecord(1));
    ASSERT_TRUE(page);
    ASSERT_EQ(container()->tabWidget()->count(), 1);
    EXPECT_EQ(container()->tabWidget()->tabText(0), QStringLiteral("TCP/IP"));
    // A second showing adds the same page object again.
    window().onReturnMainPanel();
    open(Network);
    EXPECT_EQ(container()->page(QStringLiteral("TCP/IP")), page);
    EXPECT_EQ(container()->tabWidget()->widget(0), page);
    EXPECT_EQ(container()->objectName(), QStringLiteral("DeviceConfigWidget_CNetworkConfig"));
    EXPECT_EQ(page->objectName(), QStringLiteral("DeviceConfigWidget_CNetTCPIPConfig"));
}

// Saves an unedited record and compares it with the one read, first outside the page's own fields
// and then inside those whose values validRecord has set.
TEST_F(TcpIpConfigTest, KeepsEveryByteItDoesNotOwnTheRtspBlockAndTheMacAmongThem)
{
    // Each pair is an offset and a length. The MAC text starts at 117, right after the one-byte
    // field at 116, so a write there that ran one byte too far would be caught. Offset 2680 is
    // left out on purpose of the comparison: the page must not change it.
    const confharness::Fields owned = {{72, 12}, {84, 8},  {112, 4}, {116, 1}, {152, 1},
                                       {317, 1}, {320, 8}, {552, 4}, {3020, 1}};
    for (uint32_t seed : {3u, 11u, 29u}) {
        const QByteArray original = validRecord(seed);
        CNetTCPIPConfig *page = openTcp(original);
        ASSERT_TRUE(page && page->readSucceeded()) << seed;
        // Comes before apply so that lastSave speaks of this round's save and not of an earlier
        // one.
        host().forget();
        apply();
        const QByteArray saved = lastSave(CNetTCPIPConfig::Type);
        ASSERT_EQ(saved.size(), original.size()) << seed;
        QByteArray a = original, b = saved;
        for (const auto &[offset, length] : owned) {
            // Blanks the owned ranges in both copies. The replacement has the same length as the
            // range, so later offsets stay right and whatever still differs is a byte the page
            // should have left alone.
            a.replace(int(offset), int(length), QByteArray(int(length), '\0'));
            b.replace(int(offset), int(length), QByteArray(int(length), '\0'));
        }
        EXPECT_EQ(a.toHex(), b.toHex()) << "seed " << seed;
        // The owned fields that passed the checks go back as read.
        EXPECT_EQ(saved.mid(72, 12), original.mid(72, 12)) << seed;
        EXPECT_EQ(saved.mid(320, 8), original.mid(320, 8)) << seed;
        EXPECT_EQ(saved.mid(84, 8), original.mid(84, 8)) << seed;
    }
    confharness::PageCase c = tabCase("TCP/IP", CNetTCPIPConfig::Type, CNetTCPIPConfig::Length);
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

// Follows one record through the page: what the form shows on reading, how it reacts to edits, and
// which bytes the save then holds.
TEST_F(TcpIpConfigTest, TheFormShowsTheRecordAndSavesItsEdits)
{
    QByteArray r = validRecord(5);
    r[0] = 1; // DHCP offered
    r[1] = 0; // no ADAP
    r[3] = 1; // ONVIF port
    r[5] = 0; // no ONVIF protection
    // Bytes 152 and 317 start at 0, so the 1 expected at 152 after the save can only come from an
    // edit, while 317 has to stay 0.
    r[152] = 0;
    r[317] = 0;
    putInt(r, 84, 70000); // shown as 65535
    // The explicit size of 18 takes in the terminating zero after the 17 characters; without it
    // the text would run on into the random bytes behind.
    put(r, 117, QByteArray("00:11:22:33:44:55\0", 18));
    CNetTCPIPConfig *page = openTcp(r);
    ASSERT_TRUE(page);
    EXPECT_EQ(child<CMyIpAddrEdit>(page, "lineEditIP")->text(), QStringLiteral("10.1.2.30"));
    EXPECT_EQ(child<CMyIpAddrEdit>(page, "lineEditSecDNS")->text(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditHttpPort")->text(), QStringLiteral("65535"));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditOnvifPort")->text(), QStringLiteral("8899"));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditMAC")->text(), QStringLiteral("00:11:22:33:44:55"));
    // isVisibleTo asks whether the box would show if the page were shown, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(child<QCheckBox>(page, "checkBoxEnableDHCP")->isVisibleTo(page));
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableADAP")->isVisibleTo(page));
    EXPECT_FALSE(child<QCheckBox>(page, "checkBoxEnableOnvifProtect")->isVisibleTo(page));
    EXPECT_FALSE(child<QComboBox>(page, "comboBoxInterfaces")->isEnabled());
    EXPECT_EQ(child<QComboBox>(page, "comboBoxTransPolicy")->count(), 3) << "a DVR has no TransMission policy";
    EXPECT_EQ(child<QComboBox>(page, "comboBoxTransPolicy")->currentIndex(), 1);

    // Clearing a port turns it into 1; the validator refuses 70000 typed.
    setLine(page, "lineEditTCPPort", QString());
    EXPECT_EQ(child<QLineEdit>(page, "lineEditTCPPort")->text(), QStringLiteral("1"));
    // validate takes both arguments by non-const reference, so they have to be named variables.
    QString typed = QStringLiteral("70000");
    int pos = 0;
    EXPECT_NE(child<QLineEdit>(page, "lineEditTCPPort")->validator()->validate(typed, pos), QValidator::Acceptable);

    // DHCP disables the address editors; ADAP off leaves them disabled.
    tick(page, "checkBoxEnableDHCP", true);
    tick(page, "checkBoxEnableADAP", false);
    EXPECT_FALSE(child<CMyIpAddrEdit>(page, "lineEditIP")->isEnabled());
    EXPECT_TRUE(child<CMyIpAddrEdit>(page, "lineEditPrimaryDNS")->isEnabled());

    // Setting the text from code works although DHCP has disabled this editor, and the save below
    // is expected to carry the new address all the same.
    setAddress(page, "lineEditIP", QStringLiteral("192.168.7.20"));
    setAddress(page, "lineEditSubmask", QStringLiteral("255.255.0.0"));
    setAddress(page, "lineEditGateway", QStringLiteral("192.168.1.1"));
    setLine(page, "lineEditTCPPort", QStringLiteral("37777"));
    setLine(page, "lineEditHttpPort", QStringLiteral("8080"));
    tick(page, "checkBoxEnableHSD", true);
    child<QComboBox>(page, "comboBoxTransPolicy")->setCurrentIndex(2);
    host().forget();
    apply();
    const QByteArray saved = lastSave(CNetTCPIPConfig::Type);
    ASSERT_EQ(saved.size(), 3024);
    EXPECT_EQ(saved.mid(72, 12).toHex(), (ipv4("192.168.7.20") + ipv4("255.255.0.0") + ipv4("192.168.1.1")).toHex());
    // ConfigRecord takes a mutable pointer, hence the cast; the test only reads through it.
    const ConfigRecord s(const_cast<char *>(saved.constData()), size_t(saved.size()));
    EXPECT_EQ(s.int32(88), 37777);
    EXPECT_EQ(s.int32(84), 8080);
    EXPECT_EQ(s.int32(112), 2);
    EXPECT_EQ(s.uint8(116), 1);
    EXPECT_EQ(s.uint8(152), 1);
    EXPECT_EQ(s.uint8(317), 0);
}

// Opens the same record, with policy 3, first on device 2, whose list has four entries, and then
// on device 1, whose list ends at index 2.
TEST_F(TcpIpConfigTest, PolicyTransMissionIsOfferedOnlyToIpCamerasAndAnUnknownOneIsKept)
{
    QByteArray r = validRecord(8);
    putInt(r, 112, 3);
    CNetTCPIPConfig *page = openTcp(r, 2);
    ASSERT_TRUE(page);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxTransPolicy")->count(), 4);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxTransPolicy")->currentText(), QStringLiteral("TransMission"));
    page = openTcp(r, 1);
    // An index of -1 means that nothing is selected. A save that simply wrote the combo box's
    // index would therefore send -1 in place of the 3 expected below.
    EXPECT_EQ(child<QComboBox>(page, "comboBoxTransPolicy")->currentIndex(), -1);
    host().forget();
    apply();
    // The policy the DVR's list does not know goes back as the device sent it.
    const QByteArray saved = lastSave(CNetTCPIPConfig::Type);
    ASSERT_EQ(saved.size(), 3024);
    EXPECT_EQ(ConfigRecord(const_cast<char *>(saved.constData()), 3024).int32(112), 3);
}

} // namespace
