// The device edit dialog and the device IP dialog over a scripted library,
// and the rules both judge the form by.
#include "CDeviceEditDlg.h"
#include "CModifyDeviceIP.h"
#include "CModifyIPWidget.h"
#include "DeviceFormRules.h"
#include "FacadeTestSupport.h"
#include "FancyMessageBox.h"
#include "FixedText.h"
#include "ResultText.h"
#include "ToastProbe.h"

#include <QAbstractItemView>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace facadetest;

namespace {

// A stored device for the edit tests. Port 4321 and group 3 differ from what a fresh add form
// shows, so a form filled from the record can be told from an untouched one. CloudID is filled for
// every login type, which lets a test see whether an edit by address leaves it alone.
Halvo_DeviceInfo deviceRecord(int id, int loginType, const char *address, int vendor = 0)
{
    Halvo_DeviceInfo d{};
    d.ID = id;
    d.GroupID = 3;
    FixedText::write(d.Name, "Stored");
    FixedText::write(d.Address, address);
    FixedText::write(d.UserName, "admin");
    FixedText::write(d.Password, "secret");
    FixedText::write(d.CloudID, "0123456789");
    d.Port = 4321;
    d.LoginType = loginType;
    d.Vendor = vendor;
    d.AnalogChan = 2;
    d.DigitalChan = 6;
    d.DeviceType = 1;
    return d;
}

QVariantList args(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// Text arguments are expected as byte arrays, because a QVariant holding a QString does not equal
// one holding the same characters as a QByteArray.
QVariant text(const char *t)
{
    return QVariant(QByteArray(t));
}

QVariant num(qlonglong v)
{
    return QVariant(v);
}

} // namespace

// ----- the rules -----

TEST(DeviceFormRules, SaveChecksGiveTheirMessagesInOrder)
{
    using DeviceFormRules::DeviceInput;
    // The name limit counts bytes, not characters: 32 of these make 64 bytes and are refused,
    // while 31 of them and an ASCII letter make 63 and pass.
    const QString e2 = QString::fromUtf8("\xc3\xa9"); // two bytes in the local code page
    // Each row gives the form's values, the message and, for accepted input, what goes on to the
    // library. A domain, type 6, comes back as login type 0. An IPv6 address is trimmed and
    // replaces the plain address. A serial may have 10, 12 or 16 characters, and its id text is
    // the serial with _000000000000 appended, so 0123456789 gives 0123456789_000000000000.
    const struct
    {
        const char *name;
        DeviceInput input;
        const char *message;
        int loginType;
        const char *address;
        const char *idText;
    } cases[] = {
        {"empty name", {0, "", "1.2.3.4", "", "admin", ""}, "Device name is Empty!", 0, "", ""},
        {"empty name before empty user", {0, "", "", "", "", ""}, "Device name is Empty!", 0, "", ""},
        {"64-byte name",
         {0, e2.repeated(32), "1.2.3.4", "", "admin", ""},
         "Device name Maximum character limit is 64",
         0,
         "",
         ""},
        {"63-byte name", {0, e2.repeated(31) + "a", "1.2.3.4", "", "admin", ""}, "", 0, "1.2.3.4", ""},
        {"forbidden character from elsewhere",
         {0, "a|b", "1.2.3.4", "", "admin", ""},
         "Device name can't contains ?\\/*\"<>|'",
         0,
         "",
         ""},
        {"serial of 10", {2, "n", "", "0123456789", "admin", ""}, "", 2, "", "0123456789_000000000000"},
        {"serial of 12", {2, "n", "", "0123456789ab", "admin", ""}, "", 2, "", "0123456789ab_000000000000"},
        {"serial of 16", {2, "n", "", "0123456789abcdef", "admin", ""}, "", 2, "", "0123456789abcdef_000000000000"},
        {"serial of 11", {2, "n", "", "0123456789a", "admin", ""}, "Wrong serial format!", 2, "", ""},
        {"empty serial", {2, "n", "", "", "admin", ""}, "Wrong serial format!", 2, "", ""},
        {"no address", {0, "n", "", "", "admin", ""}, "Input IP!", 0, "", ""},
        {"three numbers", {0, "n", "1.2.3", "", "admin", ""}, "IP format is incorrect !", 0, "", ""},
        {"number above 255", {0, "n", "1.2.3.256", "", "admin", ""}, "IP format is incorrect !", 0, "", ""},
        {"negative number", {0, "n", "-1.2.3.4", "", "admin", ""}, "IP format is incorrect !", 0, "", ""},
        {"not numbers", {0, "n", "cam.example", "", "admin", ""}, "IP format is incorrect !", 0, "", ""},
        {"address", {0, "n", "127.0.0.31", "", "admin", ""}, "", 0, "127.0.0.31", ""},
        {"domain of two",
         {6, "n", "ab", "", "admin", ""},
         "The length of the domain name can not be less than 3!",
         6,
         "",
         ""},
        {"domain is an address login", {6, "n", "cam.example", "", "admin", ""}, "", 0, "cam.example", ""},
        {"empty ipv6", {5, "n", "1.2.3.4", "", "admin", "  "}, "Input ipv6 address!", 5, "", ""},
        {"ipv6 is the address", {5, "n", "1.2.3.4", "", "admin", " ::1 "}, "", 5, "::1", ""},
        {"empty user", {0, "n", "1.2.3.4", "", "", ""}, "User name is Empty!", 0, "", ""},
        {"uuid has no check of its own", {4, "n", "", "", "admin", ""}, "", 4, "", ""},
    };
    for (const auto &c : cases) {
        const DeviceFormRules::DeviceCheck check = DeviceFormRules::checkDeviceInput(c.input);
        // Login type, address and id text count only for accepted input, so a refused row ends
        // after its message.
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.name;
        if (!check.ok())
            continue;
        EXPECT_EQ(check.loginType, c.loginType) << c.name;
        EXPECT_EQ(check.address, QString(c.address)) << c.name;
        EXPECT_EQ(check.idText, QString(c.idText)) << c.name;
    }
}

// Judges each text as a line edit with the pattern would while it is typed. Intermediate means
// that more characters can still complete it, so the key is let through; Invalid means that
// nothing typed after it can help. 192.168.1 is Intermediate because a fourth number may follow,
// while 192.168.256 is Invalid because no number may exceed 255.
TEST(DeviceFormRules, AddressFieldPatterns)
{
    using S = QValidator::State;
    const struct
    {
        const char *name;
        QString pattern;
        const char *text;
        S state;
    } cases[] = {
        {"ipv4", DeviceFormRules::ipv4Pattern(), "192.168.1.20", S::Acceptable},
        {"ipv4 part above 255", DeviceFormRules::ipv4Pattern(), "192.168.256", S::Invalid},
        {"ipv4 unfinished", DeviceFormRules::ipv4Pattern(), "192.168.1", S::Intermediate},
        {"ipv4 letters", DeviceFormRules::ipv4Pattern(), "192.a", S::Invalid},
        {"domain", DeviceFormRules::domainPattern(), "cam.example", S::Acceptable},
        {"domain final dot", DeviceFormRules::domainPattern(), "cam.example.", S::Acceptable},
        {"domain hyphen inside", DeviceFormRules::domainPattern(), "my-cam.example", S::Acceptable},
        {"domain single label", DeviceFormRules::domainPattern(), "camera", S::Intermediate},
        {"domain label starts with hyphen", DeviceFormRules::domainPattern(), "-cam.example", S::Invalid},
        {"domain empty label", DeviceFormRules::domainPattern(), "cam..example", S::Invalid},
        {"domain blank", DeviceFormRules::domainPattern(), "cam example", S::Invalid},
        {"ipv6 loopback", DeviceFormRules::ipv6Pattern(), "::1", S::Acceptable},
        {"ipv6 full", DeviceFormRules::ipv6Pattern(), "2001:db8:0:0:1:0:0:1", S::Acceptable},
        {"ipv6 compressed", DeviceFormRules::ipv6Pattern(), "2001:db8::1", S::Acceptable},
        {"ipv6 all zero", DeviceFormRules::ipv6Pattern(), "::", S::Acceptable},
        {"ipv6 seven groups and ::", DeviceFormRules::ipv6Pattern(), "1:2:3:4:5:6:7::", S::Acceptable},
        {"ipv6 with ipv4 tail", DeviceFormRules::ipv6Pattern(), "::ffff:192.168.1.1", S::Acceptable},
        {"ipv6 six groups and ipv4", DeviceFormRules::ipv6Pattern(), "1:2:3:4:5:6:10.0.0.1", S::Acceptable},
        {"ipv6 zone and blanks", DeviceFormRules::ipv6Pattern(), " fe80::1%eth0 ", S::Acceptable},
        {"ipv6 nine groups", DeviceFormRules::ipv6Pattern(), "1:2:3:4:5:6:7:8:9", S::Invalid},
        {"ipv6 eight groups and ::", DeviceFormRules::ipv6Pattern(), "1:2:3:4:5:6:7:8::", S::Invalid},
        {"ipv6 two ::", DeviceFormRules::ipv6Pattern(), "1::2::3", S::Invalid},
        {"ipv6 five digits", DeviceFormRules::ipv6Pattern(), "12345::", S::Invalid},
        {"ipv6 ipv4 tail above 255", DeviceFormRules::ipv6Pattern(), "::ffff:256.1.1.1", S::Invalid},
        {"ipv6 not hex", DeviceFormRules::ipv6Pattern(), "fg::1", S::Invalid},
    };
    for (const auto &c : cases) {
        // The validator matches the pattern against the whole text, so a valid beginning with
        // something wrong after it does not pass as Acceptable.
        QRegularExpressionValidator v{QRegularExpression(c.pattern)};
        QString t = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(v.validate(t, pos), c.state) << c.name;
    }
}

// Covers the reading of dotted numbers, the mask test and the popup width. The scan returns how
// many numbers it read and does not judge their range: it skips blanks, takes signs, ignores what
// follows the fourth number and cuts a value that is too large down to INT_MAX. Range checks are
// left to its callers.
TEST(DeviceFormRules, DottedNumbersAndMasks)
{
    const struct
    {
        const char *text;
        int read;
        int n[4];
    } scans[] = {
        {"192.168.1.20", 4, {192, 168, 1, 20}},
        {"1.2.3", 3, {1, 2, 3, 0}},
        {"...", 0, {0, 0, 0, 0}},
        {" 1. +2.-3.4x", 4, {1, 2, -3, 4}},
        {"99999999999.1.1.1", 4, {INT_MAX, 1, 1, 1}},
        {"", 0, {0, 0, 0, 0}},
    };
    for (const auto &c : scans) {
        int n[4];
        // n starts uninitialised, so the zeros expected after a short read show that the scan
        // writes all four places. For 1.2.3 it returns 3 and sets the last one to 0.
        EXPECT_EQ(DeviceFormRules::scanDottedQuad(c.text, n), c.read) << c.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(n[i], c.n[i]) << c.text << " number " << i;
    }
    const struct
    {
        const char *mask;
        bool contiguous;
    } masks[] = {
        {"255.255.255.0", true}, {"255.255.255.255", true}, {"128.0.0.0", true},    {"255.255.254.0", true},
        {"0.0.0.0", false},      {"255.255.0.255", false},  {"255.0.255.0", false}, {"...", false},
    };
    for (const auto &c : masks)
        EXPECT_EQ(DeviceFormRules::isContiguousMask(DeviceFormRules::ipv4Value(c.mask)), c.contiguous) << c.mask;
    // Up to 25 bytes the width is 250, and each further ten bytes begun add 100: 26 to 35 bytes
    // give 350, 36 give 450, 46 and 55 give 550, and 56 give 650.
    const struct
    {
        int bytes;
        int width;
    } widths[] = {{0, 250}, {25, 250}, {26, 350}, {30, 350}, {35, 350}, {36, 450}, {46, 550}, {55, 550}, {56, 650}};
    for (const auto &c : widths)
        EXPECT_EQ(DeviceFormRules::groupPopupWidth(c.bytes), c.width) << c.bytes;
}

// ----- the device edit dialog -----

namespace {

// Runs the dialog over library handlers that answer from the fixture's fields, so a test sets
// these and then opens the dialog. The devices map plays the library's store: an accepted add
// inserts a record and an accepted edit replaces one. Results are read from that map, from the
// recorded calls or from the toast.
class DeviceEditDialog : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        groups = {{0, "Default Group"}, {3, "Office"}};
        auto &h = script().handlers;
        h.GetVendorCap = [this] { return vendorCap; };
        h.GetGroupList = [this](Halvo_DeviceGroupInfo *out, int *count) {
            // *count comes in as the room in the caller's array and goes back as the number
            // filled; groups that find no room are left out.
            int n = 0;
            for (const auto &g : groups) {
                if (n >= *count)
                    break;
                out[n] = Halvo_DeviceGroupInfo{};
                out[n].ID = g.first;
                FixedText::write(out[n].Name, g.second);
                ++n;
            }
            *count = n;
            return n;
        };
        h.GetLoginedUser = [this](Halvo_UserInfo *out) {
            *out = Halvo_UserInfo{};
            out->AccountType = accountType;
            return 1;
        };
        // An id that is not in the map is answered with -2, which is how the tests bring about a
        // read error.
        h.GetDeviceInfo = [this](int id, Halvo_DeviceInfo *out) {
            if (!devices.contains(id))
                return -2;
            *out = devices[id];
            return 1;
        };
        // Shared by both add calls. A result above 0 is the new device's id, and a plain record is
        // stored under it so that later reads of that id succeed. The record does not hold what
        // the dialog sent; the tests check that through the recorded arguments.
        auto added = [this](int result) {
            if (result > 0)
                devices.insert(result, deviceRecord(result, 0, "127.0.0.1"));
            return result;
        };
        // added is captured by value, because the local it is copied from is gone when the dialog
        // calls the handler.
        h.AddDeviceByIP = [this, added](const char *, int, const char *, const char *, int, const char *, int, int, int,
                                        uint8_t) { return added(addResult); };
        h.AddDeviceByID = [this, added](const char *, const char *, const char *, int, const char *, int) {
            return added(addResult);
        };
        // Stores the record whole, as it was sent, so a field that the dialog did not carry over
        // would be found changed in the map.
        h.EditDevice = [this](int id, const Halvo_DeviceInfo *d) {
            if (editResult >= 0)
                devices[id] = *d;
            return editResult;
        };
        clearToast();
    }

