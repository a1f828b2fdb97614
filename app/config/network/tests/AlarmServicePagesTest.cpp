// The IP filter, alarm centre, alarm phone, MMS, PMS, serial transmission
// and network keyboard pages of the network container on the fake host (the
// bytes they keep are checked with the other tabs'): their tabs, the IP
// filter's list editing and its messages, the protocol switch of the alarm
// centre, the fields' widths and the lists the keyboard page offers.
#include "CMyIpAddrEdit.h"
#include "DeviceText.h"
#include "FancyMessageBox.h"
#include "NetworkFixture.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <ostream>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
static void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

using nettest::Network;

class AlarmServicePagesTest : public nettest::NetworkFixture
{
protected:
    void SetUp() override
    {
        NetworkFixture::SetUp();
        host().late = false;
        offer(1, {41, 55, 61, 62, 68, 70, 151});
    }

    static QByteArray zeros(int n) { return QByteArray(n, '\0'); }
    static void putText(QByteArray &r, int offset, const char *text) { put(r, offset, QByteArray(text) + '\0'); }

    // The IP filter: rows of the table as shown, and a press of a button.
    static QStringList rows(QWidget *page)
    {
        QStringList out;
        auto *table = child<QTableView>(page, "tableViewIPAddressList");
        for (int r = 0; table && r < table->model()->rowCount(); ++r)
            out << table->model()->index(r, 1).data().toString();
        return out;
    }
    // The buttons carry the style's object name; found by their text.
    static void press(QWidget *page, const char *text)
    {
        if (QToolButton *b = buttonByText(page, text))
            b->click();
    }
    static void tickRow(QWidget *page, int row)
    {
        auto *table = child<QTableView>(page, "tableViewIPAddressList");
        auto *model = qobject_cast<QStandardItemModel *>(table->model());
        model->item(row, 0)->setCheckState(Qt::Checked);
    }
    // The dotted addresses of a list of a saved IP filter record, slot by
    // slot up to the last non-free one.
    static QStringList listed(const QByteArray &rec, int base)
    {
        QStringList out;
        int last = -1;
        for (int i = 0; i < 64; ++i)
            if (rec.mid(base + 4 * i, 4) != zeros(4))
                last = i;
        for (int i = 0; i <= last; ++i) {
            const QByteArray b = rec.mid(base + 4 * i, 4);
            out << QStringLiteral("%1.%2.%3.%4").arg(uchar(b[0])).arg(uchar(b[1])).arg(uchar(b[2])).arg(uchar(b[3]));
        }
        return out;
    }
    static QByteArray filterRecord()
    {
        // Banned: a gap at slot 1; trusted: one address.
        QByteArray r = zeros(516);
        r[0] = 1;
        r[1] = 0x5a;
        r[3] = char(0xc3);
        put(r, 4, ipv4("10.0.0.1"));
        put(r, 12, ipv4("10.0.0.3"));
        put(r, 260, ipv4("172.16.0.9"));
        return r;
    }
};

TEST_F(AlarmServicePagesTest, TabsOfTheServicesFollowTheirAbilityBytesInTheProductsOrder)
{
    offer(1, {70, 62, 61, 68, 151, 55, 41, 60, 50});
    bind(1, -1);
    open(Network);
    QStringList titles;
    for (int i = 0; i < container()->tabWidget()->count(); ++i)
        titles << container()->tabWidget()->tabText(i);
    EXPECT_EQ(titles, QStringList({"TCP/IP", "RTSP", "IPFiliter", "3G", "Alarm Center", "TransFunction", "Key Board",
                                   "Phone", "PhoneMultiMsg", "PMS"}));
}

