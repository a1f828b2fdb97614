// The network tabs over the facade and the real library with a simulated
// camera: every page reads its record, saves an edit, and reads the change
// back, while every byte it does not own stays as the device kept it (the
// PMS switch at the byte where it is read); the
// DDNS apply, the e-mail test and the Wi-Fi search reach the device and
// come back; the platform registration tabs show the camera's factory
// records.
#include "CConfigPageBase.h"
#include "CConfigureMdl.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CMyIpAddrEdit.h"
#include "CNetworkConfig.h"
#include "ConfigRecord.h"
#include "DevSimFleet.h"
#include "FancyMessageBox.h"
#include "FleetFacade.h"
#include "SimulatedGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

// Both the grid's device and the lookup in fleetId use this address, so a change must name a
// device of the simulated fleet.
constexpr char Address[] = "127.0.0.13"; // "Demo IPC H.265"
constexpr int Network = 17;
// Base of the command numbers under which the device keeps its records. The tests add an offset,
// so Record + 2 is command 2002.
constexpr int Record = 2000;
// Base for the single services, such as Service + 3 = 6003 for the Email tab.
constexpr int Service = 6000;

using Fields = std::vector<std::pair<int, int>>;

// Finds the simulated camera by its address; 0 when the fleet has no such device.
int fleetId()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.id;
    return 0;
}

// A copy of the record the device holds under a command, empty when none is stored. Later changes
// on the device do not reach the copy, so waits must call it again.
QByteArray kept(int command)
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    return d.configs.value({command, -1});
}

// Puts the record straight into the device, past the window, so a page shows it only after its
// next read.
void keep(int command, const QByteArray &record)
{
    devsim::Fleet::instance().update(fleetId(), [&](devsim::Device &d) { d.configs.insert({command, -1}, record); });
}

// The same seed gives the same bytes on every run, so a failing record can be produced again.
QByteArray randomBytes(int length, uint32_t seed)
{
    std::mt19937 random(seed);
    QByteArray b(length, '\0');
    for (char &c : b)
        c = char(random() & 0xFF);
    return b;
}

// One byte per number, the first at the lowest offset. The text must have four parts; 255 is
// stored as the byte 0xFF.
void putAddress(QByteArray &r, int offset, const char *dotted)
{
    const QList<QByteArray> parts = QByteArray(dotted).split('.');
    for (int i = 0; i < 4; ++i)
        r[offset + i] = char(parts[i].toInt());
}

// Writes through ConfigRecord over the array's own bytes, so the number gets the byte order the
// record class itself reads.
void putInt(QByteArray &r, int offset, int value)
{
    ConfigRecord(r.data(), size_t(r.size())).setInt32(size_t(offset), value);
}

