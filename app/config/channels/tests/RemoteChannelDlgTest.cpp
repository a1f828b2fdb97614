// The remote channel dialog on the fake host: the capabilities that decide
// the form, the new entry's defaults, both searches and their rows, a found
// device taken into the form, the NAT layout, the network settings sent
// through the NVR and their toasts, and answers that are not the dialog's.
#include "CDigitalChannelConfig.h"
#include "CMainIni.h"
#include "CMyIpAddrEdit.h"
#include "CRemoteChannelDlg.h"
#include "CRemoteNetSetDlg.h"
#include "ConfigPageHarness.h"
#include "DigitalChannelRecord.h"
#include "FancyMessageBox.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using namespace digitalrecord;

namespace {

// Tests the remote channel dialog through the page that owns it: SetUp() opens the page for
// digital channel 1 and takes its dialog, openDialog() starts an entry and lets the capabilities
// answer arrive, and search() hands in a device list. A clicked row fills the form, OK builds the
// 604-byte entry that getRemoteDevice() returns, and NetConfig opens a second dialog whose request
// goes out as a write of type 66. Capabilities have to be set before openDialog(), and the network
// tests click a found row before they use NetConfig.
constexpr int Function = 40;

// The bytes argument lists offsets, not values: {65, 66} sets bytes 65 and 66 to 1 and leaves the
// other flags zero, so a test switches on just the abilities it names.
QByteArray capabilities(const char *model, std::initializer_list<int> bytes)
{
    QByteArray info(216, '\0');
    putText(info, 0, 64, QString::fromLatin1(model));
    for (int b : bytes)
        info[b] = 1;
    putAddress(info, 136, 192, 168, 1, 100);
    putAddress(info, 140, 255, 255, 255, 0);
    putAddress(info, 144, 192, 168, 1, 1);
    return info;
}

// An extended list element: name, address, service port, protocol kind,
// MAC text and serial number.
void putElement(QByteArray &list, int i, const QString &name, int last, int kind)
{
    // Elements follow a 4-byte count, 560 bytes apart, so 256 of them fill 4 + 256 * 560 = 143364
    // bytes, the length the extended search reads.
    const size_t e = 4 + size_t(i) * 560;
    putText(list, e, 64, name);
    putAddress(list, e + 64, 127, 0, 0, last);
    putAddress(list, e + 68, 255, 0, 0, 0);
    putAddress(list, e + 72, 127, 0, 0, 1);
    put32(list, e + 240, 34567);
    put32(list, e + 256, kind);
    // The last MAC byte is written in hex: 20 ends the text in 14, which the row checks rely on.
    putText(list, e + 269, 32, QStringLiteral("00:12:41:00:00:%1").arg(last, 2, 16, QLatin1Char('0')));
    putText(list, e + 301, 64, QStringLiteral("SN%1").arg(last));
}

// Fixture holding the open page and its dialog. openDialog() returns with the form filled, so
// tests call the button slots directly and settle() delivers the host's answers.
class RemoteChannelDlgTest : public confharness::ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        // Record and capabilities are in place before the page opens. Channel 5 in a record
        // starting at 4 is digital channel 1, the number later expected in the address request.
        host().setRecord(1, 5, 63, record(4, 4));
        host().setRecord(1, -1, 64, capabilities("V4.03.R11", {64, 65, 66, 67, 68}));
        bind(1, 5);
        page = qobject_cast<CDigitalChannelConfig *>(open(Function));
        ASSERT_TRUE(page);
        dlg = page->remoteDialog();
    }
    // An opening, answered: for a new entry (null) or an edited one.
    void openDialog(const QByteArray *entry = nullptr, int index = 0)
    {
        // Just a pointer is handed over, so an edited entry must hold the full 604 bytes. The
        // index counts from zero and goes into a new entry's proposed name: 2 gives chConfig3.
        dlg->initRemoteDevice(entry ? entry->constData() : nullptr, index, 0, 1, 1);
        settle();
    }
    template <class W> W *child(const char *name) { return dlg->findChild<W *>(name); }
    QStringList items(const char *combo)
    {
        QStringList out;
        auto *c = child<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    QStringList row(int r)
    {
        QStringList out;
        for (int c = 0; c < 6; ++c)
            out << dlg->model()->item(r, c)->text();
        return out;
    }
    QByteArray listWith(int count)
    {
        QByteArray list(CRemoteChannelDlg::SearchListSize, '\0');
        // The count is written as given, while the elements stop at the 256 there is room for, so
        // 300 or -5 make a header that disagrees with the list. Host numbers run from 20 to 219
        // and then repeat, which keeps them within one byte.
        put32(list, 0, count);
        for (int i = 0; i < std::min(count, 256); ++i)
            putElement(list, i, QStringLiteral("cam%1").arg(i + 1), 20 + i % 200, 0);
        return list;
    }
    void search(const QByteArray &answer)
    {
        host().setRecord(1, -1, 65, answer);
        dlg->onbtnSearch();
        settle();
    }
    // A widget by object name; the tool buttons carry the style sheet's name
    // and are found by their text.
    QWidget *widget(const char *name)
    {
        if (QLatin1String(name) == QLatin1String("toolButtonSearch"))
            return buttonByText(dlg, "Search");
        if (QLatin1String(name) == QLatin1String("toolButtonNetCommonConfig"))
            return buttonByText(dlg, "NetConfig");
        QWidget *w = dlg->findChild<QWidget *>(name);
        EXPECT_TRUE(w) << name;
        static QWidget none;
        return w ? w : &none;
    }
    // isVisibleTo() tells whether the widget would show if the dialog did, so the check does not
    // depend on the dialog being on the screen.
    bool shownIn(const char *name) { return widget(name)->isVisibleTo(dlg); }

    CDigitalChannelConfig *page = nullptr;
    CRemoteChannelDlg *dlg = nullptr;
};

} // namespace

