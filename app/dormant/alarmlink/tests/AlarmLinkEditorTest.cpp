// The editor of one alarm type's client reactions: entry to form and back,
// defaults, the PTZ parameter, the enable switch and the rows per type.
#include "CAlarmLinkWidget.h"
#include "FixedText.h"
#include "ui_CAlarmLinkWidget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Puts the entry at index type and fills the others with the byte 0x5a, so a read or write that
// hits the wrong entry shows up. The index is not checked and must lie between 0 and
// HALVO_ALARM_TYPES - 1.
AlarmTypeSettings recordWith(int type, const AlarmTypeSetting &entry)
{
    AlarmTypeSettings record{};
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i)
        std::memset(&record.Entries[i], 0x5a, sizeof(AlarmTypeSetting));
    record.Entries[type] = entry;
    return record;
}

// The values differ from the defaults where it matters, for example 15 and 45 seconds instead of
// 20 and 20, and the flags are mixed. A field that is swapped, lost or reset therefore fails a
// comparison.
AlarmTypeSetting sampleEntry()
{
    AlarmTypeSetting e{};
    e.Type = 2;
    e.Enable = 1;
    e.Sound = 0;
    e.MaxWnd = 1;
    e.WndAlarmTip = 0;
    e.CatchPicEnable = 1;
    e.RecordEnable = 1;
    e.ShowVideo = 0;
    e.ShowTime = 15;
    e.RecordTime = 45;
    e.CatchPicNum = 3;
    e.IgnoredSecond = 9;
    // Times are seconds since midnight: 3725 is 1 * 3600 + 2 * 60 + 5, shown as 01:02:05, and
    // 86399 is 23:59:59, the last second of the day.
    e._nBeginTime = 3725;
    e._nEndTime = 86399;
    e.Reserved2 = 0x12345678;
    e.PTZType = 2;
    e.PTZParam = 7;
    FixedText::write(e.SoundFile, "/sounds/motion.wav");
    return e;
}

TEST(AlarmLinkEditor, AnEntryShowsAndAppliesBackUnchangedLeavingOtherEntriesAlone)
{
    CAlarmLinkWidget editor;
    // The type is set before the settings because it selects which entry of the record goes into
    // the form.
    editor.setAlarmType(2);
    const AlarmTypeSetting entry = sampleEntry();
    editor.setAlarmSettings(recordWith(2, entry));
    Ui::CAlarmLinkWidget &f = *editor.form();
    EXPECT_EQ(f.timeEditAlarmTimeBegin->time(), QTime(1, 2, 5));
    EXPECT_EQ(f.comboBoxPTZ->currentText(), "Cruise");
    EXPECT_EQ(f.lineEditPTZ->text(), "7");
    EXPECT_FALSE(f.lineEditPTZ->isHidden());
    EXPECT_EQ(f.lineEditSoundPath->text(), "/sounds/motion.wav");
    EXPECT_TRUE(f.checkBoxMaxWindow->isChecked());
    EXPECT_FALSE(f.checkBoxAlamSound->isChecked());

    QSignalSpy saved(&editor, &CAlarmLinkWidget::saveAlarmUnit);
    // Apply takes the form into the kept entry and announces the alarm type. The caller's record
    // changes later, when getAlarmSettings copies that entry out.
    editor.onBtnApply();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toInt(), 2);
    // Entry 2 of this record starts as 0x5a filler, so it can match the sample only if
    // getAlarmSettings writes it. The copy in before shows whether a neighbour was touched.
    AlarmTypeSettings out = recordWith(0, AlarmTypeSetting{});
    const AlarmTypeSettings before = out;
    editor.getAlarmSettings(out);
    // Comparing raw bytes also covers fields without a control in the form, such as Reserved2, and
    // the bytes behind the end of the sound file's text.
    EXPECT_EQ(std::memcmp(&out.Entries[2], &entry, sizeof entry), 0) << "every field, pass-through ones included";
    for (int i = 0; i < HALVO_ALARM_TYPES; ++i) {
        if (i != 2) {
            EXPECT_EQ(std::memcmp(&out.Entries[i], &before.Entries[i], sizeof(AlarmTypeSetting)), 0) << i;
        }
    }
}