// A wrong name is recorded as a failure but does not stop the test. The callers use the pointer at
// once, so the name and the widget type must match the page.
template <typename W> W *find(QWidget *page, const char *name)
{
    W *w = page->findChild<W *>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// Looks for a line edit first and a label second. When neither exists the text is empty and no
// failure is recorded, so a wait on a misspelt name runs into its limit.
QString textOf(QWidget *page, const char *name)
{
    if (auto *e = page->findChild<QLineEdit *>(QString::fromLatin1(name)))
        return e->text();
    if (auto *l = page->findChild<QLabel *>(QString::fromLatin1(name)))
        return l->text();
    return QString();
}

// Gives each test its own grid and configuration window, joined by the facade. The tests open a
// tab with show, work on its widgets and look at the device through kept.
class NetworkFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        // The device must be in the grid before the window is pointed at its id further down.
        ASSERT_TRUE(live->addDevice(Address, 34567, "Demo IPC H.265", 10000));
        fleetfacade::start();
        // An empty function replaces the pause, so the tests do not spend time in it.
        CConfigureMdl::SetPause([](int) {});
        window = std::make_unique<CDeviceConfigWidget>();
        window->resize(1200, 800);
        window->show();
        // Emitting the tree's signal takes the place of a click. The channel -1 is also the one in
        // the keys of kept and keep.
        emit window->deviceTree()->channelClicked(live->deviceId(), -1);
        // The condition is never true, so the call runs to its limit of 300 before the test body
        // starts.
        SimulatedGrid::waitFor([] { return false; }, 300);
    }
    void TearDown() override
    {
        // The window goes first, while the facade and the grid its pages talk to still exist. The
        // facade is then detached before the grid is destroyed, and stopped last.
        window.reset();
        // The pause is set on the class, not on an object, so it would otherwise carry over into
        // later tests.
        CConfigureMdl::SetPause({});
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }
    // Null while the window has no page there or one of another type; show turns that into a
    // failure.
    CNetworkConfig *container() { return qobject_cast<CNetworkConfig *>(window->page(Network)); }
    // The tab's page shown anew, once its read came back.
    CConfigPageBase *show(const char *title)
    {
        // Going back to the main panel and selecting the section again makes the page load afresh,
        // although the page object itself lives on. Checks after a save therefore see what the
        // device returned, not what was typed.
        window->onReturnMainPanel();
        window->onFunctionSelected(Network);
        CConfigPageBase *page = container() ? container()->page(QString::fromLatin1(title)) : nullptr;
        if (!page) {
            ADD_FAILURE() << "no tab " << title;
            return nullptr;
        }
        container()->tabWidget()->setCurrentWidget(page);
        // The read is answered later, so its success is polled. On a timeout the caller gets null
        // and must stop, which the ASSERT_TRUE behind each call does.
        if (!SimulatedGrid::waitFor([page] { return page->readSucceeded(); }, 8000)) {
            ADD_FAILURE() << title << " read nothing";
            return nullptr;
        }
        return page;
    }

    std::unique_ptr<SimulatedGrid> live;
    std::unique_ptr<CDeviceConfigWidget> window;
};