TEST_F(RemoteChannelDlgTest, TheFormIsTheFramelessDialogCentredOnTheDesktop)
{
    EXPECT_EQ(dlg->objectName(), "BoxDialog_CRemoteChannelDlg");
    EXPECT_EQ(dlg->windowTitle(), "Remote Channel Config");
    EXPECT_EQ(dlg->size(), QSize(586, 687));
    EXPECT_TRUE(dlg->windowFlags() & Qt::FramelessWindowHint);
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dlg->pos(), QPoint((desk.width() - 586) / 2, (desk.height() - 687) / 2));
    EXPECT_TRUE(qobject_cast<CBoxDialog *>(dlg->netSetDialog()));
    auto *table = child<QTableView>("tableViewDevice");
    emit dlg->searchStateChanged(true);
    EXPECT_FALSE(table->isEnabled());
    emit dlg->searchStateChanged(false);
    EXPECT_TRUE(table->isEnabled());
}

TEST_F(RemoteChannelDlgTest, TheCapabilitiesDecideTheOfferedProtocols)
{
    struct Case
    {
        const char *model;
        std::initializer_list<int> bytes;
        QStringList protocols;
        bool protocolEnabled;
        QStringList filters;
        bool filterEnabled;
        bool netButton;
    };
    // Byte 65 adds MAC to the protocols and to the filters, byte 66 adds NAT to the protocols
    // alone. With no flag set both boxes are filled but disabled. The R09 model offers TCP as its
    // one protocol even with both bytes set, while its filters keep MAC.
    const Case cases[] = {
        {"V4.03.R09", {64, 65, 66, 68}, {"TCP"}, false, {"NETIP", "ONVIF", "MAC", "All"}, true, true},
        {"V4.03.R11", {}, {"NETIP", "ONVIF"}, false, {"NETIP", "ONVIF", "All"}, false, false},
        {"V4.03.R11", {65}, {"NETIP", "ONVIF", "MAC"}, true, {"NETIP", "ONVIF", "MAC", "All"}, true, false},
        {"V4.03.R11", {66}, {"NETIP", "ONVIF", "NAT"}, true, {"NETIP", "ONVIF", "All"}, false, false},
        {"V4.03.R11", {64, 68}, {"NETIP", "ONVIF"}, true, {"NETIP", "ONVIF", "All"}, true, true},
    };
    for (const Case &k : cases) {
        host().setRecord(1, -1, 64, capabilities(k.model, k.bytes));
        openDialog();
        EXPECT_EQ(items("comboBoxProtocol"), k.protocols) << k.model;
        EXPECT_EQ(child<QComboBox>("comboBoxProtocol")->isEnabled(), k.protocolEnabled) << k.model;
        EXPECT_EQ(items("comboBoxProtocol1"), k.filters) << k.model;
        EXPECT_EQ(child<QComboBox>("comboBoxProtocol1")->isEnabled(), k.filterEnabled) << k.model;
        EXPECT_EQ(shownIn("toolButtonNetCommonConfig"), k.netButton) << k.model;
    }
    // "TCP" stores protocol 0.
    host().setRecord(1, -1, 64, capabilities("R09", {}));
    openDialog();
    child<CMyIpAddrEdit>("lineEditIPAddress")->setText("127.0.0.13");
    dlg->onbtnOK();
    EXPECT_EQ(get32(dlg->getRemoteDevice(), 260), 0);
}