TEST(AlarmLinkEditor, NumberFieldsThatAreNotNumbersStoreZero)
{
    CAlarmLinkWidget editor;
    editor.setAlarmType(2);
    editor.setAlarmSettings(recordWith(2, sampleEntry()));
    Ui::CAlarmLinkWidget &f = *editor.form();
    // Three ways to fail: letters, an empty text and a number with trailing letters. "4x" has to
    // give 0 and not 4, so the whole text must be a number, while "12" shows that a valid
    // neighbour is still stored.
    f.lineEditShowTime->setText("abc");
    f.lineEditRecordTime->setText("");
    f.lineEditCatchPicNum->setText("4x");
    f.lineEditIgnoredSecond->setText("12");
    editor.onBtnApply();
    EXPECT_EQ(editor.entry().ShowTime, 0);
    EXPECT_EQ(editor.entry().RecordTime, 0);
    EXPECT_EQ(editor.entry().CatchPicNum, 0);
    EXPECT_EQ(editor.entry().IgnoredSecond, 12);
}

TEST(AlarmLinkEditor, ChoosingNoPtzActionSetsTheParameterToOneAndHidesIt)
{
    CAlarmLinkWidget editor;
    editor.setAlarmType(2);
    editor.setAlarmSettings(recordWith(2, sampleEntry()));
    Ui::CAlarmLinkWidget &f = *editor.form();
    // The sample starts with action 2 and parameter 7, so both the new text and the hiding come
    // from this change of index. The entry itself follows at Apply.
    f.comboBoxPTZ->setCurrentIndex(0);
    EXPECT_EQ(f.lineEditPTZ->text(), "1");
    EXPECT_TRUE(f.lineEditPTZ->isHidden());
    editor.onBtnApply();
    EXPECT_EQ(editor.entry().PTZType, 0);
    EXPECT_EQ(editor.entry().PTZParam, 1);
}

TEST(AlarmLinkEditor, DefaultThenApplyStoresTheDefaultsAndKeepsTheSoundFile)
{
    CAlarmLinkWidget editor;
    editor.setAlarmType(2);
    editor.setAlarmSettings(recordWith(2, sampleEntry()));
    // This edit is there to be lost: after Default and Apply the sound file is still the one from
    // the loaded entry, not this path.
    editor.form()->lineEditSoundPath->setText("/elsewhere.wav");
    editor.onDefault();
    EXPECT_EQ(editor.entry().ShowTime, 15) << "the kept entry changes only with Apply";
    editor.onBtnApply();
    const AlarmTypeSetting &e = editor.entry();
    EXPECT_EQ(e.Enable, 1);
    EXPECT_EQ(e.Sound, 1);
    EXPECT_EQ(e.WndAlarmTip, 1);
    // The four flags are checked through their sum, which is 0 when all of them are off.
    EXPECT_EQ(e.MaxWnd + e.ShowVideo + e.CatchPicEnable + e.RecordEnable, 0);
    EXPECT_EQ(e.ShowTime, 20);
    EXPECT_EQ(e.RecordTime, 20);
    EXPECT_EQ(e.CatchPicNum, 0);
    EXPECT_EQ(e.IgnoredSecond, 0);
    EXPECT_EQ(e._nBeginTime, 0);
    EXPECT_EQ(e._nEndTime, 86399);
    EXPECT_EQ(e.PTZType, 0);
    // Default leaves the parameter at 0, whereas picking the first action by hand in the box sets
    // it to 1.
    EXPECT_EQ(e.PTZParam, 0);
    EXPECT_EQ(FixedText::read(e.SoundFile), "/sounds/motion.wav");
}

TEST(AlarmLinkEditor, ASoundPathThatDoesNotFitTheFieldLeavesTheSoundFileAsItWas)
{
    CAlarmLinkWidget editor;
    editor.setAlarmType(2);
    editor.setAlarmSettings(recordWith(2, sampleEntry()));
    // One slash, 255 letters and ".wav" make 260 characters. Such a path is refused as a whole and
    // not cut short, as a cut path would name another file. The 251 characters tried next are
    // stored in full.
    editor.form()->lineEditSoundPath->setText("/" + QString(255, QChar('a')) + ".wav");
    editor.onBtnApply();
    EXPECT_EQ(FixedText::read(editor.entry().SoundFile), "/sounds/motion.wav");
    const QString fits = "/" + QString(250, QChar('b'));
    editor.form()->lineEditSoundPath->setText(fits);
    editor.onBtnApply();
    EXPECT_EQ(FixedText::read(editor.entry().SoundFile), fits);
}

