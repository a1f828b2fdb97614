// The platform registration tabs of the network container on the fake host:
// ARSP, DAS, cloud, domain server, God Eye, local SDK platform and SPVMN.
// The bytes each keeps, what a field's text saves as, the enabling rules,
// the ARSP entries and the SPVMN tables.
#include "CMyIpPartLineEdit.h"
#include "CNetARSPConfig.h"
#include "CNetDASConfig.h"
#include "CNetSPVMNConfig.h"
#include "NetworkFixture.h"

#include <QLabel>
#include <QLoggingCategory>

namespace {

// Bytes from one ARSP entry to the next; five of them make up the record, 5 * 344 = 1720.
constexpr int ArspEntry = 344;

// Shared ground of the platform tab tests: device 1 offers the services, and the helpers build
// records and read back what was saved.
class PlatformPagesTest : public nettest::NetworkFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since offer() then writes the ability record into the host.
        // The record has to be there before a test opens the container.
        NetworkFixture::SetUp();
        offer(1, {49, 63, 64, 65, 66, 69, 73});
    }
    // The view works on the caller's bytes and does not own them, so it takes a named array that
    // outlives it. That is why the tests copy lastSave() into a local before reading numbers from
    // it.
    static ConfigRecord view(QByteArray &saved) { return ConfigRecord(saved.data(), size_t(saved.size())); }
    // A field as the record holds it: the text, then NULs up to the width. text("SN-1", 64) is
    // four characters and 60 zeros, so comparing against it also proves that nothing of an older,
    // longer text is left. A text longer than the width is cut.
    static QByteArray text(const char *t, int width)
    {
        QByteArray b(t);
        b.resize(width, '\0');
        return b;
    }
    // A record of one ARSP entry per kind; entry i has port 7000 + i and its
    // own server and user.
    static QByteArray arsp(std::initializer_list<const char *> kinds)
    {
        // Room for five entries, so at most five kinds may be given; entries past the list stay
        // all zero.
        QByteArray r(1720, '\0');
        int i = 0;
        for (const char *kind : kinds) {
            // Start of entry i. Entry 2 begins at 688, which puts its port at 688 + 204 = 892.
            const int e = ArspEntry * i;
            put(r, e + 1, QByteArray(kind));
            // The entry's switch: even entries are off and odd ones on, so neighbouring entries
            // differ in it.
            r[e] = char(i % 2);
            putInt(r, e + 68, 10 * (i + 1));
            put(r, e + 136, QByteArray("10.0.0.") + QByteArray::number(i + 1));
            putInt(r, e + 204, 7000 + i);
            put(r, e + 208, QByteArray("user") + QByteArray::number(i));
            ++i;
        }
        return r;
    }
    // Joins each item's text and its data, as in "IPServer/1". The data is the index of the entry
    // in the record, which differs from the item's position once entries are left out.
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i) + QLatin1Char('/') + box->itemData(i).toString();
        return out;
    }
};

