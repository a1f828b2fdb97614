// The alarm and detection pages on the fake configuration host: what each
// page keeps of its record, the linkage block over every page that carries
// it, the checks and their messages, the period dialog, the region grid and
// the alarm outputs.
#include "CAlarmInputConfig.h"
#include "CAlarmLinkage.h"
#include "CAlarmOutputConfig.h"
#include "CAlarmPeriod.h"
#include "CAreaSelect.h"
#include "CIntelligentAlarmConfig.h"
#include "CMotionDetectArea.h"
#include "CQivAreaSelect.h"
#include "CQivMotionDetectArea.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "RecordBytes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace confharness;

namespace {

// Where a page keeps its linkage block and the head fields that steer it.
struct LinkageCase
{
    const char *name;
    int functionId;
    int ability; // the ability byte that offers the page's tab, or -1
    int type;
    int size;
    // Where the linkage block starts in the record; the enable byte, the counts and the offers are
    // offsets from the start of the record instead.
    size_t block;
    size_t enable;
    // The two channel counts are added: 2 and 1 make a list of three channels. An alarm output
    // count of 0 hides the alarm output row.
    size_t channelsA, channelsB, alarmOutputs;
    // A byte of 1 at one of these offsets shows the row, and 0 hides it.
    int offers[6]; // phone report, record, snapshot, FTP, PTZ, write log
    // Whether the page may also write the four bytes at 644 in the block.
    bool interval;
};

// Tests pick entries by index, so the order matters: 0 is video loss, 2 motion, 3 alarm input and
// 4 blur. A new entry belongs at the end.
const LinkageCase Linkages[] = {
    {"video loss", 23, 15, 49, 2580, 24, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}, false},
    {"camera masking", 23, 14, 48, 2584, 28, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}, false},
    {"motion", 23, 13, 47, 88220, 168, 32, 12, 16, 20, {0, 1, 2, 3, 4, 5}, true},
    {"alarm input", 27, -1, 50, 166692, 164132, 164124, 16, 20, 24, {0, 9, 10, 4, 8, 5}, true},
    {"blur", 29, 31, 73, 2588, 32, 20, 8, 12, 16, {0, 1, 2, 3, 4, 5}, false},
};

// The fields a page may write besides its linkage block's.
Fields ownFields(const LinkageCase &c, int channel)
{
    Fields f = {{c.enable, 1}};
    if (c.type == 48)
        f.push_back({24, 4});
    if (c.type == 73) {
        f.push_back({24, 4});
        f.push_back({28, 4});
    }
    if (c.type == 47) {
        f.push_back({36, 4});
        // Room for 32 row masks of 4 bytes, whatever number of rows the record's grid has.
        f.push_back({40, 128});
        f.push_back({2716, 4});
        f.push_back({2517, 1});
        // One byte per channel, 1056 bytes apart: for channel index 2 it is at 2728 + 2 * 1056 =
        // 4840.
        f.push_back({2728 + size_t(channel) * 1056, 1});
    }
    if (c.type == 50)
        f.push_back({164128, 4});
    // These ranges are relative to the block. The first holds the record flags and the record
    // delay at 128; 652 starts 64 PTZ entries of 8 bytes, an operation and its parameter. The
    // period table, 1176 bytes from 1164, is left out on purpose of the check: a save without an
    // accepted period dialog has to return it as read.
    const size_t b = c.block;
    for (auto [offset, length] : std::initializer_list<std::pair<size_t, size_t>>{
             {0, 132}, {132, 256}, {388, 128}, {648, 4}, {652, 512}, {2340, 9}, {2350, 1}, {2352, 1}})
        f.push_back({b + offset, length});
    if (c.interval)
        f.push_back({b + 644, 4});
    return f;
}

// A record whose delays pass the checks, with a few channels and outputs.
void makeSavable(const LinkageCase &c, QByteArray &r)
{
    put32(r, c.channelsA, 2);
    put32(r, c.channelsB, 3);
    put32(r, c.alarmOutputs, 2);
    // A record delay of 60 lies within 10 to 300 and an alarm output delay of 100 within 10 to
    // 3000, so neither check refuses the save.
    put32(r, c.block + 128, 60);
    put32(r, c.block + 648, 100);
    if (c.type == 50) {
        put32(r, 12, 4); // local inputs
        // Offset 20 is also this page's second channel count, so the 3 written above becomes 4
        // here.
        put32(r, 20, 4); // analog channels
    }
    if (c.type == 47) {
        put32(r, 72616, 3);
        // The rows and columns at 24 and 28 count only when this byte marks the grid as valid.
        r[2724] = 1;
        put32(r, 24, 18);
        put32(r, 28, 22);
    }
}