TEST_F(RemoteChannelDlgTest, ANewEntryOpensWithTheDefaultsAndOkStoresTheForm)
{
    openDialog(nullptr, 2);
    EXPECT_EQ(child<QLineEdit>("lineEditCfgName")->text(), "chConfig3");
    EXPECT_EQ(child<QLineEdit>("lineEditUserName")->text(), "tirbo");
    EXPECT_EQ(child<QLineEdit>("lineEditPortNum")->text(), CMainIni::getDefaultPort());
    EXPECT_EQ(CMainIni::getDefaultPort(), "34567");
    EXPECT_EQ(child<QLineEdit>("lineEditPassword")->text(), CMainIni::getDefaultPwd());
    EXPECT_EQ(child<QLineEdit>("lineEditPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QComboBox>("comboBoxDevType")->currentText(), "IPC");
    EXPECT_EQ(child<QComboBox>("comboBoxStream")->currentText(), "MainStream");
    EXPECT_TRUE(child<QLineEdit>("lineEditRemoteChannel")->text().isEmpty());
    EXPECT_EQ(child<CMyIpAddrEdit>("lineEditIPAddress")->text(), CMyIpAddrEdit().text());

    // OK: an empty remote channel is -1; texts stay inside their fields.
    child<QLineEdit>("lineEditCfgName")->setText(QString(100, QLatin1Char('n')));
    child<QLineEdit>("lineEditPassword")->setText(QString(70, QLatin1Char('p')));
    child<CMyIpAddrEdit>("lineEditIPAddress")->setText("127.0.0.13");
    child<QComboBox>("comboBoxDevType")->setCurrentIndex(1);
    child<QComboBox>("comboBoxStream")->setCurrentIndex(1);
    dlg->onbtnOK();
    const QByteArray e = dlg->getRemoteDevice();
    ASSERT_EQ(e.size(), 604);
    EXPECT_EQ(getText(e, 276, 64), QString(63, QLatin1Char('n')));
    EXPECT_EQ(e[276 + 63], '\0');
    EXPECT_EQ(getText(e, 65, 64), QString(63, QLatin1Char('p')));
    EXPECT_EQ(getText(e, 1, 64), "tirbo");
    EXPECT_EQ(getText(e, 129, 131), "127.0.0.13");
    EXPECT_EQ(get32(e, 268), -1);
    EXPECT_EQ(get32(e, 264), 34567);
    EXPECT_EQ(get32(e, 340), 1);
    EXPECT_EQ(get32(e, 344), 1);
}

TEST_F(RemoteChannelDlgTest, AnEditedEntryFillsTheFormAndALockedOneLocksOnlyItsOpening)
{
    QByteArray entry(604, '\0');
    putRemote(entry, 0, {"127.0.0.21", 3, true, 1, 8000, "locked", 4});
    // The same flags serve both openings, byte 69 included, so the locked and then freed widgets
    // follow from the entry and not from the capabilities.
    host().setRecord(1, -1, 64, capabilities("V4.03.R11", {64, 65, 66, 67, 68, 69}));
    openDialog(&entry);
    EXPECT_EQ(child<QLineEdit>("lineEditCfgName")->text(), "locked");
    EXPECT_EQ(child<QLineEdit>("lineEditPortNum")->text(), "8000");
    EXPECT_EQ(child<QLineEdit>("lineEditRemoteChannel")->text(), "5");
    EXPECT_EQ(child<QLineEdit>("lineEditPassword")->text(), "secret");
    EXPECT_EQ(child<QComboBox>("comboBoxProtocol")->currentText(), "ONVIF");
    EXPECT_FALSE(shownIn("comboBoxStream"));
    for (const char *name : {"toolButtonSearch", "comboBoxDevType", "lineEditRemoteChannel", "comboBoxProtocol"})
        EXPECT_FALSE(widget(name)->isEnabled()) << name;
    dlg->onbtnOK();
    EXPECT_EQ(get32(dlg->getRemoteDevice(), 340), 3) << "the locked type stays";

    // The dialog object is reused, so a new entry has to undo what the locked one disabled and
    // hid.
    openDialog(nullptr, 0);
    for (const char *name : {"toolButtonSearch", "comboBoxDevType", "lineEditRemoteChannel", "comboBoxProtocol"})
        EXPECT_TRUE(widget(name)->isEnabled()) << name;
    EXPECT_TRUE(shownIn("comboBoxStream"));
}

TEST_F(RemoteChannelDlgTest, NatShowsTheSerialNumberFieldAndStoresIt)
{
    openDialog();
    auto *protocol = child<QComboBox>("comboBoxProtocol");
    protocol->setCurrentIndex(protocol->findData(3));
    EXPECT_EQ(child<QLabel>("labelIPAddress")->text(), "SeriesID");
    EXPECT_TRUE(shownIn("lineEditOtherAddress"));
    for (const char *hidden : {"lineEditIPAddress", "lineEditPortNum", "labelPortNum", "labelProtocol1",
                               "comboBoxProtocol1", "toolButtonSearch", "tableViewDevice"})
        EXPECT_FALSE(shownIn(hidden)) << hidden;
    protocol->setCurrentIndex(protocol->findData(0));
    EXPECT_EQ(child<QLabel>("labelIPAddress")->text(), "IPAddress");
    for (const char *shown : {"lineEditIPAddress", "lineEditPortNum", "toolButtonSearch", "tableViewDevice"})
        EXPECT_TRUE(shownIn(shown)) << shown;
    EXPECT_FALSE(shownIn("lineEditOtherAddress"));

    // NAT reuses the address field at offset 129 for the serial number; protocol 3 at 260 tells
    // the two apart.
    protocol->setCurrentIndex(protocol->findData(3));
    child<QLineEdit>("lineEditOtherAddress")->setText("9f3a00000000000d");
    dlg->onbtnOK();
    EXPECT_EQ(getText(dlg->getRemoteDevice(), 129, 131), "9f3a00000000000d");
    EXPECT_EQ(get32(dlg->getRemoteDevice(), 260), 3);

    // An edited NAT entry opens with the protocol list hidden as well.
    QByteArray entry(604, '\0');
    putRemote(entry, 0, {"9f3a00000000000d", 0, true, 3});
    openDialog(&entry);
    EXPECT_FALSE(shownIn("comboBoxProtocol"));
    EXPECT_EQ(child<QLineEdit>("lineEditOtherAddress")->text(), "9f3a00000000000d");
}

TEST_F(RemoteChannelDlgTest, TheExtendedSearchListsItsCountOfDevicesWithinTheirFields)
{
    openDialog();
    // One search must emit exactly two signals, true when it starts and false once it is answered,
    // so the spy is created after the opening and before the search.
    QSignalSpy state(dlg, &CRemoteChannelDlg::searchStateChanged);
    QByteArray list = listWith(3);
    // A name filling its 64 bytes without a NUL stops at the field's end.
    list.replace(4 + 2 * 560, 64, QByteArray(64, 'x'));
    search(list);
    const auto reads = host().reads();
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last().type, 65);
    EXPECT_EQ(reads.last().channel, -1);
    EXPECT_EQ(reads.last().length, 143364);
    EXPECT_EQ(reads.last().extra, 129);
    ASSERT_EQ(dlg->model()->rowCount(), 3);
    EXPECT_EQ(row(0), (QStringList{"1", "cam1", "00:12:41:00:00:14", "127.0.0.20", "34567", "SN20"}));
    EXPECT_EQ(row(2)[1], QString(64, QLatin1Char('x')));
    EXPECT_EQ(dlg->model()->item(1, 3)->textAlignment(), Qt::AlignCenter);
    ASSERT_EQ(state.count(), 2);
    EXPECT_TRUE(state[0][0].toBool());
    EXPECT_FALSE(state[1][0].toBool());

    // A count past the list's room lists the 256 elements there are.
    search(listWith(300));
    EXPECT_EQ(dlg->model()->rowCount(), 256);
    search(listWith(-5));
    EXPECT_EQ(dlg->model()->rowCount(), 0);

    // Each filter asks its value.
    auto *filter = child<QComboBox>("comboBoxProtocol1");
    QList<int> asked;
    for (int i = 0; i < filter->count(); ++i) {
        filter->setCurrentIndex(i);
        search(listWith(1));
        asked << host().reads().last().extra;
    }
    // The values come in the order of the filters NETIP, ONVIF, MAC and All; the first is also the
    // one asked by the search above, where no filter was chosen.
    EXPECT_EQ(asked, (QList<int>{129, 65534, 65535, 65536}));
}

TEST_F(RemoteChannelDlgTest, TheOlderSearchListsEachAddressOnceInKeyOrder)
{
    // Byte 67 is left out here, which makes the dialog ask for the older list of 144-byte elements
    // with -1 as its extra value.
    host().setRecord(1, -1, 64, capabilities("V4.03.R11", {64, 65, 66, 68}));
    openDialog();
    QByteArray legacy(CRemoteChannelDlg::LegacyListSize, '\0');
    putText(legacy, 0, 64, "far");
    putAddress(legacy, 64, 192, 168, 1, 20);
    put32(legacy, 80, 34567);
    putText(legacy, 144 + 109, 35, "00:12:41:00:00:05");
    putText(legacy, 144, 64, "near");
    putAddress(legacy, 144 + 64, 192, 168, 1, 5);
    put32(legacy, 144 + 80, 34568);
    search(legacy);
    EXPECT_EQ(host().reads().last().extra, -1);
    EXPECT_EQ(host().reads().last().length, 72000);
    ASSERT_EQ(dlg->model()->rowCount(), 3);
    EXPECT_EQ(row(0), (QStringList{"1", "", "", "0.0.0.0", "0", ""}));
    EXPECT_EQ(row(1), (QStringList{"2", "near", "00:12:41:00:00:05", "192.168.1.5", "34568", ""}));
    EXPECT_EQ(row(2)[3], "192.168.1.20");

    // A row of the older list fills the form from its own entry.
    dlg->onClickedRow(dlg->model()->index(2, 0));
    EXPECT_EQ(child<CMyIpAddrEdit>("lineEditIPAddress")->text(), "192.168.1.20");
    EXPECT_EQ(child<QLineEdit>("lineEditPortNum")->text(), "34567");
    EXPECT_TRUE(buttonByText(dlg, "NetConfig")->isEnabled());
    // Its network settings start from that entry, not from the extended
    // list's element of the same row.
    CRemoteNetSetDlg *net = dlg->netSetDialog();
    QString shown;
    // Queued before the click, because the click does not return until the network dialog closes;
    // the timer fires inside that dialog's event loop and closes it.
    QTimer::singleShot(0, net, [&] {
        shown = net->findChild<QLineEdit *>("lineEditIPAddress")->text();
        net->onbtnCancel();
    });
    buttonByText(dlg, "NetConfig")->click();
    EXPECT_EQ(shown, "192.168.1.20");
    EXPECT_EQ(getText(net->device, 0, 64), "far");
}

TEST_F(RemoteChannelDlgTest, AClickedRowSelectsTheProtocolOfItsKind)
{
    struct Case
    {
        int kind;
        bool nat;
        const char *protocol;
        bool netButton;
    };
    // Kinds 1 and 128 both select ONVIF and disable NetConfig, kind 0 selects NETIP and kind 2
    // MAC. With NAT offered, kinds 0 and 1 both select NAT, yet the button still follows the kind.
    const Case cases[] = {{0, false, "NETIP", true},    {1, false, "ONVIF", false}, {2, false, "MAC", true},
                          {128, false, "ONVIF", false}, {0, true, "NAT", true},     {1, true, "NAT", false}};
    for (const Case &k : cases) {
        host().setRecord(1, -1, 64,
                         k.nat ? capabilities("V4.03.R11", {64, 65, 66, 67, 68})
                               : capabilities("V4.03.R11", {64, 65, 67, 68}));
        openDialog();
        QByteArray list = listWith(1);
        put32(list, 4 + 256, k.kind);
        search(list);
        dlg->onClickedRow(dlg->model()->index(0, 2));
        EXPECT_EQ(child<QComboBox>("comboBoxProtocol")->currentText(), k.protocol) << k.kind << k.nat;
        EXPECT_EQ(buttonByText(dlg, "NetConfig")->isEnabled(), k.netButton) << k.kind << k.nat;
        EXPECT_EQ(child<QLineEdit>("lineEditPortNum")->text(), "34567");
        if (QLatin1String(k.protocol) == QLatin1String("MAC")) {
            EXPECT_EQ(child<QLabel>("labelIPAddress")->text(), "MACAddress");
            EXPECT_EQ(child<QLineEdit>("lineEditOtherAddress")->text(), "00:12:41:00:00:14");
        } else if (k.nat) {
            EXPECT_EQ(child<QLineEdit>("lineEditOtherAddress")->text(), "SN20") << "NAT names the serial number";
        } else {
            EXPECT_EQ(child<CMyIpAddrEdit>("lineEditIPAddress")->text(), "127.0.0.20");
        }
    }
}

TEST_F(RemoteChannelDlgTest, AnswersThatAreNotTheDialogsChangeNothing)
{
    openDialog();
    search(listWith(2));
    ASSERT_EQ(dlg->model()->rowCount(), 2);
    // These answers carry a one-byte buffer: the dialog must reject them by device, filter and
    // search state before it reads any list from them.
    char none[1] = {0};
    // No search outstanding, another kind, another device.
    page->updateDigRemoteChannelSearchDevice(1, -1, 65, none, 1, 129);
    page->updateDigRemoteChannelSearchDevice(1, -1, 65, none, 1, -1);
    // Holding the real answer back keeps the search outstanding while the foreign ones arrive:
    // first another filter, 65534 in place of 129, then device 2. The table stays locked until the
    // held answer is released and its four devices are listed.
    host().late = true;
    dlg->onbtnSearch();
    page->updateDigRemoteChannelSearchDevice(1, -1, 65, none, 1, 65534);
    page->updateDigRemoteChannelSearchDevice(2, -1, 65, none, 1, 129);
    EXPECT_FALSE(child<QTableView>("tableViewDevice")->isEnabled()) << "still searching";
    host().setRecord(1, -1, 65, listWith(4));
    host().answerAll();
    settle();
    EXPECT_EQ(dlg->model()->rowCount(), 4);
    EXPECT_TRUE(child<QTableView>("tableViewDevice")->isEnabled());
    host().late = false;
    // A modify answer the dialog did not ask for shows nothing.
    FancyMessageBox::showMessage(QStringLiteral("-"));
    page->updateDigitalChannelModifyDeviceIP(1, 5, 66, 1);
    EXPECT_EQ(lastToast(), "-");
}

TEST_F(RemoteChannelDlgTest, NetworkSettingsOfAFoundDeviceGoThroughTheNvr)
{
    openDialog();
    QByteArray list = listWith(2);
    search(list);
    dlg->onClickedRow(dlg->model()->index(1, 0));
    CRemoteNetSetDlg *net = dlg->netSetDialog();
    QStringList shown;
    QTimer::singleShot(0, net, [&] {
        for (const char *name : {"lineEditIPAddress", "lineEditNetMask", "lineEditDefaultGateWay"})
            shown << net->findChild<QLineEdit *>(name)->text();
        net->findChild<QLineEdit *>("lineEditIPAddress")->setText("127.0.0.121");
        net->findChild<QLineEdit *>("lineEditUserName")->setText("admin");
        net->onbtnOK();
    });
    host().forget();
    // The host holds its answer, so the request can be checked first and the test can choose the
    // result itself.
    host().answerWrites = false;
    buttonByText(dlg, "NetConfig")->click();
    settle();
    EXPECT_EQ(shown, (QStringList{"127.0.0.21", "255.0.0.0", "127.0.0.1"}));
    QByteArray sent;
    for (const auto &w : host().writes())
        if (w.type == 66)
            sent = w.record;
    // The request is the digital channel, the device type, a 144-byte device element at 8 and the
    // user name at 8 + 144 = 152. The element has the layout of the older list, with the address
    // at 64 and the MAC text at 109.
    ASSERT_EQ(sent.size(), 220);
    EXPECT_EQ(get32(sent, 0), 1) << "the digital channel";
    EXPECT_EQ(get32(sent, 4), 0) << "the device type of the form";
    EXPECT_EQ(getText(sent, 8, 64), "cam2");
    EXPECT_EQ(sent.mid(8 + 64, 4), QByteArray("\x7f\x00\x00\x79", 4));
    EXPECT_EQ(getText(sent, 8 + 109, 35), "00:12:41:00:00:15");
    EXPECT_EQ(getText(sent, 152, 32), "admin");
    EXPECT_EQ(get32(sent, 216), 1);

    // Success updates both the found row and the form. The answer also ends the request, so the
    // failure sent next is ignored and the success toast stays; a new request is needed before -3
    // can show a failure.
    host().answerWrite(1, 5, 66, 1);
    settle();
    EXPECT_EQ(lastToast(), "Modify Device IP Success!");
    EXPECT_EQ(dlg->model()->item(1, 3)->text(), "127.0.0.121");
    EXPECT_EQ(child<CMyIpAddrEdit>("lineEditIPAddress")->text(), "127.0.0.121");
    host().answerWrite(1, 5, 66, -1);
    settle();
    EXPECT_EQ(lastToast(), "Modify Device IP Success!") << "one answer per request";

    QTimer::singleShot(0, net, [net] { net->onbtnOK(); });
    buttonByText(dlg, "NetConfig")->click();
    settle();
    host().answerWrite(1, 5, 66, -3);
    settle();
    EXPECT_EQ(lastToast(), "Modify Device IP failed!");
}

TEST_F(RemoteChannelDlgTest, RemoteDevicePasswordsNeverReachTheLog)
{
    // Static because the message handler is a plain function pointer, which a capturing lambda
    // cannot become; it is cleared since it keeps its contents between runs of the test.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { logged << text; });
    QByteArray entry(604, '\0');
    putRemote(entry, 0, {"127.0.0.21"});
    putText(entry, 65, 64, "Pw-0f-the-camera");
    openDialog(&entry);
    child<QLineEdit>("lineEditPassword")->setText("Pw-0f-the-camera");
    dlg->onbtnOK();
    page->onSaveConfig();
    settle();
    qInstallMessageHandler(previous);
    // An empty log would let the loop below pass without checking a line.
    EXPECT_FALSE(logged.isEmpty()) << "the page logs its reads";
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains("Pw-0f-the-camera")) << line.toStdString();
}

