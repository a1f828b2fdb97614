// The plan's week editor with its day dialog and check combo box, over the
// real library: day edits, copies to other days and channels, Default, the
// change prompt, and the painted day bars.
#include "RecordFleet.h"

#include "CCheckCombox.h"
#include "CSelvanePeriodWidget.h"
#include "CSelvaneTimWeekDayWidget.h"
#include "CSelvaneTimeSetWidget.h"
#include "CSkinManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QSet>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Index into Days, which starts with Sunday at 0, so Friday is 5.
constexpr int Wednesday = 3;

// Only period 0 is filled, while PeriodNum is 2. The odd count makes it visible whether a copied
// day takes its PeriodNum along with its periods.
Halvo_SelvaneTimeInfo planWith(int type, int start, int end)
{
    Halvo_SelvaneTimeInfo plan{};
    plan.Days[Wednesday].PeriodNum = 2;
    plan.Days[Wednesday].Periods[0] = {type, start, end};
    return plan;
}

TEST(DayPeriodDialog, ShowsTheDaysPeriodsAndCopiesThemToTheCheckedDays)
{
    // The type is a set of bits: 4 is regular, 2 motion and 1 alarm, so 5 is regular with alarm.
    // Times are seconds of the day, and 86399 is 23:59:59.
    Halvo_SelvaneTimeInfo given = planWith(5, 0, 86399);
    // Day 1 gets a period of its own, so the comparison below can tell a day that was kept from
    // one that was overwritten.
    given.Days[1].Periods[0] = {2, 100, 200};
    CSelvanePeriodWidget dialog(&given, Wednesday);
    dialog.show();
    // The day being edited is ticked and locked, so it can't be left out of its own edit.
    EXPECT_TRUE(dialog.dayBox(Wednesday)->isChecked());
    EXPECT_FALSE(dialog.dayBox(Wednesday)->isEnabled());
    EXPECT_EQ(dialog.startEdit(0)->time(), QTime(0, 0, 0));
    EXPECT_EQ(dialog.endEdit(0)->time(), QTime(23, 59, 59));
    // The arguments are period and kind. Type 5 ticks kinds 0 and 2 and leaves 1 clear.
    EXPECT_TRUE(dialog.kindBox(0, 0)->isChecked());
    EXPECT_FALSE(dialog.kindBox(0, 1)->isChecked());
    EXPECT_TRUE(dialog.kindBox(0, 2)->isChecked());

    dialog.allWeekBox()->setChecked(true);
    for (int d = 0; d < 7; ++d)
        EXPECT_TRUE(dialog.dayBox(d)->isChecked()) << d;
    // Days unticked after the whole week was chosen must keep what they had: day 1 its 100 to 200
    // period, day 6 its empty plan.
    dialog.dayBox(1)->setChecked(false);
    dialog.dayBox(6)->setChecked(false);
    dialog.onBtnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    Halvo_SelvaneTimeInfo back{};
    ASSERT_TRUE(dialog.getPlan(&back));
    for (int d = 0; d < 7; ++d) {
        const SelvaneDayPlan &expected = d == 1 ? given.Days[1] : d == 6 ? given.Days[6] : given.Days[Wednesday];
        // The byte comparison covers the whole day, unused periods and PeriodNum included, which
        // is why both sides start from zeroed plans.
        EXPECT_EQ(std::memcmp(&back.Days[d], &expected, sizeof expected), 0) << "day " << d;
    }
    EXPECT_EQ(back.Days[0].PeriodNum, 2) << "copied with its day";
}

