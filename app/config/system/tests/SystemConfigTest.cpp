// The general system settings page on the fake host: the time-zone table
// both ways, the language matching, lists that do not know the value read,
// the standby validator, the clock sent on and the daylight-saving points.
#include "CDSTSettingDlg.h"
#include "CSystemConfig.h"
#include "ConfigPageHarness.h"
#include "FixedText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolButton>
#include <QValidator>

namespace {

constexpr int Function = 33;
constexpr int Length = CSystemConfig::Length;

// The defaults describe a device whose time-zone row is shown and whose values all have an entry
// in their lists. A test changes just the fields it is about and passes the rest through
// systemRecord().
struct Settings
{
    // Minutes with the sign turned round: UTC+05:30 is stored as -330 and UTC-03:30 as 210.
    int timeZone = 0;
    uint8_t flagA = 1, flagB = 0;
    QStringList languages{"English", "Russian"};
    int language = 0;
    QStringList standards{"PAL", "NTSC"};
    int standard = 0;
    int year = 2024, month = 6, day = 15, hour = 10, minute = 20, second = 30;
    int dateFormat = 0, separator = 1, timeFormat = 0, diskFull = 1, standby = 5, dst = 0;
    // Kept apart from the list so that a record can claim more languages than it has names.
    int languageCount = -1; // -1: the number of names
};

int32_t at(const QByteArray &r, size_t offset)
{
    return RecordField::getInt32(r.constData(), size_t(r.size()), offset);
}

QByteArray systemRecord(const Settings &s)
{
    // What no line below sets stays zero, among it the four bytes at 8632 between the day and the
    // hour.
    QByteArray r(Length, '\0');
    char *p = r.data();
    p[0] = char(s.flagA);
    p[1] = char(s.flagB);
    const auto put = [p](size_t offset, int v) { RecordField::setInt32(p, Length, offset, v); };
    put(220, s.timeZone);
    // The count is followed by slots of 64 bytes, so the second name starts at 232 + 64 = 296.
    // There is room for 128 names, since 232 + 128 * 64 = 8424 is where the next count begins.
    put(228, s.languageCount >= 0 ? s.languageCount : int(s.languages.size()));
    for (int j = 0; j < s.languages.size(); ++j)
        RecordField::setText(p, Length, 232 + size_t(j) * 64, 64, s.languages[j]);
    // The same layout for the video standards, with room for three names: 8428 + 3 * 64 = 8620,
    // the offset of the year.
    put(8424, int(s.standards.size()));
    for (int m = 0; m < s.standards.size(); ++m)
        RecordField::setText(p, Length, 8428 + size_t(m) * 64, 64, s.standards[m]);
    put(8620, s.year);
    put(8624, s.month);
    put(8628, s.day);
    put(8636, s.hour);
    put(8640, s.minute);
    put(8644, s.second);
    put(8656, s.diskFull);
    put(8732, s.standby);
    put(8736, s.standard);
    put(8740, s.language);
    put(8744, s.dateFormat);
    put(8748, s.separator);
    put(8752, s.timeFormat);
    put(8756, s.dst);
    // Each point is six numbers: year, month, week, day, hour, minute. The week is set here and
    // the day is 0. The start takes 8764 to 8787 and the end 8788 to 8811.
    const int32_t start[] = {2016, 3, 2, 0, 2, 0}, end[] = {2016, 10, 5, 0, 3, 0};
    for (int i = 0; i < 6; ++i) {
        put(8764 + size_t(i) * 4, start[i]);
        put(8788 + size_t(i) * 4, end[i]);
    }
    return r;
}

class SystemConfigTest : public confharness::ConfigPageHarness
{
protected:
    void TearDown() override
    {
        // The runner is set on the class and one test's runner refers to a local variable, so it
        // must not outlive the test.
        CSystemConfig::setDialogRunner(nullptr);
        ConfigPageHarness::TearDown();
    }
    CSystemConfig *show(const QByteArray &record)
    {
        // The record has to be in place before open(), and under the same device and channel as
        // the bind() below, because opening the page is what reads it.
        host().setRecord(1, -1, CSystemConfig::Type, record);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, -1);
        return qobject_cast<CSystemConfig *>(open(Function));
    }
    template <class T> T *child(const char *name)
    {
        // EXPECT_NE and not ASSERT_NE, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns one. A wrong name is therefore reported first,
        // and the caller still gets null.
        T *w = window().page(Function)->findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox *combo(const char *name) { return child<QComboBox>(name); }
    // The buttons carry the style sheet's object name; they are found by text.
    QToolButton *button(const char *text) { return buttonByText(window().page(Function), text); }
    // Apply, and the record it sent (empty when none went out).
    QByteArray apply()
    {
        // Writes from earlier steps are dropped first, so the record returned can only come from
        // this click.
        host().forget();
        button("Apply")->click();
        settle();
        QByteArray last;
        for (const auto &w : host().writes())
            if (w.type == CSystemConfig::Type)
                last = w.record;
        return last;
    }
};

TEST_F(SystemConfigTest, KeepsWhatItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, CSystemConfig::Type, Length);
    c.channel = -1;
    // The last range is seven numbers in a row, from the standby time at 8732 to the
    // daylight-saving switch at 8756. The daylight-saving points from 8764 are not listed, so a
    // plain save has to return them unchanged.
    c.ownedFields = [](int) { return confharness::Fields{{220, 4}, {8620, 12}, {8636, 12}, {8656, 4}, {8732, 28}}; };
    for (uint32_t seed : {5u, 39u, 8812u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(SystemConfigTest, TimeZonesBothWaysOverTheWholeTable)
{
    struct Zone
    {
        const char *text;
        int stored;
    };
    // The entries stand in the order of the list on the page, as they are compared by index. The
    // stored value is minus the offset in minutes: for UTC+05:45 that is -(5 * 60 + 45) = -345.
    const Zone zones[] = {
        {"[UTC-12:00]", 720},  {"[UTC-11:00]", 660},  {"[UTC-10:00]", 600},  {"[UTC-09:00]", 540},
        {"[UTC-08:00]", 480},  {"[UTC-07:00]", 420},  {"[UTC-06:00]", 360},  {"[UTC-05:00]", 300},
        {"[UTC-04:00]", 240},  {"[UTC-03:30]", 210},  {"[UTC-03:00]", 180},  {"[UTC-02:00]", 120},
        {"[UTC-01:00]", 60},   {"[UTC+00:00]", 0},    {"[UTC+01:00]", -60},  {"[UTC+02:00]", -120},
        {"[UTC+03:00]", -180}, {"[UTC+03:30]", -210}, {"[UTC+04:00]", -240}, {"[UTC+04:30]", -270},
        {"[UTC+05:00]", -300}, {"[UTC+05:30]", -330}, {"[UTC+05:45]", -345}, {"[UTC+06:00]", -360},
        {"[UTC+06:30]", -390}, {"[UTC+07:00]", -420}, {"[UTC+08:00]", -480}, {"[UTC+09:00]", -540},
        {"[UTC+09:30]", -570}, {"[UTC+10:00]", -600}, {"[UTC+11:00]", -660}, {"[UTC+12:00]", -720},
        {"[UTC+13:00]", -780},
    };
    show(systemRecord({}));
    // The pointer is used again after many later show() calls, so the test relies on the page and
    // its list being kept and not built anew for each read.
    QComboBox *tz = combo("comboBoxTimeZone");
    // Must stop the test on a mismatch, because the loop below indexes zones by the length of the
    // list.
    ASSERT_EQ(tz->count(), int(std::size(zones)));
    for (int i = 0; i < tz->count(); ++i)
        EXPECT_EQ(tz->itemText(i), zones[i].text) << "entry " << i;

    // Nothing is edited in this round, so each value has to survive a read and a save on its own.
    for (const Zone &z : zones) {
        Settings s;
        s.timeZone = z.stored;
        show(systemRecord(s));
        EXPECT_EQ(tz->currentText(), z.text) << "read " << z.stored;
        EXPECT_EQ(at(apply(), 220), z.stored) << z.text << " saved as read";
    }
    // Chosen by the user, each entry writes its own value.
    for (const Zone &z : zones) {
        // The page still holds the last device's record, with -780, so the value saved can only
        // come from the entry chosen.
        tz->setCurrentText(z.text);
        EXPECT_EQ(at(apply(), 220), z.stored) << z.text << " chosen";
    }
}

TEST_F(SystemConfigTest, AZoneNoEntryHasGoesBackAsReadNotThePreviousDevicesEntry)
{
    Settings s;
    // A zone the list has comes first, so that an entry left over from it would show up after the
    // second read.
    s.timeZone = -330;
    show(systemRecord(s));
    EXPECT_EQ(combo("comboBoxTimeZone")->currentText(), "[UTC+05:30]");
    // -525 would be UTC+08:45, which the table does not have. The list must have no current entry,
    // and the save has to fall back on the number that was read.
    s.timeZone = -525;
    show(systemRecord(s));
    EXPECT_EQ(combo("comboBoxTimeZone")->currentIndex(), -1);
    EXPECT_EQ(at(apply(), 220), -525);
}

TEST_F(SystemConfigTest, TheTimeZoneRowShowsOnlyForTheDevicesFlags)
{
    struct Case
    {
        uint8_t a, b;
        bool shown;
    };
    // Of the four combinations, only the first flag set with the second clear shows the row.
    for (const Case &k : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 1, false}, Case{0, 1, false}}) {
        Settings s;
        s.flagA = k.a;
        s.flagB = k.b;
        // A value other than 0, so that a hidden row which wrote a default would be noticed.
        s.timeZone = 210;
        show(systemRecord(s));
        EXPECT_EQ(combo("comboBoxTimeZone")->isVisible(), k.shown) << int(k.a) << "," << int(k.b);
        EXPECT_EQ(child<QLabel>("labelTimeZone")->isVisible(), k.shown) << int(k.a) << "," << int(k.b);
        EXPECT_EQ(at(apply(), 220), 210) << "hidden or not, the zone is written";
    }
}

TEST_F(SystemConfigTest, LanguagesAreTheDevicesNamesFoundInTheTable)
{
    struct Case
    {
        const char *name;
        QStringList device;
        int code;
        QStringList items;
        QString current;
        int saved;
    };
    // The code is a language's place in the page's own table, not in the device's list: Russian is
    // 6 though it is the device's third name and the second entry shown. A code that is not among
    // the entries selects the first one, so 4 becomes English and is saved as 0. With no entries
    // there is nothing to select and the code read, 17, goes back.
    const Case cases[] = {
        {"an unknown name skipped", {"English", "Klingon", "Russian"}, 6, {"English", "Russian"}, "Russian", 6},
        {"a code not offered", {"English", "Klingon", "Russian"}, 4, {"English", "Russian"}, "English", 0},
        {"case matters", {"english", "Dutch", "Slovakia"}, 30, {"Dutch", "Slovakia"}, "Slovakia", 30},
        {"the last codes", {"Bulgarian", "Dutch"}, 31, {"Bulgarian", "Dutch"}, "Dutch", 31},
        {"no language at all keeps the code", {}, 17, {}, "", 17},
    };
    for (const Case &k : cases) {
        Settings s;
        s.languages = k.device;
        s.language = k.code;
        show(systemRecord(s));
        QComboBox *c = combo("comboBoxLanguage");
        QStringList items;
        for (int i = 0; i < c->count(); ++i)
            items << c->itemText(i);
        EXPECT_EQ(items, k.items) << k.name;
        EXPECT_EQ(c->currentText(), k.current) << k.name;
        EXPECT_EQ(at(apply(), 8740), k.saved) << k.name;
    }

    Settings big;
    // The same name forty times also shows that duplicates are kept as separate entries. The slots
    // after them are zero and must add nothing.
    big.languages = QStringList(40, QStringLiteral("Thai"));
    big.languageCount = 100000;
    show(systemRecord(big));
    EXPECT_EQ(combo("comboBoxLanguage")->count(), 40) << "a count past the room reads only the room";
}

TEST_F(SystemConfigTest, ListsByIndexShowAndSaveTheRecord)
{
    struct Case
    {
        const char *name;
        Settings s;
        QString dateFormat, separator, timeFormat, diskFull, standard;
    };
    Settings known;
    known.dateFormat = 2;
    known.separator = 0;
    known.timeFormat = 1;
    known.diskFull = 0;
    known.standard = 1;
    // Each value lies outside its list, below it or above it; the standard 2 is just one past the
    // two names. The lists then show no entry, and a save returns the numbers as read.
    Settings unknown;
    unknown.dateFormat = 7;
    unknown.separator = -2;
    unknown.timeFormat = 9;
    unknown.diskFull = 3;
    unknown.standard = 2;
    // The list of standards is empty, yet the record's 1 must not be lost on a save.
    Settings noStandards;
    noStandards.standards = {};
    noStandards.standard = 1;
    const Case cases[] = {
        {"values the lists have", known, "DDMMYY", ".", "12H", "StopRecord", "NTSC"},
        {"values the lists do not have", unknown, "", "", "", "", ""},
        {"a device without video standards", noStandards, "YYMMDD", "-", "24H", "OverWrite", ""},
    };
    for (const Case &k : cases) {
        show(systemRecord(k.s));
        EXPECT_EQ(combo("comboBoxDateFormat")->currentText(), k.dateFormat) << k.name;
        EXPECT_EQ(combo("comboBoxDateSeparator")->currentText(), k.separator) << k.name;
        EXPECT_EQ(combo("comboBoxTimeFormat")->currentText(), k.timeFormat) << k.name;
        EXPECT_EQ(combo("comboBoxOprWhenDiskFull")->currentText(), k.diskFull) << k.name;
        EXPECT_EQ(combo("comboBoxVideoStandard")->currentText(), k.standard) << k.name;
        const QByteArray r = apply();
        EXPECT_EQ(at(r, 8744), k.s.dateFormat) << k.name;
        EXPECT_EQ(at(r, 8748), k.s.separator) << k.name;
        EXPECT_EQ(at(r, 8752), k.s.timeFormat) << k.name;
        EXPECT_EQ(at(r, 8656), k.s.diskFull) << k.name;
        EXPECT_EQ(at(r, 8736), k.s.standard) << k.name;
    }

    // Starts from the defaults again, and each entry chosen below differs from what was read: the
    // separator goes from 1 to 2, the disk-full action from 1 to 0. A save that merely returned
    // the old record would fail.
    show(systemRecord({}));
    combo("comboBoxDateFormat")->setCurrentText("MMDDYY");
    combo("comboBoxDateSeparator")->setCurrentText("/");
    combo("comboBoxTimeFormat")->setCurrentText("12H");
    combo("comboBoxOprWhenDiskFull")->setCurrentText("StopRecord");
    combo("comboBoxVideoStandard")->setCurrentText("NTSC");
    const QByteArray r = apply();
    EXPECT_EQ(at(r, 8744), 1);
    EXPECT_EQ(at(r, 8748), 2);
    EXPECT_EQ(at(r, 8752), 1);
    EXPECT_EQ(at(r, 8656), 0);
    EXPECT_EQ(at(r, 8736), 1);
}

TEST_F(SystemConfigTest, StandbyTimeIsHeldToZeroToSixty)
{
    show(systemRecord({}));
    QLineEdit *edit = child<QLineEdit>("lineEditStandbyTime");
    EXPECT_EQ(edit->text(), "5");
    struct Case
    {
        const char *typed;
        QString shown;
        int saved;
    };
    // Keys arrive one at a time, and a key that would make the text invalid is refused while the
    // rest stays. For "61" the 6 is taken and the 1 refused, since 61 is above 60; for "-1" the
    // sign is refused and the 1 taken. An empty field is saved as 0.
    const Case cases[] = {{"60", "60", 60}, {"0", "0", 0}, {"61", "6", 6}, {"-1", "1", 1},
                          {"99", "9", 9},   {"", "", 0},   {"4x", "4", 4}};
    for (const Case &k : cases) {
        // Without clearing, the keys would be added to the text of the case before.
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(k.typed));
        EXPECT_EQ(edit->text(), k.shown) << "typed " << k.typed;
        EXPECT_EQ(at(apply(), 8732), k.saved) << "typed " << k.typed;
    }
}