// Runs one cycle per tab: store a random record, edit one field, apply, compare and show again.
// Random bytes reveal a byte that the page clears or rewrites by mistake, which a record of zeros
// could hide.
TEST_F(NetworkFleet, EveryTabSavesItsEditAndKeepsTheBytesItDoesNotOwn)
{
    using Patch = std::function<void(QByteArray &)>;
    using Step = std::function<void(QWidget *)>;
    // The pairs in owned are offset and length, so {72, 12} covers bytes 72 to 83. They must cover
    // whatever the page may write, not just the edited field, because a page can also rewrite
    // random values in its other fields.
    struct Case
    {
        const char *title;
        int command; // where the device keeps the record the page edits
        int length;
        Patch prepare;
        Step edit;
        Step check; // on the page read again
        Fields owned;
    };
    // TCP/IP and RTSP edit the same record, and random ports could fail NetPorts::checkConflict.
    // The four ports here differ and avoid 34568 to 34570; after the edits to 8081 and 8554 they
    // still do. The ONVIF port is set too, because byte 3, which decides whether it counts, stays
    // random.
    const Patch validCommon = [](QByteArray &r) {
        putAddress(r, 72, "127.0.0.13");
        putAddress(r, 76, "255.0.0.0");
        putAddress(r, 80, "127.0.0.1");
        putAddress(r, 320, "127.0.0.1");
        putAddress(r, 324, "127.0.0.2");
        putInt(r, 88, 34567);
        putInt(r, 84, 80);
        putInt(r, 2680, 554);
        putInt(r, 552, 8899);
    };
    const Patch none = [](QByteArray &) {};
    // Builds an edit step. The returned function copies both pointers, so they must point to
    // string literals or other text that outlives the table.
    const auto line = [](const char *name, const char *text) {
        return [=](QWidget *p) { find<QLineEdit>(p, name)->setText(QString::fromUtf8(text)); };
    };
    // The matching check, which reads the field by the same name after the page was loaded again.
    const auto shows = [](const char *name, const char *text) {
        return [=](QWidget *p) { EXPECT_EQ(textOf(p, name), QString::fromUtf8(text)) << name; };
    };
    // Five entries of 336 bytes fill the 1680 of the record. Entry 1 owns byte 336, 64 bytes from
    // 402 and 128 bytes from 540; the gaps between them must survive.
    Fields ddns;
    for (int i = 0; i < 5; ++i)
        ddns.insert(ddns.end(), {{336 * i, 1}, {336 * i + 66, 64}, {336 * i + 204, 128}});
    // Byte 0 gets a definite 1, where the random fill could have left any value.
    const Patch switchedOn = [](QByteArray &r) { r[0] = 1; };
    // Five entries of 344 bytes make 1720. Entry 1 owns byte 344, 4 bytes from 412, 64 from 480
    // and 132 from 548.
    Fields arsp;
    for (int i = 0; i < 5; ++i)
        arsp.insert(arsp.end(), {{344 * i, 1}, {344 * i + 68, 4}, {344 * i + 136, 64}, {344 * i + 204, 132}});
    // Each row stores its own record first, so rows sharing a command, such as TCP/IP and RTSP, do
    // not depend on each other. The seed follows the row's position: a row inserted in the middle
    // changes the random bytes of those behind it.
    const Case cases[] = {
        {"TCP/IP",
         Record + 2,
         3024,
         validCommon,
         line("lineEditHttpPort", "8081"),
         shows("lineEditHttpPort", "8081"),
         {{72, 12}, {84, 8}, {112, 4}, {116, 1}, {152, 1}, {317, 1}, {320, 8}, {552, 4}, {3020, 1}}},
        {"RTSP",
         Record + 2,
         3024,
         validCommon,
         line("lineEditPort", "8554"),
         shows("lineEditPort", "8554"),
         {{2608, 1}, {2680, 4}}},
        {"UPNP",
         Service + 11,
         16,
         [](QByteArray &r) { r[0] = 0; },
         [](QWidget *p) { find<QCheckBox>(p, "checkBoxEnableUPNP")->setChecked(true); },
         [](QWidget *p) { EXPECT_TRUE(find<QCheckBox>(p, "checkBoxEnableUPNP")->isChecked()); },
         {{0, 1}}},
        {"Mobile",
         Service + 10,
         208,
         none,
         line("lineEditHostPort", "34600"),
         shows("lineEditHostPort", "34600"),
         {{0, 1}, {72, 4}}},
        {"PPPoE",
         Service + 6,
         212,
         none,
         line("lineEditUserName", "dialer"),
         shows("lineEditUserName", "dialer"),
         {{0, 1}, {76, 128}, {208, 4}}},
        {"Email",
         Service + 3,
         716,
         none,
         line("lineEditSMTPServerAddr", "mail.lan"),
         shows("lineEditSMTPServerAddr", "mail.lan"),
         {{0, 1}, {4, 64}, {72, 4}, {76, 128}, {208, 97}, {593, 64}}},
        {"FTP",
         Service + 12,
         472,
         none,
         line("lineEditRemotePath", "/upload/cam"),
         shows("lineEditRemotePath", "/upload/cam"),
         {{0, 1}, {4, 64}, {72, 4}, {76, 129}, {208, 264}}},
        {"DDNS", Service + 2, 1680, none, line("lineEditUserName", "ddnsuser"), shows("lineEditUserName", "ddnsuser"),
         ddns},
        {"NTP",
         Service + 5,
         216,
         none,
         line("lineEditUpdateInterval", "30"),
         shows("lineEditUpdateInterval", "30"),
         {{0, 1}, {4, 16}, {72, 4}, {208, 8}}},
        {"Wifi",
         Service + 13,
         452,
         [](QByteArray &r) {
             putAddress(r, 440, "10.9.0.5");
             putAddress(r, 444, "255.255.0.0");
             putAddress(r, 448, "10.9.0.1");
         },
         line("lineEditPPPoEPassWord", "k3y-phrase"),
         shows("lineEditPPPoEPassWord", "k3y-phrase"),
         {{67, 1}, {168, 37}, {308, 132}, {440, 12}}},
        {"3G",
         Service + 9,
         464,
         none,
         line("lineEditWirelessAP", "internet"),
         shows("lineEditWirelessAP", "internet"),
         {{0, 1}, {4, 4}, {8, 260}}},
        {"VPN",
         Service + 26,
         212,
         [](QByteArray &r) { r[0] = 0; },
         line("lineEditUserName", "vpnuser"),
         shows("lineEditUserName", "vpnuser"),
         {{4, 1}, {8, 204}}},
        {"IPV6",
         Service + 45,
         168,
         [](QByteArray &r) {
             // The lengths 13 and 12 include the closing NUL. Without it the random bytes behind
             // would run on into the address text.
             r.replace(33, 13, QByteArray("2001:db8::10\0", 13));
             r.replace(97, 12, QByteArray("2001:db8::1\0", 12));
         },
         line("lineEditEffctive", "48"),
         shows("lineEditEffctive", "48"),
         {{33, 128}, {164, 4}}},
        {"ARSP", Service + 8, 1720, switchedOn, line("lineEditFtpUser", "arsp-user"),
         shows("lineEditFtpUser", "arsp-user"), arsp},
        {"DAS",
         Service + 22,
         264,
         switchedOn,
         line("lineEditServerAddr", "das.lan"),
         shows("lineEditServerAddr", "das.lan"),
         {{0, 65}, {68, 196}}},
        {"Cloud",
         Service + 25,
         84,
         switchedOn,
         line("lineEditMTU", "1400"),
         shows("lineEditMTU", "1400"),
         {{0, 1}, {4, 4}}},
        {"Domain Server",
         Service + 32,
         228,
         switchedOn,
         line("lineEditServerName", "domain.lan"),
         shows("lineEditServerName", "domain.lan"),
         {{0, 1}, {8, 196}}},
        {"God Eye",
         Service + 24,
         140,
         switchedOn,
         line("lineEditMainPort", "6060"),
         shows("lineEditMainPort", "6060"),
         {{0, 65}, {68, 72}}},
        {"SPVMN",
         Service + 28,
         9064,
         switchedOn,
         line("lineEditDevNo", "3402"),
         shows("lineEditDevNo", "3402"),
         {{0, 65}, {66, 4}, {134, 192}, {328, 8712}}},
        {"IPFiliter",
         Service + 0,
         516,
         [](QByteArray &r) {
             // The list has 64 slots of 4 bytes, and random bytes would leave hardly any of them
             // free. Clearing the 256 bytes makes room for the address added below; the second
             // list from byte 260 stays random and must come back unchanged.
             r.replace(4, 256, QByteArray(256, '\0'));
             putAddress(r, 4, "192.0.2.14");
         },
         [](QWidget *p) {
             // Typing alone does not change the list. The address enters it with the Add button,
             // which is found by its text, and reaches the device with the Apply that follows.
             find<CMyIpAddrEdit>(p, "lineEditIPAddress")->setText(QStringLiteral("192.0.2.77"));
             for (QToolButton *b : p->findChildren<QToolButton *>())
                 if (b->text() == QLatin1String("Add"))
                     b->click();
         },
         [](QWidget *p) {
             EXPECT_EQ(find<QTableView>(p, "tableViewIPAddressList")->model()->index(1, 1).data().toString(),
                       QStringLiteral("192.0.2.77"));
         },
         {{0, 1}, {4, 256}}},
        {"Alarm Center",
         Service + 14,
         1380,
         [](QByteArray &r) {
             // Entries are 276 bytes long with the protocol name at their byte 1. "NONE" hides
             // entry 0, so the page opens on entry 1, and its port lies at 276 + 136 = 412, as the
             // owned bytes say.
             r.replace(1, 5, QByteArray("NONE\0", 5));
             r.replace(277, 4, QByteArray("SIA\0", 4));
         },
         line("lineEditFtpHostPort", "15003"),
         shows("lineEditFtpHostPort", "15003"),
         {{276, 1}, {344, 16}, {412, 4}, {548, 2}}},
        {"Phone",
         Service + 20,
         56,
         none,
         line("lineEditPhoneNum2", "5550123"),
         shows("lineEditPhoneNum2", "5550123"),
         {{0, 49}, {52, 4}}},
        {"PhoneMultiMsg",
         Service + 21,
         140,
         none,
         line("lineEditMmscDomain", "mmsc.lab2"),
         shows("lineEditMmscDomain", "mmsc.lab2"),
         {{0, 140}}},
        {"PMS",
         Service + 29,
         232,
         [](QByteArray &r) { r[4] = 0; },
         [](QWidget *p) { find<QCheckBox>(p, "checkBoxEnable")->setChecked(true); },
         [](QWidget *p) { EXPECT_TRUE(find<QCheckBox>(p, "checkBoxEnable")->isChecked()); },
         {{4, 1}}},
        {"TransFunction",
         188,
         84,
         none,
         line("lineEditName", "127.0.0.1"),
         shows("lineEditName", "127.0.0.1"),
         {{0, 1}, {4, 8}, {12, 64}, {76, 4}}},
        {"Key Board",
         Service - 1004,
         2104,
         none,
         line("lineEditAddress", "7"),
         shows("lineEditAddress", "7"),
         {{0, 1}, {1, 7}, {8, 4}, {12, 32}, {44, 4}}},
    };
    uint32_t seed = 1;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.title);
        QByteArray original = randomBytes(k.length, seed++);
        // Runs after the random fill and before the record is stored, so original is exactly what
        // the device holds and can serve as the base of the comparison.
        k.prepare(original);
        keep(k.command, original);
        CConfigPageBase *page = show(k.title);
        ASSERT_TRUE(page);
        k.edit(page);
        container()->onApply();
        // Apply returns before the device has the record. The wait ends at the first difference,
        // so each edit must change at least one byte. A timeout leaves the whole test, and the
        // remaining tabs are not run.
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return kept(k.command) != original; }, 8000)) << "nothing saved";
        const QByteArray saved = kept(k.command);
        // The offsets below are valid for both arrays only if their lengths agree.
        ASSERT_EQ(saved.size(), original.size());
        QByteArray a = original, b = saved;
        // Blanks the owned bytes in both copies with as many zeros, which keeps every later offset
        // in place. For UPNP only byte 0 is blanked and the other 15 are compared.
        for (const auto &[offset, length] : k.owned) {
            a.replace(offset, length, QByteArray(length, '\0'));
            b.replace(offset, length, QByteArray(length, '\0'));
        }
        EXPECT_EQ(a.toHex(), b.toHex()) << "bytes the page does not own changed";
        // Loads the record again, so the check sees the edit as it came back from the device.
        page = show(k.title);
        ASSERT_TRUE(page);
        k.check(page);
    }
}