TEST(DayPeriodDialog, EditsKeepSecondsAndCancelLeavesThePlan)
{
    const Halvo_SelvaneTimeInfo given = planWith(4, 0, 86399);
    {
        CSelvanePeriodWidget dialog(&given, Wednesday);
        dialog.show();
        // 01:02:03 is 3600 + 120 + 3 = 3723 seconds, and 04:05:06 is 14400 + 300 + 6 = 14706. A
        // dialog that dropped the seconds would give 3720 and 14700.
        dialog.startEdit(1)->setTime(QTime(1, 2, 3));
        dialog.endEdit(1)->setTime(QTime(4, 5, 6));
        dialog.kindBox(1, 1)->setChecked(true);
        dialog.onBtnOK();
        Halvo_SelvaneTimeInfo back{};
        dialog.getPlan(&back);
        EXPECT_EQ(back.Days[Wednesday].Periods[1].StartTime, 3723);
        EXPECT_EQ(back.Days[Wednesday].Periods[1].EndTime, 14706);
        EXPECT_EQ(back.Days[Wednesday].Periods[1].RecordType, 2);
        // Editing period 1 must leave period 0 as it was given.
        EXPECT_EQ(back.Days[Wednesday].Periods[0].EndTime, 86399);
    }
    {
        CSelvanePeriodWidget dialog(&given, Wednesday);
        dialog.show();
        dialog.startEdit(0)->setTime(QTime(5, 0, 0));
        dialog.allWeekBox()->setChecked(true);
        // Clearing the whole-week box unticks the other days but not the edited one, which stays
        // ticked throughout.
        dialog.allWeekBox()->setChecked(false);
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(dialog.dayBox(d)->isChecked(), d == Wednesday) << d;
        dialog.onBtnCancel();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST(CheckCombo, ItemsCarryTheirPairAndFlagAndSelectAllTicksTheOthers)
{
    // Item data is text in the form first:second:flag, with flag 1 for ticked. The pair -100:-100
    // belongs to the select-all item.
    CCheckCombox box;
    box.addCheckItem("All", false, -100, -100);
    box.addCheckItem("Gate:CH1", true, 12, 3);
    box.addCheckItem("Gate:CH2", false, 12, 4);
    EXPECT_EQ(box.itemData(1).toString(), "12:3:1");
    box.toggleItem(1);
    EXPECT_EQ(box.itemData(1).toString(), "12:3:0");
    const QString unchecked = CSkinManager::skinPath() + "/icons/uncheck.png";
    // QIcon has no equality operator, so both icons are rendered at 16 pixels and compared as
    // images.
    EXPECT_EQ(box.itemIcon(1).pixmap(16).toImage(), QIcon(unchecked).pixmap(16).toImage());

    // Both single items are clear at this point, so ticking item 0 has to tick both.
    box.toggleItem(0);
    EXPECT_EQ(box.itemData(1).toString(), "12:3:1");
    EXPECT_EQ(box.itemData(2).toString(), "12:4:1");
    // Item 2 goes back to 0 while item 0 stays at 1. The next toggle of item 0 therefore clears:
    // item 1 goes from 1 to 0, and item 2 is already 0.
    box.toggleItem(2);
    EXPECT_EQ(box.itemData(0).toString(), "-100:-100:1") << "single items leave select-all";
    box.toggleItem(0);
    EXPECT_EQ(box.itemData(1).toString(), "12:3:0");
    EXPECT_EQ(box.itemData(2).toString(), "12:4:0");

    auto all = [&box] {
        QStringList data;
        for (int i = 0; i < box.count(); ++i)
            data << box.itemData(i).toString();
        return data;
    };
    const QStringList before = all();
    // The box holds three items, so -1 and 3 lie just outside the valid indexes 0 to 2. Neither
    // may change an item.
    for (int index : {-1, 3}) {
        box.setItemChecked(index, true);
        EXPECT_EQ(all(), before) << index;
    }
    box.setItemChecked(0, false);
    EXPECT_EQ(all(), QStringList({"-100:-100:0", "12:3:0", "12:4:0"})) << "no signal, the others stay";
}

TEST(CheckCombo, APressOnTheIconTogglesTheCurrentItemWithoutOpeningTheList)
{
    CCheckCombox box;
    box.resize(200, 30);
    box.show();
    // The point lies at the left edge, halfway down the 30 pixel box, where the current item's
    // icon is drawn. With no items there is nothing to toggle, and the press must do no harm.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 15)); // empty: nothing
    box.addCheckItem("Gate:CH1", false, 12, 3);
    box.setCurrentIndex(0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(box.itemData(0).toString(), "12:3:1");
    // A second press at the same point must reach the box again and undo the first.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(box.itemData(0).toString(), "12:3:0");
}

// Puts three channels of one device into the plan and opens the editor on them. Day dialogs are
// answered by the hook, which applies the test's edit and presses OK.
class WeekPlan : public RecordFleet
{
protected:
    void SetUp() override
    {
        RecordFleet::SetUp();
        for (int channel = 0; channel < 3; ++channel) {
            Halvo_SelvaneDeviceInfo entry{};
            entry.ID = channel + 1;
            entry.DeviceID = int(dvr);
            entry.RecordChannel = channel;
            FixedText::write(entry.Name, "Gate");
            FixedText::write(entry.ChannelName, QStringLiteral("CH%1").arg(channel + 1));
            ASSERT_EQ(facade->addSelvaneDevice(entry), 1);
        }
        // The hook looks up edit each time a dialog opens, so a test can assign it after SetUp. It
        // captures this fixture and must not outlive it.
        CSelvaneTimeSetWidget::setDialogHook([this](CSelvanePeriodWidget &dialog) {
            dialog.show();
            edit(dialog);
            dialog.onBtnOK();
            return dialog.result();
        });
        // Created only after the channels are stored, because the tests expect them in its lists
        // without any refresh.
        editor = std::make_unique<CSelvaneTimeSetWidget>();
        editor->resize(1100, 600);
        editor->show();
    }
    void TearDown() override
    {
        // The editor goes first, while the library behind it is still up. Left to the member's
        // destructor, it would outlive the base class's TearDown.
        editor.reset();
        CSelvaneTimeSetWidget::setDialogHook(nullptr);
        RecordFleet::TearDown();
    }
    void saveAndWait(QToolButton *button)
    {
        // Cleared first, so the toast a test reads afterwards comes from this save and not from an
        // earlier one.
        clearToast();
        button->click();
        ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !editor->isSaving() && editor->isEnabled(); }, 10000));
        SimulatedGrid::waitFor([] { return false; }, 50);
    }
    // The stored days of a channel as sqlite3 prints them.
    QString times(int channel) const
    {
        // One line per stored day, with columns split by |. Only the first two periods are
        // selected, and a channel with no rows gives an empty string.
        return sql(
            QStringLiteral("SELECT WeekDay,RecordType_0,StartTime_0,EndTime_0,RecordType_1,StartTime_1,EndTime_1 "
                           "FROM Time WHERE DeviceID=%1 AND Channel=%2 ORDER BY WeekDay")
                .arg(dvr)
                .arg(channel));
    }
    int copyIndex(const QString &text) const { return editor->copyBox()->findText(text); }

    // By default the dialog is accepted without changes.
    std::function<void(CSelvanePeriodWidget &)> edit = [](CSelvanePeriodWidget &) {};
    std::unique_ptr<CSelvaneTimeSetWidget> editor;
};

