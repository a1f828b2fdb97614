/*
 * Checks the controls around the video grid: the grid tool bar, the side panel with splits,
 * functions and volume, and the dialog that names a saved view. Buttons and actions are triggered
 * through the widgets' accessors and the outgoing signals are compared by order and value; state
 * set from outside is read back from the checked, hidden and text properties. The ban on layout
 * changes is a static setting shared by all panels of the process, so the test that sets it has to
 * clear it again.
 */
#include "LiveViewTestSupport.h"

#include "CAddViewProjectDlg.h"
#include "CMainIni.h"
#include "CMonitorToolBar.h"
#include "CVToolBtnPanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace liveviewtest;

namespace {
// The panel receives this array as a pointer with a separate length, so the 9 passed in the tests
// must change together with the list.
const int LiveSplits[] = {1, 4, 6, 8, 9, 16, 25, 36, 64};

// Collects the counts of all checked actions, not just the first, so a split that wrongly stayed
// checked shows up as an extra entry.
QList<int> checkedCounts(const CMonitorToolBar &bar)
{
    QList<int> counts;
    for (QAction *a : bar.countActions())
        if (a->isChecked())
            counts << a->data().toInt();
    return counts;
}
} // namespace

TEST(GridToolBar, ButtonsReportTheirTypesAndSplitsTheirCounts)
{
    CMonitorToolBar bar(nullptr);
    QSignalSpy types(&bar, &CMonitorToolBar::wndBtnClicked);
    // The order of the buttons here must match the order of the expected types below, since
    // emissions are compared by index.
    for (QToolButton *b : {bar.stopButton(), bar.recordButton(), bar.captureButton(), bar.audioButton()})
        b->click();
    ASSERT_EQ(types.count(), 4);
    const int expected[] = {Btn_Stop, Btn_Record, Btn_Capture, Btn_Audio};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(types.at(i).at(0).value<Btn_Type_EX>(), expected[i]) << "button " << i;

    QSignalSpy counts(&bar, &CMonitorToolBar::changePageNum);
    for (QAction *a : bar.countActions())
        a->trigger();
    QList<int> got;
    for (const auto &args : counts)
        got << args.at(0).toInt();
    // The tool bar offers eight splits and has no entry for 64, unlike the list used for the side
    // panel.
    EXPECT_EQ(got, (QList<int>{1, 4, 6, 8, 9, 16, 25, 36}));
}

// Counts are shown one after another on the same bar, and only the last may leave a check. The bar
// remembers a button for 4 and 9 but none for 25, which has an action only; showing 9 afterwards
// sets it again. Count 5 matches no split and clears the check left by 16.
TEST(GridToolBar, ShownCountChecksItsSplitOnly)
{
    struct Case
    {
        const char *name;
        std::vector<int> shown;
        QList<int> checked;
        bool buttonRemembered;
    };
    const Case cases[] = {
        {"a split button", {4}, {4}, true},
        {"25 after 4", {4, 25}, {25}, false},
        {"9 after 25", {4, 25, 9}, {9}, true},
        {"5 has no split", {16, 5}, {}, false},
    };
    for (const Case &c : cases) {
        CMonitorToolBar bar(nullptr);
        for (int n : c.shown)
            bar.SetShowWndNo(n);
        EXPECT_EQ(checkedCounts(bar), c.checked) << c.name;
        EXPECT_EQ(bar.lastChecked() != nullptr, c.buttonRemembered) << c.name;
    }
}

TEST(GridToolBar, ButtonStateReachesRecordAndAudioOnly)
{
    CMonitorToolBar bar(nullptr);
    bar.setWndBtnState(Btn_Capture, 1);
    bar.setWndBtnState(Btn_Stop, 1);
    EXPECT_FALSE(bar.recordButton()->isChecked());
    EXPECT_FALSE(bar.audioButton()->isChecked());
    // State 2 checks the button just as 1 does.
    bar.setWndBtnState(Btn_Record, 2);
    bar.setWndBtnState(Btn_Audio, 1);
    EXPECT_TRUE(bar.recordButton()->isChecked());
    EXPECT_TRUE(bar.audioButton()->isChecked());
    bar.setWndBtnEnabled(false);
    EXPECT_FALSE(bar.voiceButton()->isEnabled());
    EXPECT_TRUE(bar.moreButton()->isEnabled());
}

TEST(LiveToolPanel, SplitButtonsChangeTheLayoutUnlessChangesAreForbidden)
{
    for (bool forbid : {false, true}) {
        // Set before the click, since the click is what the setting blocks; the refusal is
        // reported by a toast instead of a signal. The split group uses the window count as button
        // id, so 16 is the count and not a position.
        CMainIni::setForbidChange(forbid);
        CVToolBtnPanel panel(LiveSplits, 9, nullptr, 0);
        QSignalSpy spy(&panel, &CVToolBtnPanel::changeWindowMode);
        panel.splitGroup()->button(16)->click();
        if (forbid) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_EQ(toastText(), "Cannot change window mode");
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), 16);
        }
        EXPECT_EQ(panel.splitGroup()->button(16)->toolTip(), "16 Split");
    }
    // Without this, later tests in the same process would find layout changes forbidden. The
    // ASSERT in the loop can return early only in the round where the setting is already false.
    CMainIni::setForbidChange(false);
}