    // Shows a new dialog (fills its form) for the device id.
    std::unique_ptr<CDeviceEditDlg> open(int id = -1)
    {
        auto dlg = std::make_unique<CDeviceEditDlg>();
        // The id goes in before show(), because showing the dialog is what fills the form for it.
        dlg->setDeviceId(id);
        dlg->show();
        return dlg;
    }

    static void chooseLogin(CDeviceEditDlg &d, int type) { d.LoginType->setCurrentIndex(d.LoginType->findData(type)); }

    // Finds the entry by its data, since its position depends on which vendors vendorCap lets into
    // the list.
    static void chooseVendor(CDeviceEditDlg &d, int vendor)
    {
        d.comboBoxVendor->setCurrentIndex(d.comboBoxVendor->findData(vendor));
    }

    // Picks the calls that change the device list out of all that were recorded. The record grows
    // through the whole test, so loops note its size first and look only at what came after.
    QList<ScriptedHalvo::Call> libraryChanges() const
    {
        QList<ScriptedHalvo::Call> out;
        for (const auto &c : script().calls())
            if (c.name.startsWith("AddDevice") || c.name == "EditDevice")
                out << c;
        return out;
    }

    // Read while a dialog is constructed, so a change takes effect with the next dialog.
    int vendorCap = 0x8F;
    int accountType = 0;
    // Above 0 it is the id given to the added device; 0 or a negative code refuses the add.
    int addResult = 7;
    // 0 or above accepts the edit; a negative code refuses it and leaves the stored record as it
    // was.
    int editResult = 0;
    QList<QPair<int, QByteArray>> groups;
    QMap<int, Halvo_DeviceInfo> devices;
};

} // namespace

