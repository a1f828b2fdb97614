// The serial port page on the fake host: the offered functions, the line
// settings by index and by text, and what goes back for values it does not
// know.
#include "ConfigPageHarness.h"
#include "FixedText.h"
#include "cuartconfig.h"

#include <QComboBox>
#include <QToolButton>

#include <climits>
#include <cstring>

namespace {

// Drives the serial port page through the fake host and checks what it shows and what it writes
// back. Each test builds a record from a Line with uartRecord(), stores it on the host and opens
// the page through show(), so the page reads it by its normal path. The tests then compare the
// combo boxes, or press a button and take the last written record from saved(). Writes pile up on
// the host, so a test must call forget() before it looks for the effect of its next click.
constexpr int Function = 21;
constexpr int Length = cuartconfig::Length;

struct Line
{
    const char *function;
    int dataBits, stopBits, parity, baud;
    QStringList names;
    int count = INT_MIN; // as written; INT_MIN: the number of names
};

// Lays out the parts the page reads: the chosen function as text in bytes 0 to 31, four integers
// from byte 36 to 51, the name count at 104 and the names in slots of 32 bytes from 108. Name 2
// therefore starts at 108 + 2 * 32 = 172. At most 100 names are written, while the count may claim
// any number, which lets a case store a count that disagrees with its list.
QByteArray uartRecord(const Line &l)
{
    QByteArray r(Length, '\0');
    auto *p = reinterpret_cast<uint8_t *>(r.data());
    std::memset(p, 0, 32);
    RecordField::setText(p, Length, 0, 32, QString::fromUtf8(l.function));
    RecordField::setInt32(p, Length, 36, l.dataBits);
    RecordField::setInt32(p, Length, 40, l.stopBits);
    RecordField::setInt32(p, Length, 44, l.parity);
    RecordField::setInt32(p, Length, 48, l.baud);
    RecordField::setInt32(p, Length, 104, l.count != INT_MIN ? l.count : int(l.names.size()));
    for (int i = 0; i < l.names.size() && i < 100; ++i) {
        std::memset(p + 108 + i * 32, 0, 32);
        RecordField::setText(p, Length, 108 + size_t(i) * 32, 32, l.names[i]);
    }
    return r;
}

class UartConfigTest : public confharness::ConfigPageHarness
{
protected:
    // The record has to be on the host before open(), since opening is what reads it. A page still
    // visible from an earlier case is sent back to the panel first, so that open() shows it again.
    QWidget *show(const QByteArray &record)
    {
        host().setRecord(1, -1, 67, record);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, -1);
        return open(Function);
    }
    QComboBox *combo(const char *name) { return window().page(Function)->findChild<QComboBox *>(name); }
    QToolButton *button(const char *text) { return buttonByText(window().page(Function), text); }
    // Returns the newest write of type 67, or an empty array when there was none, which is how the
    // Cancel check tells that nothing was saved.
    QByteArray saved()
    {
        QByteArray last;
        for (const auto &w : host().writes())
            if (w.type == 67)
                last = w.record;
        return last;
    }
    static QStringList items(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
};

TEST_F(UartConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, 67, Length);
    c.channel = -1;
    // The page may change only these bytes: the function text, and 16 bytes from 36 that hold the
    // four integers. The name count and the names must come back untouched.
    c.ownedFields = [](int) { return confharness::Fields{{0, 32}, {36, 16}}; };
    for (uint32_t seed : {3u, 11u, 2024u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(UartConfigTest, TheFormShowsTheRecord)
{
    struct Case
    {
        const char *name;
        Line line;
        QStringList functions;
        QString function, baud, dataBits, stopBits, parity; // empty: no current item
    };
    const Case cases[] = {
        {"three offered names",
         {"GPS", 8, 1, 2, 115200, {"None", "GPS", "Ranging"}},
         {"None", "GPS", "Ranging"},
         "GPS",
         "115200",
         "8",
         "1",
         "Even"},
        {"values the lists do not have",
         {"Unlisted", 9, 3, 5, 14400, {"None", "GPS"}},
         {"None", "GPS"},
         "",
         "",
         "",
         "",
         ""},
        {"the lowest values", {"None", 5, 2, 4, 1200, {"None"}}, {"None"}, "None", "1200", "5", "2", "Space"},
        {"a count beyond the room", {"A", 8, 1, 0, 9600, {"A", "B"}, 5000}, {}, "A", "9600", "8", "1", "None"},
        {"a negative count", {"A", 8, 1, 0, 9600, {"A"}, -3}, {}, "", "9600", "8", "1", "None"},
    };
    for (const Case &k : cases) {
        show(uartRecord(k.line));
        QComboBox *f = combo("comboBoxFunction");
        // Here the count says 5000 but only two names were written, so just the length of the list
        // and its first name are compared.
        if (k.line.count > 100) {
            EXPECT_EQ(f->count(), 100) << k.name << ": the count is held to the room of the list";
            EXPECT_EQ(f->itemText(0), "A");
        } else {
            EXPECT_EQ(items(f), k.functions) << k.name;
        }
        EXPECT_EQ(f->currentText(), k.function) << k.name;
        EXPECT_EQ(combo("comboBoxBaudRate")->currentText(), k.baud) << k.name;
        EXPECT_EQ(combo("comboBoxDataBits")->currentText(), k.dataBits) << k.name;
        EXPECT_EQ(combo("comboBoxStopBits")->currentText(), k.stopBits) << k.name;
        EXPECT_EQ(combo("comboBoxPartity")->currentText(), k.parity) << k.name;
    }
}

TEST_F(UartConfigTest, EditsAreSavedAndUnknownValuesGoBackAsRead)
{
    show(uartRecord({"Unlisted", 9, 3, 7, 14400, {"None", "GPS", "Ranging"}}));
    button("Apply")->click();
    settle();
    QByteArray r = saved();
    ASSERT_EQ(r.size(), Length);
    const auto *p = reinterpret_cast<const uint8_t *>(r.constData());
    EXPECT_EQ(RecordField::getText(p, Length, 0, 32), "Unlisted");
    EXPECT_EQ(RecordField::getInt32(p, Length, 36), 9);
    EXPECT_EQ(RecordField::getInt32(p, Length, 40), 3);
    EXPECT_EQ(RecordField::getInt32(p, Length, 44), 7);
    EXPECT_EQ(RecordField::getInt32(p, Length, 48), 14400);

    // Drops the write made by Apply, so that saved() can only find the one made by OK.
    host().forget();
    combo("comboBoxFunction")->setCurrentText("Ranging");
    combo("comboBoxBaudRate")->setCurrentText("38400");
    combo("comboBoxDataBits")->setCurrentText("7");
    combo("comboBoxStopBits")->setCurrentText("2");
    combo("comboBoxPartity")->setCurrentText("Odd");
    button("OK")->click();
    settle();
    r = saved();
    ASSERT_EQ(r.size(), Length);
    p = reinterpret_cast<const uint8_t *>(r.constData());
    // Compares the whole field, 7 letters and 25 zero bytes, so leftovers behind the shorter name
    // would fail too.
    EXPECT_EQ(QByteArray(r.constData(), 32), QByteArray("Ranging").leftJustified(32, '\0'));
    EXPECT_EQ(RecordField::getInt32(p, Length, 36), 7);
    EXPECT_EQ(RecordField::getInt32(p, Length, 40), 2);
    // Parity is stored as its position in the list: "Odd" is 1 here, as "Even" was shown for 2
    // above.
    EXPECT_EQ(RecordField::getInt32(p, Length, 44), 1);
    EXPECT_EQ(RecordField::getInt32(p, Length, 48), 38400);
    EXPECT_FALSE(window().page(Function)->isVisible()) << "OK returns to the panel";

    host().forget();
    show(uartRecord({"GPS", 8, 1, 0, 9600, {"GPS"}}));
    button("Cancel")->click();
    settle();
    EXPECT_TRUE(saved().isEmpty());
}

} // namespace