TEST_F(AlarmServicePagesTest, IpFilterAddRefusesWithTheExactMessageOrAppendsToTheShownList)
{
    struct Case
    {
        int list; // 0 banned, 1 trusted
        const char *typed;
        const char *message; // "" when the address is added
    };
    const Case cases[] = {
        {0, "", "Please input IpAdress"},
        {1, "", "Please input IpAdress"},
        {0, "127.0.0.1", "IP is HostIP!"},
        {1, "127.0.0.1", "IP is HostIP!"},
        {0, "10.0.0.3", "IP is existed in BannedList !"},
        {1, "10.0.0.3", "IP is existed in BannedList !"},
        {0, "172.16.0.9", "IP is existed in TrustList !"},
        {1, "172.16.0.9", "IP is existed in TrustList !"},
        // 0.0.0.0 is a free slot's value; the banned list has free slots.
        {1, "0.0.0.0", "IP is existed in BannedList !"},
        {0, "10.0.0.2", ""},
        {1, "192.168.7.254", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.list << " " << k.typed);
        QWidget *page = openTab<CConfigPageBase>("IPFiliter", 13, filterRecord());
        ASSERT_TRUE(page);
        child<QComboBox>(page, "comboBoxRestrictType")->setCurrentIndex(k.list);
        const QStringList before = rows(page);
        setAddress(page, "lineEditIPAddress", QString::fromLatin1(k.typed));
        FancyMessageBox::showMessage(QStringLiteral("-"));
        press(page, "Add");
        const QString toast = lastToast();
        host().forget();
        apply();
        const QByteArray saved = lastSave(13);
        ASSERT_EQ(saved.size(), 516);
        if (*k.message) {
            EXPECT_EQ(toast, QString::fromLatin1(k.message));
            EXPECT_EQ(rows(page), before);
            EXPECT_EQ(saved.toHex(), filterRecord().toHex());
        } else {
            EXPECT_EQ(toast, QStringLiteral("-"));
            EXPECT_EQ(rows(page), before + QStringList{QString::fromLatin1(k.typed)});
            // The shown list is written back compacted, the other as read.
            const QStringList banned = k.list == 0 ? QStringList{"10.0.0.1", "10.0.0.3", "10.0.0.2"}
                                                   : QStringList{"10.0.0.1", "0.0.0.0", "10.0.0.3"};
            const QStringList trusted =
                k.list == 1 ? QStringList{"172.16.0.9", "192.168.7.254"} : QStringList{"172.16.0.9"};
            EXPECT_EQ(listed(saved, 4), banned);
            EXPECT_EQ(listed(saved, 260), trusted);
            EXPECT_EQ(saved.left(4).toHex(), filterRecord().left(4).toHex());
        }
    }
}

TEST_F(AlarmServicePagesTest, IpFilterDeleteTicksSwitchAndLoadShowBannedFirst)
{
    QWidget *page = openTab<CConfigPageBase>("IPFiliter", 13, filterRecord());
    ASSERT_TRUE(page);
    // The banned list is shown without its gap.
    EXPECT_EQ(rows(page), QStringList({"10.0.0.1", "10.0.0.3"}));
    FancyMessageBox::showMessage(QStringLiteral("-"));
    press(page, "Delete");
    EXPECT_EQ(lastToast(), QStringLiteral("Please select one item!"));

    auto *kind = child<QComboBox>(page, "comboBoxRestrictType");
    kind->setCurrentIndex(1);
    EXPECT_EQ(rows(page), QStringList({"172.16.0.9"}));
    kind->setCurrentIndex(0);
    tickRow(page, 0);
    press(page, "Delete");
    EXPECT_EQ(rows(page), QStringList({"10.0.0.3"}));
    // Delete changes the list, not the switch: that changes only at the save.
    tick(page, "checkBoxEnableIPFiliter", false);
    for (const char *name : {"comboBoxRestrictType", "tableViewIPAddressList"})
        EXPECT_FALSE(child<QWidget>(page, name)->isEnabled()) << name;
    host().forget();
    apply();
    QByteArray saved = lastSave(13);
    EXPECT_EQ(saved.at(0), 0);
    EXPECT_EQ(listed(saved, 4), QStringList({"10.0.0.3"}));
    EXPECT_EQ(listed(saved, 260), QStringList({"172.16.0.9"}));

    // Ticking every row and deleting empties the list; a new load shows the
    // banned list even though the trusted one was in front.
    tick(page, "checkBoxEnableIPFiliter", true);
    tickRow(page, 0);
    press(page, "Delete");
    host().forget();
    apply();
    EXPECT_EQ(lastSave(13).mid(4, 256).toHex(), zeros(256).toHex());
    page = openTab<CConfigPageBase>("IPFiliter", 13, filterRecord());
    kind->setCurrentIndex(1);
    page = openTab<CConfigPageBase>("IPFiliter", 13, filterRecord());
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_EQ(rows(page), QStringList({"10.0.0.1", "10.0.0.3"}));
}