// Results that arrive through the container's relays are seen here as texts and rows on the pages,
// so each step polls a widget.
TEST_F(NetworkFleet, DdnsApplyEmailTestAndWifiSearchReachTheDeviceAndComeBack)
{
    CConfigPageBase *ddns = show("DDNS");
    ASSERT_TRUE(ddns);
    EXPECT_EQ(find<QComboBox>(ddns, "comboBoxDDNSType")->count(), 3);
    find<QCheckBox>(ddns, "checkBoxEnable")->setChecked(true);
    find<QLineEdit>(ddns, "lineEditDomain")->setText(QStringLiteral("frontdoor"));
    // Calls the slot by name through the meta-object, since the pointer has only the base type. A
    // renamed slot would show up as a timeout of the wait below.
    QMetaObject::invokeMethod(ddns, "onBtnApply");
    // The status must name the domain typed above, so a bare "Connected" does not pass. On a
    // timeout the message prints the text last shown.
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [&] { return textOf(ddns, "labelDDNSStatusText") == QLatin1String("Connected(frontdoor)"); }, 8000))
        << textOf(ddns, "labelDDNSStatusText").toStdString();

    CConfigPageBase *mail = show("Email");
    ASSERT_TRUE(mail);
    find<QCheckBox>(mail, "checkBoxEnable")->setChecked(true);
    find<QLineEdit>(mail, "lineEditSMTPServerAddr")->setText(QStringLiteral("127.0.0.1"));
    find<QPushButton>(mail, "PushButtonNormal")->click();
    EXPECT_TRUE(
        SimulatedGrid::waitFor([&] { return textOf(mail, "labelStatus") == QLatin1String("Test Success!"); }, 8000));
    // An empty server must make the test fail. The label still holds "Test Success!" from the
    // first run, and because the wait asks for a different text, the old result cannot satisfy it.
    find<QLineEdit>(mail, "lineEditSMTPServerAddr")->clear();
    find<QPushButton>(mail, "PushButtonNormal")->click();
    EXPECT_TRUE(SimulatedGrid::waitFor(
        [&] { return textOf(mail, "labelStatus") == QLatin1String("Connect Server Failed!"); }, 8000));

    CConfigPageBase *wifi = show("Wifi");
    ASSERT_TRUE(wifi);
    find<QToolButton>(wifi, "NormalFunctionToolButton")->click();
    auto *table = find<QTableView>(wifi, "tableViewAPList");
    // The rows come with the search result, after the click has returned. The cells below are read
    // only once all three are there.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return table->model()->rowCount() == 3; }, 8000));
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), QStringLiteral("lab-legacy"));
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), QStringLiteral("Excellent"));
}

