// The alarm-link project dialog on its own: a new project, binding video
// numbers from the side panel, unbinding by a window's stop button, the
// shown window count, and what Save writes to config.ini.
#include "CAlarmLinkChannelSetWidget.h"
#include "CLinkProjectConfig.h"
#include "CMainIni.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "FancyMessageBox.h"
#include "ui_CAlarmLinkChannelSetWidget.h"
#include "ui_CLinkProjectConfig.h"

#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr const char *Unbound = "Unbinding Channel";

// Fixture for a dialog driven through its side panel, grid and tool panel. The settings file is
// removed before each test, because a project stored by one test would otherwise be found by the
// next.
class LinkProjectDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(CMainIni::appSettingsPath());
        FancyMessageBox::showMessage(QString());
    }
    static QString toast() { return FancyMessageBox::Instance()->text(); }
    // Opens the settings anew for each key. A missing key also reads as an empty text, so a test
    // that needs to tell the two apart has to check for the file itself.
    static QString stored(const char *key)
    {
        return QSettings(CMainIni::appSettingsPath(), QSettings::IniFormat).value(key).toString();
    }
    // Types a number into the side panel and presses Enter there.
    static void enter(CLinkProjectConfig &dlg, const QString &number)
    {
        QLineEdit *edit = dlg.sidePanel()->form()->lineEdit;
        edit->setText(number);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Makes the window active as a click on it does.
    static void activate(CLinkProjectConfig &dlg, int window)
    {
        dlg.grid()->SetActiveWnd(dlg.grid()->GetWndByIndex(window), true);
    }
};

TEST_F(LinkProjectDialogTest, ANewProjectHasFourUnboundWindowsAndTheFirstName)
{
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    EXPECT_EQ(dlg.form()->m_leName->text(), "Project 1");
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 4);
    EXPECT_EQ(dlg.projectIndex(), -1);
    EXPECT_EQ(dlg.record().nFlag, 1);
    // Checks all the windows up to MaxWindows and not just the four shown, since hidden ones
    // appear when the count grows.
    for (int i = 0; i < CLinkProjectConfig::MaxWindows; ++i)
        ASSERT_EQ(dlg.windowText(i), Unbound) << "window " << i;
}

TEST_F(LinkProjectDialogTest, EnterBindsTheActiveWindowAndMovesOnRefusingABoundOne)
{
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    activate(dlg, 0);
    enter(dlg, "12");
    EXPECT_EQ(dlg.videoNumber(0), "12");
    // Windows are indexed from 0 but captioned from 1, so window 0 reads WndNum:1. The panel's
    // number below follows the same rule and shows 2 for index 1.
    EXPECT_EQ(dlg.windowText(0), "WndNum:1 - VideoNum:12");
    EXPECT_EQ(dlg.sidePanel()->windowIndex(), 1) << "the next window became active";
    EXPECT_EQ(dlg.sidePanel()->form()->VideoNumText->text(), "2");

    enter(dlg, ""); // not a number: nothing happens
    EXPECT_EQ(dlg.sidePanel()->windowIndex(), 1);
    EXPECT_TRUE(dlg.videoNumber(1).isEmpty());

    activate(dlg, 0);
    EXPECT_EQ(dlg.sidePanel()->form()->lineEdit->text(), "12") << "the panel shows the window's number";
    // The window already holds 12, so 30 is refused. It has to be unbound before it can take
    // another number.
    enter(dlg, "30");
    EXPECT_EQ(toast(), "Channel has been binded!");
    EXPECT_EQ(dlg.videoNumber(0), "12");
    EXPECT_EQ(dlg.sidePanel()->windowIndex(), 0) << "the active window stays";

    // Window 3 is the last of four, so moving on wraps round to 0 and does not go to the hidden
    // window 4.
    activate(dlg, 3);
    enter(dlg, "5");
    EXPECT_EQ(dlg.sidePanel()->windowIndex(), 0) << "after the last shown window comes the first";
}

TEST_F(LinkProjectDialogTest, TheSidePanelTakesDigitsOnly)
{
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    QLineEdit *edit = dlg.sidePanel()->form()->lineEdit;
    edit->clear();
    // Typed key by key, because setText would go past an input filter. The dash matters most: it
    // separates the numbers in the stored set, so a typed "1-2" would load as two windows.
    QTest::keyClicks(edit, "1-2a3");
    EXPECT_EQ(edit->text(), "123");
}