// Puts records into the fake host, opens the page that shows them and finds what a save wrote. The
// usual order is openWith, the edits, host().forget(), the save, settle and then lastWrite, so
// that the write found belongs to the step under test.
class AlarmPages : public ConfigPageHarness
{
protected:
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        // Today is pinned to 3, Wednesday with Sunday as 0, so the period dialog opens on the same
        // day whenever the tests run.
        CAlarmPeriod::setTodaySource([] { return 3; });
    }
    void TearDown() override
    {
        // The day source is global to the dialog class, so it is reset for the tests that follow.
        CAlarmPeriod::setTodaySource(nullptr);
        ConfigPageHarness::TearDown();
    }

    // Builds the ability record from zeros each time, so abilities that are not listed are
    // withdrawn. The tab test relies on this to take tabs away again.
    void offer(int channel, std::initializer_list<int> bytes)
    {
        QByteArray ability(204, '\0');
        for (int b : bytes)
            ability[b] = 1;
        host().setRecord(1, channel, 0, ability);
    }

    // Gives the page on the current tab, or null when the widget is not this kind of container or
    // has no tab to show.
    template <class Container> static CConfigPageBase *frontPage(int functionId, QWidget *opened)
    {
        auto *tabs = qobject_cast<Container *>(opened);
        if (!tabs)
            return nullptr;
        // The container makes its pages when it is first shown.
        if (tabs->tabs()->count() == 0)
            CDeviceConfigWidget::instance()->onFunctionSelected(functionId);
        return qobject_cast<CConfigPageBase *>(tabs->tabs()->currentWidget());
    }

    // Functions 23 and 29 open a container, so the page is the tab in front; for the others the
    // opened widget is itself the page.
    static CConfigPageBase *pageIn(const LinkageCase &c, QWidget *opened)
    {
        if (c.functionId == 23)
            return frontPage<CVideoDetectConfig>(c.functionId, opened);
        if (c.functionId == 29)
            return frontPage<CIntelligentAlarmConfig>(c.functionId, opened);
        return qobject_cast<CConfigPageBase *>(opened);
    }

    // Translates a table entry into the harness's form. The callbacks hold their own copy of the
    // entry, so they stay valid after the caller's loop moves on. Containers save through their
    // own Apply, which is why only functions 23 and 29 set one.
    PageCase pageCase(const LinkageCase &c)
    {
        PageCase p = PageCase::forFunction(c.functionId, c.type, c.size);
        p.ownedFields = [c](int channel) { return ownFields(c, channel); };
        p.findPage = [c](QWidget *opened) { return pageIn(c, opened); };
        p.prepareRecord = [c](QByteArray &r) { makeSavable(c, r); };
        if (c.functionId == 23)
            p.containerApply = [](QWidget *opened) { qobject_cast<CVideoDetectConfig *>(opened)->onApply(); };
        if (c.functionId == 29)
            p.containerApply = [](QWidget *opened) { qobject_cast<CIntelligentAlarmConfig *>(opened)->onApply(); };
        return p;
    }

    // The ability and the page's record are put into the host before the channel is bound and the
    // function opened, so the first read already finds them.
    CConfigPageBase *openWith(const LinkageCase &c, const QByteArray &record, int channel = 0)
    {
        makeWindow();
        if (c.ability >= 0)
            offer(channel, {c.ability});
        host().setRecord(1, channel, c.type, record);
        bind(1, channel);
        return pageIn(c, open(c.functionId));
    }

    // Returns the latest write of this type, since later ones replace earlier ones in the loop. An
    // empty result means that nothing was sent, which is how the tests detect a refused save.
    QByteArray lastWrite(int type)
    {
        QByteArray out;
        for (const FakeConfigHost::Write &w : host().writes())
            if (w.type == type)
                out = w.record;
        return out;
    }

    template <class T> static T *child(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QLatin1String(name));
    }
};