// Three checks per page: bytes outside its own ranges come back as read, nothing is saved without
// a good read, and answers meant for others are ignored.
TEST_F(PlatformPagesTest, EachPageKeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    struct Case
    {
        const char *title;
        int type, length;
        // The ranges the page may rewrite, as offset and length. A new field on a page has to be
        // added here, or its bytes count as foreign and the check fails.
        confharness::Fields owned;
    };
    // The same four ranges for each of the five entries. For entry 1 they start at 344, 412, 480
    // and 548. The kind text from byte 1 of an entry is not among them, so the page has to leave
    // it as read.
    confharness::Fields arspEntries;
    for (size_t i = 0; i < 5; ++i)
        arspEntries.insert(arspEntries.end(),
                           {{344 * i, 1}, {344 * i + 68, 4}, {344 * i + 136, 64}, {344 * i + 204, 132}});
    // Gaps between ranges are deliberate test ground: DAS owns bytes 0 to 64 and 68 to 263, so
    // bytes 65 to 67 must survive a save.
    const Case cases[] = {
        {"ARSP", 17, 1720, arspEntries},
        {"DAS", 3, 264, {{0, 65}, {68, 196}}},
        {"Cloud", 4, 84, {{0, 1}, {4, 4}}},
        {"Domain Server", 28, 228, {{0, 1}, {8, 196}}},
        {"God Eye", 29, 140, {{0, 65}, {68, 72}}},
        // Every byte of the local SDK record is a field of the page: only
        // the save gate and the foreign answers are checked.
        {"LocalSDKPlatForm", 31, 144, {{0, 144}}},
        {"SPVMN", 32, 9064, {{0, 65}, {66, 4}, {134, 192}, {328, 8712}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        confharness::PageCase c = tabCase(k.title, k.type, k.length);
        const confharness::Fields owned = k.owned;
        c.ownedFields = [owned](int) { return owned; };
        // Each seed runs the check once more, so one record's values do not decide the result.
        for (uint32_t seed : {3u, 29u})
            EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
        EXPECT_TRUE(checkIgnoresForeignAnswers(c));
    }
}

// Text that is no number saves as 0, while negative numbers and ones above 65535 are saved as
// typed; the edits do not clamp them to a port's range.
TEST_F(PlatformPagesTest, AFieldsTextSavesAsTheNumberOrAddressItReadsAs)
{
    struct Case
    {
        const char *title;
        int type, length;
        const char *widget;
        const char *input;
        int offset;
        int32_t saved;
    };
    const Case cases[] = {
        {"Domain Server", 28, 228, "lineEditHostPort", "12ab", 72, 0},
        {"Domain Server", 28, 228, "lineEditHostPort", "", 72, 0},
        {"Domain Server", 28, 228, "lineEditHostPort", "-5", 72, -5},
        {"God Eye", 29, 140, "lineEditMainPort", "70000", 68, 70000},
        {"God Eye", 29, 140, "lineEditExtraPort", "-80", 136, -80},
        {"God Eye", 29, 140, "lineEditExtraPort", "port", 136, 0},
        {"LocalSDKPlatForm", 31, 144, "lineEditHostPort", "", 140, 0},
        {"LocalSDKPlatForm", 31, 144, "lineEditIPAddress", "abc", 136, 0},
        {"LocalSDKPlatForm", 31, 144, "lineEditIPAddress", "", 136, 0},
        {"LocalSDKPlatForm", 31, 144, "lineEditIPAddress", "192.168.1.10", 136, 0x0A01A8C0},
        {"Cloud", 4, 84, "lineEditMTU", "", 4, 0},
        {"Cloud", 4, 84, "lineEditMTU", "1400", 4, 1400},
        {"DAS", 3, 264, "lineEditServerPort", "", 68, 0},
        {"DAS", 3, 264, "lineEditServerPort", "8080", 68, 8080},
        {"ARSP", 17, 1720, "lineEditHostPort", "", 204, 0},
        {"ARSP", 17, 1720, "lineEditUpdateInterval", "x", 68, 0},
        {"ARSP", 17, 1720, "lineEditUpdateInterval", "-3", 68, -3},
        {"SPVMN", 32, 9064, "lineEditHeartBeat", "", 328, 0},
        {"SPVMN", 32, 9064, "lineEditEffect", "-7", 332, -7},
        {"SPVMN", 32, 9064, "lineEditChannelAlarmLevel", "4", 4432, 4},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.title << " " << k.widget << " '" << k.input << "'");
        QByteArray r(k.length, '\0');
        // A value no row expects. A row that expects 0 thus shows that the page wrote it, not that
        // the field was zero from the start.
        putInt(r, k.offset, 1234);
        CConfigPageBase *page = openTab<CConfigPageBase>(k.title, k.type, r);
        ASSERT_TRUE(page);
        setLine(page, k.widget, QString::fromLatin1(k.input));
        // Drops the writes recorded so far, so that lastSave() can only find the save made by
        // apply().
        host().forget();
        apply();
        QByteArray saved = lastSave(k.type);
        // Also proves that a save went out, since lastSave() returns an empty array when there was
        // none.
        ASSERT_EQ(saved.size(), k.length);
        EXPECT_EQ(view(saved).int32(size_t(k.offset)), k.saved);
    }
}

// Follows the switch through loads and clicks, then saves a value typed into a disabled edit.
TEST_F(PlatformPagesTest, TheSwitchGovernsTheEditsAndTheirValuesAreSavedWhileOff)
{
    struct Case
    {
        const char *title;
        int type, length;
        const char *box;
        int enableWidth; // 1: a byte, 4: an integer
        // Widgets the switch enables and disables. The last one has to be a line edit, because the
        // test types into it at the end.
        std::vector<const char *> edits;
    };
    const Case cases[] = {
        {"DAS",
         3,
         264,
         "checkBoxEnable",
         1,
         {"lineEditSerialNO", "lineEditServerAddr", "lineEditServerPort", "lineEditUserName", "lineEditPassword"}},
        {"Cloud", 4, 84, "checkBoxEnabe", 1, {"lineEditMTU"}},
        {"Domain Server",
         28,
         228,
         "checkBoxEnable",
         1,
         {"lineEditServerName", "lineEditHostPort", "lineEditUserName", "lineEditPassword"}},
        {"God Eye",
         29,
         140,
         "checkBoxEnable",
         1,
         {"lineEditMainAddress", "lineEditMainPort", "lineEditExtraAddress", "lineEditExtraPort"}},
        {"LocalSDKPlatForm",
         31,
         144,
         "checkBoxEnable",
         4,
         {"comboBoxNetISP", "lineEditHostPort", "lineEditID", "lineEditUserName", "lineEditPassWord",
          "lineEditIPAddress", "lineEditNetService"}},
    };
    // Looked up as plain widgets, since the lists mix line edits with a combo box.
    const auto editsEnabled = [](QWidget *page, const Case &k, bool on) {
        for (const char *name : k.edits)
            EXPECT_EQ(child<QWidget>(page, name)->isEnabled(), on) << name;
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        QByteArray r(k.length, '\0');
        // Both values are non-zero but not 1, and 0x80 is negative as a signed char. A page that
        // compared with 1 or tested only the lowest bit would show the switch as off.
        if (k.enableWidth == 4)
            putInt(r, 0, 7); // any non-zero value is on
        else
            r[0] = char(0x80);
        CConfigPageBase *page = openTab<CConfigPageBase>(k.title, k.type, r);
        ASSERT_TRUE(page);
        // Fetched once and still used after the tab is opened again below, so the test relies on
        // the container keeping the same page object between showings.
        auto *box = child<QCheckBox>(page, k.box);
        EXPECT_TRUE(box->isChecked());
        editsEnabled(page, k, true);
        // Off twice over: a load into a box that is already off.
        r = QByteArray(k.length, '\0');
        // The first opening turns the box off. The second changes nothing in it, so no toggled
        // signal comes, and the edits must still end up disabled.
        openTab<CConfigPageBase>(k.title, k.type, r);
        page = openTab<CConfigPageBase>(k.title, k.type, r);
        EXPECT_FALSE(box->isChecked());
        editsEnabled(page, k, false);
        // Starting from off, four clicks give on, off, on, off. The box itself must stay enabled
        // throughout, or the user could not switch the page on again.
        for (int i = 0; i < 4; ++i) {
            box->click();
            EXPECT_TRUE(box->isEnabled());
            editsEnabled(page, k, box->isChecked());
        }
        ASSERT_FALSE(box->isChecked());
        // Setting the text from code works on a disabled edit too. "42" is valid both for the
        // number edits and for the text ones.
        setLine(page, k.edits.back(), QStringLiteral("42"));
        host().forget();
        apply();
        QByteArray saved = lastSave(k.type);
        ASSERT_EQ(saved.size(), k.length);
        // The switch is read at its own width: four bytes for the local SDK record, one byte for
        // the others.
        EXPECT_EQ(k.enableWidth == 4 ? view(saved).int32(0) : view(saved).uint8(0), 0);
        // The record read was all zeros and the switch is saved as 0, so any difference has to
        // come from the typed value.
        EXPECT_NE(saved, r) << "the disabled edit's value was not saved";
    }
}

TEST_F(PlatformPagesTest, ServerTextsFillTheirFieldsAsTheDeviceReadsThem)
{
    // DAS and God Eye texts may fill their 64 bytes without a NUL; a shorter
    // text leaves nothing of a longer one behind; a longer one is cut and
    // the field behind it keeps its value.
    QByteArray das(264, '\0');
    das[0] = 1;
    // Forty characters already stored, so the four of "SN-1" only compare equal if the save clears
    // the other 36.
    put(das, 200, QByteArray(40, 'S'));
    auto *page = openTab<CNetDASConfig>("DAS", 3, das);
    ASSERT_TRUE(page);
    setLine(page, "lineEditSerialNO", QStringLiteral("SN-1"));
    // Exactly fills bytes 72 to 135. The password starts at 136, so there is no room for a
    // terminating NUL.
    setLine(page, "lineEditUserName", QString(64, QLatin1Char('u')));
    // Characters of one, two and three bytes in UTF-8. They are checked by loading the saved
    // record again, not by comparing bytes.
    const QString password = QStringLiteral("pässwörd-密码");
    setLine(page, "lineEditPassword", password);
    host().forget();
    apply();
    QByteArray saved = lastSave(3);
    ASSERT_EQ(saved.size(), 264);
    EXPECT_EQ(saved.mid(200, 64), text("SN-1", 64));
    EXPECT_EQ(saved.mid(72, 64), QByteArray(64, 'u'));
    // Feeds the saved bytes back in as the device's record, which shows that the page reads a text
    // without a NUL up to 64 bytes and no further into the password.
    page = openTab<CNetDASConfig>("DAS", 3, saved);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditUserName")->text(), QString(64, QLatin1Char('u')));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditPassword")->text(), password);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditPassword")->echoMode(), QLineEdit::Password);

    QByteArray eye(140, '\0');
    eye[0] = 1;
    // The two ports lie behind the texts: the extra address fills bytes 72 to 135 and its port
    // starts at 136, so a text written too long would change the 9000.
    putInt(eye, 68, 8000);
    putInt(eye, 136, 9000);
    CConfigPageBase *god = openTab<CConfigPageBase>("God Eye", 29, eye);
    ASSERT_TRUE(god);
    setLine(god, "lineEditMainAddress", QString(64, QLatin1Char('m')));
    // 64 characters but 128 bytes: cut at a character boundary.
    setLine(god, "lineEditExtraAddress", QString(64, QChar(0x00e9)));
    host().forget();
    apply();
    saved = lastSave(29);
    ASSERT_EQ(saved.size(), 140);
    EXPECT_EQ(saved.mid(1, 64), QByteArray(64, 'm'));
    EXPECT_EQ(view(saved).int32(68), 8000);
    // Each of these characters takes two bytes in UTF-8, so 32 whole ones fill the 64 bytes and
    // the rest are dropped.
    EXPECT_EQ(saved.mid(72, 64), QString(32, QChar(0x00e9)).toUtf8());
    EXPECT_EQ(view(saved).int32(136), 9000);
    god = openTab<CConfigPageBase>("God Eye", 29, saved);
    EXPECT_EQ(child<QLineEdit>(god, "lineEditMainAddress")->text(), QString(64, QLatin1Char('m')));
    EXPECT_EQ(child<QLineEdit>(god, "lineEditMainPort")->text(), QStringLiteral("8000"));
}