// Each row is a capability mask with the entries it must produce, in order. The bit 0x01 brings
// two entries at once, 0x02 brings one, and 0x90 brings none. With fewer than two there is nothing
// to choose, so for 0x02 and 0x90 the list and its label stay hidden.
TEST_F(DeviceEditDialog, VendorListFollowsTheLibrarysCapabilities)
{
    const struct
    {
        int caps;
        QStringList texts;
        bool shown;
    } cases[] = {
        {0x01, {"Korvel", "Tamrel"}, true},
        {0x8F, {"Korvel", "Tamrel", "HK", "DH", "Onvif"}, true},
        {0x7F, {"Korvel", "Tamrel", "HK", "DH", "Onvif", "Nuvex", "Wistal"}, true},
        {0x02, {"Onvif"}, false},
        {0x90, {}, false},
    };
    for (const auto &c : cases) {
        vendorCap = c.caps;
        // The list is read without showing the dialog, so the constructor must have filled it.
        // That is why each mask gets a dialog of its own.
        CDeviceEditDlg dlg;
        QStringList texts;
        for (int i = 0; i < dlg.comboBoxVendor->count(); ++i)
            texts << dlg.comboBoxVendor->itemText(i);
        EXPECT_EQ(texts, c.texts) << c.caps;
        // The dialog itself is not shown here, so isVisible() would be false for every child.
        // isHidden() tells whether the child was hidden explicitly.
        EXPECT_EQ(!dlg.comboBoxVendor->isHidden(), c.shown) << c.caps;
        EXPECT_EQ(!dlg.labelVendor->isHidden(), c.shown) << c.caps;
    }
}