TEST_F(SystemConfigTest, AnUneditedClockIsSentOnByTheTimeThePageWasOpen)
{
    // The last second of a year: one second more gives 2024-01-01 00:00:00, so sending the clock
    // on has to carry through all six fields and cannot just add to the seconds.
    Settings s;
    s.year = 2023;
    s.month = 12;
    s.day = 31;
    s.hour = 23;
    s.minute = 59;
    s.second = 59;
    show(systemRecord(s));
    EXPECT_EQ(child<QDateEdit>("dateEditDate")->date(), QDate(2023, 12, 31));
    EXPECT_EQ(child<QTimeEdit>("timeEditTime")->time(), QTime(23, 59, 59));
    // A little over one second, so that at least one whole second has passed. The upper bound of 3
    // below leaves room for a slow run.
    QTest::qWait(1100);
    QByteArray r = apply();
    // Both times are built in UTC, so the difference does not depend on the time zone or daylight
    // saving of the machine running the test.
    const QDateTime sent(QDate(at(r, 8620), at(r, 8624), at(r, 8628)), QTime(at(r, 8636), at(r, 8640), at(r, 8644)),
                         QTimeZone::utc());
    const QDateTime read(QDate(2023, 12, 31), QTime(23, 59, 59), QTimeZone::utc());
    EXPECT_GE(read.secsTo(sent), 1) << sent.toString(Qt::ISODate).toStdString();
    EXPECT_LE(read.secsTo(sent), 3) << sent.toString(Qt::ISODate).toStdString();

    // An edit is sent as it stands.
    child<QDateEdit>("dateEditDate")->setDate(QDate(2025, 2, 28));
    child<QTimeEdit>("timeEditTime")->setTime(QTime(7, 8, 9));
    r = apply();
    EXPECT_EQ(QDate(at(r, 8620), at(r, 8624), at(r, 8628)), QDate(2025, 2, 28));
    EXPECT_EQ(QTime(at(r, 8636), at(r, 8640), at(r, 8644)), QTime(7, 8, 9));

    // A clock that is no date goes back as read.
    s.month = 13;
    // Month 13 makes no valid QDate, so there is no clock to send on. The record's own numbers
    // must come back, the month as 13 and the seconds as 59.
    show(systemRecord(s));
    r = apply();
    EXPECT_EQ(at(r, 8624), 13);
    EXPECT_EQ(at(r, 8644), 59);
}