// Checks the values shown without a stored record, then edits one SPVMN identifier with the
// channel choice on its last item.
TEST_F(NetworkFleet, TheCamerasFactoryRecordsShowAndAnSpvmnIdentifierForAllChannelsComesBack)
{
    // The records as the camera came from the factory.
    devsim::Fleet::instance().update(fleetId(), [](devsim::Device &d) {
        // Without stored records the device answers these services with its own defaults, which
        // the texts below expect.
        for (int service : {8, 23, 25, 28})
            d.configs.remove({Service + service, -1});
    });
    CConfigPageBase *arsp = show("ARSP");
    ASSERT_TRUE(arsp);
    auto *kinds = arsp->findChild<QComboBox *>(QStringLiteral("comboBoxDDNSType"));
    ASSERT_TRUE(kinds);
    QStringList items;
    for (int i = 0; i < kinds->count(); ++i)
        items << kinds->itemText(i);
    // The order counts as well as the names. The extra parentheses keep the commas of the list
    // from splitting the macro's arguments.
    EXPECT_EQ(items, (QStringList{"IPServer", "Korvel", "Pardix"}));
    EXPECT_EQ(textOf(arsp, "lineEditHostPort"), QStringLiteral("7000"));
    EXPECT_EQ(textOf(arsp, "lineEditFtpUser"), QStringLiteral("arsp"));

    CConfigPageBase *cloud = show("Cloud");
    ASSERT_TRUE(cloud);
    EXPECT_EQ(textOf(cloud, "lineEditMTU"), QStringLiteral("1280"));
    CConfigPageBase *sdk = show("LocalSDKPlatForm");
    ASSERT_TRUE(sdk);
    EXPECT_EQ(textOf(sdk, "lineEditNetService"), QStringLiteral("SDK"));
    EXPECT_EQ(textOf(sdk, "lineEditHostPort"), QStringLiteral("9000"));

    CConfigPageBase *spvmn = show("SPVMN");
    ASSERT_TRUE(spvmn);
    EXPECT_EQ(textOf(spvmn, "lineEditChanSerialNo"), QStringLiteral("34020000001310000001"));
    EXPECT_EQ(textOf(spvmn, "lineEditAlarmSerialNo"), QStringLiteral("34020000001340000001"));
    EXPECT_EQ(textOf(spvmn, "lineEditSerPort"), QStringLiteral("5060"));
    // isHidden tells whether the field itself was hidden, whatever the state of the widgets around
    // it.
    EXPECT_FALSE(spvmn->findChild<QWidget *>(QStringLiteral("lineEditSip"))->isHidden()) << "ability byte 89";
    auto *channels = spvmn->findChild<QComboBox *>(QStringLiteral("comboBoxChannel"));
    ASSERT_TRUE(channels);
    ASSERT_EQ(channels->count(), 2); // the camera's one channel, then "All"
    // The choice comes before the text, so the identifier is typed for "All" and not for the
    // single channel.
    channels->setCurrentIndex(1);
    spvmn->findChild<QLineEdit *>(QStringLiteral("lineEditChanSerialNo"))
        ->setText(QStringLiteral("34020000001310000099"));
    container()->onApply();
    // An identifier saved for all channels must reach the camera's one channel. Its text starts at
    // byte 336 and takes 21 bytes, 20 digits and the closing NUL.
    ASSERT_TRUE(SimulatedGrid::waitFor(
        [] { return kept(Service + 28).mid(336, 21) == QByteArray("34020000001310000099\0", 21); }, 8000));
    spvmn = show("SPVMN");
    ASSERT_TRUE(spvmn);
    EXPECT_EQ(textOf(spvmn, "lineEditChanSerialNo"), QStringLiteral("34020000001310000099"));
    // The pointer is still good because the page outlives being shown again. The selection is back
    // on the channel, so the identifier just checked is the channel's own and not the text typed
    // for "All".
    EXPECT_EQ(channels->currentIndex(), 0);
}

} // namespace