TEST_F(RemoteChannelDlgTest, TheAddressChangeResultIsToldByItsToast)
{
    struct Case
    {
        int result;
        const char *toast;
    };
    // Results above zero count as success, zero and negative ones as failure.
    const Case cases[] = {{1, "Modify Device IP Success!"},
                          {2, "Modify Device IP Success!"},
                          {0, "Modify Device IP failed!"},
                          {-1, "Modify Device IP failed!"},
                          {-100, "Modify Device IP failed!"}};
    openDialog();
    search(listWith(1));
    dlg->onClickedRow(dlg->model()->index(0, 0));
    host().answerWrites = false;
    CRemoteNetSetDlg *net = dlg->netSetDialog();
    for (const Case &k : cases) {
        // An answer ends its request, so each result needs a request of its own, sent by the OK
        // queued for the network dialog.
        QTimer::singleShot(0, net, [net] { net->onbtnOK(); });
        buttonByText(dlg, "NetConfig")->click();
        settle();
        // Neighbouring cases expect the same text, so the last toast is replaced before each
        // answer; otherwise an answer that shows nothing would pass on the toast of the case
        // before.
        FancyMessageBox::showMessage(QStringLiteral("-"));
        host().answerWrite(1, 5, 66, k.result);
        settle();
        EXPECT_EQ(lastToast(), k.toast) << k.result;
    }
}
