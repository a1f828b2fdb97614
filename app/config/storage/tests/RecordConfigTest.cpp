// The record schedule page on the fake host: its fields, the week editor
// (times, the end of the day, "All days", day switches, hidden sections,
// kinds), the mode radios and the checks before a save.
#include "CRecordConfig.h"
#include "CWeekSchedule.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "RecordBytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>

namespace {

// These tests load a record of 1372 bytes into the page, act on the widgets as a user would, and
// compare single fields of the record that was saved. baseRecord() gives a valid starting point
// and setSection() changes one section of one day; openWith() shows the result, and click() or
// onSaveConfig() sends it back. Days count from Sunday as 0, and index 7 of the week box means
// that one set of editors stands for all seven. Widget rows count from 1 while sections in the
// record count from 0, so row 3 is section 2.
constexpr int Function = 31;
constexpr int Type = 37;
constexpr int Length = 1372;

// Six sections of 28 bytes fill a day of 168. Seven days from offset 24 end at 24 + 1176 = 1200,
// where the kind masks start.
size_t sectionAt(int day, int s)
{
    return 24 + 168 * size_t(day) + 28 * size_t(s);
}

// The masks are kept apart from the times: six ints per day, 168 bytes in all. Day 2, section 1 is
// at 1200 + 48 + 4 = 1252.
size_t maskAt(int day, int s)
{
    return 1200 + 24 * size_t(day) + 4 * size_t(s);
}

// Sets the begin and end hours and minutes and the kinds. The other words of the section, such as
// the first, keep their value, and some tests rely on that.
void setSection(QByteArray &r, int day, int s, int bh, int bm, int eh, int em, int32_t kinds)
{
    put32(r, sectionAt(day, s) + 4, bh);
    put32(r, sectionAt(day, s) + 8, bm);
    put32(r, sectionAt(day, s) + 16, eh);
    put32(r, sectionAt(day, s) + 20, em);
    put32(r, maskAt(day, s), kinds);
}

// A channel with all options, mode "Auto", one hour files, the same
// section 1 (08:00 to 18:00, General) every day.
QByteArray baseRecord()
{
    QByteArray r(Length, '\0');
    // The three option flags: alarm, SD and USB.
    r[0] = r[1] = r[2] = 1;
    put32(r, 16, 60);
    // The pre-record value is at 8, the record length at 16 and the mode at 20, where 2 is Auto.
    put32(r, 8, 5);
    put32(r, 20, 2);
    // All days must be equal here, or the page would open on today instead of "All days".
    for (int d = 0; d < 7; ++d)
        setSection(r, d, 0, 8, 0, 18, 0, CWeekSchedule::General);
    return r;
}

class RecordConfigTest : public confharness::ConfigPageHarness
{
public:
    // Public for the edits of the check table.
    CRecordConfig *openWith(const QByteArray &r)
    {
        host().setRecord(1, 0, Type, r);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, 0);
        m_page = qobject_cast<CRecordConfig *>(open(Function));
        return m_page;
    }
    // Gives null when the page has no child of that name and type.
    template <typename T> T *w(const QString &name) { return m_page->findChild<T *>(name); }
    QTimeEdit *begin(int row) { return w<QTimeEdit>(QStringLiteral("timeEditBeginTime%1").arg(row)); }
    QTimeEdit *end(int row) { return w<QTimeEdit>(QStringLiteral("timeEditEndTime%1").arg(row)); }
    QCheckBox *kind(const char *k, int row) { return w<QCheckBox>(QStringLiteral("checkBox%1%2").arg(k).arg(row)); }
    QComboBox *week() { return w<QComboBox>(QStringLiteral("comboBoxWeek")); }
    // Settles after the click, so a save it triggers has reached the host by the time lastSave()
    // is called.
    void click(const char *text)
    {
        for (QToolButton *b : m_page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text)) {
                b->click();
                settle();
                return;
            }
        ADD_FAILURE() << "no button " << text;
    }
    // The record of the last save, empty when none went out.
    QByteArray lastSave()
    {
        QByteArray saved;
        for (const auto &k : host().writes())
            if (k.type == Type)
                saved = k.record;
        return saved;
    }

    CRecordConfig *m_page = nullptr;
};

