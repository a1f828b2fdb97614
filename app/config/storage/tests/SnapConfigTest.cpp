// The snapshot schedule page on the fake host: the pre-snap count kept in
// 1 to 3, the week editor at the snapshot record's offsets, and its only
// check.
#include "CSnapConfig.h"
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

// Offsets add up to the record length below: a 12-byte head, seven days of 168 bytes ending at
// 1188, then seven days of 24 mask bytes ending at 1356.
constexpr int Function = 32;
constexpr int Type = 38;
constexpr int Length = 1356;

// Sections are 28 bytes, six to a day, with day 0 to 6 and s 0 to 5. Day 1, section 2 starts at 12
// + 168 + 56 = 236.
size_t sectionAt(int day, int s)
{
    return 12 + 168 * size_t(day) + 28 * size_t(s);
}

// One 32-bit mask per section, kept behind the sections of all days. Day 1, section 2 has its mask
// at 1188 + 24 + 8 = 1220.
size_t maskAt(int day, int s)
{
    return 1188 + 24 * size_t(day) + 4 * size_t(s);
}

// Gives each day one section ending at hour 24 with the alarm mask and leaves its other five zero.
// The 2 at offset 8 is the mode shown as Auto.
QByteArray snapRecord(int preSnap)
{
    QByteArray r(Length, '\0');
    put32(r, 0, preSnap);
    put32(r, 8, 2);
    for (int d = 0; d < 7; ++d) {
        put32(r, sectionAt(d, 0) + 16, 24);
        put32(r, maskAt(d, 0), CWeekSchedule::Alarm);
    }
    return r;
}

class SnapConfigTest : public confharness::ConfigPageHarness
{
protected:
    // The record must be on the host before the page opens and reads it. A page still visible from
    // an earlier call is sent back first, so one test can open several records in turn. The result
    // is null if the page is of another class.
    CSnapConfig *openWith(const QByteArray &r)
    {
        host().setRecord(1, 0, Type, r);
        if (QWidget *shown = window().page(Function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        bind(1, 0);
        page = qobject_cast<CSnapConfig *>(open(Function));
        return page;
    }
    void click(const char *text)
    {
        for (QToolButton *b : page->findChildren<QToolButton *>())
            if (b->text() == QLatin1String(text)) {
                b->click();
                settle();
                return;
            }
        ADD_FAILURE() << "no button " << text;
    }
    // The last matching write wins; an empty array means nothing of this type was written since
    // the host last forgot its writes.
    QByteArray lastSave()
    {
        QByteArray saved;
        for (const auto &k : host().writes())
            if (k.type == Type)
                saved = k.record;
        return saved;
    }
    QLineEdit *preSnap() { return page->findChild<QLineEdit *>("lineEditPreRecord"); }

    CSnapConfig *page = nullptr;
};

TEST_F(SnapConfigTest, KeepsTheBytesItDoesNotOwnAndSavesOnlyAfterAGoodRead)
{
    confharness::PageCase c = confharness::PageCase::forFunction(Function, Type, Length);
    c.ownedFields = [](int) {
        // Within a section, offsets 4, 8, 16 and 20 may change while 0, 12 and 24 must survive, as
        // must the word at offset 4 of the record. The 168 bytes from 1188 are the masks, 7 days
        // of 6 words.
        confharness::Fields f{{0, 4}, {8, 4}, {1188, 168}};
        for (int d = 0; d < 7; ++d)
            for (int s = 0; s < 6; ++s)
                for (size_t at : {4u, 8u, 16u, 20u})
                    f.push_back({sectionAt(d, s) + at, 4});
        return f;
    };
    for (uint32_t seed : {2u, 9u, 77u})
        EXPECT_TRUE(checkPreservesUnownedBytes(c, seed));
    EXPECT_TRUE(checkNoSaveWithoutGoodRead(c));
    EXPECT_TRUE(checkIgnoresForeignAnswers(c));
}

TEST_F(SnapConfigTest, ThePreSnapCountStaysWithinOneToThree)
{
    const struct
    {
        int stored;
        const char *typed; // nullptr: no typing
        const char *shown;
        int saved;
    } cases[] = {{0, nullptr, "1", 1}, {5, nullptr, "3", 3}, {2, nullptr, "2", 2}, {-4, nullptr, "1", 1},
                 {2, "7", "3", 3},     {2, "", "1", 1},      {1, "-", "1", 1},     {3, "2", "2", 2}};
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(k.stored) + " " + (k.typed ? k.typed : "-"));
        openWith(snapRecord(k.stored));
        if (k.typed) {
            preSnap()->selectAll();
            // An empty string would send no key at all, so the selected text is deleted with
            // Backspace instead.
            if (*k.typed)
                QTest::keyClicks(preSnap(), k.typed);
            else
                QTest::keyClick(preSnap(), Qt::Key_Backspace);
        }
        // Checked before OK is clicked: the field itself must already show the corrected number,
        // so 7 typed over 2 reads 3 at once.
        EXPECT_EQ(preSnap()->text(), k.shown);
        host().forget();
        // A known last toast, so that a message left by an earlier case can't be taken for this
        // one's.
        FancyMessageBox::showMessage("-");
        click("OK");
        EXPECT_EQ(lastToast().startsWith("begin time"), false) << "never a complaint about the count";
        // Stops here if nothing was saved, because the next line reads four bytes from the record.
        ASSERT_EQ(lastSave().size(), Length);
        EXPECT_EQ(get32(lastSave(), 0), k.saved);
    }
}