TEST_F(LinkProjectDialogTest, SaveWritesTheKeysEmitsTheProjectAndCloses)
{
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    dlg.show();
    activate(dlg, 0);
    enter(dlg, "12");
    // No activation is needed, as the first Enter already moved on to window 1. Windows 2 and 3
    // stay empty and add no trailing dashes to the set.
    enter(dlg, "7");
    QSignalSpy edited(&dlg, &CLinkProjectConfig::projectEdited);
    QTest::mouseClick(dlg.form()->m_btnSave, Qt::LeftButton);
    ASSERT_EQ(edited.count(), 1);
    const auto info = edited.at(0).at(0).value<AlarmLinkSetInfo>();
    EXPECT_EQ(info.strAlarmSet, "12-7");
    EXPECT_EQ(info.nWndNum, 4);
    EXPECT_EQ(info.strName, "Project 1");
    EXPECT_EQ(info.nFlag, 1);
    EXPECT_EQ(stored("AlarmGlobal/AlarmSet"), "12-7");
    EXPECT_EQ(stored("AlarmGlobal/AlarmWndNum"), "4");
    EXPECT_EQ(stored("AlarmGlobal/AlarmName"), "Project 1");
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(LinkProjectDialogTest, NothingBoundAmongTheShownWindowsWritesNothing)
{
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    dlg.show();
    // Nine windows make window 5 usable. Going back to four hides it while it is bound, and a
    // number outside the shown windows must not count as a binding.
    emit dlg.toolPanel()->changeWindowMode(9);
    activate(dlg, 5);
    enter(dlg, "8");
    emit dlg.toolPanel()->changeWindowMode(4);
    QSignalSpy edited(&dlg, &CLinkProjectConfig::projectEdited);
    dlg.onSave();
    EXPECT_EQ(toast(), "Bind at least one camera !");
    EXPECT_EQ(edited.count(), 0);
    // SetUp removed the file, so its absence proves that no key was written at all.
    EXPECT_FALSE(QFile::exists(CMainIni::appSettingsPath()));
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(LinkProjectDialogTest, AStopButtonUnbindsItsWindowAndOtherButtonsDoNothing)
{
    CLinkProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    activate(dlg, 0);
    enter(dlg, "12");
    enter(dlg, "7");
    // The grid's button signal names its window by handle and not by index, so the dialog has to
    // find the index itself.
    void *second = dlg.grid()->GetWndByIndex(1);
    emit dlg.grid()->wndBtnClicked(second, Btn_Record);
    EXPECT_EQ(dlg.videoNumber(1), "7");
    emit dlg.grid()->wndBtnClicked(second, Btn_Stop);
    EXPECT_TRUE(dlg.videoNumber(1).isEmpty());
    EXPECT_EQ(dlg.windowText(1), Unbound);
    // This resets the caption but keeps the number, so the save below still stores 12. The stop
    // button clears both.
    dlg.onUnBindWindow(0); // only the text
    EXPECT_EQ(dlg.windowText(0), Unbound);
    EXPECT_EQ(dlg.videoNumber(0), "12");
    dlg.onSave();
    EXPECT_EQ(stored("AlarmGlobal/AlarmSet"), "12");
}

TEST_F(LinkProjectDialogTest, AStoredProjectLoadsEveryNumberIntoItsOwnWindow)
{
    struct Case
    {
        const char *set;
        const char *windows;
        int shown;
        std::vector<const char *> numbers; // of windows 0.. ; the rest unbound
    };
    // An empty place between dashes leaves its window unbound: "-7" puts 7 into window 1 and
    // "12--7" puts it into window 2. A stored count of 100 is limited to 64, and an empty count
    // gives 0.
    const Case cases[] = {
        {"12-7", "4", 4, {"12", "7"}}, {"-7", "4", 4, {"", "7"}}, {"12--7", "4", 4, {"12", "", "7"}},
        {"3", "100", 64, {"3"}},       {"", "", 0, {}},
    };
    for (const Case &c : cases) {
        {
            // The settings object lives in its own block, so its values are written out before the
            // dialog loads them.
            QSettings ini(CMainIni::appSettingsPath(), QSettings::IniFormat);
            ini.setValue("AlarmGlobal/AlarmSet", c.set);
            ini.setValue("AlarmGlobal/AlarmWndNum", c.windows);
            ini.setValue("AlarmGlobal/AlarmName", "Gate");
        }
        CLinkProjectConfig dlg(nullptr);
        dlg.loadProject(0);
        EXPECT_EQ(dlg.projectIndex(), 0);
        EXPECT_EQ(dlg.shownWindowCount(), c.shown) << c.set;
        EXPECT_EQ(dlg.form()->m_leName->text(), "Gate");
        // Looks past the listed numbers as well, to catch a number that lands in a later window.
        for (int i = 0; i < 8; ++i) {
            const QString want = i < int(c.numbers.size()) ? c.numbers[size_t(i)] : "";
            EXPECT_EQ(dlg.videoNumber(i), want) << c.set << " window " << i;
            EXPECT_EQ(dlg.windowText(i), want.isEmpty()
                                             ? QString(Unbound)
                                             : QStringLiteral("WndNum:%1 - VideoNum:%2").arg(i + 1).arg(want))
                << c.set << " window " << i;
        }
    }
}

// Joining is the reverse of loading: empty places before the last bound window keep their dash and
// those after it are dropped. Numbers beyond count are ignored, so a 9 in window 5 is lost with a
// count of 4 and the set is empty.
TEST(LinkProjectSet, BoundWindowsKeepTheirPlacesInTheSet)
{
    struct Case
    {
        QStringList numbers;
        int count;
        const char *set;
    };
    const Case cases[] = {
        {{"12", "7", "", ""}, 4, "12-7"},       {{"", "7", "", ""}, 4, "-7"},       {{"12", "", "7", ""}, 4, "12--7"},
        {{"12", "", "", "", "", "9"}, 1, "12"}, {{"", "", "", "", "", "9"}, 4, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CLinkProjectConfig::joinVideoNumbers(c.numbers, c.count), c.set) << c.set;
}

TEST(LinkProjectSet, AProjectIsValidWhenAnyWindowSlotIs)
{
    Halvo_ProjectInfo project{};
    EXPECT_FALSE(CLinkProjectConfig::hasValidWindow(&project));
    EXPECT_FALSE(CLinkProjectConfig::hasValidWindow(nullptr));
    // Index 63 is the last of 64 windows, so a search that stops early would miss it.
    project.Windows[63].Valid = 1;
    EXPECT_TRUE(CLinkProjectConfig::hasValidWindow(&project));
}

} // namespace