TEST_F(WeekPlan, ListsThePlannedChannelsAndOffersTheOthersAsCopyTargets)
{
    ASSERT_EQ(editor->channelBox()->count(), 3);
    EXPECT_EQ(editor->channelBox()->currentText(), "Gate:CH1");
    // Channel items carry device:channel with no flag, unlike the copy box items checked next.
    EXPECT_EQ(editor->channelBox()->itemData(2).toString(), QStringLiteral("%1:2").arg(dvr));
    QStringList targets;
    for (int i = 0; i < editor->copyBox()->count(); ++i)
        targets << editor->copyBox()->itemText(i) + "=" + editor->copyBox()->itemData(i).toString();
    // The selected channel is left out of its own copy targets, and select-all comes first.
    EXPECT_EQ(targets, QStringList({"All=-100:-100:0", QStringLiteral("Gate:CH2=%1:1:0").arg(dvr),
                                    QStringLiteral("Gate:CH3=%1:2:0").arg(dvr)}));
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(editor->dayBar(d)->plan().Days[d].Periods[0].RecordType, 0) << "nothing stored yet";
}

TEST_F(WeekPlan, ADayEditedAndCopiedToOtherDaysIsSavedForTheChosenChannels)
{
    edit = [](CSelvanePeriodWidget &dialog) {
        dialog.startEdit(0)->setTime(QTime(1, 0, 0));
        dialog.endEdit(0)->setTime(QTime(2, 30, 45));
        dialog.kindBox(0, 0)->setChecked(true);
        dialog.kindBox(0, 2)->setChecked(true);
        dialog.dayBox(5)->setChecked(true); // Friday too
    };
    editor->editButton(Wednesday)->click();
    // 02:30:45 is 7200 + 1800 + 45 = 9045 seconds. The Friday bar shows the copy before anything
    // is saved.
    EXPECT_EQ(editor->dayBar(5)->plan().Days[5].Periods[0].EndTime, 9045);
    EXPECT_EQ(times(0), "") << "nothing is written before Save";

    editor->copyBox()->toggleItem(copyIndex("Gate:CH3"));
    saveAndWait(editor->saveButton());
    EXPECT_EQ(toast(), "Save Success");
    // A save writes all seven days, the empty ones as zeros. Days 3 and 5 hold type 5 (kinds 0 and
    // 2) from 3600 to 9045.
    const QString expected = "0|0|0|0|0|0|0\n1|0|0|0|0|0|0\n2|0|0|0|0|0|0\n3|5|3600|9045|0|0|0\n"
                             "4|0|0|0|0|0|0\n5|5|3600|9045|0|0|0\n6|0|0|0|0|0|0";
    EXPECT_EQ(times(0), expected);
    EXPECT_EQ(times(2), expected);
    // The channel not ticked gets no rows at all, rather than seven empty ones.
    EXPECT_EQ(times(1), "");
    EXPECT_EQ(editor->editedPlan().Channel, 0) << "the edited plan stays the selected channel's";
    // A successful save brings the reference plan level with the edited one, so leaving the
    // channel would raise no question.
    EXPECT_FALSE(CSelvaneTimeSetWidget::differs(editor->editedPlan(), editor->referencePlan()));
}