TEST_F(AlarmServicePagesTest, IpFilterListsNeverPassTheirSixtyFourSlots)
{
    QByteArray full = zeros(516);
    full[0] = 1;
    for (int i = 0; i < 64; ++i)
        put(full, 4 + 4 * i, ipv4(QByteArray("10.1.0." + QByteArray::number(i + 1)).constData()));
    put(full, 260, ipv4("10.2.0.1"));
    QWidget *page = openTab<CConfigPageBase>("IPFiliter", 13, full);
    ASSERT_TRUE(page);
    EXPECT_EQ(rows(page).size(), 64);
    setAddress(page, "lineEditIPAddress", QStringLiteral("10.3.0.1"));
    FancyMessageBox::showMessage(QStringLiteral("-"));
    press(page, "Add");
    EXPECT_EQ(lastToast(), QStringLiteral("IP list is full!"));
    EXPECT_EQ(rows(page).size(), 64);
    host().forget();
    apply();
    // The trusted list right behind the banned one is untouched.
    EXPECT_EQ(lastSave(13).toHex(), full.toHex());
}

TEST_F(AlarmServicePagesTest, AlarmCentreListsOfferedProtocolsAndKeepsEditsOfEveryVisitedEntry)
{
    QByteArray r = zeros(1380);
    const char *protocols[5] = {"NONE", "SIA", "NONE", "none", "CID"};
    for (int i = 0; i < 5; ++i) {
        putText(r, 276 * i + 1, protocols[i]);
        putText(r, 276 * i + 68, "10.0.0.9");
        putInt(r, 276 * i + 136, 7000 + i);
    }
    r[276 * 3] = 1;                                       // entry 3 on
    put(r, 276 * 1 + 68, QByteArray("1.2.3.4\0XYZ", 11)); // bytes behind the NUL stay
    auto *page = openTab<CConfigPageBase>("Alarm Center", 23, r);
    ASSERT_TRUE(page);
    auto *type = child<QComboBox>(page, "comboBoxProtoType");
    ASSERT_EQ(type->count(), 3); // only the exact "NONE" is skipped
    EXPECT_EQ(type->itemText(1), QStringLiteral("none"));
    EXPECT_EQ(type->itemData(1).toInt(), 3);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditServerName")->text(), QStringLiteral("1.2.3.4"));
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditServerName")->isEnabled());

    // Entry 1: switch on, new address; then entry 3: report logs; then
    // entry 4 is only looked at.
    tick(page, "checkBoxEnableAlarmCenter", true);
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditServerName")->isEnabled());
    setLine(page, "lineEditServerName", QStringLiteral("192.168.100.200"));
    setLine(page, "lineEditFtpHostPort", QString());
    type->setCurrentIndex(1);
    EXPECT_EQ(child<QLineEdit>(page, "lineEditFtpHostPort")->text(), QStringLiteral("7003"));
    EXPECT_TRUE(child<QCheckBox>(page, "checkBoxEnableAlarmCenter")->isChecked());
    tick(page, "checkBoxEnableLogReport", true);
    type->setCurrentIndex(2);
    host().forget();
    apply();
    QByteArray want = r;
    want[276] = 1;
    put(want, 276 + 68, QByteArray("192.168.100.200\0", 16));
    putInt(want, 276 + 136, 0);
    want[276 * 3 + 273] = 1;
    EXPECT_EQ(lastSave(23).toHex(), want.toHex());

    // A second load rebuilds the list without storing anything; one switch
    // after it stores into the shown entry once.
    host().setRecord(1, -1, 23, r);
    page = openTab<CConfigPageBase>("Alarm Center", 23, r);
    EXPECT_EQ(type->count(), 3);
    type->setCurrentIndex(2);
    type->setCurrentIndex(0);
    host().forget();
    apply();
    EXPECT_EQ(lastSave(23).toHex(), r.toHex());

    // An entry without a server saves none: the mask's bare dots are not an
    // address.
    QByteArray blank = r;
    put(blank, 276 * 1 + 68, QByteArray(68, '\0'));
    host().setRecord(1, -1, 23, blank);
    page = openTab<CConfigPageBase>("Alarm Center", 23, blank);
    host().forget();
    apply();
    EXPECT_EQ(lastSave(23).toHex(), blank.toHex());
}