// Runs the harness's checks over the linkage pages first. The alarm output record has no linkage
// block, so it gets a case of its own at the end.
TEST_F(AlarmPages, EveryPageKeepsTheBytesItDoesNotOwnAndSavesOnlyAfterItsOwnRead)
{
    for (const LinkageCase &c : Linkages) {
        SCOPED_TRACE(c.name);
        makeWindow();
        if (c.ability >= 0)
            offer(0, {c.ability});
        const PageCase p = pageCase(c);
        for (uint32_t seed : {1u, 2u, 3u})
            EXPECT_TRUE(checkPreservesUnownedBytes(p, seed));
        EXPECT_TRUE(checkNoSaveWithoutGoodRead(p));
        EXPECT_TRUE(checkIgnoresForeignAnswers(p));
    }
    PageCase out = PageCase::forFunction(28, 51, 528);
    // Two outputs of 8 bytes from offset 16, matching the count of 2 put into the record below;
    // the entries behind them have to come back unchanged.
    out.ownedFields = [](int) { return Fields{{16, 8 * 2}}; };
    out.prepareRecord = [](QByteArray &r) { put32(r, 12, 2); };
    for (uint32_t seed : {4u, 5u})
        EXPECT_TRUE(checkPreservesUnownedBytes(out, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(out));
    EXPECT_TRUE(checkIgnoresForeignAnswers(out));
}

// The linkage block as every page shows and saves it: rows by the head's
// offers and counts, list texts from the flags, PTZ items from their
// entries, switches that go back as read, and the edits written back.
TEST_F(AlarmPages, LinkageBlockShowsAndSavesTheSameOnEveryPage)
{
    for (const LinkageCase &c : Linkages) {
        SCOPED_TRACE(c.name);
        QByteArray r(c.size, '\0');
        put32(r, c.channelsA, 2);
        put32(r, c.channelsB, 1);
        put32(r, c.alarmOutputs, 0);
        r[c.offers[1]] = 1; // record row
        r[c.offers[4]] = 1; // PTZ row
        r[c.enable] = 1;
        if (c.type == 50)
            put32(r, 12, 4); // local inputs; the analog count is the second part
        const size_t b = c.block;
        // The value 7 shows that a record flag counts as on when it is not exactly 1; the list
        // text below has to say "Enable" for it.
        r[b + 1] = 7; // channel 2 records, as the device wrote it
        put32(r, b + 128, 30);
        put32(r, b + 648, 5); // a hidden alarm-output delay below its bound
        // The PTZ entry of channel index i has its operation at 652 + 8 * i and its parameter at
        // 656 + 8 * i, so these lines fill index 1 and the next pair fills index 2.
        put32(r, b + 652 + 8, 1);
        put32(r, b + 656 + 8, 5); // channel 2: preset 5
        put32(r, b + 652 + 16, 7);
        put32(r, b + 656 + 16, 3); // channel 3: an operation the page does not know
        r[b + 2346] = 1;           // send e-mail on
        r[b + 2348] = 9;           // buzzer: neither off nor on
        CConfigPageBase *page = openWith(c, r);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->readSucceeded());

        auto *records = child<QComboBox>(page, "comboBoxRecordChannel");
        // The three items come from the two channel counts, 2 + 1.
        ASSERT_EQ(records->count(), 3);
        EXPECT_EQ(records->itemText(0), "Channel1");
        EXPECT_EQ(records->itemText(1), "Channel2 Enable");
        EXPECT_FALSE(child<QComboBox>(page, "comboBoxAlarmOutChannel")->isVisibleTo(page));
        EXPECT_FALSE(child<QComboBox>(page, "comboBoxSnapshotChannel")->isVisibleTo(page));
        EXPECT_TRUE(child<QComboBox>(page, "comboBoxTourChannel")->isVisibleTo(page));
        auto *ptz = child<QComboBox>(page, "comboBoxPTZActivitionChannel");
        EXPECT_EQ(ptz->itemText(1), "Channel2-Preset-5");
        // The unknown operation 7 is shown as "None" with its parameter 3, but it must not be
        // saved as None.
        EXPECT_EQ(ptz->itemText(2), "Channel3-None-3");
        EXPECT_EQ(child<QComboBox>(page, "comboBoxSendEmail")->currentIndex(), 1);
        // A byte of 9 matches neither item, so nothing is selected; this is what lets the save
        // tell an untouched switch from a chosen one.
        EXPECT_EQ(child<QComboBox>(page, "comboBoxBuzzer")->currentIndex(), -1);
        EXPECT_EQ(child<QLineEdit>(page, "lineEditRecordDelay")->text(), "30");

        // Edits: channel 1 records, channel 2's preset becomes "None".
        records->setCurrentIndex(0);
        // The check box applies to the channel selected in the list, so the list index has to be
        // set first.
        child<QCheckBox>(page, "checkBoxEnableRecord")->setChecked(true);
        EXPECT_EQ(records->itemText(0), "Channel1 Enable");
        ptz->setCurrentIndex(1);
        auto *param = child<QLineEdit>(page, "lineEditPTZActivitionParam");
        EXPECT_TRUE(param->isVisibleTo(page));
        // Item 0 is "None"; choosing it hides the parameter field and drops the number from the
        // list text, while the stored parameter remains.
        child<QComboBox>(page, "comboBoxPTZActionOpr")->setCurrentIndex(0);
        EXPECT_EQ(ptz->itemText(1), "Channel2-None");
        EXPECT_FALSE(param->isVisibleTo(page));

        // Earlier writes are dropped so that lastWrite can find only the save that follows.
        host().forget();
        page->onSaveConfig();
        settle();
        const QByteArray saved = lastWrite(c.type);
        ASSERT_EQ(saved.size(), c.size) << "the hidden alarm-output delay does not hold the save back";
        EXPECT_EQ(saved[b + 0], 1);
        // The flag read as 7 goes back as 1: the channel flags are written as 0 or 1, unlike the
        // buzzer switch below, which keeps its byte.
        EXPECT_EQ(saved[b + 1], 1);
        EXPECT_EQ(saved[b + 2], 0);
        EXPECT_EQ(saved[b + 2340], 1);
        EXPECT_EQ(get32(saved, b + 648), 5) << "the hidden delay goes back as read";
        EXPECT_EQ(get32(saved, b + 652 + 8), 0);
        EXPECT_EQ(get32(saved, b + 656 + 8), 5) << "None keeps the parameter";
        EXPECT_EQ(get32(saved, b + 652 + 16), 7) << "an unknown operation goes back as read";
        // The record held 0 here and no edit touched it; a save sets this flag by itself.
        EXPECT_EQ(saved[b + 2344], 1);
        EXPECT_EQ(saved[b + 2346], 1);
        EXPECT_EQ(saved[b + 2348], 9) << "a switch left alone keeps the device's byte";
    }
}