// Each row leaves one thing wrong in an otherwise usable form. The save must then show the message
// of that check, stay open with the name as typed, and send nothing to the library, so all checks
// have to come before the first call.
TEST_F(DeviceEditDialog, EveryRefusalShowsItsMessageAndKeepsTheForm)
{
    const QString e2 = QString::fromUtf8("\xc3\xa9");
    const struct
    {
        const char *name;
        std::function<void(CDeviceEditDlg &)> fill;
        const char *message;
    } cases[] = {
        {"empty name", [](CDeviceEditDlg &d) { d.IPorDomain->setText("127.0.0.31"); }, "Device name is Empty!"},
        {"32 two-byte characters",
         [&](CDeviceEditDlg &d) {
             d.DeviceName->setText(e2.repeated(32));
             d.IPorDomain->setText("127.0.0.31");
         },
         "Device name Maximum character limit is 64"},
        {"11-digit serial",
         [](CDeviceEditDlg &d) {
             d.DeviceName->setText("n");
             chooseLogin(d, 2);
             d.CloudID->setText("0123456789a");
         },
         "Wrong serial format!"},
        {"no address", [](CDeviceEditDlg &d) { d.DeviceName->setText("n"); }, "Input IP!"},
        {"three numbers",
         [](CDeviceEditDlg &d) {
             d.DeviceName->setText("n");
             // By the address pattern this is merely unfinished and not invalid, so the refusal
             // has to come from the check at saving.
             d.IPorDomain->setText("127.0.0");
         },
         "IP format is incorrect !"},
        {"two-character domain",
         [](CDeviceEditDlg &d) {
             d.DeviceName->setText("n");
             chooseLogin(d, 6);
             d.IPorDomain->setText("ab");
         },
         "The length of the domain name can not be less than 3!"},
        {"no ipv6 address",
         [](CDeviceEditDlg &d) {
             d.DeviceName->setText("n");
             chooseLogin(d, 5);
         },
         "Input ipv6 address!"},
        {"no user name",
         [](CDeviceEditDlg &d) {
             d.DeviceName->setText("n");
             d.IPorDomain->setText("127.0.0.31");
             // The form starts with a default user name, so the field must be emptied to reach
             // this check.
             d.UserName->clear();
         },
         "User name is Empty!"},
    };
    for (const auto &c : cases) {
        auto dlg = open();
        clearToast();
        c.fill(*dlg);
        const QString nameBefore = dlg->DeviceName->text();
        dlg->AcceptBtn->click();
        EXPECT_EQ(toast(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name;
        EXPECT_EQ(dlg->DeviceName->text(), nameBefore) << c.name;
        EXPECT_TRUE(libraryChanges().isEmpty()) << c.name;
    }
}

// Compares the library call and each of its arguments in order. Address, domain and IPv6 logins
// share AddDeviceByIP, with the typed text as the host. The cloud serial goes to AddDeviceByID
// with its zero suffix and without a port. In the address call the two numbers after the group are
// the channel number and the device type: 16 and 1 as chosen for the recorder, 1 and 2 elsewhere.
TEST_F(DeviceEditDialog, AddSendsEachLoginTypeToItsLibraryCall)
{
    const struct
    {
        const char *name;
        std::function<void(CDeviceEditDlg &)> fill;
        QByteArray call;
        QVariantList args;
    } cases[] = {
        {"address",
         [](CDeviceEditDlg &d) {
             d.IPorDomain->setText("127.0.0.31");
             d.DeviceName->setText("Cam");
         },
         "AddDeviceByIP",
         args({text("127.0.0.31"), num(34567), text("admin"), text("pw"), num(0), text("Cam"), num(3), num(1), num(2),
               num(1)})},
        {"domain",
         [](CDeviceEditDlg &d) {
             chooseLogin(d, 6);
             d.IPorDomain->setText("cam.example");
             d.DeviceName->setText("Cam");
         },
         "AddDeviceByIP",
         args({text("cam.example"), num(34567), text("admin"), text("pw"), num(0), text("Cam"), num(3), num(1), num(2),
               num(1)})},
        {"ipv6",
         [](CDeviceEditDlg &d) {
             chooseLogin(d, 5);
             d.lineEditIPV6Address->setText("::1");
             d.DeviceName->setText("Cam");
         },
         "AddDeviceByIP",
         args({text("::1"), num(34567), text("admin"), text("pw"), num(0), text("Cam"), num(3), num(1), num(2),
               num(1)})},
        {"cloud serial",
         [](CDeviceEditDlg &d) {
             chooseLogin(d, 2);
             d.CloudID->setText("0123456789ab");
             d.DeviceName->setText("Cam");
         },
         "AddDeviceByID",
         args({text("0123456789ab_000000000000"), text("admin"), text("pw"), num(0), text("Cam"), num(3)})},
        {"onvif recorder",
         [](CDeviceEditDlg &d) {
             // Choosing this vendor also sets the port to 80, which the expected call shows
             // although the row types no port.
             chooseVendor(d, 1);
             d.comboBoxDeviceType->setCurrentIndex(d.comboBoxDeviceType->findData(1));
             d.lineEditChannelNum->setText("16");
             d.IPorDomain->setText("127.0.0.21");
             d.DeviceName->setText("Cam");
         },
         "AddDeviceByIP",
         args({text("127.0.0.21"), num(80), text("admin"), text("pw"), num(1), text("Cam"), num(3), num(16), num(1),
               num(1)})},
        {"port that is no number",
         [](CDeviceEditDlg &d) {
             d.IPorDomain->setText("127.0.0.31");
             // Text that does not parse as a number is sent as port 0, and the save goes through.
             d.Port->setText("x1");
             d.DeviceName->setText("Cam");
         },
         "AddDeviceByIP",
         args({text("127.0.0.31"), num(0), text("admin"), text("pw"), num(0), text("Cam"), num(3), num(1), num(2),
               num(1)})},
    };
    for (const auto &c : cases) {
        // Calls of earlier rows stay in the record, so only those after this position belong to
        // the current row.
        const qsizetype before = libraryChanges().size();
        auto dlg = open();
        dlg->UserName->setText("admin");
        dlg->Password->setText("pw");
        // Takes a group other than the first, so that the group argument shows the choice and not
        // the default.
        dlg->Group->setCurrentIndex(dlg->Group->findData(3));
        c.fill(*dlg);
        dlg->AcceptBtn->click();
        const auto calls = libraryChanges().mid(before);
        ASSERT_EQ(calls.size(), 1) << c.name << " " << toast().toStdString();
        EXPECT_EQ(calls[0].name, c.call) << c.name;
        EXPECT_EQ(calls[0].args, c.args) << c.name;
        EXPECT_FALSE(dlg->isVisible()) << c.name;
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.name;
    }
}

// Looks at what the operator sees when the library turns a save down. The code -100 adds no
// message of the dialog's own, while 0 and -13 are reported as an existing device. In each case
// the dialog stays open with the typed address, so that it can be corrected and saved again.
TEST_F(DeviceEditDialog, LibraryRefusalsOfAddAndEdit)
{
    const struct
    {
        const char *name;
        bool edit;
        int result;
        const char *message;
    } cases[] = {
        {"add at the device limit", false, -100, ""},
        {"add refused", false, 0, "Device is exist!"},
        {"add refused with a code", false, -13, "Device is exist!"},
        {"edit at the device limit", true, -100, ""},
        {"edit to a used address", true, -13, "Device is exist!"},
    };
    for (const auto &c : cases) {
        devices.insert(5, deviceRecord(5, 0, "127.0.0.31"));
        // Both results are set, and the id passed to open() decides which of them comes into play.
        addResult = editResult = c.result;
        auto dlg = open(c.edit ? 5 : -1);
        dlg->DeviceName->setText("Cam");
        dlg->IPorDomain->setText("127.0.0.32");
        clearToast();
        dlg->AcceptBtn->click();
        EXPECT_EQ(toast(), QString(c.message)) << c.name;
        EXPECT_TRUE(dlg->isVisible()) << c.name;
        EXPECT_EQ(dlg->IPorDomain->text(), "127.0.0.32") << c.name;
    }
}

// In add mode the address is copied into the name as it is typed, for as long as the operator has
// not given a name. The test needs real key events for this: setText on the address leaves the
// name empty, which the refusal of an empty name relies on.
TEST_F(DeviceEditDialog, NameFollowsTheAddressUntilTheOperatorNamesTheDevice)
{
    auto dlg = open();
    QString typed;
    for (QChar ch : QStringLiteral("127.0.1")) {
        QTest::keyClick(dlg->IPorDomain, ch.toLatin1());
        typed += ch;
        EXPECT_EQ(dlg->DeviceName->text(), typed);
    }
    // A name that differs from the address counts as the operator's own, so the keys that follow
    // change only the address.
    dlg->DeviceName->setText("Gate");
    QTest::keyClicks(dlg->IPorDomain, ".5");
    EXPECT_EQ(dlg->DeviceName->text(), "Gate");
    EXPECT_EQ(dlg->IPorDomain->text(), "127.0.1.5");

    // Edit mode leaves the name alone.
    devices.insert(5, deviceRecord(5, 0, "127.0.0.31"));
    auto edit = open(5);
    // Both fields are emptied, so name and address agree again. Add mode would copy the typed
    // address in this state, and edit mode must not.
    edit->IPorDomain->clear();
    edit->DeviceName->clear();
    QTest::keyClicks(edit->IPorDomain, "127");
    EXPECT_EQ(edit->DeviceName->text(), "");
}

// Types each forbidden character after a valid name and expects the old name back together with
// the message. The keys at the end, a blank among them, are allowed: they must stay and leave the
// toast empty.
TEST_F(DeviceEditDialog, ForbiddenCharacterInTheNameIsUndone)
{
    auto dlg = open();
    for (QChar bad : DeviceFormRules::forbiddenNameCharacters()) {
        dlg->DeviceName->setText("ab");
        clearToast();
        QTest::keyClick(dlg->DeviceName, bad.toLatin1());
        EXPECT_EQ(dlg->DeviceName->text(), "ab") << bad.toLatin1();
        EXPECT_EQ(toast(), "Device name can't contains ?\\/*\"<>|'") << bad.toLatin1();
    }
    clearToast();
    QTest::keyClicks(dlg->DeviceName, "c d");
    EXPECT_EQ(dlg->DeviceName->text(), "abc d");
    EXPECT_EQ(toast(), "");
}

// A vendor chosen by hand sets its own port, and only vendor 1 brings up the rows for device type
// and channel number. The last two rows check that the port and the rows go back after vendor 1.
TEST_F(DeviceEditDialog, VendorSetsPortAndOnvifRows)
{
    const struct
    {
        int vendor;
        const char *port;
        bool onvifRows;
    } cases[] = {
        {2, "8000", false}, {3, "37777", false}, {1, "80", true}, {8, "34567", false}, {0, "34567", false},
    };
    auto dlg = open();
    for (const auto &c : cases) {
        // A port that none of the rows expects, so one that was not rewritten is noticed even
        // between the last two rows, which both want 34567.
        dlg->Port->setText("1");
        chooseVendor(*dlg, c.vendor);
        EXPECT_EQ(dlg->Port->text(), c.port) << c.vendor;
        EXPECT_EQ(dlg->comboBoxDeviceType->isVisible(), c.onvifRows) << c.vendor;
        EXPECT_EQ(dlg->lineEditChannelNum->isVisible(), c.onvifRows) << c.vendor;
        EXPECT_EQ(dlg->labelChannelNum->isVisible(), c.onvifRows) << c.vendor;
    }

    // In edit mode the stored values win: the port stays 4321 although choosing vendor 2 by hand
    // would give 8000, and the vendor can no longer be changed.
    devices.insert(5, deviceRecord(5, 0, "127.0.0.31", 2));
    auto edit = open(5);
    EXPECT_FALSE(edit->comboBoxVendor->isEnabled());
    EXPECT_EQ(edit->comboBoxVendor->currentData().toInt(), 2);
    EXPECT_EQ(edit->Port->text(), "4321");
}

// Types the number key by key, and a key that would leave the allowed range is dropped. Type 2
// takes nothing but 1, so 11 stays at 1. Type 1 goes up to 64, so 64 is kept whole while 65 stops
// at 6. A leading 0 is refused for type 0.
TEST_F(DeviceEditDialog, ChannelFieldFollowsTheDeviceType)
{
    const struct
    {
        int type;
        const char *typed;
        const char *kept;
    } cases[] = {
        {2, "1", "1"}, {2, "2", ""}, {2, "11", "1"}, {1, "64", "64"}, {1, "65", "6"}, {0, "0", ""}, {0, "12", "12"},
    };
    auto dlg = open();
    // Brings up the device type and channel rows, which other vendors keep hidden.
    chooseVendor(*dlg, 1);
    for (const auto &c : cases) {
        dlg->comboBoxDeviceType->setCurrentIndex(dlg->comboBoxDeviceType->findData(c.type));
        dlg->lineEditChannelNum->clear();
        QTest::keyClicks(dlg->lineEditChannelNum, c.typed);
        EXPECT_EQ(dlg->lineEditChannelNum->text(), c.kept) << c.type << " " << c.typed;
    }
}

// Saving with this button adds the device and then clears the form for the next one without
// closing the dialog. The vendor stays selected, while the port returns to 34567 and the user name
// to its default. The title and the button itself show that the dialog is still in add mode.
TEST_F(DeviceEditDialog, SaveAndContinueClearsTheFormAndKeepsTheVendor)
{
    auto dlg = open();
    chooseVendor(*dlg, 2);
    EXPECT_EQ(dlg->Port->text(), "8000");
    dlg->IPorDomain->setText("127.0.0.22");
    dlg->DeviceName->setText("Hik");
    dlg->SaveAndContinueBtn->click();
    ASSERT_EQ(libraryChanges().size(), 1);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->comboBoxVendor->currentData().toInt(), 2);
    EXPECT_EQ(dlg->Port->text(), "34567");
    EXPECT_EQ(dlg->DeviceName->text(), "");
    EXPECT_EQ(dlg->IPorDomain->text(), "");
    EXPECT_EQ(dlg->UserName->text(), "tirbo");
    EXPECT_EQ(dlg->windowTitle(), "Add Device");
    EXPECT_FALSE(dlg->SaveAndContinueBtn->isHidden());
}

TEST_F(DeviceEditDialog, EditFillsTheFormByLoginType)
{
    const struct
    {
        const char *name;
        int loginType;
        const char *address;
        int vendor;
        int selected; // data of the selected login entry
        // Null in the rows where the address field is hidden, whose label is then not compared.
        const char *label;
        // Which input fields must be visible for the record, checked one by one in the loop.
        bool address_, port, cloud, uuid, ipv6;
        bool loginTypeEnabled;
    } cases[] = {
        {"address", 0, "127.0.0.31", 0, 0, "IP:", true, true, false, false, false, true},
        {"number above 255 shows as domain", 0, "300.0.0.1", 0, 6, "Domain:", true, true, false, false, false, true},
        {"host name", 0, "cam.example", 8, 6, "Domain:", true, true, false, false, false, true},
        {"cloud serial", 2, "", 0, 2, nullptr, false, false, true, false, false, true},
        {"uuid", 4, "", 10, -1, nullptr, false, false, false, true, false, true},
        {"ipv6", 5, "::1", 9, 5, nullptr, false, true, false, false, true, true},
        {"other vendor", 0, "127.0.0.22", 2, 0, "IP:", true, true, false, false, false, false},
    };
    // One dialog for all: the form of one device must not leak into the next.
    auto dlg = std::make_unique<CDeviceEditDlg>();
    for (const auto &c : cases) {
        devices.insert(5, deviceRecord(5, c.loginType, c.address, c.vendor));
        // Calling show() on a visible dialog does nothing, so it is hidden first; only a new show
        // fills the form from the next record.
        dlg->hide();
        dlg->setDeviceId(5);
        dlg->show();
        EXPECT_EQ(dlg->windowTitle(), "Edit Device") << c.name;
        EXPECT_TRUE(dlg->SaveAndContinueBtn->isHidden()) << c.name;
        if (c.selected >= 0) {
            EXPECT_EQ(dlg->LoginType->currentData().toInt(), c.selected) << c.name;
        }
        if (c.label) {
            EXPECT_EQ(dlg->labelAddr->text(), c.label) << c.name;
        }
        EXPECT_EQ(dlg->IPorDomain->isVisible(), c.address_) << c.name;
        EXPECT_EQ(dlg->Port->isVisible(), c.port) << c.name;
        EXPECT_EQ(dlg->CloudID->isVisible(), c.cloud) << c.name;
        EXPECT_EQ(dlg->lineEditUUID->isVisible(), c.uuid) << c.name;
        EXPECT_EQ(dlg->lineEditIPV6Address->isVisible(), c.ipv6) << c.name;
        EXPECT_EQ(dlg->LoginType->isEnabled(), c.loginTypeEnabled) << c.name;
        EXPECT_EQ(dlg->DeviceName->text(), "Stored") << c.name;
        EXPECT_EQ(dlg->UserName->text(), "admin") << c.name;
        EXPECT_EQ(dlg->Password->text(), "secret") << c.name;
        EXPECT_EQ(dlg->Group->currentData().toInt(), 3) << c.name;
        if (c.uuid) {
            EXPECT_EQ(dlg->lineEditUUID->text(), "0123456789") << c.name;
        }
        if (c.ipv6) {
            EXPECT_EQ(dlg->lineEditIPV6Address->text(), c.address) << c.name;
        }
    }

    // After editing a UUID device, add mode shows the address rows again.
    devices.insert(5, deviceRecord(5, 4, "", 0));
    dlg->hide();
    // Leaves the dialog in the UUID layout, with address and port hidden, so that the switch to
    // add mode has something to undo.
    dlg->setDeviceId(5);
    dlg->show();
    dlg->hide();
    dlg->setDeviceId(-1);
    dlg->show();
    EXPECT_TRUE(dlg->IPorDomain->isVisible());
    EXPECT_TRUE(dlg->Port->isVisible());
    EXPECT_FALSE(dlg->lineEditUUID->isVisible());
    EXPECT_EQ(dlg->labelAddr->text(), "IP:");
    EXPECT_TRUE(dlg->comboBoxVendor->isEnabled());
}

// Changes what the operator can change and reads the saved record back. The channel counts 2 and 6
// and the device type 1 are not touched, and finding them again shows that the dialog edits the
// stored record and does not build a new one. A host name is sent as login type 0, as it is when
// adding.
TEST_F(DeviceEditDialog, EditWritesTheFormIntoTheRecord)
{
    const struct
    {
        const char *name;
        int loginType;
        const char *stored;
        std::function<void(CDeviceEditDlg &)> change;
        int loginTypeSent;
        const char *address;
        // Where the row edits no serial or UUID, the stored 0123456789 must survive. An edited
        // serial is stored as typed, abcdef0123, without the zero suffix that the add call
        // appends.
        const char *cloudId;
    } cases[] = {
        {"address", 0, "127.0.0.31", [](CDeviceEditDlg &d) { d.IPorDomain->setText("127.0.0.33"); }, 0, "127.0.0.33",
         "0123456789"},
        {"host name", 0, "cam.example", [](CDeviceEditDlg &d) { d.IPorDomain->setText("gate.example"); }, 0,
         "gate.example", "0123456789"},
        {"cloud serial", 2, "", [](CDeviceEditDlg &d) { d.CloudID->setText("abcdef0123"); }, 2, "", "abcdef0123"},
        {"ipv6", 5, "::1", [](CDeviceEditDlg &d) { d.lineEditIPV6Address->setText("::2"); }, 5, "::2", "0123456789"},
        // The UUID field is saved too, and the device stays a UUID login.
        {"uuid", 4, "", [](CDeviceEditDlg &d) { d.lineEditUUID->setText("UUID-NEW"); }, 4, "", "UUID-NEW"},
    };
    for (const auto &c : cases) {
        const qsizetype before = libraryChanges().size();
        devices.insert(5, deviceRecord(5, c.loginType, c.stored));
        auto dlg = open(5);
        c.change(*dlg);
        dlg->DeviceName->setText("Renamed");
        dlg->Password->setText("new");
        dlg->Group->setCurrentIndex(dlg->Group->findData(0));
        dlg->AcceptBtn->click();
        ASSERT_EQ(libraryChanges().size(), before + 1) << c.name << " " << toast().toStdString();
        EXPECT_EQ(dlg->result(), QDialog::Accepted) << c.name;
        // The handler put the sent record here, so these checks see just what the library was
        // given.
        const Halvo_DeviceInfo &r = devices[5];
        EXPECT_EQ(r.LoginType, c.loginTypeSent) << c.name;
        EXPECT_STREQ(r.Address, c.address) << c.name;
        EXPECT_STREQ(r.CloudID, c.cloudId) << c.name;
        EXPECT_STREQ(r.Name, "Renamed") << c.name;
        EXPECT_STREQ(r.Password, "new") << c.name;
        EXPECT_EQ(r.GroupID, 0) << c.name;
        EXPECT_EQ(r.AnalogChan, 2) << c.name;
        EXPECT_EQ(r.DigitalChan, 6) << c.name;
        EXPECT_EQ(r.DeviceType, 1) << c.name;
    }
}

// Vendor 9 has no entry in the list, yet saving without touching anything must write 9 back and
// not the vendor of some entry. A device of vendor 1 is opened first, so that its channel row is
// up and has to disappear for the next device.
TEST_F(DeviceEditDialog, EditKeepsAVendorTheListDoesNotOffer)
{
    CDeviceEditDlg dlg;
    devices.insert(4, deviceRecord(4, 0, "127.0.0.21", 1));
    dlg.setDeviceId(4);
    dlg.show();
    EXPECT_TRUE(dlg.lineEditChannelNum->isVisible());
    EXPECT_EQ(dlg.lineEditChannelNum->text(), "8");
    dlg.hide();

    devices.insert(5, deviceRecord(5, 0, "127.0.0.17", 9));
    dlg.setDeviceId(5);
    dlg.show();
    EXPECT_FALSE(dlg.lineEditChannelNum->isVisible());
    EXPECT_TRUE(dlg.LoginType->isEnabled());
    dlg.AcceptBtn->click();
    // Saving needs no change to the form, so the single call is the untouched record going back.
    ASSERT_EQ(libraryChanges().size(), 1) << toast().toStdString();
    EXPECT_EQ(devices[5].Vendor, 9);

    // Back in add mode a vendor of the list is chosen again.
    dlg.setDeviceId(-1);
    dlg.show();
    EXPECT_EQ(dlg.comboBoxVendor->currentIndex(), 0);
    EXPECT_TRUE(dlg.comboBoxVendor->isEnabled());
}

// None of these ids can be read, and none of them is -1, the value for add mode. So 0 and -2 must
// be treated as an edit that fails, not as a new device. The error shows on opening and again on
// saving, even with a form filled in correctly.
TEST_F(DeviceEditDialog, ReadErrorOfTheEditedDevice)
{
    for (int id : {99, 0, -2}) {
        clearToast();
        auto dlg = open(id);
        EXPECT_EQ(toast(), "Read Device Info Error!") << id;
        EXPECT_EQ(dlg->windowTitle(), "Edit Device") << id;
        dlg->DeviceName->setText("Cam");
        dlg->IPorDomain->setText("127.0.0.31");
        // Without this the message from opening would satisfy the check after the click.
        clearToast();
        dlg->AcceptBtn->click();
        EXPECT_EQ(toast(), "Read Device Info Error!") << id;
        EXPECT_TRUE(dlg->isVisible()) << id;
    }
    EXPECT_TRUE(libraryChanges().isEmpty()) << "neither an edit nor an add";
}

// Escape would close an ordinary QDialog. It is sent to the dialog and to a field, since a key
// that a field does not use travels up to the dialog. Neither may close it or save, while Enter in
// a field does the same as the accept button.
TEST_F(DeviceEditDialog, EscapeStaysAndEnterSaves)
{
    auto dlg = open();
    dlg->DeviceName->setText("Cam");
    dlg->IPorDomain->setText("127.0.0.31");
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg->IPorDomain, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(libraryChanges().isEmpty());
    QTest::keyClick(dlg->IPorDomain, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(libraryChanges().size(), 1);

    auto other = open();
    other->CancelBtn->click();
    EXPECT_EQ(other->result(), QDialog::Rejected);
}

// Makes 41 groups: the default one, 39 with short names and one with a name of 30 bytes. The
// longest name sets the width of the popup, and 30 bytes fall into the step from 26 to 35, hence
// 350.
TEST_F(DeviceEditDialog, GroupListAndItsPopupWidth)
{
    groups.clear();
    groups.append({0, "Default Group"});
    for (int i = 1; i < 40; ++i)
        groups.append({i, QByteArray("G") + QByteArray::number(i)});
    groups.append({77, QByteArray(30, 'w')});
    auto dlg = open();
    EXPECT_EQ(dlg->Group->count(), 41);
    EXPECT_EQ(dlg->Group->itemText(0), "Default Group");
    EXPECT_EQ(dlg->Group->currentIndex(), 0);
    // Minimum and maximum are equal, which fixes the width of the popup.
    EXPECT_EQ(dlg->Group->view()->minimumWidth(), 350);
    EXPECT_EQ(dlg->Group->view()->maximumWidth(), 350);
}

// With account type 1 a new device can be added only by its cloud serial: entry 2 is already
// selected, and neither the login type nor the group can be changed. The serial itself can be
// entered when adding but is locked when editing.
TEST_F(DeviceEditDialog, CloudAccountAddsByCloudSerial)
{
    accountType = 1;
    auto dlg = open();
    EXPECT_FALSE(dlg->Group->isEnabled());
    EXPECT_FALSE(dlg->LoginType->isEnabled());
    EXPECT_EQ(dlg->LoginType->currentData().toInt(), 2);
    EXPECT_TRUE(dlg->CloudID->isVisible());
    EXPECT_TRUE(dlg->CloudID->isEnabled());

    devices.insert(5, deviceRecord(5, 2, ""));
    auto edit = open(5);
    EXPECT_FALSE(edit->CloudID->isEnabled());
    EXPECT_FALSE(edit->LoginType->isEnabled());
}

// ----- the device IP dialog -----

namespace {

// Scripts the search entries and both address requests. Entries are kept under serial and MAC
// joined by an underscore. Any search key is resolved to device 5, so the answers that the tests
// raise carry the id 5. The handlers only accept a request; its outcome follows when the test
// calls raise(), which lets a test look at the dialog in between.
class DeviceIpDialog : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        auto &h = script().handlers;
        h.GetLanDeviceInfo = [this](const char *key, Halvo_LanDeviceInfo *out) {
            // Returns 0 for a key that the search did not bring in, the case in which setDevice
            // gives up.
            if (!lan.contains(key))
                return 0;
            *out = lan[key];
            return 1;
        };
        h.GetDeviceByID = [](const char *, Halvo_DeviceInfo *out) {
            *out = Halvo_DeviceInfo{};
            out->ID = 5;
            return 1;
        };
        h.GetDeviceInfo = [](int id, Halvo_DeviceInfo *out) {
            *out = Halvo_DeviceInfo{};
            out->ID = id;
            return 1;
        };
        h.GetAutoGetAddress = [this](int, Halvo_AddressChange *c) {
            // Keeps the dialog's own pointer, since the library answers by writing into this
            // record before it raises the event.
            autoRecord = c;
            return 1;
        };
        h.ModifyDeviceIP = [this](int, Halvo_AddressChange *c) {
            // Takes a copy, so the checks see the request as it was at the moment of sending.
            sent << *c;
            return 1;
        };
        lan.insert("SN1_00:11:22:33:44:01", entry("192.168.1.20", "255.255.255.0", "192.168.1.1", "00:11:22:33:44:01"));
        lan.insert("SN2_00:11:22:33:44:02", entry("127.0.0.41", "255.0.0.0", "127.0.0.1", "00:11:22:33:44:02"));
        clearToast();
    }

    // The entry's own serial is the same for each device. Lookups go by the map key, so nothing
    // here depends on it.
    static Halvo_LanDeviceInfo entry(const char *ip, const char *mask, const char *gateway, const char *mac)
    {
        Halvo_LanDeviceInfo e{};
        FixedText::write(e.IP, ip);
        FixedText::write(e.Mask, mask);
        FixedText::write(e.Gateway, gateway);
        FixedText::write(e.MAC, mac);
        FixedText::write(e.HostName, "host");
        FixedText::write(e.SerialNo, "SN");
        e.TcpPort = 34567;
        e.NetWord1 = 80;
        return e;
    }

    QMap<QByteArray, Halvo_LanDeviceInfo> lan;
    // Points into a record that the dialog handed over; null as long as no automatic address was
    // asked for.
    Halvo_AddressChange *autoRecord = nullptr;
    QList<Halvo_AddressChange> sent;
};

} // namespace