TEST_F(WeekPlan, AllCopiesToEveryOtherPlannedChannelAndDefaultGivesOneRegularDay)
{
    editor->copyBox()->toggleItem(copyIndex("All"));
    // Default both fills in the plan and saves it; the save button is not pressed.
    saveAndWait(editor->defaultButton());
    EXPECT_EQ(toast(), "Default Success");
    QString expected;
    // Each day has type 4, regular, from 0 to 86399. The second period has type 0 but still spans
    // the full day, so its end is 86399 as well.
    for (int d = 0; d < 7; ++d)
        expected += QStringLiteral("%1%2|4|0|86399|0|0|86399").arg(d ? "\n" : "").arg(d);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_EQ(times(channel), expected) << channel;
    EXPECT_EQ(editor->dayBar(0)->plan().Days[0].Periods[0].EndTime, 86399);
}

TEST_F(WeekPlan, LeavingAnEditedChannelAsksWhetherToSaveIt)
{
    edit = [](CSelvanePeriodWidget &dialog) {
        dialog.kindBox(0, 1)->setChecked(true);
        dialog.endEdit(0)->setTime(QTime(6, 0, 0));
    };
    // Unchanged: no question.
    editor->channelBox()->setCurrentIndex(1);
    // Merely switching channels must not count as an edit.
    EXPECT_TRUE(asked.isEmpty());
    editor->channelBox()->setCurrentIndex(0);

    // The answer is the index of the button the prompt is given: 0 for yes, 1 for no.
    answer = 1; // "No" drops the edit
    editor->editButton(0)->click();
    editor->channelBox()->setCurrentIndex(1);
    EXPECT_EQ(asked, QStringList({"Time config has changed!Whether to save?"}));
    EXPECT_EQ(times(0), "");
    EXPECT_EQ(editor->editedPlan().Channel, 1);

    answer = 0; // "Yes" saves the channel being left, not the one loaded
    asked.clear();
    editor->editButton(0)->click();
    // The ticked copy target must be saved along with the channel being left. Channel 1 is current
    // here, so channels 1 and 2 get the edit and channel 0 stays without rows.
    editor->copyBox()->toggleItem(copyIndex("Gate:CH3"));
    editor->channelBox()->setCurrentIndex(0);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return !editor->isSaving() && editor->isEnabled(); }, 10000));
    SimulatedGrid::waitFor([] { return false; }, 50);
    // Kind 1 is stored as type 2, and 06:00:00 is 6 * 3600 = 21600 seconds.
    const QString sunday = "0|2|0|21600|0|0|0";
    EXPECT_TRUE(times(1).startsWith(sunday)) << times(1).toStdString();
    EXPECT_TRUE(times(2).startsWith(sunday)) << times(2).toStdString();
    EXPECT_EQ(times(0), "");
    EXPECT_EQ(editor->editedPlan().Channel, 0);
    // The editor has moved on to channel 0, which has nothing stored, so none of the saved edit
    // may show in it.
    EXPECT_EQ(editor->editedPlan().Days[0].Periods[0].RecordType, 0);
}