// The checks of the linkage block: input -> the exact message, nothing sent,
// and the page and its container stay open after OK.
TEST_F(AlarmPages, DelayChecksRefuseWithTheirMessagesAndKeepThePageOpen)
{
    struct Case
    {
        // Bounds are inclusive: 10 and 3000 pass for the alarm output, 10 and 300 for recording.
        // An empty text is refused with the same message as a value that is too small.
        const char *alarmOut;
        const char *recordDelay;
        const char *message; // empty: saved
    } cases[] = {
        {"9", "30", "The time of alarmout delay must be more than the 10!"},
        {"", "30", "The time of alarmout delay must be more than the 10!"},
        {"3001", "30", "The time of alarmout delay must be less than the 3000!"},
        {"10", "9", "The time of record delay must be more than the 10!"},
        {"3000", "301", "The time of record delay must be less than the 300!"},
        {"10", "10", ""},
        {"3000", "300", ""},
    };
    // These three cover both kinds of container and the alarm input page, which stands without
    // one.
    for (const LinkageCase &c : {Linkages[0], Linkages[3], Linkages[4]}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + k.alarmOut + "/" + k.recordDelay);
            QByteArray r(c.size, '\0');
            put32(r, c.channelsA, 2);
            put32(r, c.alarmOutputs, 2);
            r[c.offers[1]] = 1;
            r[c.enable] = 1;
            if (c.type == 50) {
                put32(r, 12, 4);
                put32(r, 20, 4);
            }
            // Values above the maximum come only from the device.
            put32(r, c.block + 648, QByteArray(k.alarmOut).toInt());
            // The record delay is tested as the device delivers it, so 301 reaches the check
            // although it could not be typed into the field.
            put32(r, c.block + 128, QByteArray(k.recordDelay).toInt());
            CConfigPageBase *page = openWith(c, r);
            ASSERT_TRUE(page);
            // Setting the text skips the limits that apply to typing, so an empty or too large
            // value also reaches the check on save.
            child<QLineEdit>(page, "lineEditAlarmOutDelay")->setText(k.alarmOut);
            QWidget *opened = window().page(c.functionId);
            // The opened widget is known here only as a QWidget, so the signal is named by its
            // text instead of a member pointer.
            QSignalSpy back(opened, SIGNAL(returnToMainPanel()));
            host().forget();
            // Replaces the last message with an empty one, so that a message left by the previous
            // case cannot pass for this one's.
            FancyMessageBox::showMessage(QString());
            // OK is used instead of Apply because it should close the page only after an accepted
            // save. The alarm input page may have its own OK button; without one its slot is
            // called directly.
            if (c.functionId == 23)
                qobject_cast<CVideoDetectConfig *>(opened)->onOk();
            else if (c.functionId == 29)
                qobject_cast<CIntelligentAlarmConfig *>(opened)->onOk();
            else
                child<QToolButton>(opened, "toolButtonOK") ? child<QToolButton>(opened, "toolButtonOK")->click()
                                                           : static_cast<CAlarmEventPage *>(page)->onOkUnlessRefused();
            settle();
            const bool refused = *k.message != 0;
            if (refused) {
                EXPECT_EQ(lastToast(), QString::fromLatin1(k.message));
            } else {
                EXPECT_FALSE(lastToast().contains("must be")) << lastToast().toStdString();
            }
            // A refusal means no write and no return to the main panel; an accepted form gives a
            // write and exactly one return.
            EXPECT_EQ(lastWrite(c.type).isEmpty(), refused);
            EXPECT_EQ(back.count(), refused ? 0 : 1);
        }
    }
}

TEST_F(AlarmPages, IntegerEditsRefuseValuesAboveTheirMaximumAsTheyAreTyped)
{
    // Alarm input is used because it has the interval field as well as the delays.
    const LinkageCase &c = Linkages[3];
    QByteArray r(c.size, '\0');
    put32(r, 12, 4);
    put32(r, 20, 4);
    r[c.enable] = 1;
    CConfigPageBase *page = openWith(c, r);
    ASSERT_TRUE(page);
    const struct
    {
        const char *edit;
        const char *refused;
        const char *taken;
    } cases[] = {{"lineEditInterval", "601", "600"},
                 {"lineEditRecordDelay", "301", "300"},
                 {"lineEditAlarmOutDelay", "3001", "3000"},
                 {"lineEditPTZActivitionParam", "256", "255"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.edit);
        auto *e = child<QLineEdit>(page, k.edit);
        // Hidden or disabled fields would not take the keys, so each is shown and enabled whatever
        // the record says.
        e->setVisible(true);
        e->setEnabled(true);
        e->clear();
        QTest::keyClicks(e, k.refused);
        // Keys arrive one by one, so part of the number may remain in the field; what counts is
        // that the full 601, for example, does not get in.
        EXPECT_NE(e->text(), QString::fromLatin1(k.refused));
        e->clear();
        QTest::keyClicks(e, k.taken);
        EXPECT_EQ(e->text(), QString::fromLatin1(k.taken));
        e->clear();
        QTest::keyClicks(e, "-1");
        // Minus is tested on an empty field, where it would be the first character.
        EXPECT_FALSE(e->text().startsWith('-'));
    }
}

// Device of 4 analog, 4 digital channels and 4 local inputs (the fixture's):
// which entry a channel shows and which one a save writes.
TEST_F(AlarmPages, AlarmInputShowsAndWritesTheEntryOfTheChannelAndKind)
{
    const LinkageCase &c = Linkages[3];
    struct Case
    {
        int channel;
        int localInputs;
        QStringList kinds;
        int ipcIndex; // -1: the local entry is shown first
        int chooseKind;
        // With 4 analog channels, channel 5 is the second digital one, so its entry is 28 + 1 *
        // 2564 = 2592, and channel 4 has the one at 28. The local entry at 164124 follows 64 such
        // entries.
        size_t written; // the entry whose enable byte the save sets
    } cases[] = {
        {2, 4, {"Local Alarm"}, -1, 0, 164124},
        {5, 4, {"IPC Alarm"}, 1, 0, 28 + 1 * 2564},
        {4, 8, {"Local Alarm", "IPC Alarm"}, -1, 1, 28 + 0 * 2564},
        {4, 8, {"Local Alarm", "IPC Alarm"}, -1, 0, 164124},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.channel);
        QByteArray r(c.size, '\0');
        // With 4 local inputs, channel 4 and up have only the IPC kind; with 8, channel 4 has a
        // local input too and both kinds are offered.
        put32(r, 12, k.localInputs);
        put32(r, 16, 4);
        put32(r, 20, 4);
        CConfigPageBase *page = openWith(c, r, k.channel);
        ASSERT_TRUE(page);
        auto *kinds = child<QComboBox>(page, "comboBoxAlarmType");
        QStringList shown;
        for (int i = 0; i < kinds->count(); ++i)
            shown << kinds->itemText(i);
        EXPECT_EQ(shown, k.kinds);
        // The kind is chosen before the box is checked, because the box then belongs to the entry
        // of that kind.
        kinds->setCurrentIndex(k.chooseKind);
        child<QCheckBox>(page, "checkBoxEnable")->setChecked(true);
        host().forget();
        page->onSaveConfig();
        settle();
        const QByteArray saved = lastWrite(50);
        ASSERT_FALSE(saved.isEmpty());
        // All three candidate entries are looked at, so a save that also sets the enable byte of a
        // neighbouring entry fails.
        for (size_t entry : {size_t(164124), size_t(28), size_t(28 + 2564)})
            EXPECT_EQ(saved[entry], entry == k.written ? 1 : 0) << entry;
    }
}