TEST_F(SnapConfigTest, TheWeekSitsAtTheSnapshotOffsetsAndTheAlarmColumnIsAlwaysShown)
{
    QByteArray r = snapRecord(1);
    put32(r, 4, 0x1234); // untouched
    openWith(r);
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxWeek")->currentIndex(), 7);
    // The stored end is hour 24, which a QTime can't hold, so it shows as 23:59. The save further
    // down must still write 24 for this section.
    EXPECT_EQ(page->findChild<QTimeEdit *>("timeEditEndTime1")->text(), "23:59");
    EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxAlarm1")->isChecked());
    EXPECT_TRUE(page->findChild<QLabel *>("labelAlarm")->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxAlarm1")->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<QRadioButton *>("radioButtonAuto")->isChecked());

    // The second section runs backwards, 20:00 to 19:00, so Apply must show the message and write
    // nothing.
    page->findChild<QCheckBox *>("checkBoxGeneral2")->setChecked(true);
    page->findChild<QTimeEdit *>("timeEditBeginTime2")->setTime(QTime(20, 0));
    page->findChild<QTimeEdit *>("timeEditEndTime2")->setTime(QTime(19, 0));
    host().forget();
    click("Apply");
    EXPECT_EQ(lastToast(), "begin time bigger than or equal to the end time");
    EXPECT_TRUE(lastSave().isEmpty());

    page->findChild<QTimeEdit *>("timeEditEndTime2")->setTime(QTime(21, 0));
    page->findChild<QRadioButton *>("radioButtonManual")->click();
    click("Apply");
    const QByteArray saved = lastSave();
    ASSERT_EQ(saved.size(), Length);
    // Auto was loaded from 2; Manual is saved as 1.
    EXPECT_EQ(get32(saved, 8), 1);
    EXPECT_EQ(get32(saved, 4), 0x1234);
    // Entry 7 of the week box edits all days together, so the one change to section 2 must appear
    // in each of the seven days.
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(get32(saved, sectionAt(d, 0) + 16), 24) << d;
        EXPECT_EQ(get32(saved, sectionAt(d, 1) + 4), 20) << d;
        EXPECT_EQ(get32(saved, sectionAt(d, 1) + 16), 21) << d;
        EXPECT_EQ(get32(saved, maskAt(d, 1)), CWeekSchedule::General) << d;
    }
}

} // namespace