TEST_F(WeekPlan, TheLegendShowsEachKindInTheColourOfItsBar)
{
    // The skin has to be loaded before its colours and icons can be compared.
    CSkinManager::loadSkin();
    const struct
    {
        const char *picture;
        int barRole;
    } kinds[] = {{"normal.png", 16}, {"motion.png", 17}, {"alarm.png", 18}};
    for (const auto &k : kinds) {
        const QImage legend(CSkinManager::skinPath() + QStringLiteral("/icons/") + QLatin1String(k.picture));
        ASSERT_FALSE(legend.isNull()) << k.picture;
        // The centre pixel stands for the whole picture, away from any softened edge.
        const QColor dot = legend.pixelColor(legend.width() / 2, legend.height() / 2);
        const QColor bar = CSkinManager::getColor(k.barRole);
        // The differences of red, green and blue are added up and may reach 12 in total, which
        // allows for slight rounding in the picture but not for another kind's colour.
        EXPECT_LE(std::abs(dot.red() - bar.red()) + std::abs(dot.green() - bar.green()) +
                      std::abs(dot.blue() - bar.blue()),
                  12)
            << k.picture << " is " << dot.name().toStdString() << ", its bar " << bar.name().toStdString();
    }
}

TEST_F(WeekPlan, DayBarsPaintEachPeriodInItsKindsColour)
{
    CSkinManager::loadSkin();
    Halvo_SelvaneTimeInfo plan{};
    plan.Days[2].Periods[0] = {5, 6 * 3600, 12 * 3600};  // regular and alarm
    plan.Days[2].Periods[1] = {2, 18 * 3600, 20 * 3600}; // motion
    plan.Days[2].Periods[2] = {7, 22 * 3600, 23 * 3600}; // all three
    CSelvaneTimWeekDayWidget *bar = editor->dayBar(2);
    bar->setPlan(plan);
    const QImage image = bar->grab().toImage();
    // Six pixels are left free on either side of the day's 24 hours.
    const int span = bar->width() - 12;
    // Turns an hour and a row into a pixel. With a bar 492 wide, span is 480 and 9.5 hours lands
    // at x = 6 + 190 = 196; rows 0, 1 and 2 are probed at y = 7, 21 and 35.
    auto at = [&](double hour, int row) { return image.pixelColor(6 + int(hour * span / 24), 7 + 14 * row).rgb(); };
    const QRgb empty = CSkinManager::getColor(14).rgb();
    const QRgb regular = CSkinManager::getColor(16).rgb();
    const QRgb motion = CSkinManager::getColor(17).rgb();
    const QRgb alarm = CSkinManager::getColor(18).rgb();
    // If two of these colours were equal, the checks below could pass on the wrong one.
    ASSERT_EQ(QSet<QRgb>({empty, regular, motion, alarm}).size(), 4) << "the skin gives each kind its colour";
    const struct
    {
        double hour;
        // The expected colours of the regular, motion and alarm rows, from top to bottom. At 9.5
        // hours the type is 5, so the middle row stays empty.
        QRgb rows[3];
    } cases[] = {{3.5, {empty, empty, empty}},
                 {9.5, {regular, empty, alarm}},
                 {19.5, {empty, motion, empty}},
                 {22.5, {regular, motion, alarm}}};
    for (const auto &c : cases)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(at(c.hour, row), c.rows[row]) << c.hour << " row " << row;
}

} // namespace