// The period dialog: input -> the table it hands back.
TEST_F(AlarmPages, PeriodDialogChecksAndAllDays)
{
    // The table has 168 bytes per day, made of 6 sections of 7 ints. Field 0 is the section's
    // switch, 1 the begin hour, 3 a reserved int, 4 the end hour and 5 the end minute.
    auto section = [](const QByteArray &t, int day, int s, int field) {
        return get32(t, size_t(day) * 168 + size_t(s) * 28 + size_t(field) * 4);
    };
    // 7 days * 6 sections * 28 bytes = 1176.
    QByteArray table(1176, '\0');
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 6; ++s) {
            // Each reserved value names its own place, for example 1030 for day 3, section index
            // 0, so a value copied to another day or section can be recognised. The end hour
            // equals the day number for the same reason.
            put32(table, size_t(d) * 168 + size_t(s) * 28 + 12, 1000 + d * 10 + s); // reserved
            put32(table, size_t(d) * 168 + size_t(s) * 28 + 16, d);                 // end hour
        }
    // Section 5 of Wednesday ends before it begins, but is not shown.
    put32(table, 3 * 168 + 4 * 28, 1);
    // Begin hour 20 against the end hour of 3 that the loop gave to Wednesday.
    put32(table, 3 * 168 + 4 * 28 + 4, 20);

    struct Case
    {
        const char *name;
        std::function<void(CAlarmPeriod &, QWidget *)> edit;
        bool accepted;
        // Empty for a refused edit, since no accepted table exists to look at then; the loop tests
        // for this before calling.
        std::function<void(const QByteArray &)> check;
    } cases[] = {
        {"opens on today (Wednesday) and a hidden section does not block", [](CAlarmPeriod &, QWidget *) {}, true,
         [&](const QByteArray &t) { EXPECT_EQ(t, table); }},
        {"typed hour 30 becomes 24:00",
         [](CAlarmPeriod &, QWidget *d) {
             d->findChild<QCheckBox *>("checkBoxTime1")->setChecked(true);
             d->findChild<QLineEdit *>("lineEditEndHour1")->setText("30");
             d->findChild<QLineEdit *>("lineEditEndMinter1")->setText("30");
         },
         true,
         [&](const QByteArray &t) {
             EXPECT_EQ(section(t, 3, 0, 0), 1);
             // The typed 30:30 is limited to the end of the day: the hour becomes 24 and the
             // minute 0.
             EXPECT_EQ(section(t, 3, 0, 4), 24);
             EXPECT_EQ(section(t, 3, 0, 5), 0);
             EXPECT_EQ(section(t, 3, 0, 3), 1030) << "reserved ints are carried through";
         }},
        {"end before begin is refused",
         [](CAlarmPeriod &, QWidget *d) {
             d->findChild<QCheckBox *>("checkBoxTime2")->setChecked(true);
             d->findChild<QLineEdit *>("lineEditBeginHour2")->setText("8");
             d->findChild<QLineEdit *>("lineEditEndHour2")->setText("7");
             d->findChild<QLineEdit *>("lineEditEndMinter2")->setText("59");
         },
         false, nullptr},
        {"a day change after a failed check keeps the day",
         [](CAlarmPeriod &, QWidget *d) {
             d->findChild<QCheckBox *>("checkBoxTime2")->setChecked(true);
             d->findChild<QLineEdit *>("lineEditBeginHour2")->setText("8");
             d->findChild<QLineEdit *>("lineEditEndHour2")->setText("7");
             // Leaving a day checks its sections first. Begin hour 8 with end hour 7 fails, so the
             // selection returns from 1 to 3 and the faulty values stay on view for correction.
             d->findChild<QComboBox *>("comboBoxWeek")->setCurrentIndex(1);
             EXPECT_EQ(d->findChild<QComboBox *>("comboBoxWeek")->currentIndex(), 3);
             d->findChild<QLineEdit *>("lineEditEndHour2")->setText("9");
         },
         true,
         [&](const QByteArray &t) {
             EXPECT_EQ(section(t, 3, 1, 4), 9);
             EXPECT_EQ(section(t, 1, 1, 1), 0);
             EXPECT_EQ(section(t, 1, 1, 4), 1) << "Monday keeps its own values";
         }},
        {"all days without edits copies sections 1 to 4 of Sunday",
         [](CAlarmPeriod &, QWidget *d) { d->findChild<QComboBox *>("comboBoxWeek")->setCurrentIndex(7); }, true,
         [&](const QByteArray &t) {
             for (int d = 0; d < 7; ++d) {
                 // Sunday's end hour is 0, so a 0 on every day shows that its section was copied.
                 EXPECT_EQ(section(t, d, 0, 4), 0) << d;
                 EXPECT_EQ(section(t, d, 4, 4), d) << "section 5 stays the day's own";
                 // The reserved ints are not copied along: day 2 still has 1000 + 20 + 1 = 1021.
                 EXPECT_EQ(section(t, d, 1, 3), 1000 + d * 10 + 1);
             }
         }},
        {"all days with an edit writes the shown values into every day",
         [](CAlarmPeriod &, QWidget *d) {
             // Index 7, after the seven days, stands for all days at once.
             d->findChild<QComboBox *>("comboBoxWeek")->setCurrentIndex(7);
             d->findChild<QLineEdit *>("lineEditEndMinter2")->setText("45");
         },
         true,
         [&](const QByteArray &t) {
             for (int d = 0; d < 7; ++d) {
                 EXPECT_EQ(section(t, d, 1, 5), 45) << d;
                 // After an edit, section 6 is copied as well, whereas without one the copy ends
                 // at section 4 and section 5 keeps the day's own hour.
                 EXPECT_EQ(section(t, d, 5, 4), 0) << "every section of Sunday";
             }
         }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case gets a fresh dialog, so the edits of one cannot show up in the next; the
        // source table is shared.
        CAlarmPeriod dialog;
        dialog.setTimePreiod(table.constData(), true);
        EXPECT_EQ(dialog.findChild<QComboBox *>("comboBoxWeek")->currentIndex(), 3);
        dialog.show();
        QSignalSpy got(&dialog, &CAlarmPeriod::getAlarmPeriod);
        FancyMessageBox::showMessage(QString());
        k.edit(dialog, &dialog);
        dialog.onbtnOK();
        EXPECT_EQ(got.count(), k.accepted ? 1 : 0);
        // A refused form leaves the dialog open for correction and hands back no table.
        EXPECT_EQ(dialog.isVisible(), !k.accepted);
        if (!k.accepted) {
            EXPECT_EQ(lastToast(), "begin time bigger than the end time");
        }
        if (k.check)
            k.check(dialog.periodTable());
    }
}