TEST_F(AlarmServicePagesTest, AlarmCentreWithoutOfferedProtocolsEditsEntryZero)
{
    QByteArray r = zeros(1380);
    for (int i = 0; i < 5; ++i)
        putText(r, 276 * i + 1, "NONE");
    auto *page = openTab<CConfigPageBase>("Alarm Center", 23, r);
    ASSERT_TRUE(page);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxProtoType")->count(), 0);
    tick(page, "checkBoxEnableAlarmCenter", true);
    setLine(page, "lineEditFtpHostPort", QStringLiteral("65535"));
    host().forget();
    apply();
    QByteArray want = r;
    want[0] = 1;
    putInt(want, 136, 65535);
    // The empty masked field saves an empty address, not its dots.
    EXPECT_EQ(lastSave(23).toHex(), want.toHex());
}

TEST_F(AlarmServicePagesTest, AlarmCentreAddressTakesOnlyDottedNumbersUpTo255)
{
    struct Case
    {
        const char *keys;
        const char *text; // what the field holds afterwards
    };
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {"10.0.0.255", "10.0.0.255"},
        {"300.1.1.1", "30.1.1.1"}, // the third digit would make 300
        {"1.2.3.256", "1.2.3.25"},
        {"ab1.2.3.4", "1.2.3.4"},
        {"", "..."},
    };
    QByteArray r = zeros(1380);
    putText(r, 1, "SIA");
    r[0] = 1;
    auto *page = openTab<CConfigPageBase>("Alarm Center", 23, r);
    ASSERT_TRUE(page);
    page->window()->show();
    auto *edit = child<QLineEdit>(page, "lineEditServerName");
    for (const Case &k : cases) {
        SCOPED_TRACE(k.keys);
        edit->clear();
        edit->setFocus();
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, QString::fromLatin1(k.keys));
        EXPECT_EQ(edit->text(), QString::fromLatin1(k.text));
    }
}