// Expects the device to hold its starting records for these services; the texts and counts below
// are theirs.
TEST_F(NetworkFleet, AlarmAndAccessServicesShowWhatTheDeviceStartsWith)
{
    CConfigPageBase *filter = show("IPFiliter");
    ASSERT_TRUE(filter);
    auto *table = find<QTableView>(filter, "tableViewIPAddressList");
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, 1).data().toString(), QStringLiteral("192.0.2.14"));
    // Index 1 switches the table to the other list of the same record, which has two addresses.
    find<QComboBox>(filter, "comboBoxRestrictType")->setCurrentIndex(1);
    EXPECT_EQ(table->model()->rowCount(), 2);

    CConfigPageBase *centre = show("Alarm Center");
    ASSERT_TRUE(centre);
    auto *protocols = find<QComboBox>(centre, "comboBoxProtoType");
    // Only entries whose protocol is not "NONE" are listed, so the count is that of the protocols
    // on offer.
    ASSERT_EQ(protocols->count(), 2);
    EXPECT_EQ(protocols->itemText(0), QStringLiteral("SIA-DC09"));
    EXPECT_EQ(protocols->itemText(1), QStringLiteral("CONTACT-ID"));
    EXPECT_EQ(textOf(centre, "lineEditServerName"), QStringLiteral("192.0.2.50"));
    EXPECT_EQ(textOf(centre, "lineEditFtpHostPort"), QStringLiteral("15002"));

    CConfigPageBase *keyboard = show("Key Board");
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(find<QComboBox>(keyboard, "comboBoxTransferPro")->count(), 2);
    EXPECT_EQ(find<QComboBox>(keyboard, "comboBoxTransferPro")->currentText(), QStringLiteral("TCP"));
    EXPECT_EQ(find<QComboBox>(keyboard, "comboBoxProtocol")->currentText(), QStringLiteral("NETKBD"));
    EXPECT_EQ(textOf(keyboard, "lineEditHostPort"), QStringLiteral("8600"));

    // The PMS switch saved on reaches byte 4 of the device's record and
    // nothing else changes.
    CConfigPageBase *pms = show("PMS");
    ASSERT_TRUE(pms);
    // The switch must start off, otherwise ticking it would change nothing and the save would
    // prove nothing.
    EXPECT_FALSE(find<QCheckBox>(pms, "checkBoxEnable")->isChecked());
    find<QCheckBox>(pms, "checkBoxEnable")->setChecked(true);
    container()->onApply();
    // kept returns an empty array while nothing is stored under the command, so the wait ends once
    // a full record of 232 bytes is there.
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return kept(Service + 29).size() == 232; }, 8000));
    const QByteArray saved = kept(Service + 29);
    EXPECT_EQ(saved.at(4), 1);
    // These bytes lie directly behind the switch. Writing it as a 32-bit number at byte 4 would
    // overwrite "pms", which this comparison would show.
    EXPECT_EQ(saved.mid(5, 8), QByteArray("pms.lab\0", 8));
    EXPECT_EQ(saved.mid(76, 9), QByteArray("box-0001\0", 9));
}
