// The daylight-saving dialog: points shown by week or by date, the switch
// between the kinds, and what is collected after an accepted run.
#include "CDSTSettingDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A snapshot of the dialog in both notations at once. The week texts and the dates are read
// whichever kind is on display, so an expected row can also state what the hidden controls hold.
struct Shown
{
    bool byWeek;
    QString monthBegin, indexBegin, weekBegin;
    QDate dateBegin;
    QTime timeBegin;
    QString monthEnd, indexEnd, weekEnd;
    QDate dateEnd;
    QTime timeEnd;
};

class DSTSettingDlgTest : public ::testing::Test
{
protected:
    CDSTSettingDlg dialog;
    // The lookup goes by object name and type at run time, so renaming a widget in the dialog
    // shows up here as a failed expectation carrying the name, not as a compile error.
    template <class T> T *child(const char *name)
    {
        T *w = dialog.findChild<T *>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char *combo) { return child<QComboBox>(combo)->currentText(); }
    // The values are matched to the fields of Shown by position. Several neighbours are strings,
    // so a swapped pair would still compile and merely compare the wrong controls.
    Shown shown()
    {
        return {child<QRadioButton>("radioButtonWeek")->isChecked(),
                text("comboBoxMonthBegin"),
                text("comboBoxIndexBegin"),
                text("comboBoxWeekBegin"),
                child<QDateEdit>("dateEditBegin")->date(),
                child<QTimeEdit>("timeEditBegin")->time(),
                text("comboBoxMonthEnd"),
                text("comboBoxIndexEnd"),
                text("comboBoxWeekEnd"),
                child<QDateEdit>("dateEditEnd")->date(),
                child<QTimeEdit>("timeEditEnd")->time()};
    }
    // Whether the week controls (and not the date edits) are the ones shown.
    bool weekControlsShown()
    {
        // isHidden() reads the widget's own state. isVisible() would be false for every child as
        // long as the dialog itself is not on screen, and no test here shows it.
        const bool combos = !child<QComboBox>("comboBoxMonthBegin")->isHidden() &&
                            !child<QComboBox>("comboBoxIndexEnd")->isHidden() &&
                            !child<QComboBox>("comboBoxWeekBegin")->isHidden();
        const bool dates =
            !child<QDateEdit>("dateEditBegin")->isHidden() && !child<QDateEdit>("dateEditEnd")->isHidden();
        // The two results must differ, so this fails both when the two kinds are shown together
        // and when neither is.
        EXPECT_NE(combos, dates) << "exactly one kind of control is shown";
        return combos;
    }
};