TEST_F(SystemConfigTest, DaylightSavingSwitchAndPoints)
{
    Settings s;
    // A value other than 0 or 1: it has to count as switched on, and ticking the box anew writes
    // 1, not the 7 that was read.
    s.dst = 7;
    // Differs from the 2016 stored in both points, so it can be seen which year a save puts into
    // them.
    s.year = 2030;
    show(systemRecord(s));
    QCheckBox *dst = child<QCheckBox>("checkBoxDST");
    QToolButton *setting = button("Setting");
    EXPECT_TRUE(dst->isChecked());
    EXPECT_TRUE(setting->isEnabled());
    dst->setChecked(false);
    EXPECT_FALSE(setting->isEnabled()) << "unchecking disables Setting at once";
    EXPECT_EQ(at(apply(), 8756), 0);
    dst->setChecked(true);
    EXPECT_TRUE(setting->isEnabled());
    EXPECT_EQ(at(apply(), 8756), 1);

    // Cancelled: the points stay, with the clock's year.
    int runs = 0;
    // The runner takes the place of showing the dialog, and its return value is the dialog's
    // result. The week button is expected to be set already at this point, because the points read
    // have a week and no day.
    CSystemConfig::setDialogRunner([&runs](CDSTSettingDlg &d) {
        ++runs;
        EXPECT_TRUE(d.findChild<QRadioButton *>("radioButtonWeek")->isChecked());
        return int(QDialog::Rejected);
    });
    setting->click();
    QByteArray r = apply();
    EXPECT_EQ(runs, 1);
    // Only the year differs from what systemRecord() wrote, 2030 for 2016, even though the dialog
    // was rejected.
    const int32_t cancelledStart[] = {2030, 3, 2, 0, 2, 0}, cancelledEnd[] = {2030, 10, 5, 0, 3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at(r, 8764 + size_t(i) * 4), cancelledStart[i]) << "start field " << i;
        EXPECT_EQ(at(r, 8788 + size_t(i) * 4), cancelledEnd[i]) << "end field " << i;
    }

    // Accepted: the dialog's controls are collected after it closed.
    CSystemConfig::setDialogRunner([](CDSTSettingDlg &d) {
        // Switches from the week form to the date form, which decides how the controls set below
        // are turned into the six numbers.
        d.findChild<QRadioButton *>("radioButtonDate")->setChecked(true);
        d.findChild<QDateEdit *>("dateEditBegin")->setDate(QDate(2030, 4, 6));
        d.findChild<QTimeEdit *>("timeEditBegin")->setTime(QTime(1, 15));
        d.findChild<QDateEdit *>("dateEditEnd")->setDate(QDate(2030, 9, 28));
        d.findChild<QTimeEdit *>("timeEditEnd")->setTime(QTime(4, 45));
        return int(QDialog::Accepted);
    });
    setting->click();
    r = apply();
    // In the date form the week is 0 and the day is filled in: 6 April 2030, 01:15 becomes 2030,
    // 4, 0, 6, 1, 15.
    const int32_t start[] = {2030, 4, 0, 6, 1, 15}, end[] = {2030, 9, 0, 28, 4, 45};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(at(r, 8764 + size_t(i) * 4), start[i]) << "start field " << i;
        EXPECT_EQ(at(r, 8788 + size_t(i) * 4), end[i]) << "end field " << i;
    }
}

TEST_F(SystemConfigTest, OkSendsAndReturnsAndCancelSendsNothing)
{
    show(systemRecord({}));
    host().forget();
    button("OK")->click();
    settle();
    // Writes of every type are counted, so OK may send the settings once and nothing besides.
    EXPECT_EQ(host().writes().size(), 1);
    EXPECT_FALSE(window().page(Function)->isVisible());

    // OK has closed the page, so it is opened anew before Cancel can be tried.
    show(systemRecord({}));
    host().forget();
    button("Cancel")->click();
    settle();
    EXPECT_TRUE(host().writes().isEmpty());
}

} // namespace
