// The RTSP, UPnP, mobile monitor and PPPoE pages of the network container on
// the fake host: the bytes they keep, their enabling rules and what they save.
#include "CMyIpPartLineEdit.h"
#include "CNetMobileConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetUPNPConfig.h"
#include "DeviceText.h"
#include "NetworkFixture.h"

#include <QProcess>

#include <QToolButton>

namespace {

using nettest::Network;

// Checks which bytes a page may change and how its widgets follow the record. Table-driven tests
// run many pages through shared checks: each case lists the byte ranges a page owns, and
// everything outside them has to come back as read. Pages that validate their input get records
// built to pass. The remaining tests open single tabs with hand-made records, edit widgets, apply
// and inspect the last save, or go through the container itself for tab order, page reuse, OK and
// Cancel.
class ServicePagesTest : public nettest::NetworkFixture
{
protected:
    // The wide set of ability bytes makes the tabs in the case tables available. Tests about the
    // tabs themselves replace it with a smaller set.
    void SetUp() override
    {
        NetworkFixture::SetUp();
        offer(1, {41, 43, 44, 46, 47, 50, 51, 52, 53, 54, 55, 60, 61, 62, 67, 68, 70, 86, 151});
    }
    // Each entry's switch, domain, user name and password.
    static confharness::Fields ddnsEntries()
    {
        confharness::Fields f;
        // Three ranges for each of the five 336-byte entries. The last one covers 128 bytes
        // because the user name at 204 and the password at 268 lie next to each other.
        for (size_t i = 0; i < 5; ++i)
            f.insert(f.end(), {{324 + 336 * i, 1}, {324 + 336 * i + 66, 64}, {324 + 336 * i + 204, 128}});
        return f;
    }
    // Seed 0 gives a plain record and other seeds a random background. The two addresses, with
    // their NULs, and the integer 64 at 164 are then overwritten, since random bytes would not
    // pass the page's checks.
    static QByteArray validIpv6(uint32_t seed)
    {
        QByteArray r = seed ? randomRecord(168, seed) : QByteArray(168, '\0');
        r.replace(33, 13, QByteArray("2001:db8::10\0", 13));
        r.replace(97, 12, QByteArray("2001:db8::1\0", 12));
        putInt(r, 164, 64);
        return r;
    }
    static QByteArray validWifi(uint32_t seed)
    {
        QByteArray r = randomRecord(452, seed);
        put(r, 440, ipv4("10.9.0.5"));
        put(r, 444, ipv4("255.255.0.0"));
        put(r, 448, ipv4("10.9.0.1"));
        return r;
    }
    static ConfigRecord view(QByteArray &saved) { return ConfigRecord(saved.data(), size_t(saved.size())); }
};

TEST_F(ServicePagesTest, EachPageKeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    // The owned fields are pairs of offset and length. When a page starts to write another field,
    // its range has to be added here, or the preservation check fails.
    struct Case
    {
        const char *title;
        int type, length;
        confharness::Fields owned;
    };
    // For PPPoE the ranges are byte 0, bytes 76 to 203 and bytes 208 to 211. Bytes 1 to 75 and 204
    // to 207 of a random record must therefore survive a save unchanged.
    const Case cases[] = {
        {"RTSP", 12, 3024, {{2608, 1}, {2680, 4}}},
        {"UPNP", 20, 16, {{0, 1}}},
        {"Mobile", 19, 208, {{0, 1}, {72, 4}}},
        {"PPPoE", 11, 212, {{0, 1}, {76, 128}, {208, 4}}},
        {"Email", 5, 716, {{0, 1}, {4, 64}, {72, 4}, {76, 128}, {208, 97}, {593, 64}}},
        {"FTP", 7, 472, {{0, 1}, {4, 64}, {72, 4}, {76, 129}, {208, 264}}},
        {"DDNS", 8, 2048, ddnsEntries()},
        {"NTP", 16, 216, {{0, 1}, {4, 16}, {72, 4}, {208, 8}}},
        {"3G", 18, 464, {{0, 1}, {4, 4}, {8, 260}}},
        {"VPN", 33, 212, {{4, 1}, {8, 204}}},
        {"IPFiliter", 13, 516, {{0, 1}}},
        // A random record names no entry "NONE": the first entry is shown.
        {"Alarm Center", 23, 1380, {{0, 1}, {68, 16}, {136, 4}, {272, 2}}},
        {"Phone", 26, 56, {{0, 49}, {52, 4}}},
        {"PhoneMultiMsg", 27, 140, {{0, 140}}},
        {"PMS", 24, 232, {{4, 1}}},
        {"TransFunction", 188, 84, {{0, 1}, {4, 8}, {12, 64}, {76, 4}}},
        {"Key Board", 30, 2104, {{0, 1}, {1, 7}, {8, 4}, {12, 32}, {44, 4}}},
    };
    // The pages with checks read records that pass them.
    host().setRecord(1, -1, 34, validIpv6(0));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        confharness::PageCase c = tabCase(k.title, k.type, k.length);
        const confharness::Fields owned = k.owned;
        c.ownedFields = [owned](int) { return owned; };
        // Two seeds give two different backgrounds, so a byte that happens to match what the page
        // writes in one record is unlikely to do so in both.
        for (uint32_t seed : {2u, 19u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
}

TEST_F(ServicePagesTest, PagesWithChecksKeepWhatTheyDoNotOwnOnRecordsThatPassThem)
{
    struct Case
    {
        const char *title;
        int type;
        // A builder takes the place of the plain length used in the previous table, so the record
        // can be random and still pass the page's checks.
        QByteArray (*record)(uint32_t);
        confharness::Fields owned;
    };
    const Case cases[] = {
        {"IPV6", 34, validIpv6, {{33, 128}, {164, 4}}},
        {"Wifi", 21, validWifi, {{67, 1}, {168, 37}, {308, 132}, {440, 12}}},
    };
    for (const Case &k : cases) {
        host().late = false; // the harness's checks leave reads waiting
        for (uint32_t seed : {4u, 23u}) {
            SCOPED_TRACE(testing::Message() << k.title << " seed " << seed);
            const QByteArray original = k.record(seed);
            CConfigPageBase *page = openTab<CConfigPageBase>(k.title, k.type, original);
            // A failed read has to stop the test here, because the comparison below would have no
            // valid save to work on.
            ASSERT_TRUE(page && page->readSucceeded());
            host().forget();
            apply();
            QByteArray a = original, b = lastSave(k.type);
            ASSERT_EQ(b.size(), a.size());
            // The owned ranges are zeroed in both copies and the whole records are compared
            // afterwards. Any remaining difference lies in a byte the page does not own. The size
            // check above keeps the offsets valid in both.
            for (const auto &[offset, length] : k.owned) {
                a.replace(int(offset), int(length), QByteArray(int(length), '\0'));
                b.replace(int(offset), int(length), QByteArray(int(length), '\0'));
            }
            EXPECT_EQ(a.toHex(), b.toHex());
        }
        // This record is built only for its length; the shared checks get the type and size and
        // supply their own answers.
        confharness::PageCase c = tabCase(k.title, k.type, int(k.record(1).size()));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
}

TEST_F(ServicePagesTest, AccountTextsInTheDevicesCodePageRoundTrip)
{
    // The device keeps its texts in GBK: what iconv makes of the name is
    // what the page shows, and a save gives the same bytes back.
    ASSERT_TRUE(DeviceText::setCodePage("GBK"));
    const QString name = QStringLiteral("拨号用户");
    // The external iconv command serves as an independent reference, so the page's conversion is
    // not checked against itself.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("GBK")});
    iconv.write(name.toUtf8());
    // Closing the input tells iconv that the text is complete, so it can finish. Without it the
    // wait could run for its full ten seconds.
    iconv.closeWriteChannel();
    iconv.waitForFinished(10000);
    const QByteArray gbk = iconv.readAllStandardOutput();
    // Four characters of two bytes each in GBK. A missing iconv would give 0 bytes and stop the
    // test here with a clear cause.
    ASSERT_EQ(gbk.size(), 8);
    QByteArray r(212, '\0');
    r[0] = 1;
    put(r, 76, gbk);
    auto *page = openTab<CNetPPOEConfig>("PPPoE", 11, r);
    ASSERT_TRUE(page);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditUserName")->text(), name);
    host().forget();
    apply();
    EXPECT_EQ(lastSave(11).mid(76, 9).toHex(), (gbk + QByteArray(1, '\0')).toHex());
    // The code page is set through a static call and is not tied to this fixture, so it is set to
    // UTF-8 again for the tests that run afterwards.
    DeviceText::setCodePage("UTF-8");
}

TEST_F(ServicePagesTest, TabsFollowTheAbilityBytesAndTcpIpComesFirst)
{
    struct Case
    {
        std::initializer_list<int> bytes;
        QStringList titles;
    };
    // The third case lists byte 60 last, yet RTSP comes before Mobile and UPNP: the tab order does
    // not follow the order in which the bytes are given. With no bytes at all TCP/IP still
    // remains.
    const Case cases[] = {
        {{}, {"TCP/IP"}},
        {{60}, {"TCP/IP", "RTSP"}},
        {{52, 47, 51, 60}, {"TCP/IP", "PPPoE", "RTSP", "Mobile", "UPNP"}},
        {{51}, {"TCP/IP", "Mobile"}},
    };
    CConfigPageBase *rtsp = nullptr;
    for (const Case &k : cases) {
        offer(1, k.bytes);
        // The container is left before it is opened again, so each case goes through a complete
        // new showing with its own abilities.
        if (window().page(Network) && window().page(Network)->isVisible())
            window().onReturnMainPanel();
        bind(1, -1);
        open(Network);
        QStringList titles;
        for (int i = 0; i < container()->tabWidget()->count(); ++i)
            titles << container()->tabWidget()->tabText(i);
        EXPECT_EQ(titles, k.titles);
        // This has meaning because the previous round ended on tab 1: a new showing must go back
        // to the first tab.
        EXPECT_EQ(container()->tabWidget()->currentIndex(), 0);
        // The RTSP page, once made, survives showings without its tab.
        if (CConfigPageBase *p = container()->page(QStringLiteral("RTSP"))) {
            if (rtsp) {
                EXPECT_EQ(p, rtsp);
            }
            rtsp = p;
        }
        if (titles.size() > 1)
            container()->tabWidget()->setCurrentIndex(1);
    }
    // Guards against an empty proof: had no case produced an RTSP page, the identity check above
    // would never have run.
    EXPECT_TRUE(rtsp);
    // The relays to the DDNS and Wi-Fi pages exist once however often the
    // container was shown: one search and one status read go out.
    offer(1, {43, 54});
    QByteArray ddns(2048, '\0');
    ConfigRecord(ddns.data(), 2048).setInt32(0, 1);
    ddns.replace(4, 5, "Zarvo");
    // Three showings would leave three connections if the container connected its relays each
    // time, and the counts below would then rise above one.
    for (int i = 0; i < 3; ++i)
        openTab<CConfigPageBase>("DDNS", 8, ddns);
    host().answerWrites = false;
    auto *page = container()->page(QStringLiteral("DDNS"));
    setLine(page, "lineEditDomain", QStringLiteral("front"));
    // The page is held as its base type here, so the slot is called by name.
    QMetaObject::invokeMethod(page, "onBtnApply");
    settle();
    host().answerWrite(1, -1, 10, -910);
    settle();
    page = openTab<CConfigPageBase>("Wifi", 21, QByteArray(452, '\0'));
    child<QToolButton>(page, "NormalFunctionToolButton")->click();
    settle();
    // Reads are counted over the whole test, which never calls forget(). The earlier rounds do not
    // offer these two tabs and so add nothing to either count.
    int statusReads = 0, searches = 0;
    for (const auto &r : host().reads()) {
        statusReads += r.type == 9;
        searches += r.type == 22;
    }
    EXPECT_EQ(statusReads, 1);
    EXPECT_EQ(searches, 1);
}

TEST_F(ServicePagesTest, OkLeavesEvenWhenTheSaveIsRefusedAndCancelSavesNothing)
{
    QByteArray r(3024, '\0');
    putInt(r, 88, 34567);
    putInt(r, 84, 34567); // a conflict the TCP/IP page refuses
    put(r, 76, ipv4("255.0.0.0"));
    ASSERT_TRUE(openTab<CNetTCPIPConfig>("TCP/IP", 2, r));
    host().forget();
    // OK tries to save and leaves in any case. The toast shows that the conflict was noticed, and
    // the hidden container shows that the refusal did not hold the user back.
    container()->onOk();
    settle();
    EXPECT_EQ(lastToast(), QStringLiteral("TCP Port and Http Port Conflict"));
    EXPECT_FALSE(container()->isVisible());
    open(Network);
    host().forget();
    // The button is found by its caption, so the test depends on the text "Cancel". With no such
    // button the container would stay visible and the check below would fail.
    for (QToolButton *b : container()->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Cancel"))
            b->click();
    settle();
    EXPECT_FALSE(container()->isVisible());
    EXPECT_TRUE(host().writes().isEmpty());
}

TEST_F(ServicePagesTest, RtspSavesOnlyItsBlockFieldsAndCorrectsThePort)
{
    QByteArray r(3024, '\0');
    putInt(r, 88, 34567);
    putInt(r, 84, 80);
    putInt(r, 2680, 554);
    r[2608] = 0;
    auto *page = openTab<CNetRTSPConfig>("RTSP", 12, r);
    ASSERT_TRUE(page);
    QLineEdit *port = child<QLineEdit>(page, "lineEditPort");
    EXPECT_FALSE(port->isEnabled()) << "RTSP off";
    EXPECT_EQ(port->text(), QStringLiteral("554"));
    // The correction happens as soon as the text changes, for zero as well as for an empty edit,
    // so no invalid port is left waiting for the save.
    port->setText(QStringLiteral("0"));
    EXPECT_EQ(port->text(), QStringLiteral("1"));
    port->setText(QString());
    EXPECT_EQ(port->text(), QStringLiteral("1"));
    port->setText(QStringLiteral("8554"));
    host().forget();
    apply();
    QByteArray saved = lastSave(12);
    ASSERT_EQ(saved.size(), 3024);
    EXPECT_EQ(view(saved).int32(2680), 8554) << "saved while the edit is disabled";
    EXPECT_EQ(view(saved).uint8(2608), 0);
    tick(page, "checkBoxEnable", true);
    EXPECT_TRUE(port->isEnabled());
}

TEST_F(ServicePagesTest, UpnpShowsThePortsOnlyWhileTheMappingIsUp)
{
    struct Case
    {
        // Enable is byte 0 and state is byte 1 of the record. Both must be set for the stored
        // ports to be shown; with either one at 0 the edits show "0".
        char enable, state;
        QString http;
    };
    for (const Case &k : {Case{1, 1, "8080"}, Case{1, 0, "0"}, Case{0, 1, "0"}}) {
        QByteArray r(16, '\0');
        r[0] = k.enable;
        r[1] = k.state;
        putInt(r, 4, 8080);
        putInt(r, 8, 34567);
        putInt(r, 12, 34599);
        auto *page = openTab<CNetUPNPConfig>("UPNP", 20, r);
        ASSERT_TRUE(page);
        EXPECT_EQ(child<QLineEdit>(page, "lineEditHttpPort")->text(), k.http);
        for (const char *name : {"lineEditHttpPort", "lineEditTcpPort", "lineEditMobilePort"})
            EXPECT_FALSE(child<QLineEdit>(page, name)->isEnabled()) << name;
        // The switch is turned to the opposite of what was loaded, so the save has one real
        // change. The expected record still holds 8080, 34567 and 34599, which proves that a
        // displayed "0" is never written over a stored port.
        tick(page, "checkBoxEnableUPNP", k.enable == 0);
        host().forget();
        apply();
        QByteArray expected = r;
        expected[0] = char(k.enable == 0);
        EXPECT_EQ(lastSave(20).toHex(), expected.toHex());
    }
}

TEST_F(ServicePagesTest, MobileSavesItsPortAlsoWhenOffAndAnEmptyPortAsZero)
{
    QByteArray r(208, '\0');
    r[0] = 0;
    putInt(r, 72, 70000); // outside the edit's range: shown and kept as stored
    auto *page = openTab<CNetMobileConfig>("Mobile", 19, r);
    ASSERT_TRUE(page);
    QLineEdit *port = child<QLineEdit>(page, "lineEditHostPort");
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(port->text(), QStringLiteral("70000"));
    host().forget();
    apply();
    // The value survives because it is neither clamped nor reset on load, even though the edit is
    // disabled at the time.
    QByteArray saved = lastSave(19);
    EXPECT_EQ(view(saved).int32(72), 70000);
    tick(page, "checkBoxEnableMobile", true);
    EXPECT_TRUE(port->isEnabled());
    port->setText(QString());
    apply();
    saved = lastSave(19);
    // An emptied mobile port is saved as 0, whereas the RTSP port turns into 1. The two pages must
    // not be given a common rule without changing these tests.
    EXPECT_EQ(view(saved).int32(72), 0);
    EXPECT_EQ(view(saved).uint8(0), 1);
}

TEST_F(ServicePagesTest, PppoeCutsLongNamesAndKeepsItsEditingRules)
{
    QByteArray r(212, '\0');
    r[0] = 1;
    put(r, 208, ipv4("100.64.1.9"));
    auto *page = openTab<CNetPPOEConfig>("PPPoE", 11, r);
    ASSERT_TRUE(page);
    auto *ip = child<CMyIpAddrEdit>(page, "lineEditIP");
    EXPECT_TRUE(ip->field(0)->isEnabled()) << "editable after a load with Enable on";
    EXPECT_EQ(ip->text(), QStringLiteral("100.64.1.9"));
    // Two clicks bring Enable back to on, so the locked address cannot be explained by the box
    // being off. The user name edit, which does follow the box, is enabled again.
    child<QCheckBox>(page, "checkBoxEnable")->click();
    child<QCheckBox>(page, "checkBoxEnable")->click();
    EXPECT_FALSE(ip->field(0)->isEnabled()) << "any click on Enable ends the address editing";
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditUserName")->isEnabled());

    // Mixes accented Latin and Chinese characters, so the later comparison covers text that takes
    // several bytes per character.
    const QString password = QStringLiteral("pässwörd-密码");
    setLine(page, "lineEditUserName", QString(70, QLatin1Char('u')));
    setLine(page, "lineEditPassword", password);
    host().forget();
    apply();
    QByteArray saved = lastSave(11);
    ASSERT_EQ(saved.size(), 212);
    // The 70 characters are cut to 63 so that the last byte of the 64-byte field stays NUL. The
    // password field follows directly behind it at 140.
    EXPECT_EQ(saved.mid(76, 64), QByteArray(63, 'u') + QByteArray(1, '\0'));
    EXPECT_EQ(saved.mid(208, 4).toHex(), ipv4("100.64.1.9").toHex()) << "saved though not editable";
    // The saved record read back shows the same texts.
    page = openTab<CNetPPOEConfig>("PPPoE", 11, saved);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditPassword")->text(), password);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditPassword")->echoMode(), QLineEdit::Password);
    // Reading the saved record back gives the shortened name, so the cut is visible to the user
    // after a reload.
    EXPECT_EQ(child<QLineEdit>(page, "lineEditUserName")->text(), QString(63, QLatin1Char('u')));
}

} // namespace
