// The PTZ port page on the fake host: both ports' protocols from the
// device's lists, the line settings, the address clamp and what goes back
// for values the lists do not know.
#include "CPTZConfig.h"
#include "CameraPageFields.h"
#include "CameraPageHarness.h"
#include "FixedText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <climits>

namespace {

constexpr int Function = 19;
constexpr int Type = CPTZConfig::Type;
constexpr int Length = CPTZConfig::Length;
// The offsets fit together without gaps: 64 line entries of 60 bytes run from 3084 to 6924, where
// port 0's name list starts with a 4-byte count, and room for 100 names of 32 bytes ends at 10128,
// the start of port 1's entries. Another 64 entries end at 13968, port 1's name list. If one
// offset changes, the others need checking too.
constexpr size_t Entries[2] = {3084, 10128};
constexpr size_t NameLists[2] = {6924, 13968};

// The settings of one port on one channel, used both to fill a record and to hold what was read
// back. The protocol is a bare pointer, so its text must outlive the Line.
struct Line
{
    const char *protocol;
    int address, dataBits, stopBits, parity, baud;
};

struct Ptz
{
    QByteArray r = QByteArray(Length, '\0');
    uint8_t *p() { return reinterpret_cast<uint8_t *>(r.data()); }
    Ptz &line(int port, int ch, const Line &l)
    {
        // Channels count from 0 and an entry takes 60 bytes, so port 0, channel 1 starts at 3084 +
        // 60 = 3144. Bytes 36 to 43 of the entry lie between address and data bits and are not
        // written here.
        const size_t e = Entries[port] + size_t(ch) * 60;
        RecordField::setText(p(), Length, e, 32, QString::fromUtf8(l.protocol));
        RecordField::setInt32(p(), Length, e + 32, l.address);
        RecordField::setInt32(p(), Length, e + 44, l.dataBits);
        RecordField::setInt32(p(), Length, e + 48, l.stopBits);
        RecordField::setInt32(p(), Length, e + 52, l.parity);
        RecordField::setInt32(p(), Length, e + 56, l.baud);
        return *this;
    }
    // INT_MIN stands for "use the size of the list", which leaves other negative numbers free for
    // a test that needs a wrong count, such as -7 over a list with one name.
    Ptz &names(int port, const QStringList &list, int count = INT_MIN)
    {
        RecordField::setInt32(p(), Length, NameLists[port], count == INT_MIN ? int(list.size()) : count);
        for (int i = 0; i < list.size(); ++i)
            RecordField::setText(p(), Length, NameLists[port] + 4 + size_t(i) * 32, 32, list[i]);
        return *this;
    }
};

Line lineAt(const QByteArray &r, int port, int ch)
{
    const auto *p = reinterpret_cast<const uint8_t *>(r.constData());
    const size_t e = Entries[port] + size_t(ch) * 60;
    // The returned Line points into this static buffer, so its protocol is valid until the next
    // lineAt() call. Compare the text of one result before asking for another.
    static QByteArray name;
    name = RecordField::getText(p, Length, e, 32).toUtf8();
    return {name.constData(),
            RecordField::getInt32(p, Length, e + 32),
            RecordField::getInt32(p, Length, e + 44),
            RecordField::getInt32(p, Length, e + 48),
            RecordField::getInt32(p, Length, e + 52),
            RecordField::getInt32(p, Length, e + 56)};
}

class PTZConfigTest : public CameraPageHarness
{
protected:
    QWidget *show(const QByteArray &record, int ch = 1) { return showPage(Function, Type, record, ch); }
    // Port 0's controls are named as given, port 1's carry "485".
    QComboBox *combo(const char *name, int port = 0)
    {
        return window().page(Function)->findChild<QComboBox *>(QLatin1String(name) + (port ? "485" : ""));
    }
    QLineEdit *address(int port = 0)
    {
        return window().page(Function)->findChild<QLineEdit *>(port ? "lineEditAddress485" : "lineEditAddress");
    }
    QByteArray apply() { return applyPage(Function, Type); }
};

TEST_F(PTZConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
    c.channel = 2;
    c.ownedFields = camerafields::ptz;
    for (uint32_t seed : {9u, 31u, 777u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(PTZConfigTest, BothPortsShowTheirEntryAndSaveItBack)
{
    // The names and count build the record, the strings from protocol to address are what the
    // widgets must show after the read, and saved is what an Apply without edits must write.
    struct Case
    {
        const char *name;
        Line line;
        QStringList names;
        int count;
        QString protocol, baud, dataBits, stopBits, parity, address; // empty: no current item
        Line saved;
    };
    const QStringList three = {"NONE", "PELCOD", "PELCOP"};
    // The parity texts follow the stored number: 0 None, 1 Odd, 2 Even, 3 Mark, 4 Space. A number
    // missing from its list, such as baud 14400, shows no item and goes back unchanged. An unknown
    // protocol differs: with names offered, VISCA falls back to the first one and NONE is saved;
    // with an empty list PELCOD stays. Addresses are clamped on loading, 300 to 255 and -5 to 1,
    // while 0 stays 0.
    const Case cases[] = {
        {"listed values",
         {"PELCOP", 7, 8, 2, 2, 115200},
         three,
         INT_MIN,
         "PELCOP",
         "115200",
         "8",
         "2",
         "Even",
         "7",
         {"PELCOP", 7, 8, 2, 2, 115200}},
        {"a name not offered",
         {"VISCA", 1, 5, 1, 4, 1200},
         three,
         INT_MIN,
         "NONE",
         "1200",
         "5",
         "1",
         "Space",
         "1",
         {"NONE", 1, 5, 1, 4, 1200}},
        {"the last of equal names",
         {"B", 1, 8, 1, 0, 9600},
         {"A", "B", "B"},
         INT_MIN,
         "B",
         "9600",
         "8",
         "1",
         "None",
         "1",
         {"B", 1, 8, 1, 0, 9600}},
        {"values no list has",
         {"PELCOD", 0, 0, 3, 9, 14400},
         three,
         INT_MIN,
         "PELCOD",
         "",
         "",
         "",
         "",
         "0",
         {"PELCOD", 0, 0, 3, 9, 14400}},
        {"no names",
         {"PELCOD", 300, 7, 1, 1, 4800},
         {},
         0,
         "",
         "4800",
         "7",
         "1",
         "Odd",
         "255",
         {"PELCOD", 255, 7, 1, 1, 4800}},
        {"a negative count",
         {"A", -5, 6, 1, 3, 2400},
         {"A"},
         -7,
         "",
         "2400",
         "6",
         "1",
         "Mark",
         "1",
         {"A", 1, 6, 1, 3, 2400}},
    };
    for (const Case &k : cases) {
        for (int port : {0, 1}) {
            Ptz rec;
            // The other port gets its own list and line named OTHER, so a page that mixed up the
            // two ports would show or save the wrong name.
            rec.names(port, k.names, k.count).names(1 - port, {"OTHER"}).line(port, 1, k.line);
            rec.line(1 - port, 1, {"OTHER", 3, 8, 1, 0, 9600});
            show(rec.r);
            // A negative count must give an empty box although a name follows it in the record;
            // INT_MIN is excepted because names() has turned it into the real size.
            EXPECT_EQ(items(combo("comboBoxProtocol", port)),
                      k.count < 0 && k.count != INT_MIN ? QStringList() : k.names)
                << k.name;
            EXPECT_EQ(combo("comboBoxProtocol", port)->currentText(), k.protocol) << k.name << " port " << port;
            EXPECT_EQ(combo("comboBoxBaudRate", port)->currentText(), k.baud) << k.name << " port " << port;
            EXPECT_EQ(combo("comboBoxDataBits", port)->currentText(), k.dataBits) << k.name << " port " << port;
            EXPECT_EQ(combo("comboBoxStopBits", port)->currentText(), k.stopBits) << k.name << " port " << port;
            EXPECT_EQ(combo("comboBoxPartity", port)->currentText(), k.parity) << k.name << " port " << port;
            EXPECT_EQ(address(port)->text(), k.address) << k.name << " port " << port;
            const QByteArray r = apply();
            // ASSERT ends the test on a wrong size, so the lineAt() calls below do not read
            // offsets beyond a record that is too short.
            ASSERT_EQ(r.size(), Length) << k.name;
            const Line s = lineAt(r, port, 1);
            EXPECT_STREQ(s.protocol, k.saved.protocol) << k.name << " port " << port;
            EXPECT_EQ(s.address, k.saved.address) << k.name << " port " << port;
            EXPECT_EQ(s.dataBits, k.saved.dataBits) << k.name << " port " << port;
            EXPECT_EQ(s.stopBits, k.saved.stopBits) << k.name << " port " << port;
            EXPECT_EQ(s.parity, k.saved.parity) << k.name << " port " << port;
            EXPECT_EQ(s.baud, k.saved.baud) << k.name << " port " << port;
            EXPECT_STREQ(lineAt(r, 1 - port, 1).protocol, "OTHER");
        }
    }
}

TEST_F(PTZConfigTest, EditsReachTheRightPortAndAddressesAreClamped)
{
    Ptz rec;
    rec.names(0, {"NONE", "PELCOD"}).names(1, {"NONE", "PELCOD", "VISCA"});
    rec.line(0, 1, {"NONE", 1, 8, 1, 0, 9600}).line(1, 1, {"NONE", 1, 8, 1, 0, 9600});
    show(rec.r);
    // The clamp acts as soon as the text is set. Numbers above 255 become 255 and negative ones 1,
    // but 0 is kept; a text that is no number stays in the field until it is saved.
    const struct
    {
        QString typed, shown;
    } addresses[] = {{"300", "255"}, {"-5", "1"}, {"0", "0"},     {"255", "255"},
                     {"12", "12"},   {"x", "x"},  {"9999", "255"}};
    for (const auto &a : addresses) {
        address(0)->setText(a.typed);
        EXPECT_EQ(address(0)->text(), a.shown) << a.typed.toStdString();
        address(1)->setText(a.typed);
        EXPECT_EQ(address(1)->text(), a.shown) << a.typed.toStdString();
    }
    EXPECT_EQ(address(0)->maxLength(), 4);
    address(0)->setText("x");
    address(1)->setText("17");
    // The edits are split between the ports, so the untouched fields count as well: port 0 must
    // keep baud 9600 and port 1 its 8 data bits.
    combo("comboBoxProtocol", 1)->setCurrentText("VISCA");
    combo("comboBoxBaudRate", 1)->setCurrentText("38400");
    combo("comboBoxDataBits", 0)->setCurrentText("6");
    combo("comboBoxPartity", 1)->setCurrentText("Odd");
    const QByteArray r = apply();
    const Line ptz = lineAt(r, 0, 1);
    EXPECT_STREQ(ptz.protocol, "NONE");
    EXPECT_EQ(ptz.address, 0) << "an address that is no number is saved as 0";
    EXPECT_EQ(ptz.dataBits, 6);
    EXPECT_EQ(ptz.baud, 9600);
    const Line rs485 = lineAt(r, 1, 1);
    EXPECT_STREQ(rs485.protocol, "VISCA");
    // Compares the whole 32-byte field of channel 1, at 10128 + 60 = 10188: VISCA and then 27 zero
    // bytes, so leftovers behind the name would be noticed.
    EXPECT_EQ(QByteArray(r.constData() + Entries[1] + 60, 32), QByteArray("VISCA").leftJustified(32, '\0'));
    EXPECT_EQ(rs485.address, 17);
    EXPECT_EQ(rs485.baud, 38400);
    EXPECT_EQ(rs485.parity, 1);
    EXPECT_EQ(rs485.dataBits, 8);

    // OK sends and leaves; Cancel leaves without sending.
    host().forget();
    buttonByText(window().page(Function), "OK")->click();
    settle();
    EXPECT_EQ(host().writes().size(), 1);
    EXPECT_FALSE(window().page(Function)->isVisible());
    show(rec.r);
    host().forget();
    buttonByText(window().page(Function), "Cancel")->click();
    settle();
    EXPECT_TRUE(host().writes().isEmpty());
}

TEST_F(PTZConfigTest, AFailedReadLeavesOnlyCancel)
{
    // The result must be set before show(), because opening the page is what triggers the read; 0
    // stands for a failed one.
    host().readResult = 0;
    show(Ptz().r);
    QWidget *page = window().page(Function);
    EXPECT_FALSE(buttonByText(page, "Apply")->isEnabled());
    EXPECT_FALSE(buttonByText(page, "OK")->isEnabled());
    EXPECT_TRUE(buttonByText(page, "Cancel")->isEnabled());
}

} // namespace