TEST_F(AlarmPages, PeriodCancelDropsTheEditsAndOkCopiesIntoThePageRecord)
{
    const LinkageCase &c = Linkages[0];
    QByteArray r(c.size, '\0');
    r[c.enable] = 1;
    auto *page = static_cast<CVDVideoLoss *>(openWith(c, r));
    ASSERT_TRUE(page);
    CAlarmPeriod *dialog = page->periodDialog();
    page->linkage()->onBtnPeriodSetting();
    ASSERT_TRUE(dialog->isVisible());
    dialog->findChild<QCheckBox *>("checkBoxTime1")->setChecked(true);
    dialog->onbtnCancel();
    // The period table starts at 1164 in the linkage block. Cancel must leave it all zero although
    // a box was checked in the dialog.
    EXPECT_EQ(page->record().bytes(c.block + 1164, 1176), QByteArray(1176, '\0'));
    page->linkage()->onBtnPeriodSetting();
    dialog->findChild<QCheckBox *>("checkBoxTime1")->setChecked(true);
    dialog->findChild<QLineEdit *>("lineEditEndHour1")->setText("22");
    dialog->onbtnOK();
    // Wednesday starts 3 * 168 = 504 bytes into the table, where the switch of its first section
    // lies; the end hour is field 4, hence 16 bytes further on.
    EXPECT_EQ(page->record().int32(c.block + 1164 + 3 * 168), 1);
    EXPECT_EQ(page->record().int32(c.block + 1164 + 3 * 168 + 16), 22);
}

// The region grid with real mouse presses and drags: the row masks OK hands
// back for a table of grid sizes and selections.
TEST_F(AlarmPages, RegionGridRowMasksFollowPressesAndDrags)
{
    struct Case
    {
        const char *name;
        bool humanoid;
        short rows, cols;
        // Bit 0 is column 0: with 1 handed in, a click on column 1 gives 3, and a click on column
        // 0 gives 0.
        uint32_t first;                        // mask 0 handed in
        // Pairs are row, then column. The path that goes out to 2, 2 and back to 1, 1 still yields
        // 7 for three rows: cells once reached stay toggled, and passing them again does not flip
        // them back.
        std::vector<std::pair<int, int>> path; // cells: press at the first, drag through the rest, release
        bool selectAll;
        // For the humanoid drag from row 2, column 3 to row 5, column 1, the rectangle covers rows
        // 2 to 5 and columns 1 to 3, so each mask is 2 + 4 + 8 = 0xE.
        std::vector<uint32_t> masks; // expected masks of rows 0..
    } cases[] = {
        {"18 x 22 kept as handed in", false, 18, 22, 1, {}, false, {1, 0}},
        {"a click toggles one cell", false, 18, 22, 1, {{0, 1}}, false, {3, 0}},
        {"a click on a selected cell clears it", false, 18, 22, 1, {{0, 0}}, false, {0, 0}},
        {"a drag toggles the rectangle once",
         false,
         4,
         4,
         0,
         {{0, 0}, {1, 1}, {2, 2}, {1, 1}},
         false,
         {0x7, 0x7, 0x7, 0}},
        {"select all, 22 columns", false, 18, 22, 0, {}, true, {0x3FFFFF, 0x3FFFFF}},
        {"select all, 32 columns", false, 2, 32, 0, {}, true, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}},
        {"select all, 36 columns stays within 32 bits", false, 2, 36, 0, {}, true, {0xFFFFFFFFu, 0xFFFFFFFFu}},
        {"humanoid: the drag is the rectangle", true, 8, 8, 0, {{2, 3}, {5, 1}}, false, {0, 0, 0xE, 0xE, 0xE, 0xE, 0}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<CRegionDialog> dialog;
        if (k.humanoid)
            dialog = std::make_unique<CQivAreaSelect>();
        else
            dialog = std::make_unique<CAreaSelect>();
        unsigned int in[32] = {};
        in[0] = k.first;
        for (int i = 18; i < 32; ++i)
            in[i] = 0xFFFF; // past the rows: cleared
        dialog->setRegion(k.rows, k.cols, in);
        dialog->show();
        CMotionDetectArea *grid = dialog->grid();
        // The grid's own column count is used because it may be lower than the count handed in: 36
        // columns become 32.
        const int cellW = grid->width() / grid->columns(), cellH = grid->height() / k.rows;
        auto centre = [&](std::pair<int, int> cell) {
            return QPoint(cell.second * cellW + cellW / 2, cell.first * cellH + cellH / 2);
        };
        if (!k.path.empty()) {
            QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, centre(k.path.front()));
            for (size_t i = 1; i < k.path.size(); ++i) {
                // The moves are sent with the left button held, so the grid takes them as a drag.
                QMouseEvent move(QEvent::MouseMove, centre(k.path[i]), grid->mapToGlobal(centre(k.path[i])),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(grid, &move);
            }
            QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, centre(k.path.back()));
        }
        if (k.selectAll)
            dialog->onSelectAll();
        dialog->onbtnOK();
        unsigned int out[32] = {};
        dialog->getRegion(out);
        for (size_t i = 0; i < k.masks.size(); ++i)
            EXPECT_EQ(out[i], k.masks[i]) << "row " << i;
        // Rows past the grid come back as 0, even where the region handed in had bits there.
        for (int i = k.rows; i < 32; ++i)
            EXPECT_EQ(out[i], 0u) << "row " << i;
    }
}