// The last constructor argument decides: 0 builds the function group and the tour button, 1 leaves
// both null, so callers must check before using them. The splits exist either way.
TEST(LiveToolPanel, FunctionButtonsExistOnlyWhenShown)
{
    CVToolBtnPanel shown(LiveSplits, 9, nullptr, 0);
    QSignalSpy spy(&shown, &CVToolBtnPanel::triggerFunction);
    for (int id : {0, 1, 2})
        shown.functionGroup()->button(id)->click();
    ASSERT_EQ(spy.count(), 3);
    for (int id : {0, 1, 2})
        EXPECT_EQ(spy.at(id).at(0).toInt(), id);
    ASSERT_NE(shown.tourButton(), nullptr);
    // The cache key identifies the contents of an icon, so a different key after the signal means
    // that another image was set.
    const qint64 idle = shown.tourButton()->icon().cacheKey();
    emit shown.updateTourStatus(true);
    EXPECT_NE(shown.tourButton()->icon().cacheKey(), idle) << "the tour icon follows the tour state";

    const int tourSplits[] = {1, 4, 6, 8, 9, 16, 36, 64};
    CVToolBtnPanel hidden(tourSplits, 8, nullptr, 1);
    EXPECT_EQ(hidden.functionGroup(), nullptr);
    EXPECT_EQ(hidden.tourButton(), nullptr);
    EXPECT_EQ(hidden.splitGroup()->buttons().size(), 8);
}

TEST(LiveToolPanel, VolumeRecordDrivesTheSliderAndTheSliderTheRecord)
{
    CVToolBtnPanel panel(LiveSplits, 9, nullptr, 0);
    EXPECT_TRUE(panel.volumeGroup()->isHidden());
    VolumeConfig record{};
    record.valid = 1;
    // The two channels differ on purpose: the slider takes the left one, and a move then writes 55
    // to both, replacing the 10 on the right.
    record.LeftVolume = 40;
    record.RightVolume = 10;
    // Seven bytes are the six letters and the terminating zero.
    std::memcpy(record.AudioMode, "Stereo", 7);
    record.reserved[100] = 0x5a;
    panel.setVolume(&record);
    EXPECT_FALSE(panel.volumeGroup()->isHidden());
    EXPECT_EQ(panel.volumeSlider()->value(), 40);
    EXPECT_EQ(panel.volumeLabel()->text(), "40");

    QSignalSpy save(&panel, &CVToolBtnPanel::saveValumeData);
    panel.volumeSlider()->setValue(55);
    EXPECT_EQ(panel.volumeConfig().LeftVolume, 55);
    EXPECT_EQ(panel.volumeConfig().RightVolume, 55);
    EXPECT_EQ(panel.volumeLabel()->text(), "55");
    EXPECT_EQ(save.count(), 0) << "only the release saves";
    // Setting the value in code moves the slider without a release, so the release is emitted by
    // hand. Saving only then avoids one save for each step of a drag.
    emit panel.volumeSlider()->sliderReleased();
    EXPECT_EQ(save.count(), 1);
    EXPECT_STREQ(panel.volumeConfig().AudioMode, "Stereo");
    EXPECT_EQ(panel.volumeConfig().reserved[100], 0x5a) << "the rest of the record travels unchanged";

    record.valid = 0;
    panel.setVolume(&record);
    EXPECT_TRUE(panel.volumeGroup()->isHidden());
}

// The limit is 63 bytes of UTF-8, leaving one for the terminating zero in a field of 64. With a
// two-byte letter, 31 * 2 + 1 = 63 passes and 32 * 2 = 64 is refused although it is only 32
// characters. An accepted name is sent unchanged, blanks included, and closes the dialog; a
// refused one leaves it open for correction.
TEST(SaveViewDialog, NamesAreCheckedInBytesWithRoomForTheEnd)
{
    struct Case
    {
        const char *name;
        QString text;
        bool accepted;
        const char *toast;
    };
    const QString e = QString::fromUtf8("\xc3\xa9"); // two bytes
    const Case cases[] = {
        {"empty", QString(), false, "Input view name!"},
        {"63 ASCII bytes fit the field", QString(63, 'a'), true, nullptr},
        {"64 ASCII bytes leave no room for the end", QString(64, 'a'), false,
         "View name Maximum character limit is 63"},
        {"31 two-byte letters and one byte", QString(31, e[0]) + "a", true, nullptr},
        {"32 two-byte letters are 64 bytes", QString(32, e[0]), false, "View name Maximum character limit is 63"},
        {"a single quote", "Hall 'A'", false, "View name can't contains American single quotes!"},
        {"the same without the quote", "Hall A", true, nullptr},
        {"blanks are kept", "  lobby ", true, nullptr},
    };
    for (const Case &c : cases) {
        CAddViewProjectDlg dialog(nullptr);
        // The dialog has to be shown, as staying visible or not is how a refusal and a success are
        // told apart.
        dialog.show();
        QSignalSpy saved(&dialog, &CAddViewProjectDlg::viewSaved);
        dialog.nameEdit()->setText(c.text);
        dialog.saveButton()->click();
        EXPECT_EQ(saved.count(), c.accepted ? 1 : 0) << c.name;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(saved.at(0).at(0).toString(), c.text) << c.name;
        } else {
            EXPECT_EQ(toastText(), QString::fromLatin1(c.toast)) << c.name;
        }
    }
    CAddViewProjectDlg dialog(nullptr);
    dialog.show();
    QSignalSpy saved(&dialog, &CAddViewProjectDlg::viewSaved);
    // The name is a valid one, so the missing signal is due to the cancel button and not to a
    // refused text.
    dialog.nameEdit()->setText("kept");
    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(dialog.objectName(), "BoxDialog_CAddViewProjectDlg");
}