// No entry exists under SN9_00:11:22:33:44:09, so setDevice returns 0 and says why. A caller can
// take a result above 0 as leave to show the dialog.
TEST_F(DeviceIpDialog, DeviceTheSearchDidNotFind)
{
    CModifyDeviceIP dlg;
    EXPECT_EQ(dlg.setDevice("SN9", "00:11:22:33:44:09"), 0);
    EXPECT_EQ(toast(), "No information is available on the LAN");
}

// One dialog is given two devices in turn. The name and password typed for the first must be gone
// when the second is set, or they would be sent to a different device.
TEST_F(DeviceIpDialog, EachDeviceStartsWithTheDefaultUserAndNoPassword)
{
    CModifyDeviceIP dlg;
    EXPECT_EQ(dlg.windowTitle(), "Modify device IP");
    EXPECT_TRUE(dlg.lineEditMac->isHidden());
    EXPECT_TRUE(dlg.lineEditHttpPort->isHidden());
    ASSERT_GT(dlg.setDevice("SN1", "00:11:22:33:44:01"), 0);
    EXPECT_EQ(dlg.lineEditIPAddress->text(), "192.168.1.20");
    EXPECT_EQ(dlg.lineEditNetMask->text(), "255.255.255.0");
    EXPECT_EQ(dlg.lineEditDefaultGateWay->text(), "192.168.1.1");
    EXPECT_EQ(dlg.lineEditTcpPort->text(), "34567");
    EXPECT_EQ(dlg.lineEditMac->text(), "00:11:22:33:44:01");
    dlg.lineEditName->setText("admin");
    dlg.lineEditPassword->setText("first-device-secret");

    ASSERT_GT(dlg.setDevice("SN2", "00:11:22:33:44:02"), 0);
    EXPECT_EQ(dlg.lineEditIPAddress->text(), "127.0.0.41");
    EXPECT_EQ(dlg.lineEditName->text(), "tirbo");
    EXPECT_EQ(dlg.lineEditPassword->text(), "");
}