// A device may report more columns than a 32-bit row mask holds: the grid
// offers only the columns it can store, and its last one is stored.
TEST_F(AlarmPages, RegionGridOffersOnlyTheColumnsTheMaskHolds)
{
    for (short columns : {short(22), short(32), short(33), short(36)}) {
        SCOPED_TRACE(columns);
        CAreaSelect dialog;
        unsigned int in[32] = {};
        dialog.setRegion(2, columns, in);
        dialog.show();
        CMotionDetectArea *grid = dialog.grid();
        // 22 and 32 stay as they are, while 33 and 36 are cut to 32.
        const int offered = std::min<int>(columns, 32);
        EXPECT_EQ(grid->columns(), offered);
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(1, grid->columns() - 1).center());
        dialog.onbtnOK();
        unsigned int out[32] = {};
        dialog.getRegion(out);
        EXPECT_EQ(out[0], 0u);
        // For 22 columns the last bit is 1 << 21, for 32 and above it is 1 << 31; the unsigned
        // literal keeps the latter shift well defined.
        EXPECT_EQ(out[1], 1u << (offered - 1)) << "the last column offered is stored";
    }
}

TEST_F(AlarmPages, RegionGridCellsTakeTheRemaindersAndHitTheUpperCellOnABoundary)
{
    CAreaSelect dialog;
    // A null region is accepted and leaves the cells unselected, so the first click on a cell
    // turns it on.
    dialog.setRegion(18, 22, nullptr);
    dialog.show();
    CMotionDetectArea *grid = dialog.grid();
    ASSERT_EQ(grid->height(), 401);
    EXPECT_EQ(grid->cellRect(0, 0).height(), 22);
    // 401 / 18 is 22 with 5 left over, and the last row takes the remainder: 401 - 374 = 27.
    EXPECT_EQ(grid->cellRect(17, 0).height(), 401 - 17 * 22);
    // Plain division would put y = 22 into row 1, but a point on the boundary counts for the row
    // above; y = 23 is the first to hit row 1.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 22));
    EXPECT_EQ(grid->cellValue(0, 0), 1);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(5, 23));
    EXPECT_EQ(grid->cellValue(1, 0), 1);
    // A move of exactly one cell width does not start the drag.
    const int w = grid->width() / 22;
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // The cell to the right of the pressed one, in row 4; (100 + w) / w below names the same
    // column. It must keep its value after a move of exactly w.
    const int before = grid->cellValue(4, 100 / w + 1);
    QMouseEvent move(QEvent::MouseMove, QPoint(100 + w, 100), grid->mapToGlobal(QPoint(100 + w, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    EXPECT_EQ(grid->cellValue(4, (100 + w) / w), before);
    QTest::mouseRelease(grid, Qt::LeftButton);
}

TEST_F(AlarmPages, MotionPageHandsItsRegionToTheEditorAndSavesWhatItReturns)
{
    const LinkageCase &c = Linkages[2];
    QByteArray r(c.size, '\0');
    r[c.enable] = 1;
    // A valid grid of 4 rows and 6 columns, so selecting everything gives six bits per row, 0x3F.
    put32(r, 24, 4);
    put32(r, 28, 6);
    r[2724] = 1;
    put32(r, 40, 0x21);
    put32(r, 36, 3);
    auto *page = static_cast<CVDMotionDetect *>(openWith(c, r));
    ASSERT_TRUE(page);
    EXPECT_EQ(child<QComboBox>(page, "comboBoxSensitivity")->currentText(), "Middle");
    // The spy listens on the container, so it also proves that the page's request is relayed.
    QSignalSpy asks(window().page(23), SIGNAL(catchPicture()));
    ASSERT_TRUE(page->regionButton()->isEnabled());
    page->regionButton()->click();
    EXPECT_EQ(asks.count(), 1);
    // The answer travels from the window through the container to the page. The dialog opens even
    // though no such picture file exists.
    emit window().updateCapturePic(QStringLiteral("/nonexistent.bmp"));
    ASSERT_TRUE(page->areaDialog()->isVisible());
    emit window().updateCapturePic(QStringLiteral("/nonexistent.bmp")); // no second dialog
    page->areaDialog()->onSelectAll();
    // The region has to be accepted in the dialog before the page is applied; the save then writes
    // the masks the dialog handed back.
    page->areaDialog()->onbtnOK();
    child<QComboBox>(page, "comboBoxSensitivity")->setCurrentIndex(5);
    host().forget();
    qobject_cast<CVideoDetectConfig *>(window().page(23))->onApply();
    settle();
    const QByteArray saved = lastWrite(47);
    ASSERT_FALSE(saved.isEmpty());
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(get32(saved, 40 + 4 * size_t(row)), 0x3F);
    EXPECT_EQ(get32(saved, 36), 6);
}

TEST_F(AlarmPages, VideoDetectTabsFollowTheAbilityRecordAndKeepTheirPages)
{
    struct Case
    {
        std::initializer_list<int> bytes;
        QStringList tabs;
    } cases[] = {{{13, 14, 15}, {"Motion Detect", "Camera Masking", "Video Loss"}},
                 {{15}, {"Video Loss"}},
                 {{}, {}},
                 {{14, 15}, {"Camera Masking", "Video Loss"}}};
    makeWindow();
    CVDVideoLoss *first = nullptr;
    for (const Case &k : cases) {
        offer(0, k.bytes);
        window().onReturnMainPanel();
        // Goes to the device itself and back, so binding channel 0 is a change of target after
        // each new ability record.
        bind(1, -1);
        bind(1, 0);
        auto *tabs = qobject_cast<CVideoDetectConfig *>(open(23));
        ASSERT_TRUE(tabs);
        QStringList shown;
        for (int i = 0; i < tabs->tabs()->count(); ++i)
            shown << tabs->tabs()->tabText(i);
        EXPECT_EQ(shown, k.tabs);
        if (tabs->videoLossPage() && !first)
            first = tabs->videoLossPage();
        // Once made, the video loss page must remain the same object, also in the round that
        // offers no tabs at all.
        if (first) {
            EXPECT_EQ(tabs->videoLossPage(), first);
        }
        QSignalSpy back(tabs, &CVideoDetectConfig::returnToMainPanel);
        // Without tabs there is nothing to save and nothing that could refuse, so OK has to close
        // the container.
        if (k.tabs.isEmpty()) {
            tabs->onOk();
            EXPECT_EQ(back.count(), 1);
        }
    }
}

TEST_F(AlarmPages, AlarmOutputsShowTheirModesAndSaveThemWithTheirStatus)
{
    makeWindow();
    window();
    QByteArray r(528, '\0');
    // Distinct nonzero bytes before the count, so that a save which clears or shifts the head is
    // noticed.
    for (int i = 0; i < 12; ++i)
        r[i] = char(0xA0 + i);
    put32(r, 12, 3);
    const int modes[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        // Each output has 8 bytes: its mode at 16 + 8 * i and its status at 20 + 8 * i. Only
        // output 2 gets status 1, at offset 28.
        put32(r, 16 + 8 * size_t(i), modes[i]);
        put32(r, 20 + 8 * size_t(i), i == 1);
    }
    put32(r, 16 + 8 * 3, 77); // past the count
    host().setRecord(1, 0, 51, r);
    bind(1, 0);
    auto *page = qobject_cast<CAlarmOutputConfig *>(open(28));
    ASSERT_TRUE(page);
    // A mode m checks button m + 1 of its row, so modes 0, 1 and 2 check the first, second and
    // third.
    EXPECT_TRUE(child<QRadioButton>(page, "radioButton1_1")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(page, "radioButton2_2")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(page, "radioButton3_3")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(page, "radioButton4_1")->isVisibleTo(page));
    // Row 0 acts for all outputs at once; nothing is checked there while the outputs differ.
    EXPECT_FALSE(child<QRadioButton>(page, "radioButton0_1")->isChecked());
    // Closed for all, then output 2 back to Auto.
    child<QRadioButton>(page, "radioButton0_3")->setChecked(true);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(child<QRadioButton>(page, QByteArray("radioButton" + QByteArray::number(i) + "_3"))->isChecked());
    child<QRadioButton>(page, "radioButton2_1")->setChecked(true);
    // One output with a different mode is enough to clear the choice made for all.
    EXPECT_FALSE(child<QRadioButton>(page, "radioButton0_3")->isChecked());
    host().forget();
    page->onApply();
    settle();
    const QByteArray saved = lastWrite(51);
    ASSERT_EQ(saved.size(), 528);
    EXPECT_EQ(saved.left(12), r.left(12));
    // The modes at 16, 24 and 32 are now 2, 0 and 2: closed for all, with output 2 set back to
    // Auto.
    EXPECT_EQ(get32(saved, 16), 2);
    EXPECT_EQ(get32(saved, 24), 0);
    EXPECT_EQ(get32(saved, 32), 2);
    EXPECT_EQ(get32(saved, 28), 1) << "the status the output shows goes back";
    // The fourth entry lies past the count of 3, so its mode at 16 + 24 = 40 has to come back as
    // it was.
    EXPECT_EQ(get32(saved, 40), 77);
}

TEST_F(AlarmPages, AlarmOutputCountOutsideOneToEightLeavesNothingToSave)
{
    // The values just outside the accepted range on either side.
    for (int count : {0, 9}) {
        makeWindow();
        QByteArray r(528, '\0');
        put32(r, 12, count);
        host().setRecord(1, 0, 51, r);
        bind(1, 0);
        auto *page = qobject_cast<CAlarmOutputConfig *>(open(28));
        ASSERT_TRUE(page);
        // Either control being disabled is enough here; the missing write below is the firm
        // condition.
        EXPECT_FALSE(child<QToolButton>(page, "NormalControlButton")->isEnabled() &&
                     child<QRadioButton>(page, "radioButton1_1")->isEnabled());
        host().forget();
        page->onApply();
        settle();
        EXPECT_TRUE(lastWrite(51).isEmpty()) << count;
    }
}

} // namespace