TEST_F(DSTSettingDlgTest, ShowsPointsByWeekOrByDate)
{
    // The all-zero row has no year to show and expects dates in the current one, so the year comes
    // from the clock.
    const int year = QDate::currentDate().year();
    struct Case
    {
        const char *name;
        // The values run year, month, week, day, hour, minute. With week 0 the day is a day of the
        // month, otherwise a weekday counted from Sunday as 0: {2016, 3, 2, 0, 2, 0} is the second
        // Sunday of March at 02:00, and week 5 reads "Last".
        DST_POINT start, end;
        Shown expected;
    };
    // In the last row the start's week 1 puts both points in week mode although the end has week
    // 0. Weekday 9 is held at Saturday in the combo box, while the date edit still shows 9 April.
    const Case cases[] = {
        {"by week",
         {2016, 3, 2, 0, 2, 0},
         {2016, 10, 5, 0, 3, 0},
         {true, "March", "Second", "Sunday", QDate(2016, 3, 1), QTime(2, 0), "October", "Last", "Sunday",
          QDate(2016, 10, 1), QTime(3, 0)}},
        {"by date",
         {2016, 3, 0, 27, 2, 30},
         {2016, 10, 0, 30, 3, 0},
         {false, "March", "", "", QDate(2016, 3, 27), QTime(2, 30), "October", "", "", QDate(2016, 10, 30),
          QTime(3, 0)}},
        {"all zero",
         {0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {false, "", "", "", QDate(year, 5, 1), QTime(0, 0), "", "", "", QDate(year, 10, 1), QTime(0, 0)}},
        {"weekday past Saturday, end by date",
         {2020, 4, 1, 9, 1, 5},
         {2020, 9, 0, 6, 23, 59},
         {true, "April", "First", "Saturday", QDate(2020, 4, 9), QTime(1, 5), "September", "", "Saturday",
          QDate(2020, 9, 6), QTime(23, 59)}},
    };
    for (const Case &k : cases) {
        // One dialog serves all rows, which go from week to date and back to week, so leftovers of
        // the previous row would be noticed.
        dialog.setDstPoints(&k.start, &k.end);
        const Shown s = shown();
        const Shown &e = k.expected;
        EXPECT_EQ(s.byWeek, e.byWeek) << k.name;
        EXPECT_EQ(weekControlsShown(), e.byWeek) << k.name;
        EXPECT_EQ(s.monthBegin, e.monthBegin) << k.name;
        EXPECT_EQ(s.monthEnd, e.monthEnd) << k.name;
        EXPECT_EQ(s.timeBegin, e.timeBegin) << k.name;
        EXPECT_EQ(s.timeEnd, e.timeEnd) << k.name;
        EXPECT_EQ(s.dateBegin, e.dateBegin) << k.name;
        EXPECT_EQ(s.dateEnd, e.dateEnd) << k.name;
        // The rows by date leave index and weekday empty as placeholders, so these texts are
        // compared in week mode alone.
        if (e.byWeek) {
            EXPECT_EQ(s.indexBegin, e.indexBegin) << k.name;
            EXPECT_EQ(s.weekBegin, e.weekBegin) << k.name;
            EXPECT_EQ(s.indexEnd, e.indexEnd) << k.name;
            EXPECT_EQ(s.weekEnd, e.weekEnd) << k.name;
        }
    }
}

TEST_F(DSTSettingDlgTest, CollectsTheKindChosenAfterAnAcceptedRun)
{
    const DST_POINT start{2016, 3, 2, 0, 2, 0}, end{2016, 10, 0, 30, 3, 0};
    dialog.setDstPoints(&start, &end);
    // By week: the end point has no index, so its week is written as 0.
    child<QTimeEdit>("timeEditBegin")->setTime(QTime(23, 59, 45));
    // Index 5 is collected as weekday 5, which the expected start below repeats.
    child<QComboBox>("comboBoxWeekBegin")->setCurrentIndex(5);
    dialog.onSaveConfig();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    DST_POINT s{}, e{};
    dialog.getDstPoints(&s, &e);
    // The 45 seconds set above are dropped, as a point ends at the minute. The end's day 30 was
    // held at Saturday when shown, so it is collected as 6.
    const DST_POINT weekStart{2016, 3, 2, 5, 23, 59}, weekEnd{2016, 10, 0, 6, 3, 0};
    // Comparing the bytes covers all six values at once, including the year, which has no control
    // of its own in week mode.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&s), 24),
              QByteArray(reinterpret_cast<const char *>(&weekStart), 24));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&e), 24),
              QByteArray(reinterpret_cast<const char *>(&weekEnd), 24));

    // Switching to dates shows the week point's weekday number as the day
    // (0 as 1); collecting by date writes week 0.
    dialog.setDstPoints(&start, &end);
    child<QRadioButton>("radioButtonDate")->setChecked(true);
    EXPECT_FALSE(weekControlsShown());
    EXPECT_EQ(child<QDateEdit>("dateEditBegin")->date(), QDate(2016, 3, 1));
    child<QDateEdit>("dateEditEnd")->setDate(QDate(2017, 11, 4));
    dialog.onSaveConfig();
    dialog.getDstPoints(&s, &e);
    // The end's year 2017 comes from the date edit, and the start's day is the 1 that was shown
    // for weekday 0.
    const DST_POINT dateStart{2016, 3, 0, 1, 2, 0}, dateEnd{2017, 11, 0, 4, 3, 0};
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&s), 24),
              QByteArray(reinterpret_cast<const char *>(&dateStart), 24));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&e), 24),
              QByteArray(reinterpret_cast<const char *>(&dateEnd), 24));

    // And back to weeks: the weekdays come from the points again.
    child<QRadioButton>("radioButtonWeek")->setChecked(true);
    EXPECT_TRUE(weekControlsShown());
    // The start collected above has day 1, hence Monday; the 0 it was first given would read
    // Sunday.
    EXPECT_EQ(text("comboBoxWeekBegin"), "Monday");
}

TEST_F(DSTSettingDlgTest, CancelLeavesThePointsAndNullPointersAreRefused)
{
    const DST_POINT start{2016, 3, 2, 0, 2, 0}, end{2016, 10, 5, 0, 3, 0};
    dialog.setDstPoints(&start, &end);
    // An edit that must not reach the points: after Cancel the start's month is still expected to
    // be 3.
    child<QComboBox>("comboBoxMonthBegin")->setCurrentIndex(0);
    for (QToolButton *b : dialog.findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Cancel"))
            b->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    DST_POINT s{}, e{};
    dialog.getDstPoints(&s, &e);
    EXPECT_EQ(s.month, 3);
    EXPECT_EQ(e.week, 5);

    // One pointer of each pair is valid, so these calls cover a half-null pair on the way in and
    // on the way out.
    dialog.setDstPoints(nullptr, &end);
    dialog.getDstPoints(&s, nullptr);
    EXPECT_EQ(s.month, 3) << "nothing is copied with a null point";
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CDSTSettingDlg");
    EXPECT_EQ(dialog.windowTitle(), "DST Setting");
}

} // namespace