TEST_F(DeviceIpDialog, MaskAndGatewayAreCheckedBeforeSending)
{
    const struct
    {
        const char *ip;
        const char *mask;
        const char *gateway;
        const char *message; // null: sent
    } cases[] = {
        {"192.168.1.20", "255.255.0.255", "192.168.1.1", "SetSubMarkFailed"},
        {"192.168.1.20", "0.0.0.0", "192.168.1.1", "SetSubMarkFailed"},
        {"192.168.1.20", "", "192.168.1.1", "SetSubMarkFailed"},
        {"192.168.1.20", "255.255.255.0", "192.168.2.1", "SetGatewayFailed"},
        {"192.168.1.20", "255.255.255.255", "192.168.1.20", nullptr},
        {"192.168.1.20", "255.255.255.0", "192.168.1.254", nullptr},
        {"127.0.0.42", "255.0.0.0", "127.0.0.1", nullptr},
    };
    for (const auto &c : cases) {
        sent.clear();
        CModifyDeviceIP dlg;
        ASSERT_GT(dlg.setDevice("SN1", "00:11:22:33:44:01"), 0);
        dlg.lineEditIPAddress->setText(c.ip);
        dlg.lineEditNetMask->setText(c.mask);
        dlg.lineEditDefaultGateWay->setText(c.gateway);
        dlg.lineEditPassword->setText("pw");
        clearToast();
        dlg.toolButtonModify->click();
        if (c.message) {
            EXPECT_EQ(toast(), c.message) << c.ip << " " << c.mask << " " << c.gateway;
            // A refused form must not reach the library at all, since a change with a bad mask or
            // gateway could leave the device out of reach.
            EXPECT_TRUE(sent.isEmpty()) << c.mask << " " << c.gateway;
            continue;
        }
        ASSERT_EQ(sent.size(), 1) << c.mask << " " << c.gateway;
        // MAC, host name and port were not typed. They come from the search entry and have to go
        // out along with the new address.
        const Halvo_AddressChange &r = sent[0];
        EXPECT_STREQ(r.Lan.IP, c.ip);
        EXPECT_STREQ(r.Lan.Mask, c.mask);
        EXPECT_STREQ(r.Lan.Gateway, c.gateway);
        EXPECT_STREQ(r.Lan.MAC, "00:11:22:33:44:01");
        EXPECT_STREQ(r.Lan.HostName, "host");
        EXPECT_EQ(r.Lan.TcpPort, 34567);
        EXPECT_STREQ(r.UserName, "tirbo");
        EXPECT_STREQ(r.Password, "pw");
        EXPECT_EQ(r.Flag, 0);
        // A second press while the change runs sends nothing more.
        dlg.onbtnModifyIPAddress();
        // The slot is called directly because click() does nothing on a disabled button. The
        // running request itself has to stop the second one.
        EXPECT_EQ(sent.size(), 1);
    }
}