TEST_F(RecordConfigTest, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
    c.ownedFields = [](int) {
        // Everything the page may write: pre-record, the byte at 12, length, mode, the masks and
        // two bytes at 1369. The loop adds the four time words of each of the 42 sections. Bytes
        // outside this list must go back as read.
        confharness::Fields f{{8, 4}, {12, 1}, {16, 4}, {20, 4}, {1200, 168}, {1369, 2}};
        for (int d = 0; d < 7; ++d)
            for (int s = 0; s < 6; ++s)
                for (size_t at : {4u, 8u, 16u, 20u})
                    f.push_back({sectionAt(d, s) + at, 4});
        return f;
    };
    for (uint32_t seed : {3u, 11u, 42u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(RecordConfigTest, StoredTimesTheirDisplayAndWhatIsSavedBack)
{
    // The editor cannot show 24:00, so any end in hour 24 is displayed as 23:59, and a displayed
    // end of 23:59 is saved as 24:00. This makes 24:30 come back as 24:00. Begins are not
    // converted, so 23:59 stays 23:59.
    const struct
    {
        int bh, bm, eh, em;
        const char *shownBegin, *shownEnd;
        int savedEh, savedEm;
    } cases[] = {
        {0, 0, 24, 0, "00:00", "23:59", 24, 0},    // the whole day
        {0, 0, 23, 59, "00:00", "23:59", 24, 0},   // 23:59 goes back as the end of the day
        {8, 30, 12, 15, "08:30", "12:15", 12, 15}, // ordinary ends go back unchanged
        {23, 58, 23, 59, "23:58", "23:59", 24, 0}, {0, 0, 0, 0, "00:00", "00:00", 0, 0},
        {12, 0, 24, 30, "12:00", "23:59", 24, 0}, // any end hour of 24 is the end of the day
        {23, 59, 24, 0, "23:59", "23:59", 24, 0}, // a begin of 23:59 stays a begin
    };
    for (const auto &k : cases) {
        QByteArray r = baseRecord();
        // The section is set on every day so that the days stay equal and the save is checked for
        // all seven.
        for (int d = 0; d < 7; ++d)
            setSection(r, d, 2, k.bh, k.bm, k.eh, k.em, CWeekSchedule::Detect);
        openWith(r);
        SCOPED_TRACE(k.shownBegin + std::string("-") + k.shownEnd);
        EXPECT_EQ(begin(3)->text(), k.shownBegin);
        EXPECT_EQ(end(3)->text(), k.shownEnd);
        EXPECT_EQ(end(1)->text(), "18:00");
        host().forget();
        // Called directly because some rows, such as 00:00 to 00:00 with Detect, have equal times,
        // which the Apply and OK buttons refuse in ChecksBeforeASave.
        m_page->onSaveConfig();
        settle();
        const QByteArray saved = lastSave();
        ASSERT_EQ(saved.size(), Length);
        for (int d = 0; d < 7; ++d) {
            EXPECT_EQ(get32(saved, sectionAt(d, 2) + 4), k.bh) << d;
            EXPECT_EQ(get32(saved, sectionAt(d, 2) + 8), k.bm) << d;
            EXPECT_EQ(get32(saved, sectionAt(d, 2) + 16), k.savedEh) << d;
            EXPECT_EQ(get32(saved, sectionAt(d, 2) + 20), k.savedEm) << d;
            EXPECT_EQ(get32(saved, maskAt(d, 2)), CWeekSchedule::Detect) << d;
        }
    }
}

TEST_F(RecordConfigTest, IdenticalDaysAreShownAsAllDaysAndAnyDifferenceShowsToday)
{
    const int today = CWeekSchedule::today();
    // Three days on can never be today, so a change there makes that day differ from the one the
    // editors show.
    const int other = (today + 3) % 7;
    const struct
    {
        const char *name;
        void (*change)(QByteArray &, int day);
        int expectedIndex; // -1: today
    } cases[] = {
        {"equal days", [](QByteArray &, int) {}, 7},
        // 24:00 and 23:59 are the same end once loaded.
        {"24:00 beside 23:59", [](QByteArray &r, int d) { setSection(r, d, 0, 8, 0, 23, 59, 1); }, 7},
        {"another time", [](QByteArray &r, int d) { put32(r, sectionAt(d, 5) + 8, 1); }, -1},
        {"another kind", [](QByteArray &r, int d) { put32(r, maskAt(d, 4), 2); }, -1},
        {"an untouched int", [](QByteArray &r, int d) { put32(r, sectionAt(d, 0), 9); }, -1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray r = baseRecord();
        for (int d = 0; d < 7; ++d)
            setSection(r, d, 0, 8, 0, 24, 0, 1);
        k.change(r, other);
        openWith(r);
        const int expected = k.expectedIndex < 0 ? today : k.expectedIndex;
        EXPECT_EQ(week()->currentIndex(), expected);
        EXPECT_EQ(CWeekSchedule(nullptr).findChild<QComboBox *>("comboBoxWeek")->itemText(7), "All days");
        EXPECT_EQ(m_page->findChild<CWeekSchedule *>()->currentDay(), expected);
        // The editors always show today's sections.
        EXPECT_EQ(end(1)->text(), "23:59");
    }
}

TEST_F(RecordConfigTest, DaySwitchesKeepEditsAndOneSaveSendsThemAll)
{
    QByteArray r = baseRecord();
    setSection(r, 3, 1, 1, 0, 2, 0, 1); // Wednesday differs: not "All days"
    openWith(r);
    week()->setCurrentIndex(1); // Monday
    begin(1)->setTime(QTime(6, 15));
    kind("Alarm", 1)->setChecked(true);
    // Leaving Monday must store its editors before Tuesday is loaded, or the 06:15 would be lost.
    week()->setCurrentIndex(2); // Tuesday
    EXPECT_EQ(begin(1)->text(), "08:00");
    end(2)->setTime(QTime(20, 45));
    kind("General", 2)->setChecked(true);
    week()->setCurrentIndex(1);
    EXPECT_EQ(begin(1)->text(), "06:15") << "Monday's edits come back";
    EXPECT_TRUE(kind("Alarm", 1)->isChecked());
    // The save happens with Tuesday showing, so it has to take Monday from the stored days and
    // Tuesday from the editors.
    week()->setCurrentIndex(2);
    host().forget();
    click("Apply");
    const QByteArray saved = lastSave();
    ASSERT_EQ(saved.size(), Length);
    EXPECT_EQ(get32(saved, sectionAt(1, 0) + 4), 6);
    EXPECT_EQ(get32(saved, sectionAt(1, 0) + 8), 15);
    EXPECT_EQ(get32(saved, maskAt(1, 0)), CWeekSchedule::General + CWeekSchedule::Alarm);
    EXPECT_EQ(get32(saved, sectionAt(2, 1) + 16), 20);
    EXPECT_EQ(get32(saved, maskAt(2, 1)), CWeekSchedule::General);
    EXPECT_EQ(get32(saved, sectionAt(0, 0) + 4), 8) << "Sunday untouched";
    EXPECT_EQ(get32(saved, sectionAt(3, 1) + 4), 1) << "Wednesday keeps its own section";

    // Edits under "All days" reach every day before a single day is shown.
    week()->setCurrentIndex(7);
    end(4)->setTime(QTime(9, 0));
    kind("Detect", 4)->setChecked(true);
    // Leaving "All days" copies the editors into all seven days, so Monday's begin of 06:15
    // becomes Sunday's 08:00 again.
    week()->setCurrentIndex(5);
    EXPECT_EQ(end(4)->text(), "09:00");
    host().forget();
    click("Apply");
    const QByteArray all = lastSave();
    ASSERT_EQ(all.size(), Length);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(get32(all, sectionAt(d, 3) + 16), 9) << d;
        EXPECT_EQ(get32(all, maskAt(d, 3)), CWeekSchedule::Detect) << d;
        EXPECT_EQ(get32(all, sectionAt(d, 0) + 4), 8) << "Sunday's editors were stored into every day " << d;
    }
}

TEST_F(RecordConfigTest, HiddenSectionsAreCarriedAndKindsWriteOnlyTheirBits)
{
    QByteArray r = baseRecord();
    const int today = CWeekSchedule::today();
    for (int d = 0; d < 7; ++d) {
        // Sections 4 and 5 belong to rows 5 and 6, which the page hides. 0x100 is a bit without a
        // check box, put there to see what a save makes of it.
        setSection(r, d, 4, 3, 0, 4, 0, CWeekSchedule::Alarm | 0x100);
        setSection(r, d, 5, 5, 0, 24, 0, CWeekSchedule::General | CWeekSchedule::Detect);
    }
    openWith(r);
    EXPECT_FALSE(begin(5)->isVisibleTo(m_page));
    EXPECT_FALSE(kind("General", 6)->isVisibleTo(m_page));
    // Hidden rows are still loaded, which is how their times and kinds survive a save.
    EXPECT_TRUE(kind("Alarm", 5)->isChecked());
    EXPECT_TRUE(kind("Detect", 6)->isChecked());
    host().forget();
    click("Apply");
    const QByteArray saved = lastSave();
    ASSERT_EQ(saved.size(), Length);
    EXPECT_EQ(get32(saved, maskAt(today, 4)), CWeekSchedule::Alarm) << "other bits of a stored section cleared";
    EXPECT_EQ(get32(saved, sectionAt(today, 4) + 4), 3);
    // The hidden end is converted like a visible one and must come back as 24, not as 23:59.
    EXPECT_EQ(get32(saved, sectionAt(today, 5) + 16), 24);
    EXPECT_EQ(get32(saved, maskAt(today, 5)), CWeekSchedule::General | CWeekSchedule::Detect);
}

TEST_F(RecordConfigTest, ChecksBeforeASave)
{
    const struct
    {
        const char *name;
        // A plain function pointer, so the edits cannot capture and get the fixture as an
        // argument.
        void (*edit)(RecordConfigTest &);
        const char *message; // nullptr: the save goes out
    } cases[] = {
        {"empty record length", [](RecordConfigTest &t) { t.w<QLineEdit>("lineEditRecordLen")->clear(); },
         "record length can't empty"},
        {"zero record length", [](RecordConfigTest &t) { t.w<QLineEdit>("lineEditRecordLen")->setText("0"); },
         "record length can't equal zero"},
        {"begin after end",
         [](RecordConfigTest &t) {
             t.begin(2)->setTime(QTime(10, 0));
             t.end(2)->setTime(QTime(9, 0));
             t.kind("Detect", 2)->setChecked(true);
         },
         "begin time bigger than or equal to the end time"},
        {"begin equal to end", [](RecordConfigTest &t) { t.begin(1)->setTime(QTime(18, 0)); },
         "begin time bigger than or equal to the end time"},
        {"hidden section begin after end",
         [](RecordConfigTest &t) {
             t.begin(6)->setTime(QTime(12, 0));
             t.end(6)->setTime(QTime(11, 0));
             t.kind("Alarm", 6)->setChecked(true);
         },
         "begin time bigger than or equal to the end time"},
        {"begin after end without a kind",
         [](RecordConfigTest &t) {
             t.begin(3)->setTime(QTime(10, 0));
             t.end(3)->setTime(QTime(9, 0));
         },
         nullptr},
        {"begin after end under Manual",
         [](RecordConfigTest &t) {
             t.begin(1)->setTime(QTime(19, 0));
             t.w<QRadioButton>("radioButtonManual")->click();
         },
         nullptr},
        {"overlapping sections",
         [](RecordConfigTest &t) {
             t.begin(2)->setTime(QTime(9, 0));
             t.end(2)->setTime(QTime(10, 0));
             t.kind("General", 2)->setChecked(true);
         },
         nullptr},
        {"empty pre-record", [](RecordConfigTest &t) { t.w<QLineEdit>("lineEditPreRecord")->clear(); }, nullptr},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        for (const char *button : {"Apply", "OK"}) {
            // Loaded afresh for each button, so edits and a page closed by OK do not carry over.
            openWith(baseRecord());
            k.edit(*this);
            host().forget();
            FancyMessageBox::showMessage(QStringLiteral("-"));
            click(button);
            if (k.message) {
                EXPECT_EQ(lastToast(), k.message) << button;
                EXPECT_TRUE(lastSave().isEmpty()) << button;
                EXPECT_TRUE(m_page->isVisible()) << button << ": a refused check stays on the page";
            } else {
                for (const char *refusal : {"record length can't empty", "record length can't equal zero",
                                            "begin time bigger than or equal to the end time"})
                    EXPECT_NE(lastToast(), refusal) << button;
                EXPECT_EQ(lastSave().size(), Length) << button;
            }
        }
    }
}

TEST_F(RecordConfigTest, OptionsFollowTheirFlagsAndHiddenOnesStillCarryTheirValues)
{
    const struct
    {
        char alarm, sd, usb;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}};
    for (const auto &k : cases) {
        QByteArray r = baseRecord();
        r[0] = k.alarm;
        r[1] = k.sd;
        r[2] = k.usb;
        r[1369] = 1;
        r[1370] = 0;
        r[12] = 1;
        openWith(r);
        EXPECT_EQ(w<QLabel>("labelAlarm")->isVisibleTo(m_page), k.alarm != 0);
        EXPECT_EQ(kind("Alarm", 1)->isVisibleTo(m_page), k.alarm != 0);
        EXPECT_EQ(w<QCheckBox>("checkBoxEnableSD")->isVisibleTo(m_page), k.sd != 0);
        EXPECT_EQ(w<QCheckBox>("checkBoxEnableUSB")->isVisibleTo(m_page), k.usb != 0);
        EXPECT_TRUE(w<QCheckBox>("checkBoxEnableReduce")->isChecked());
        EXPECT_EQ(w<QLineEdit>("lineEditRecordLen")->text(), "60");
        EXPECT_EQ(w<QLineEdit>("lineEditPreRecord")->text(), "5");
        // Set even when the box is hidden: visibility must not decide whether the value is saved,
        // so byte 1370 becomes 1 in each case.
        w<QCheckBox>("checkBoxEnableSD")->setChecked(true);
        w<QCheckBox>("checkBoxEnableReduce")->setChecked(false);
        w<QLineEdit>("lineEditRecordLen")->setText("120");
        host().forget();
        click("Apply");
        const QByteArray saved = lastSave();
        ASSERT_EQ(saved.size(), Length);
        EXPECT_EQ(saved.at(1370), 1);
        EXPECT_EQ(saved.at(1369), 1);
        EXPECT_EQ(saved.at(12), 0);
        EXPECT_EQ(get32(saved, 16), 120);
        // The option flags describe the device, and the page must return them unchanged.
        EXPECT_EQ(QByteArray(saved.constData(), 3), QByteArray(r.constData(), 3));
    }
    // Typed digits that would leave the range do not arrive.
    const struct
    {
        const char *field, *typed, *shown;
    } typing[] = {{"lineEditRecordLen", "121", "12"},
                  {"lineEditRecordLen", "-7", "7"},
                  {"lineEditRecordLen", "120", "120"},
                  {"lineEditPreRecord", "31", "3"},
                  {"lineEditPreRecord", "30", "30"}};
    for (const auto &k : typing) {
        QLineEdit *e = w<QLineEdit>(k.field);
        e->clear();
        QTest::keyClicks(e, k.typed);
        EXPECT_EQ(e->text(), k.shown) << k.field << " " << k.typed;
    }
}

TEST_F(RecordConfigTest, TheModeDecidesWhatCanBeEdited)
{
    // 7 is no known mode: no radio is checked, the rows stay usable, and the save must return 7
    // instead of falling back to a known mode.
    const struct
    {
        int stored;
        const char *radio; // nullptr: none checked
        bool rowsEnabled;
    } cases[] = {{0, "radioButtonClosed", false},
                 {1, "radioButtonManual", false},
                 {2, "radioButtonAuto", true},
                 {7, nullptr, true}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.stored);
        QByteArray r = baseRecord();
        put32(r, 20, k.stored);
        // A fresh window so an earlier radio does not stay checked.
        makeWindow();
        openWith(r);
        for (const char *name : {"radioButtonClosed", "radioButtonManual", "radioButtonAuto"})
            EXPECT_EQ(w<QRadioButton>(name)->isChecked(), k.radio && std::strcmp(name, k.radio) == 0) << name;
        EXPECT_EQ(begin(1)->isEnabled(), k.rowsEnabled);
        EXPECT_EQ(kind("General", 1)->isEnabled(), k.rowsEnabled);
        EXPECT_TRUE(week()->isEnabled()) << "the day selector stays usable after a load";
        host().forget();
        click("Apply");
        EXPECT_EQ(get32(lastSave(), 20), k.stored) << "the mode goes back as read";
    }
    // A click on Manual disables the day selector too, while loading a record in that mode leaves
    // it enabled.
    w<QRadioButton>("radioButtonManual")->click();
    EXPECT_FALSE(week()->isEnabled());
    EXPECT_FALSE(w<QLabel>("labelGeneral")->isEnabled());
    EXPECT_FALSE(end(2)->isEnabled());
    w<QRadioButton>("radioButtonAuto")->click();
    EXPECT_TRUE(week()->isEnabled());
    EXPECT_TRUE(end(2)->isEnabled());
    w<QRadioButton>("radioButtonClosed")->click();
    host().forget();
    click("Apply");
    EXPECT_EQ(get32(lastSave(), 20), 0);
}

TEST_F(RecordConfigTest, AFailedReadLeavesOnlyCancelUsable)
{
    // Set before the page opens, because opening starts the read.
    host().readResult = 0;
    openWith(baseRecord());
    ASSERT_TRUE(m_page);
    EXPECT_FALSE(m_page->readSucceeded());
    // Nothing was read: the zeroed record is what the form shows.
    EXPECT_TRUE(w<QRadioButton>("radioButtonClosed")->isChecked());
    // Seven zeroed days are equal, so the week shows as "All days".
    EXPECT_EQ(week()->currentIndex(), 7);
    EXPECT_EQ(w<QLineEdit>("lineEditRecordLen")->text(), "0");
    EXPECT_FALSE(w<QLabel>("labelAlarm")->isVisibleTo(m_page));
    EXPECT_FALSE(w<QLineEdit>("lineEditRecordLen")->isEnabled());
    EXPECT_FALSE(begin(1)->isEnabled());
    EXPECT_FALSE(week()->isEnabled());
    // Apply and OK must be off so that the zeroed record can't be sent to the device, while Cancel
    // remains the way out.
    for (QToolButton *b : m_page->findChildren<QToolButton *>())
        EXPECT_EQ(b->isEnabled(), b->text() == "Cancel") << b->text().toStdString();
}

} // namespace