TEST_F(AlarmServicePagesTest, AFailedReadDisablesThePageButTheSwitchStillGovernsItsControls)
{
    struct Case
    {
        const char *title;
        int type, length, enableOffset;
        std::vector<const char *> enabled, disabled;
    };
    const Case cases[] = {
        {"IPFiliter",
         13,
         516,
         0,
         {"comboBoxRestrictType", "tableViewIPAddressList"},
         {"checkBoxEnableIPFiliter", "label_2"}},
        {"Alarm Center",
         23,
         1380,
         0,
         {"lineEditServerName", "lineEditFtpHostPort", "checkBoxEnableLogReport"},
         {"comboBoxProtoType", "checkBoxEnableAlarmCenter", "labelServerName"}},
        {"Phone", 26, 56, 0, {"lineEditPhoneNum1", "lineEditSendTimes"}, {"checkBoxEnable", "labelPhoneNum1"}},
        {"PhoneMultiMsg", 27, 140, 0, {"lineEditGateWayDomain", "lineEditMmscPort"}, {"checkBoxEnable"}},
        {"PMS", 24, 232, 4, {}, {"checkBoxEnable"}},
        // The box keeps its state, so its rule does not run again.
        {"TransFunction", 188, 84, 0, {}, {"checkBoxEnable", "comboBoxFunc", "lineEditPort", "label_4"}},
        {"Key Board", 30, 2104, 0, {}, {"checkBox", "comboBoxProtocol", "lineEditAddress"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        QByteArray r = zeros(k.length);
        r[k.enableOffset] = 1;
        if (k.type == 23)
            putText(r, 1, "SIA");
        host().readResult = 1;
        CConfigPageBase *page = openTab<CConfigPageBase>(k.title, k.type, r);
        ASSERT_TRUE(page);
        host().readResult = 0;
        container()->tabWidget()->setCurrentIndex(0);
        container()->tabWidget()->setCurrentWidget(page);
        settle();
        ASSERT_FALSE(page->readSucceeded());
        for (const char *name : k.enabled)
            EXPECT_TRUE(child<QWidget>(page, name)->isEnabled()) << name;
        for (const char *name : k.disabled)
            EXPECT_FALSE(child<QWidget>(page, name)->isEnabled()) << name;
    }
}

TEST_F(AlarmServicePagesTest, TextFieldsFillTheirRoomWithoutSpillingIntoTheNext)
{
    struct Case
    {
        const char *title;
        int type, length;
        const char *edit;
        QString typed;
        int offset;
        QByteArray field; // the field's bytes after the save
        QString shown;    // what the field loads back as
    };
    const QString digits16 = QStringLiteral("0123456789012345");
    const QString name64 = QString(64, QLatin1Char('n'));
    const QString wide5 = QString(5, QChar(0x7535));
    const Case cases[] = {
        {"Phone", 26, 56, "lineEditPhoneNum1", digits16, 1, digits16.toLatin1(), digits16},
        {"Phone", 26, 56, "lineEditPhoneNum2", QString(), 17, zeros(16), QString()},
        // Three-byte characters: five fit in 16 bytes, the sixth is cut.
        {"Phone", 26, 56, "lineEditPhoneNum3", QString(6, QChar(0x7535)), 33, wide5.toUtf8() + zeros(1), wide5},
        {"PhoneMultiMsg", 27, 140, "lineEditGateWayDomain", QString(50, QLatin1Char('g')), 49, QByteArray(43, 'g'),
         QString(43, QLatin1Char('g'))},
        {"PhoneMultiMsg", 27, 140, "lineEditMmscDomain", QString(), 96, zeros(40), QString()},
        {"TransFunction", 188, 84, "lineEditName", name64 + QStringLiteral("xyz"), 12, name64.toLatin1(), name64},
        {"TransFunction", 188, 84, "lineEditName", QStringLiteral("srv"), 12, QByteArray("srv") + zeros(61),
         QStringLiteral("srv")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.edit);
        // Every byte reads 'Q' (the numbers behind the fields too), so a
        // spill shows in the field behind.
        QByteArray r(k.length, 'Q');
        r[0] = 1;
        if (k.type == 188) {
            putInt(r, 4, 0);
            putInt(r, 8, 1);
        }
        QWidget *page = openTab<CConfigPageBase>(k.title, k.type, r);
        ASSERT_TRUE(page);
        auto *edit = child<QLineEdit>(page, k.edit);
        edit->setMaxLength(100);
        edit->setText(k.typed);
        host().forget();
        apply();
        const QByteArray saved = lastSave(k.type);
        EXPECT_EQ(saved.mid(k.offset, k.field.size()).toHex(), k.field.toHex());
        EXPECT_EQ(saved.at(k.offset + k.field.size()), 'Q');
        page = openTab<CConfigPageBase>(k.title, k.type, saved);
        EXPECT_EQ(child<QLineEdit>(page, k.edit)->text(), k.shown);
    }
}

TEST_F(AlarmServicePagesTest, SwitchesGovernTheirControlsAndNumbersSaveAsTheyRead)
{
    // Phone and MMS: the edits follow the box, their values are saved
    // either way; an empty or unreadable number saves 0.
    QByteArray phone = zeros(56);
    putText(phone, 1, "5550101");
    putInt(phone, 52, 2);
    auto *page = openTab<CConfigPageBase>("Phone", 26, phone);
    ASSERT_TRUE(page);
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditPhoneNum1")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(page, "checkBoxEnable")->isEnabled());
    setLine(page, "lineEditSendTimes", QStringLiteral("-4"));
    host().forget();
    apply();
    EXPECT_EQ(ConfigRecord(lastSave(26).data(), 56).int32(52), -4);
    setLine(page, "lineEditSendTimes", QStringLiteral("x"));
    apply();
    EXPECT_EQ(ConfigRecord(lastSave(26).data(), 56).int32(52), 0);
    EXPECT_EQ(lastSave(26).mid(1, 8), QByteArray("5550101\0", 8));

    QByteArray mms = zeros(140);
    mms[0] = 1;
    page = openTab<CConfigPageBase>("PhoneMultiMsg", 27, mms);
    ASSERT_TRUE(page);
    EXPECT_TRUE(child<QLineEdit>(page, "lineEditMmscPort")->isEnabled());
    setLine(page, "lineEditGateWayPort", QStringLiteral("70000"));
    setLine(page, "lineEditMmscPort", QString());
    tick(page, "checkBoxEnable", false);
    EXPECT_FALSE(child<QLineEdit>(page, "lineEditGateWayPort")->isEnabled());
    host().forget();
    apply();
    // The record reads the bytes in place: they must outlive it.
    QByteArray savedBytes = lastSave(27);
    ConfigRecord saved(savedBytes.data(), 140);
    EXPECT_EQ(saved.uint8(0), 0);
    EXPECT_EQ(saved.int32(92), 70000);
    EXPECT_EQ(saved.int32(136), 0);

    // Serial transmission: a first good read with the switch off leaves
    // everything enabled; switching on and off then disables all but the
    // box. A serial kind the list does not know goes back as read.
    QByteArray serial = zeros(84);
    putInt(serial, 4, 2);
    putInt(serial, 8, 1);
    putInt(serial, 76, 40000);
    page = openTab<CConfigPageBase>("TransFunction", 188, serial);
    ASSERT_TRUE(page);
    EXPECT_TRUE(child<QComboBox>(page, "comboBoxFunc")->isEnabled());
    EXPECT_EQ(child<QComboBox>(page, "comboBoxFunc")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxType")->currentText(), QStringLiteral("UDP"));
    tick(page, "checkBoxEnable", true);
    tick(page, "checkBoxEnable", false);
    for (const char *name : {"comboBoxFunc", "comboBoxType", "lineEditName", "lineEditPort", "label_4"})
        EXPECT_FALSE(child<QWidget>(page, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QCheckBox>(page, "checkBoxEnable")->isEnabled());
    host().forget();
    apply();
    EXPECT_EQ(lastSave(188).toHex(), serial.toHex());
    child<QComboBox>(page, "comboBoxFunc")->setCurrentIndex(1);
    setLine(page, "lineEditPort", QString());
    apply();
    QByteArray serialSaved = lastSave(188);
    ConfigRecord s(serialSaved.data(), 84);
    EXPECT_EQ(s.int32(4), 1);
    EXPECT_EQ(s.int32(76), 0);
}

TEST_F(AlarmServicePagesTest, PmsSwitchIsReadAndWrittenAtByteFour)
{
    struct Case
    {
        char before; // byte 4 as read
        bool ticked;
    };
    for (const Case &k : {Case{0, true}, Case{7, false}, Case{1, true}}) {
        QByteArray r = randomRecord(232, 5);
        r[4] = k.before;
        r[0] = char(k.before ? 0 : 1); // a switch at byte 0 would read the other way
        auto *page = openTab<CConfigPageBase>("PMS", 24, r);
        ASSERT_TRUE(page);
        EXPECT_EQ(child<QCheckBox>(page, "checkBoxEnable")->isChecked(), k.before != 0);
        tick(page, "checkBoxEnable", k.ticked);
        host().forget();
        apply();
        QByteArray want = r;
        want[4] = char(k.ticked ? 1 : 0);
        EXPECT_EQ(lastSave(24).toHex(), want.toHex());
    }
}

TEST_F(AlarmServicePagesTest, KeyboardOffersTheDevicesNamesWithinTheirThirtyTwoSlots)
{
    struct Case
    {
        int transferCount, protocolCount;
        const char *transferPro, *protocol;
        QStringList transfers;
        QString chosenTransfer, chosenProtocol;
        int protocols;
    };
    const QStringList two = {"TCP", "UDP"};
    const Case cases[] = {
        {2, 3, "UDP", "KB2", two, "UDP", "KB2", 3},
        {2, 3, "udp", "KB9", two, "", "", 3},          // letter case counts
        {0, 0, "TCP", "KB0", {}, "", "", 0},           // nothing offered
        {-5, 1000, "TCP", "KB31", {}, "", "KB31", 32}, // counts clamped
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.transferCount);
        QByteArray r = zeros(2104);
        r[0] = 1;
        putText(r, 1, k.transferPro);
        putText(r, 12, k.protocol);
        putInt(r, 8, 9000);
        putInt(r, 44, 5);
        putInt(r, 48, k.transferCount);
        putText(r, 52, "TCP");
        putText(r, 84, "UDP");
        putInt(r, 1076, k.protocolCount);
        for (int i = 0; i < 32; ++i)
            putText(r, 1080 + 32 * i, ("KB" + QByteArray::number(i)).constData());
        // Open twice: the second load replaces the items.
        openTab<CConfigPageBase>("Key Board", 30, r);
        auto *page = openTab<CConfigPageBase>("Key Board", 30, r);
        ASSERT_TRUE(page);
        auto *transfer = child<QComboBox>(page, "comboBoxTransferPro");
        auto *protocol = child<QComboBox>(page, "comboBoxProtocol");
        QStringList shown;
        for (int i = 0; i < transfer->count(); ++i)
            shown << transfer->itemText(i);
        EXPECT_EQ(shown, k.transfers);
        EXPECT_EQ(protocol->count(), k.protocols);
        EXPECT_EQ(transfer->currentText(), k.chosenTransfer);
        EXPECT_EQ(protocol->currentText(), k.chosenProtocol);
        setLine(page, "lineEditAddress", QString());
        host().forget();
        apply();
        QByteArray saved = lastSave(30);
        ConfigRecord v(saved.data(), 2104);
        EXPECT_EQ(DeviceText::read(v, 1, 7), k.chosenTransfer);
        EXPECT_EQ(DeviceText::read(v, 12, 32), k.chosenProtocol);
        EXPECT_EQ(v.int32(8), 9000);
        EXPECT_EQ(v.int32(44), 0);
        // The counts and lists go back as read.
        EXPECT_EQ(saved.mid(48).toHex(), r.mid(48).toHex());
    }
}

TEST_F(AlarmServicePagesTest, KeyboardNamesLongerThanTheirFieldsStayInsideThem)
{
    // A device that offers names longer than TransferPro's seven bytes:
    // the longest stored is seven bytes without a NUL, and Port right
    // behind keeps its value.
    QByteArray r = zeros(2104);
    r[0] = 1;
    putInt(r, 8, 4321);
    putInt(r, 44, 5);
    putInt(r, 48, 2);
    putText(r, 52, "TCPIP-LONG");
    putText(r, 84, "SEVEN77");
    putInt(r, 1076, 1);
    put(r, 1080, QByteArray(32, 'P'));
    auto *page = openTab<CConfigPageBase>("Key Board", 30, r);
    ASSERT_TRUE(page);
    auto *transfer = child<QComboBox>(page, "comboBoxTransferPro");
    auto *protocol = child<QComboBox>(page, "comboBoxProtocol");
    EXPECT_EQ(protocol->itemText(0), QString(32, QLatin1Char('P')));
    struct Case
    {
        int item;
        QByteArray field;
    };
    for (const Case &k : {Case{0, "TCPIP-L"}, Case{1, "SEVEN77"}}) {
        transfer->setCurrentIndex(k.item);
        protocol->setCurrentIndex(0);
        host().forget();
        apply();
        const QByteArray saved = lastSave(30);
        EXPECT_EQ(saved.mid(1, 7), k.field);
        EXPECT_EQ(ConfigRecord(const_cast<char *>(saved.constData()), 2104).int32(8), 4321);
        EXPECT_EQ(saved.mid(12, 32), QByteArray(32, 'P'));
        EXPECT_EQ(ConfigRecord(const_cast<char *>(saved.constData()), 2104).int32(44), 5);
    }
    // "SEVEN77" loads back selected.
    page = openTab<CConfigPageBase>("Key Board", 30, lastSave(30));
    EXPECT_EQ(transfer->currentText(), QStringLiteral("SEVEN77"));
}

} // namespace