// The record is filled with a new address in every row, but the dialog may take it over only for
// result 1. For 0, -1 and the unknown 5 the old address must stay. The button is disabled while
// the request runs and comes back with any answer, so that the operator can try again.
TEST_F(DeviceIpDialog, AutomaticAddressAnswers)
{
    const struct
    {
        int result;
        const char *message;
        const char *ip;
    } cases[] = {
        {1, "Get ip success!", "10.1.2.7"},
        {0, "Please modify ip by hand!", "192.168.1.20"},
        {-1, "Get ip failed!", "192.168.1.20"},
        {5, "", "192.168.1.20"},
    };
    for (const auto &c : cases) {
        sent.clear();
        CModifyDeviceIP dlg;
        ASSERT_GT(dlg.setDevice("SN1", "00:11:22:33:44:01"), 0);
        // Reset for each row, because a pointer from the previous row would belong to a dialog
        // that is already gone.
        autoRecord = nullptr;
        dlg.toolButtonAutoGetAddress->click();
        ASSERT_NE(autoRecord, nullptr);
        EXPECT_FALSE(dlg.toolButtonAutoGetAddress->isEnabled()) << c.result;
        FixedText::write(autoRecord->Lan.IP, "10.1.2.7");
        FixedText::write(autoRecord->Lan.Mask, "255.255.255.0");
        FixedText::write(autoRecord->Lan.Gateway, "10.1.2.1");
        FixedText::write(autoRecord->HostMac, "02:00:00:00:00:20");
        clearToast();
        // The third value is the device id that the fixture hands out, and the last one is the
        // result. The second tells the two requests apart: 15 answers the automatic address and 16
        // the change.
        script().raise(1, 15, 5, 0, c.result);
        EXPECT_TRUE(dlg.toolButtonAutoGetAddress->isEnabled()) << c.result;
        EXPECT_EQ(toast(), c.message) << c.result;
        EXPECT_EQ(dlg.lineEditIPAddress->text(), c.ip) << c.result;
        if (c.result == 1) {
            EXPECT_EQ(dlg.lineEditDefaultGateWay->text(), "10.1.2.1");
            dlg.lineEditPassword->setText("pw");
            dlg.toolButtonModify->click();
            ASSERT_EQ(sent.size(), 1);
            // The host MAC came in with the automatic answer and must be kept for the change that
            // follows.
            EXPECT_STREQ(sent[0].HostMac, "02:00:00:00:00:20");
        }
    }
}

