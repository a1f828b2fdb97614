// The channel mode page on the fake host: the mode table's columns and
// cells, the playback numbers, and a custom assignment by the per-channel
// switches with the analog block at the start and the mode's limits.
#include "CChannelModeConfig.h"
#include "CChnDAModeWnd.h"
#include "CameraPageFields.h"
#include "CameraPageHarness.h"
#include "FixedText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

#include <vector>

namespace {

// Tests the page with records built by Modes: a table of modes, each with a count per resolution,
// and for each mode the limits of a custom assignment. click() chooses a mode, the per-channel
// switches then move the border between analog and digital channels, and switches() turns their
// state into short texts to compare. The custom part needs ability 10, which show() has to set
// before the page opens. Analog channels always come first, so one number describes an assignment.
constexpr int Function = 41;
constexpr int Type = CChannelModeConfig::Type;
constexpr int Length = CChannelModeConfig::Length;

// Builds a record in chained calls. The number of modes is at 132 and the modes follow at 136 with
// 64 bytes each; the custom limits start at 2264 with 76 bytes per mode. mode() and custom() only
// ever raise the numbers at 132 and 2260, so modes can be given in any order.
struct Modes
{
    QByteArray r = QByteArray(Length, '\0');
    uint8_t *p() { return reinterpret_cast<uint8_t *>(r.data()); }
    Modes &set(size_t offset, int32_t v)
    {
        RecordField::setInt32(p(), Length, offset, v);
        return *this;
    }
    Modes &byte(size_t offset, uint8_t v)
    {
        r[qsizetype(offset)] = char(v);
        return *this;
    }
    // Mode m with counts {byte, count}.
    Modes &mode(int m, std::initializer_list<std::pair<int, int>> counts)
    {
        set(132, std::max(m + 1, RecordField::getInt32(p(), Length, 132)));
        // Slot 35 of mode 1 is at 136 + 64 + 35 = 235. Slots from 32 on hold the analog
        // counterparts of those below: 0 and 32 are both shown as D1, 20 and 52 both as 4K_N.
        for (auto [b, n] : counts)
            byte(136 + size_t(m) * 64 + size_t(b), uint8_t(n));
        return *this;
    }
    Modes &custom(int m, std::initializer_list<int> allowed, int maxDigital, int maxAnalog, int switches)
    {
        // For mode 1 this is 2340. An allowed count a is marked at c + a - 1, so 8 channels set
        // byte 2347 and a count of 0 must not be passed.
        const size_t c = 2264 + size_t(m) * 76;
        for (int a : allowed)
            byte(c + size_t(a) - 1, 1);
        set(2260, std::max(m, RecordField::getInt32(p(), Length, 2260)));
        // The most digital channels, the most analog channels and the number of switches follow
        // the 64 marks in this order.
        return set(c + 64, maxDigital).set(c + 68, maxAnalog).set(c + 72, switches);
    }
};

// Binds the shared harness to the mode page. Its record belongs to the whole device, which is why
// channel -1 is used for the abilities as well as for the record.
class ChannelModeConfigTest : public CameraPageHarness
{
protected:
    CChannelModeConfig *show(const QByteArray &record, std::initializer_list<int> abilities = {})
    {
        QByteArray ability(204, '\0');
        for (int k : abilities)
            ability[k] = 1;
        host().setRecord(1, -1, 0, ability);
        return qobject_cast<CChannelModeConfig *>(showPage(Function, Type, record, -1));
    }
    CChannelModeConfig *page() { return qobject_cast<CChannelModeConfig *>(window().page(Function)); }
    // Asks relative to the page, so the answer does not depend on whether the window itself is on
    // the screen.
    bool visible(const char *name) { return page()->findChild<QWidget *>(name)->isVisibleTo(page()); }
    QStringList titles()
    {
        QStringList out;
        for (int c = 0; c < page()->model()->columnCount(); ++c)
            out << page()->model()->horizontalHeaderItem(c)->text();
        return out;
    }
    // Calls the page's handler directly with a model index, without a mouse event or a visible
    // table.
    void click(int row, int column = 1) { page()->onClickedDevicesTable(page()->model()->index(row, column)); }
    // Labels of switches 1..count, with a "*" where the switch offers its button.
    QStringList switches(int count)
    {
        QStringList out;
        for (int k = 1; k <= count; ++k) {
            // A switch that does not exist gives "-", so a missing one shows up as a difference in
            // the list and not as a null access.
            CChnDAModeWnd *s = page()->channelSwitch(k);
            out << (s ? s->channelText() + (s->switchVisible() ? "*" : "") : QString("-"));
        }
        return out;
    }
};

TEST_F(ChannelModeConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
    c.channel = -1;
    c.ownedFields = camerafields::channelMode;
    for (uint32_t seed : {4u, 40u, 400u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

// A column is present as soon as one mode has a count in it, and a mode without that count shows a
// dot. With both sides present the analog columns come first and a blank column separates them
// from the digital ones. The first column carries the check mark of the stored mode.
TEST_F(ChannelModeConfigTest, TheTableShowsThePresentColumnsAndTheStoredMode)
{
    struct Case
    {
        const char *name;
        Modes modes;
        QStringList titles;
        bool analogTitle, digitalTitle;
        QStringList row1;
    };
    std::vector<Case> cases;
    cases.push_back({"digital only",
                     Modes().mode(0, {{3, 8}, {13, 2}}).mode(1, {{0, 16}}).set(2184, 1),
                     {" ", "1080P", "D1", "4M"},
                     false,
                     true,
                     {"", ".", "16", "."}});
    cases.push_back({"analog only",
                     Modes().mode(0, {{35, 4}}).mode(1, {{32, 8}, {52, 1}}).set(2184, 1),
                     {" ", "AHDH", "D1", "4K_N"},
                     true,
                     false,
                     {"", ".", "8", "1"}});
    cases.push_back({"both sides",
                     Modes().mode(0, {{44, 4}, {2, 2}}).mode(1, {{33, 1}, {20, 3}}).set(2184, 0),
                     {" ", "AHDNH", "AHDL", " ", "720P", "4K_N"},
                     true,
                     true,
                     {"", ".", "1", "", ".", "3"}});
    for (const Case &k : cases) {
        show(k.modes.r);
        EXPECT_EQ(titles(), k.titles) << k.name;
        EXPECT_EQ(visible("labelVirtualChannel"), k.analogTitle) << k.name;
        EXPECT_EQ(visible("labelNetChannel"), k.digitalTitle) << k.name;
        QStringList row;
        for (int c = 0; c < page()->model()->columnCount(); ++c)
            row << page()->model()->item(1, c)->text();
        EXPECT_EQ(row, k.row1) << k.name;
        const int stored =
            RecordField::getInt32(reinterpret_cast<const uint8_t *>(k.modes.r.constData()), Length, 2184);
        for (int m = 0; m < 2; ++m)
            EXPECT_EQ(page()->model()->item(m, 0)->checkState(), m == stored ? Qt::Checked : Qt::Unchecked) << k.name;
        EXPECT_EQ(page()->model()->item(0, 0)->isCheckable(), true);
        EXPECT_EQ(page()->model()->item(0, 0)->isEditable(), false);
    }
    // More modes than the table has room for are held to 32 rows.
    show(Modes().mode(0, {{3, 1}}).set(132, 500).r);
    EXPECT_EQ(page()->model()->rowCount(), 32);
}

// Slot 6 holds the largest number and slot 38 the default one, and byte 0 of the record tells
// whether they are present. The default is shown only beside a largest number other than 0 and
// only if it differs from it, so 4 and 4 show one number.
TEST_F(ChannelModeConfigTest, PlaybackNumbersFollowTheChosenMode)
{
    struct Case
    {
        uint8_t present, max, def;
        bool maxShown, defaultShown;
    };
    const Case cases[] = {
        {1, 4, 2, true, true}, {1, 4, 4, true, false}, {0, 4, 2, false, false}, {1, 0, 2, false, false}};
    for (const Case &k : cases) {
        Modes m;
        m.byte(0, k.present).mode(0, {{3, 1}}).mode(1, {{3, 2}, {6, k.max}, {38, k.def}});
        show(m.r);
        // Mode 0 is the stored one and has no playback numbers, so the labels can get theirs only
        // from this choice.
        click(1);
        EXPECT_EQ(visible("labelPlayback"), k.maxShown) << int(k.max) << "/" << int(k.def);
        EXPECT_EQ(visible("labelPlaybackDefaultNum"), k.defaultShown) << int(k.max) << "/" << int(k.def);
        if (k.maxShown) {
            EXPECT_EQ(page()->findChild<QLabel *>("labelPlsybackNum")->text(), QString::number(k.max));
        }
        if (k.defaultShown) {
            EXPECT_EQ(page()->findChild<QLabel *>("labelPlaybackDefaultNum")->text(), QString::number(k.def));
        }
    }
}

// The star marks channels that may change sides. Only the last analog and the first digital
// channel can, since the analog block must stay in one piece, and each only while the side it
// would join has room.
TEST_F(ChannelModeConfigTest, SwitchesMoveTheEdgeOfTheAnalogBlockWithinTheLimits)
{
    Modes m;
    m.mode(0, {{35, 4}, {3, 4}}).mode(1, {{35, 2}, {3, 4}}).custom(1, {4, 8}, 8, 4, 8).custom(0, {1}, 4, 4, 1);
    show(m.r, {10});
    click(1);
    EXPECT_EQ(page()->radioGroup()->checkedId(), 8) << "the largest offered count";
    EXPECT_FALSE(page()->radioGroup()->button(6)->isVisibleTo(page()));
    // Four analog channels are the most for this mode, so D1 cannot join them. The digital side
    // has 4 of 8, so A4 may leave.
    EXPECT_EQ(switches(8), QStringList({"A1", "A2", "A3", "A4*", "D1", "D2", "D3", "D4"}));
    emit page()->channelSwitch(4)->updateChannelMode(4);
    // With 3 of 4 analog and 5 of 8 digital channels both sides have room, so both channels at the
    // border offer the button.
    EXPECT_EQ(switches(8), QStringList({"A1", "A2", "A3*", "D1*", "D2", "D3", "D4", "D5"}));
    // Back to four analog ones, then the digital side is full at four.
    emit page()->channelSwitch(4)->updateChannelMode(4);
    EXPECT_EQ(switches(8), QStringList({"A1", "A2", "A3", "A4*", "D1", "D2", "D3", "D4"}));

    Modes full;
    // Eight switches with at most four on each side: both are full and the border cannot move
    // either way.
    full.mode(0, {{35, 4}, {3, 4}}).custom(0, {8}, 4, 4, 8);
    show(full.r, {10});
    click(0);
    EXPECT_EQ(switches(8), QStringList({"A1", "A2", "A3", "A4", "D1", "D2", "D3", "D4"}))
        << "no analog channel may turn digital";

    // A single channel may always switch while the limits are not zero;
    // the plug-in labels follow ability 199.
    Modes one;
    one.mode(0, {{35, 1}, {3, 1}}).custom(0, {1}, 1, 1, 1);
    show(one.r, {10, 199});
    click(0);
    page()->onButtonGroupClicked(1);
    EXPECT_EQ(switches(1), QStringList({"XPOE1*"}));
    page()->onButtonGroupClicked(65);
    EXPECT_EQ(switches(1), QStringList({"XPOE1*"})) << "a count above 64 is ignored";
}

TEST_F(ChannelModeConfigTest, SwitchesAreLaidOutByTheCount)
{
    struct Case
    {
        int count;
        std::vector<std::tuple<int, int, int, int, int>> cells; // switch, row, column, rows, columns
    };
    // Counts 10 and 32 fill plain rows of 3 and 5: switch 32 is at row 31 / 5 = 6, column 31 % 5 =
    // 1. Count 5 puts four in a row and stretches the fifth below them. Counts 6 and 8 have one
    // large cell, with the small ones running down its right side and then back to the left along
    // the bottom. Count 20 has two large cells above rows of six.
    const Case cases[] = {
        {10, {{1, 0, 0, 1, 1}, {3, 0, 2, 1, 1}, {4, 1, 0, 1, 1}, {10, 3, 0, 1, 1}}},
        {32, {{5, 0, 4, 1, 1}, {6, 1, 0, 1, 1}, {32, 6, 1, 1, 1}}},
        {5, {{4, 0, 3, 1, 1}, {5, 1, 0, 1, 4}}},
        {6, {{1, 0, 0, 2, 2}, {4, 2, 2, 1, 1}, {6, 2, 0, 1, 1}}},
        {8, {{1, 0, 0, 3, 3}, {5, 3, 3, 1, 1}, {8, 3, 0, 1, 1}}},
        {20, {{2, 0, 3, 3, 3}, {3, 3, 0, 1, 1}, {20, 5, 5, 1, 1}}},
    };
    Modes m;
    // The counts of the table must be allowed here; 64 digital and 0 analog channels leave room
    // for the largest of them.
    m.mode(0, {{3, 32}}).custom(0, {5, 6, 8, 10, 20, 32}, 64, 0, 32);
    show(m.r, {10});
    click(0);
    for (const Case &k : cases) {
        page()->onButtonGroupClicked(k.count);
        QGridLayout *g = page()->switchLayout();
        for (auto [s, row, column, rows, columns] : k.cells) {
            // indexOf gives -1 for a widget that is not in the layout, and getItemPosition would
            // then leave the zeros set below.
            const int i = g->indexOf(page()->channelSwitch(s));
            ASSERT_GE(i, 0) << k.count << " switch " << s;
            int r = 0, c = 0, rs = 0, cs = 0;
            g->getItemPosition(i, &r, &c, &rs, &cs);
            EXPECT_EQ(std::make_tuple(r, c, rs, cs), std::make_tuple(row, column, rows, columns))
                << k.count << " switch " << s;
        }
        // The next switch may not exist at all or may be left over from a larger count; both are
        // fine as long as it is not shown.
        EXPECT_FALSE(page()->channelSwitch(k.count + 1) && page()->channelSwitch(k.count + 1)->isVisibleTo(page()));
    }
}

// Follows an assignment through a save, a new read and a save without the custom ability. Each
// channel's byte from 2196 on is 1 for analog and 0 for digital.
TEST_F(ChannelModeConfigTest, TheSaveWritesTheModeAndTheAssignment)
{
    Modes m;
    m.mode(0, {{35, 4}, {3, 4}}).mode(1, {{35, 2}, {3, 6}}).custom(1, {8}, 8, 2, 8).set(2192, 3);
    m.byte(2196 + 20, 0x77);
    show(m.r, {10});
    click(1);
    // Turns the second of two analog channels digital, which leaves a single 1 at the start of the
    // saved bytes. The count saved with it is 8, the number of switches, in place of the stored 3.
    emit page()->channelSwitch(2)->updateChannelMode(2);
    QByteArray r = applyPage(Function, Type);
    ASSERT_EQ(r.size(), Length);
    const auto *p = reinterpret_cast<const uint8_t *>(r.constData());
    EXPECT_EQ(RecordField::getInt32(p, Length, 2184), 1);
    EXPECT_EQ(p[2188], 0) << "the custom box is unchecked after choosing a new mode";
    EXPECT_EQ(RecordField::getInt32(p, Length, 2192), 8);
    EXPECT_EQ(QByteArray(r.constData() + 2196, 8), QByteArray("\1\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(p[2196 + 20], 0x77) << "a channel without a switch keeps its byte";

    // The stored assignment comes back with the mode it belongs to.
    m.set(2184, 1).byte(2188, 1).set(2192, 8);
    // The first two channels are analog, in line with the rule that the analog block stands at the
    // start.
    for (int k = 0; k < 8; ++k)
        m.byte(2196 + size_t(k), k < 2);
    show(m.r, {10});
    EXPECT_TRUE(page()->findChild<QCheckBox *>("checkBoxCustom")->isChecked());
    EXPECT_EQ(page()->radioGroup()->checkedId(), 8);
    EXPECT_EQ(switches(8), QStringList({"A1", "A2*", "D1", "D2", "D3", "D4", "D5", "D6"}))
        << "two analog channels are the mode's most: no digital one may turn analog";

    // Without the custom ability the assignment goes back as read.
    show(m.r);
    EXPECT_FALSE(visible("checkBoxCustom"));
    click(0);
    r = applyPage(Function, Type);
    // The pointer has to be fetched again, because r now holds another array and the old one may
    // be gone.
    p = reinterpret_cast<const uint8_t *>(r.constData());
    EXPECT_EQ(RecordField::getInt32(p, Length, 2184), 0);
    EXPECT_EQ(RecordField::getInt32(p, Length, 2192), 8);
    EXPECT_EQ(p[2196], 1);
}

} // namespace