TEST(AlarmLinkEditor, TheEnableSwitchGreysEverythingButItselfApplyAndDefault)
{
    CAlarmLinkWidget editor;
    // Type 10 is the one that uses all the rows, so no control is left out of use for another
    // reason.
    editor.setAlarmType(10);
    AlarmTypeSetting on = sampleEntry();
    editor.setAlarmSettings(recordWith(10, on));
    Ui::CAlarmLinkWidget &f = *editor.form();
    const std::set<QWidget *> kept = {f.checkBoxEnable, f.toolButtonApply, f.toolButtonDefault};
    // Off comes first because the entry loads as enabled; the second pass proves that switching on
    // again brings everything back.
    for (bool enable : {false, true}) {
        f.checkBoxEnable->setChecked(enable);
        // The search is recursive and isEnabled is also false below a disabled parent. The three
        // kept controls must therefore not sit inside a container that the switch greys.
        for (QWidget *w : editor.findChildren<QWidget *>()) {
            const bool expected = kept.count(w) ? true : enable;
            EXPECT_EQ(w->isEnabled(), expected) << w->objectName().toStdString() << " enable=" << enable;
        }
    }
}

TEST(AlarmLinkEditor, EachAlarmTypeShowsOnlyTheRowsItUses)
{
    // Each row is represented by its label, found by object name, so renaming a label in the form
    // breaks this test.
    const std::vector<const char *> all = {
        "labelEnable",   "labelAlamSound", "labelSoundPath", "labelMaxWindow", "labelWindowAlarmTip", "labelShow",
        "labelCatchPic", "labelRecord",    "labelPTZLink",   "labelAlarmTime", "labelIgnoredSecond"};
    struct Case
    {
        int type;
        std::set<std::string> shown;
    };
    // The sets build on each other: four rows for type 0, a fifth with the picture row for types 4
    // to 6, all but the maximise row for types 1, 7 and 9, and all eleven for type 10.
    const std::set<std::string> few = {"labelEnable", "labelAlamSound", "labelSoundPath", "labelAlarmTime"};
    std::set<std::string> blind = few;
    blind.insert("labelCatchPic");
    std::set<std::string> most(all.begin(), all.end());
    most.erase("labelMaxWindow");
    const std::set<std::string> every(all.begin(), all.end());
    const Case cases[] = {{0, few}, {4, blind}, {5, blind}, {6, blind}, {1, most}, {7, most}, {9, most}, {10, every}};
    for (const Case &c : cases) {
        CAlarmLinkWidget editor;
        editor.setAlarmType(c.type);
        editor.setAlarmSettings(recordWith(c.type, sampleEntry()));
        editor.show();
        // isVisible is true only when the parents are shown too, so the editor has to be on screen
        // before the rows are checked.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        for (const char *name : all) {
            auto *label = editor.findChild<QWidget *>(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->isVisible(), c.shown.count(name) == 1) << "type " << c.type << " " << name;
        }
        EXPECT_EQ(editor.form()->line->isVisible(), c.type == 10) << c.type;
        // A hidden label does not prove that the rest of its row is hidden, so other controls are
        // checked for the smallest set. The sample's PTZ action would otherwise make the parameter
        // field visible.
        if (c.type == 0) {
            for (QWidget *w : {static_cast<QWidget *>(editor.form()->lineEditCatchPicNum),
                               static_cast<QWidget *>(editor.form()->labelCatchPicNumTip),
                               static_cast<QWidget *>(editor.form()->lineEditPTZ),
                               static_cast<QWidget *>(editor.form()->labelIgnoredSecondTip)})
                EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
            EXPECT_TRUE(editor.form()->toolButtonBrowse->isVisible());
        }
    }
}

} // namespace