TEST_F(PlatformPagesTest, DasLogsItsTextsButNeverThePassword)
{
    // Static because the message handler is a plain function pointer: its lambda can capture
    // nothing, but may use a static local.
    static QStringList lines;
    // The list outlives the test, so a repeated run in the same process would start with the old
    // lines.
    lines.clear();
    // Without debug output the log would stay empty, and the missing password would prove nothing.
    QLoggingCategory::setFilterRules(QStringLiteral("torvin.config.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) { lines << message; });
    QByteArray r(264, '\0');
    put(r, 136, QByteArray("stored-secret"));
    auto *page = openTab<CNetDASConfig>("DAS", 3, r);
    // No ASSERT while the handler is installed: it would return from the test and leave the
    // handler and the filter rule in place for the tests that follow. The page is asserted once
    // both are restored.
    if (page) {
        setLine(page, "lineEditUserName", QStringLiteral("das-user"));
        setLine(page, "lineEditPassword", QStringLiteral("typed-secret"));
        apply();
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    ASSERT_TRUE(page);
    EXPECT_EQ(lastSave(3).mid(136, 12), QByteArray("typed-secret"));
    const QString log = lines.join(QLatin1Char('\n'));
    // Shows that the page's texts did reach the log, which gives the next check its meaning.
    EXPECT_TRUE(log.contains(QLatin1String("das-user"))) << log.toStdString();
    // The one word covers both the stored password and the typed one.
    EXPECT_FALSE(log.contains(QLatin1String("secret"))) << log.toStdString();
}

// The operator list has six items, so a stored 3 selects item 3, while 9 and -2 select none. With
// no selection -1 is saved, whatever number was read.
TEST_F(PlatformPagesTest, LocalSdkShowsTheOperatorAndAddressAsStored)
{
    struct Case
    {
        int isp;
        const char *ip;
        int shownIsp;
        QString shownIp;
        int savedIsp;
    };
    const Case cases[] = {
        {3, "192.168.1.10", 3, "192.168.1.10", 3},
        {9, "0.0.0.0", -1, "0.0.0.0", -1},
        {-2, "10.0.0.1", -1, "10.0.0.1", -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.isp);
        QByteArray r(144, '\0');
        putInt(r, 0, 1);
        putInt(r, 4, k.isp);
        put(r, 8, QByteArray("svc-read"));
        // The address lies in the record as four bytes in dotted order, not as text.
        put(r, 136, ipv4(k.ip));
        CConfigPageBase *page = openTab<CConfigPageBase>("LocalSDKPlatForm", 31, r);
        ASSERT_TRUE(page);
        auto *isp = child<QComboBox>(page, "comboBoxNetISP");
        EXPECT_EQ(isp->count(), 6);
        EXPECT_EQ(isp->currentIndex(), k.shownIsp);
        EXPECT_EQ(child<QLineEdit>(page, "lineEditIPAddress")->text(), k.shownIp);
        // isHidden() tells whether the widget itself was hidden; isVisible() would also depend on
        // its parents.
        for (const char *hidden :
             {"lineEditDeviceName", "lineEditDomionID", "radioButtonMediaUDP", "radioButtonPlaybackTCP"})
            EXPECT_TRUE(child<QWidget>(page, hidden)->isHidden()) << hidden;
        host().forget();
        apply();
        QByteArray saved = lastSave(31);
        ASSERT_EQ(saved.size(), 144);
        EXPECT_EQ(view(saved).int32(4), k.savedIsp);
        EXPECT_EQ(saved.mid(136, 4).toHex(), ipv4(k.ip).toHex());
        // Nine bytes, so the NUL that ends the text is compared as well.
        EXPECT_EQ(saved.mid(8, 9), QByteArray("svc-read\0", 9));
    }
}

// A stored -5 is shown as it is but saved as 0, while 70000 passes through unchanged.
TEST_F(PlatformPagesTest, CloudKeepsAnMtuOutsideTheEditsRangeUnlessItIsNegative)
{
    struct Case
    {
        int32_t stored;
        QString shown;
        int32_t saved;
    };
    for (const Case &k : {Case{1500, "1500", 1500}, Case{70000, "70000", 70000}, Case{-5, "-5", 0}}) {
        SCOPED_TRACE(k.stored);
        // Random bytes around the two fields, with a different seed per case; the added 100000
        // keeps the seed positive for -5.
        QByteArray r = randomRecord(84, uint32_t(k.stored + 100000));
        // Byte 0 is the switch. A random value there could come back as a plain 1 and spoil the
        // comparison of the whole record.
        r[0] = 0;
        putInt(r, 4, k.stored);
        CConfigPageBase *page = openTab<CConfigPageBase>("Cloud", 4, r);
        ASSERT_TRUE(page);
        EXPECT_EQ(child<QLineEdit>(page, "lineEditMTU")->text(), k.shown);
        host().forget();
        apply();
        QByteArray expected = r;
        putInt(expected, 4, k.saved);
        // Compares all 84 bytes, so apart from the number at offset 4 the record has to return as
        // read. Hex keeps a failure readable.
        EXPECT_EQ(lastSave(4).toHex(), expected.toHex());
    }
}

// Entries of the exact kind "None" are left out of the list; "none" and an empty kind are offered.
// The kind "NanRui" appears as "IPServer".
TEST_F(PlatformPagesTest, ArspOffersTheEntriesByKindAndKeepsEachEntrysEdits)
{
    struct Case
    {
        std::initializer_list<const char *> kinds;
        QStringList items;
    };
    const Case cases[] = {
        {{"None", "NanRui", "Korvel", "None", "Pardix"}, {"IPServer/1", "Korvel/2", "Pardix/4"}},
        {{"none", "None", "", "NanRui", "None"}, {"none/0", "/2", "IPServer/3"}},
        {{"None", "None", "None", "None", "None"}, {}},
    };
    for (const Case &k : cases) {
        const QByteArray r = arsp(k.kinds);
        auto *page = openTab<CNetARSPConfig>("ARSP", 17, r);
        ASSERT_TRUE(page);
        auto *kind = child<QComboBox>(page, "comboBoxDDNSType");
        EXPECT_EQ(items(kind), k.items);
        const int first = k.items.isEmpty() ? 0 : kind->itemData(0).toInt();
        EXPECT_EQ(child<QLineEdit>(page, "lineEditHostPort")->text(), QString::number(7000 + first));
        EXPECT_EQ(child<CMyIpAddrEdit>(page, "lineEditHostIP")->text(), QStringLiteral("10.0.0.%1").arg(first + 1));
    }

    // Each entry keeps its own edits through switching, and all are saved
    // together; the entries not shown go back as read.
    const QByteArray r = arsp({"None", "NanRui", "Korvel", "None", "Pardix"});
    auto *page = openTab<CNetARSPConfig>("ARSP", 17, r);
    ASSERT_TRUE(page);
    auto *kind = child<QComboBox>(page, "comboBoxDDNSType");
    // Each change of item has to store the edits of the entry being left before it loads the next
    // one, or the values typed here would be lost.
    for (int item = 0; item < 3; ++item) {
        kind->setCurrentIndex(item);
        tick(page, "checkBoxEnableDDNS", true);
        setLine(page, "lineEditHostPort", QString::number(8000 + item));
        setLine(page, "lineEditFtpUser", QStringLiteral("edited%1").arg(item));
    }
    // Leaves the last edited entry as well, so its values are stored by the switch and not by the
    // save.
    kind->setCurrentIndex(0);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditHostPort")->text(), QStringLiteral("8000"));
    host().forget();
    apply();
    QByteArray saved = lastSave(17);
    ASSERT_EQ(saved.size(), 1720);
    // Entries behind items 0, 1 and 2, as entries 0 and 3 are of kind "None". Item 2 is entry 4,
    // whose port lies at 4 * 344 + 204 = 1580.
    const int entries[] = {1, 2, 4};
    for (int item = 0; item < 3; ++item) {
        const int e = ArspEntry * entries[item];
        EXPECT_EQ(saved[e], 1) << item;
        EXPECT_EQ(view(saved).int32(size_t(e + 204)), 8000 + item);
        // "edited0" has seven characters, so the eighth byte checks the NUL behind it.
        EXPECT_EQ(saved.mid(e + 208, 8), text(qPrintable(QStringLiteral("edited%1").arg(item)), 8));
    }
    for (int e : {0, 3})
        EXPECT_EQ(saved.mid(ArspEntry * e, ArspEntry).toHex(), r.mid(ArspEntry * e, ArspEntry).toHex()) << e;

    // A re-read shows the first entry as read; nothing of the earlier view
    // reaches the new record.
    page = openTab<CNetARSPConfig>("ARSP", 17, r);
    // Entry 1 as stored, not the 8000 typed before the tab was opened again.
    EXPECT_EQ(child<QLineEdit>(page, "lineEditHostPort")->text(), QStringLiteral("7001"));
    host().forget();
    apply();
    EXPECT_EQ(lastSave(17).toHex(), r.toHex());
}

TEST_F(PlatformPagesTest, ArspEditsFollowTheEntrysSwitchAndAHostNameTheEditorCannotShowIsKept)
{
    QByteArray r = arsp({"NanRui", "Korvel"});
    // Puts a host name into the address field of entry 0. Both sides are 64 bytes, so the record
    // keeps its length.
    r.replace(136, 64, text("arsp.example", 64));
    r[0] = 0;
    r[ArspEntry] = 1;
    auto *page = openTab<CNetARSPConfig>("ARSP", 17, r);
    ASSERT_TRUE(page);
    auto *ip = child<CMyIpAddrEdit>(page, "lineEditHostIP");
    // The editor shows four numbers and stays empty for a host name.
    EXPECT_EQ(ip->field(0)->text(), QString());
    EXPECT_FALSE(ip->field(0)->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditPassWord")->isEnabled());
    child<QComboBox>(page, "comboBoxDDNSType")->setCurrentIndex(1);
    EXPECT_TRUE(ip->field(0)->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditPassWord")->isEnabled());
    EXPECT_EQ(ip->text(), QStringLiteral("10.0.0.2"));
    // Going to the other entry and back stores entry 0 once with the empty editor, which must not
    // wipe the host name.
    child<QComboBox>(page, "comboBoxDDNSType")->setCurrentIndex(0);
    host().forget();
    apply();
    // A host name the editor cannot show goes back as read...
    EXPECT_EQ(lastSave(17).toHex(), r.toHex());
    // ...until the user types an address over it.
    tick(page, "checkBoxEnableDDNS", true);
    setAddress(page, "lineEditHostIP", QStringLiteral("10.1.2.3"));
    host().forget();
    apply();
    // The ninth byte is the NUL. It takes the place of a letter of the longer host name, so
    // nothing of that name trails the address.
    EXPECT_EQ(lastSave(17).mid(136, 9), QByteArray("10.1.2.3\0", 9));
}

// Runs on a device 3 of its own, because the page's lists depend on the device's channel and alarm
// counts, which each test chooses.
class SpvmnTest : public PlatformPagesTest
{
protected:
    // The page for a device with these counts (ability byte 89: the SIP
    // address).
    CNetSPVMNConfig *openFor(int analog, int digital, int alarms, const QByteArray &r, bool sip = false)
    {
        host().addDevice(3, 0, analog, digital, alarms);
        // offer() builds the whole ability record anew, so byte 69 has to be given again together
        // with 89. A call without sip also takes back a 89 set earlier.
        if (sip)
            offer(3, {69, 89});
        else
            offer(3, {69});
        return openTab<CNetSPVMNConfig>("SPVMN", 32, r, 3);
    }
    static QByteArray record()
    {
        // Random background, so that a write outside the fields shows up in the comparisons.
        QByteArray r = randomRecord(9064, 77);
        r[0] = 1;
        // Four tables of 64 entries without gaps: 336 + 64 * 64 = 4432, then 4688, 8784 and the
        // end at 9040. An index of 64 would land in the next table. Each entry gets its own value,
        // so a mix-up shows.
        for (int i = 0; i < 64; ++i) {
            put(r, 336 + 64 * i, text(QByteArray("chan-" + QByteArray::number(i)).constData(), 64));
            putInt(r, 4432 + 4 * i, i);
            put(r, 4688 + 64 * i, text(QByteArray("alarm-" + QByteArray::number(i)).constData(), 64));
            putInt(r, 8784 + 4 * i, 100 + i);
        }
        // Above 32767 on purpose: read as a signed 16-bit number, this port would show as -25536.
        ConfigRecord(r.data(), size_t(r.size())).setUInt16(66, 40000);
        return r;
    }
    static QStringList listOf(QWidget *page, const char *name)
    {
        QStringList out;
        auto *box = child<QComboBox>(page, name);
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_F(SpvmnTest, ListsFollowTheDevicesCountsLimitedToTheRecordsTables)
{
    struct Case
    {
        int analog, digital, alarms;
        int channelItems, alarmItems; // without "All"
        bool alarmsShown;
    };
    // The last row goes past the tables: 40 + 40 channels and 70 alarms are both cut to 64.
    const Case cases[] = {
        {0, 0, 0, 0, 0, false},
        {2, 2, 1, 4, 1, true},
        {40, 40, 70, 64, 64, true},
    };
    const QByteArray r = record();
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.analog << "+" << k.digital << " channels, " << k.alarms << " alarms");
        CNetSPVMNConfig *page = openFor(k.analog, k.digital, k.alarms, r);
        ASSERT_TRUE(page);
        QStringList channels = listOf(page, "comboBoxChannel");
        // One more than the channels, for "All" at the end; a device without channels still has
        // that single item.
        ASSERT_EQ(channels.size(), k.channelItems + 1);
        EXPECT_EQ(channels.last(), QStringLiteral("All"));
        if (k.channelItems) {
            EXPECT_EQ(channels.at(k.channelItems - 1), QString::number(k.channelItems));
        }
        EXPECT_EQ(listOf(page, "comboBoxAlarm").size(), k.alarmItems + 1);
        // Without alarms the box is hidden, though it still holds "All" and is counted above.
        EXPECT_EQ(!child<QComboBox>(page, "comboBoxAlarm")->isHidden(), k.alarmsShown);
        EXPECT_EQ(!child<QLabel>(page, "labelAlarmSerialNo")->isHidden(), k.alarmsShown);
        // "All" and a save: every entry the device has takes the values,
        // nothing past the tables changes.
        auto *list = child<QComboBox>(page, "comboBoxChannel");
        // "All" is the last item. From here the values typed go to every channel the device has.
        list->setCurrentIndex(list->count() - 1);
        setLine(page, "lineEditChanSerialNo", QStringLiteral("every"));
        setLine(page, "lineEditChannelAlarmLevel", QStringLiteral("9"));
        auto *alarms = child<QComboBox>(page, "comboBoxAlarm");
        alarms->setCurrentIndex(alarms->count() - 1);
        setLine(page, "lineEditAlarmSerialNo", QStringLiteral("each"));
        host().forget();
        apply();
        QByteArray saved = lastSave(32);
        ASSERT_EQ(saved.size(), 9064);
        for (int i = 0; i < 64; ++i) {
            // With 2 + 2 channels, entries 0 to 3 must hold the new values and entries 4 to 63
            // those of the record read.
            const bool channel = i < k.channelItems, alarm = i < k.alarmItems;
            EXPECT_EQ(saved.mid(336 + 64 * i, 64), channel ? text("every", 64) : r.mid(336 + 64 * i, 64)) << i;
            EXPECT_EQ(view(saved).int32(size_t(4432 + 4 * i)), channel ? 9 : i) << i;
            EXPECT_EQ(saved.mid(4688 + 64 * i, 64), alarm ? text("each", 64) : r.mid(4688 + 64 * i, 64)) << i;
            // No alarm level was typed. The edit still shows the 100 of entry 0, and "All" writes
            // that to every alarm of the device.
            EXPECT_EQ(view(saved).int32(size_t(8784 + 4 * i)), alarm ? 100 : 100 + i) << i;
        }
        EXPECT_EQ(saved.mid(9040).toHex(), r.mid(9040).toHex());
    }
}

TEST_F(SpvmnTest, EntriesKeepTheirOwnEditsAndTheHeaderRoundTrips)
{
    // record() leaves this field random, so a readable text is put there for the page to show.
    QByteArray r = record();
    put(r, 198, text("device-no", 64));
    CNetSPVMNConfig *page = openFor(4, 0, 2, r, true);
    ASSERT_TRUE(page);
    EXPECT_FALSE(child<QWidget>(page, "lineEditSip")->isHidden());
    EXPECT_EQ(child<QLineEdit>(page, "lineEditSerPort")->text(), QStringLiteral("40000"));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditSerSerialNo")->text(), QStringLiteral("device-no"));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditChanSerialNo")->text(), QStringLiteral("chan-0"));
    auto *list = child<QComboBox>(page, "comboBoxChannel");
    setLine(page, "lineEditChanSerialNo", QStringLiteral("first"));
    // Stores "first" into entry 0 and loads entry 2, whose stored level is 2.
    list->setCurrentIndex(2);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditChanSerialNo")->text(), QStringLiteral("chan-2"));
    EXPECT_EQ(child<QLineEdit>(page, "lineEditChannelAlarmLevel")->text(), QStringLiteral("2"));
    setLine(page, "lineEditChanSerialNo", QStringLiteral("third"));
    // "All" after an edit stores it into the entry shown before, then
    // choosing an entry stores the values typed under "All" into that one.
    list->setCurrentIndex(4);
    setLine(page, "lineEditChanSerialNo", QStringLiteral("typed-under-all"));
    list->setCurrentIndex(1);
    setLine(page, "lineEditDevNo", QStringLiteral("new-no"));
    // An empty port is saved as 0, not left at 40000.
    setLine(page, "lineEditSerPort", QString());
    host().forget();
    apply();
    QByteArray saved = lastSave(32);
    ASSERT_EQ(saved.size(), 9064);
    EXPECT_EQ(saved.mid(336, 64), text("first", 64));
    // The text typed under "All" replaces "third" in entry 2, the one shown before "All". Entry 1,
    // chosen afterwards, keeps its own text.
    EXPECT_EQ(saved.mid(336 + 64 * 2, 64), text("typed-under-all", 64));
    EXPECT_EQ(saved.mid(336 + 64, 64), text("chan-1", 64));
    EXPECT_EQ(saved.mid(198, 64), text("new-no", 64));
    EXPECT_EQ(view(saved).uint16(66), 0);
    // The four ranges that the page does not own: byte 65, bytes 70 to 133, bytes 326 and 327, and
    // the 24 bytes behind the tables.
    for (const auto &[offset, length] : confharness::Fields{{65, 1}, {70, 64}, {326, 2}, {9040, 24}})
        EXPECT_EQ(saved.mid(int(offset), int(length)).toHex(), r.mid(int(offset), int(length)).toHex()) << offset;

    // A second load shows entry 0 of the new record and the refilled lists
    // change no entry.
    page = openFor(4, 0, 2, saved);
    EXPECT_TRUE(child<QWidget>(page, "lineEditSip")->isHidden());
    EXPECT_EQ(child<QLineEdit>(page, "lineEditChanSerialNo")->text(), QStringLiteral("first"));
    host().forget();
    apply();
    // A save without edits gives the same 9064 bytes, so filling the lists again stored nothing
    // into a wrong entry.
    EXPECT_EQ(lastSave(32).toHex(), saved.toHex());
}

// The switch only blocks input; a save still takes the values of the disabled fields.
TEST_F(SpvmnTest, WithEnableOffEveryFieldIsDisabledButSaved)
{
    QByteArray r = record();
    r[0] = 0;
    CNetSPVMNConfig *page = openFor(2, 0, 1, r);
    ASSERT_TRUE(page);
    EXPECT_TRUE(child<QCheckBox>(page, "checkBoxEnable")->isEnabled());
    for (const char *name : {"lineEditSerIP", "lineEditRegPasswd", "comboBoxChannel", "lineEditAlarmLevel"})
        EXPECT_FALSE(child<QWidget>(page, name)->isEnabled()) << name;
    setLine(page, "lineEditSerIP", QStringLiteral("127.0.0.9"));
    host().forget();
    apply();
    QByteArray saved = lastSave(32);
    ASSERT_EQ(saved.size(), 9064);
    // The field held random bytes, so this also checks that everything behind the address was
    // cleared.
    EXPECT_EQ(saved.mid(1, 64), text("127.0.0.9", 64));
    EXPECT_EQ(saved[0], 0);
    // The fields come back by the switch alone, without a new read.
    tick(page, "checkBoxEnable", true);
    EXPECT_TRUE(child<QWidget>(page, "lineEditRegPasswd")->isEnabled());
}

} // namespace