// Only result 1 closes the dialog. Any other answer leaves it open with the button enabled, ready
// for another try. Codes without a message in the table must show the general text for that code.
TEST_F(DeviceIpDialog, ChangeAnswers)
{
    const struct
    {
        int result;
        const char *message;
        bool closed;
    } cases[] = {
        {1, "Modify device's IP success!", true},
        {0, "Modify device's IP failed!The device isn't existing!", false},
        {-7, nullptr, false},
        {-12345, "Unknow Error", false},
    };
    for (const auto &c : cases) {
        CModifyDeviceIP dlg;
        ASSERT_GT(dlg.setDevice("SN1", "00:11:22:33:44:01"), 0);
        dlg.show();
        dlg.toolButtonModify->click();
        EXPECT_FALSE(dlg.toolButtonModify->isEnabled()) << c.result;
        // Emptied between the click and the answer, so the one log entry counted at the end was
        // written when the answer came in.
        clearRecords();
        clearToast();
        script().raise(1, 16, 5, 0, c.result);
        const QString expected = c.message ? QString(c.message) : ResultText::general(c.result);
        EXPECT_EQ(toast(), expected) << c.result;
        EXPECT_EQ(!dlg.isVisible(), c.closed) << c.result;
        EXPECT_TRUE(dlg.toolButtonModify->isEnabled()) << c.result;
        EXPECT_EQ(logs().size(), 1) << "the attempt is logged whatever its result: " << c.result;
    }
}

// ----- the address change without login -----

namespace {

// Tests the editor that changes an address through a single library call. The handler returns
// result at once, so no event has to be raised, and the toast, the signal and the fields can be
// checked right after the save.
class AddressEditor : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        script().handlers.ModifyIPWithoutLogin = [this](const char *, const char *, int, const char *, const char *,
                                                        const char *, const char *) { return result; };
        clearToast();
    }

    // Sets what the editor is given from outside before a save. The row comes back as the first
    // argument of ipSaved, and the key tells the library which device to change. User name and
    // password are left as the constructor set them.
    static void fill(CModifyIPWidget &w)
    {
        w.setRow(4);
        w.setDeviceKey("SN1_00:11:22:33:44:01");
        w.setIP("127.0.0.43");
        w.setPort(34567);
        w.setSubMask("255.0.0.0");
        w.setGateway("127.0.0.1");
    }

    // 1 accepts the change; the refusal test puts 0 and negative codes here.
    int result = 1;
};

} // namespace

// A successful save makes one library call with key, address, port, mask, gateway and login in
// this order, and then emits ipSaved once. The signal carries the port as it was sent, so for text
// that is no number both the call and the signal say 0.
TEST_F(AddressEditor, SavedChangeIsReported)
{
    const struct
    {
        const char *name;
        const char *port;
        int sentPort;
    } cases[] = {{"port", "8000", 8000}, {"port that is no number", "x", 0}, {"empty port", "", 0}};
    for (const auto &c : cases) {
        CModifyIPWidget w;
        EXPECT_EQ(w.objectName(), "ItemDelegateWidget");
        EXPECT_EQ(w.lineEditUserName->text(), "tirbo") << c.name;
        EXPECT_EQ(w.lineEditPassword->text(), "") << c.name;
        fill(w);
        w.lineEditPort->setText(c.port);
        w.lineEditPassword->setText("pw");
        QSignalSpy saved(&w, &CModifyIPWidget::ipSaved);
        // The script keeps the calls of earlier rows, so the row's own call is found by skipping
        // those counted here.
        const qsizetype before = script().callsTo("ModifyIPWithoutLogin").size();
        w.toolButtonOK->click();
        const auto calls = script().callsTo("ModifyIPWithoutLogin").mid(before);
        ASSERT_EQ(calls.size(), 1) << c.name;
        EXPECT_EQ(calls[0].args, args({text("SN1_00:11:22:33:44:01"), text("127.0.0.43"), num(c.sentPort),
                                       text("255.0.0.0"), text("127.0.0.1"), text("tirbo"), text("pw")}))
            << c.name;
        EXPECT_EQ(toast(), "Success!") << c.name;
        ASSERT_EQ(saved.size(), 1) << c.name;
        EXPECT_EQ(saved[0], (QVariantList{4, "127.0.0.43", c.sentPort, "255.0.0.0", "127.0.0.1"})) << c.name;
    }
}

// 0 and the negative codes are all refusals. ipSaved must not fire, since it would report an
// address that the device did not take, and the fields keep what was typed so that the save can be
// repeated.
TEST_F(AddressEditor, RefusalKeepsTheEditorWithoutASignal)
{
    for (int code : {0, -1, -7, HALVO_CLIENT_ERROR_DEVICE_NOTEXIST}) {
        result = code;
        CModifyIPWidget w;
        fill(w);
        w.lineEditPassword->setText("typed");
        QSignalSpy saved(&w, &CModifyIPWidget::ipSaved);
        clearToast();
        w.onSave();
        EXPECT_EQ(toast(), ResultText::general(code)) << code;
        EXPECT_TRUE(saved.isEmpty()) << code;
        EXPECT_EQ(w.ip(), "127.0.0.43") << code;
        EXPECT_EQ(w.lineEditPassword->text(), "typed") << code;
    }
    // The loop only compares the toast with ResultText itself; this pins the actual text for 0.
    EXPECT_EQ(ResultText::general(0), "Unknow Error");
}

// Keys are typed one by one into fields that hold their three dots from the start, so an
// unfinished address reads like 30... and not 30. A digit that would take a number above 255 is
// dropped: 300 keeps 30 and 256 keeps 25. Letters are skipped, so 1a2 gives 12.
TEST_F(AddressEditor, AddressFieldsTakeOnlyNumbersUpTo255)
{
    const struct
    {
        const char *typed;
        const char *text;
    } cases[] = {
        {"192.168.1.20", "192.168.1.20"}, {"300", "30..."}, {"256", "25..."},
        {"255.255.0.0", "255.255.0.0"},   {"1a2", "12..."},
    };
    for (const auto &c : cases) {
        CModifyIPWidget w;
        for (QLineEdit *field : {w.lineEditIP, w.lineEditSubMask, w.lineEditGateway}) {
            field->clear();
            // The dots remain in an emptied field, so the cursor is put in front of the first
            // number before typing.
            field->setCursorPosition(0);
            QTest::keyClicks(field, c.typed);
            EXPECT_EQ(field->text(), c.text) << c.typed << " in " << field->objectName().toStdString();
        }
    }
}

// Leaves both requests running while the dialog is destroyed. The library still holds plain
// pointers to their records, so each record must live until its own answer has come in and must
// not end with the dialog. The test then writes through both pointers and raises the answers as
// the library would.
TEST_F(DeviceIpDialog, RecordsOfARunningRequestOutliveTheDialog)
{
    Halvo_AddressChange *changeRecord = nullptr;
    // Replaces the fixture's handler, which keeps a copy, because here the address of the dialog's
    // record is needed.
    script().handlers.ModifyDeviceIP = [&changeRecord](int, Halvo_AddressChange *c) {
        changeRecord = c;
        return 1;
    };
    {
        CModifyDeviceIP dlg;
        ASSERT_GT(dlg.setDevice("SN1", "00:11:22:33:44:01"), 0);
        dlg.toolButtonAutoGetAddress->click();
        dlg.toolButtonModify->click();
    }
    ASSERT_NE(autoRecord, nullptr);
    ASSERT_NE(changeRecord, nullptr);
    // The library still writes into both records after the dialog went.
    FixedText::write(autoRecord->Lan.IP, "10.1.2.7");
    script().raise(1, 15, 5, 0, 1);
    // Touched after the first answer, since the end of the automatic request may release only its
    // own record and not this one.
    changeRecord->Flag = 1;
    EXPECT_STREQ(changeRecord->Lan.MAC, "00:11:22:33:44:01");
    script().raise(1, 16, 5, 0, 1);
    // Carries out pending deleteLater() calls now, because no event loop runs in this test that
    // would do it later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
