// The tour project dialog over the real facade: a new or stored project,
// binding channels from the device tree, copying a saved view, the save
// checks and Save And Continue.
#include "CDeviceTreeWidget.h"
#include "CTourProjectConfig.h"
#include "CTourViewWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "TourFixture.h"
#include "ui_CTourProjectConfig.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The caption of a window without a channel, compared as exact text throughout.
constexpr const char *Unbound = "Unbinding Channel";

// Lets the checks compare with plain literals and print readable text when they fail.
std::string str(const QString &s)
{
    return s.toStdString();
}

// Opens a channel from the dialog's device tree.
void openFromTree(CTourProjectConfig &dlg, long device, int channel, int stream)
{
    // Emits the tree's signal directly, without going through the mouse. Channels count from 0
    // here but from 1 in the captions, so channel 2 of "Gate" reads "Gate - 3".
    emit dlg.deviceTree()->realPlay(device, channel, stream, 1);
}

// Changing the layout also overwrites the stay time, with 45 for nine windows. A test that wants
// its own stay time has to set it after this call.
void chooseLayout(CTourProjectConfig &dlg, int windows)
{
    emit dlg.toolPanel()->changeWindowMode(windows);
}

class TourProjectDialogTest : public tourtest::TourFixture
{
protected:
    void SetUp() override
    {
        // Comes first because it installs the scripted library that the dialog works against.
        TourFixture::SetUp();
        addDevice(7, 1, "Gate", 8);
        // Captions of this device carry no channel number: "Porch - Main Stream", where device 7
        // gives "Gate - 3 - Main Stream".
        Halvo_DeviceInfo cam{};
        cam.ID = 9;
        cam.GroupID = 1;
        cam.DeviceType = HalvoDevice_IPC;
        FixedText::write(cam.Name, "Porch");
        devices[9] = cam;
    }
};

TEST_F(TourProjectDialogTest, ANewProjectIsNamedAfterTheStoredCountWithFourUnboundWindows)
{
    for (const char *name : {"a", "b", "c"})
        storeTour(name, 20, 4);
    CTourProjectConfig dlg(nullptr);
    // -1 asks for a new project, and currentIndex() stays -1 for as long as the project is not a
    // stored one.
    dlg.loadProject(-1);
    EXPECT_EQ(str(dlg.form()->m_leName->text()), "Project 4");
    EXPECT_EQ(str(dlg.form()->m_leStayTime->text()), "20");
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 4);
    EXPECT_EQ(dlg.currentIndex(), -1);
    // Checks the windows hidden by the layout of four as well. ASSERT stops at the first wrong one
    // instead of reporting each of them.
    for (int i = 0; i < HALVO_PROJECT_WINDOWS; ++i)
        ASSERT_EQ(str(dlg.windowText(i)), Unbound) << "window " << i;
}

TEST_F(TourProjectDialogTest, AStoredProjectLoadsWithItsCaptionsLayoutAndFields)
{
    // Binds windows 0 to 2 to channels 0 to 2 of device 7, so window 2 shows channel number 3.
    const int index = storeTour("Yard", 60, 9, 7, 3);
    // The last value is the stream: 1 gives the "Sub Stream" caption, 0 the main stream.
    tours[index].Windows[3] = ProjectWindow{1, {}, 9, 0, 1};
    tours[index].Windows[4] = ProjectWindow{1, {}, 42, 0, 0}; // device no longer in the library
    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(index);
    EXPECT_EQ(dlg.currentIndex(), index);
    EXPECT_EQ(str(dlg.form()->m_leName->text()), "Yard");
    EXPECT_EQ(str(dlg.form()->m_leStayTime->text()), "60");
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 9);
    EXPECT_EQ(str(dlg.windowText(2)), "Gate - 3 -Main Stream");
    EXPECT_EQ(str(dlg.windowText(3)), "Porch - Sub Stream");
    EXPECT_EQ(str(dlg.windowText(5)), Unbound);

    // An index the library does not have is edited as a new project.
    dlg.loadProject(77);
    // The fallback differs from a project begun with -1: the name is left empty and no "Project n"
    // is proposed.
    EXPECT_EQ(dlg.currentIndex(), -1);
    EXPECT_EQ(str(dlg.form()->m_leName->text()), "");
}

TEST_F(TourProjectDialogTest, ChannelsFromTheTreeFillConsecutiveWindowsOnceEach)
{
    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    openFromTree(dlg, 7, 2, 0);
    EXPECT_EQ(str(dlg.windowText(0)), "Gate - 3 - Main Stream");
    // A successful binding moves the active window on by one, which is how consecutive channels
    // fill consecutive windows.
    EXPECT_EQ(dlg.grid()->GetActiveWndIndex(), 1);

    // The same channel elsewhere is refused in either stream.
    for (int stream : {0, 1}) {
        // Toasts pile up in this list, so it is emptied before each attempt for the exact
        // comparison to hold.
        shown.clear();
        openFromTree(dlg, 7, 2, stream);
        EXPECT_EQ(shown, std::vector<std::string>{"Channel has been binded!"});
        EXPECT_EQ(str(dlg.windowText(1)), Unbound);
        EXPECT_EQ(dlg.grid()->GetActiveWndIndex(), 1);
    }
    // A device the library does not have binds nothing, silently.
    shown.clear();
    openFromTree(dlg, 42, 0, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(dlg.grid()->GetActiveWndIndex(), 1);
    EXPECT_FALSE(dlg.record().Windows[1].Valid);

    // Back on its own window it may change stream.
    dlg.grid()->SetActiveWnd(0);
    // The duplicate check leaves out the window being bound, so the channel already in window 0 is
    // accepted there with another stream.
    openFromTree(dlg, 7, 2, 1);
    EXPECT_EQ(str(dlg.windowText(0)), "Gate - 3 - Sub Stream");
    EXPECT_EQ(dlg.record().Windows[0].Stream, 1);
    // Changing the stream also moved the active window on to 1, so this channel lands there and
    // the next would go to 2.
    openFromTree(dlg, 9, 0, 0);
    EXPECT_EQ(str(dlg.windowText(1)), "Porch - Main Stream");
    EXPECT_EQ(dlg.grid()->GetActiveWndIndex(), 2);
}

TEST_F(TourProjectDialogTest, ATourWindowsCloseButtonUnbindsIt)
{
    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    dlg.resize(800, 480);
    dlg.show();
    openFromTree(dlg, 7, 0, 0);
    ASSERT_TRUE(dlg.record().Windows[0].Valid);
    // The cast gives null for a window of any other class, hence the check before its close button
    // is used.
    auto *window = qobject_cast<CTourViewWidget *>(dlg.grid()->FindWnd(dlg.grid()->GetWndByIndex(0)));
    ASSERT_NE(window, nullptr);
    window->closeButton()->click();
    // The record, which is what gets saved, and the caption on the screen have to change together.
    EXPECT_FALSE(dlg.record().Windows[0].Valid);
    EXPECT_EQ(str(dlg.windowText(0)), Unbound);
}

TEST_F(TourProjectDialogTest, ASavedViewReplacesEveryBindingAndTheLayout)
{
    Halvo_ViewProjectInfo view{};
    view.WindowMode = 16;
    // Windows 0 and 5 name the same channel in different streams. The first one wins and window 5
    // ends up unbound, as a tour holds a channel only once.
    view.Windows[0] = ProjectWindow{1, {}, 7, 4, 1};
    view.Windows[5] = ProjectWindow{1, {}, 7, 4, 0}; // the same channel again
    view.Windows[15] = ProjectWindow{1, {}, 9, 0, 0};
    views[3] = view;
    Halvo_ViewProjectInfo wide{};
    // One more than the 64 windows a tour can have.
    wide.WindowMode = 65;
    views[4] = wide;

    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    // Window 40 lies outside the view's 16 windows. Its binding has to go as well, so copying a
    // view must reset the whole record and not just the windows that the view shows.
    dlg.grid()->SetActiveWnd(40);
    openFromTree(dlg, 7, 1, 0); // beyond the layout of the view
    emit dlg.deviceTree()->doubleClickedView(3);
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 16);
    EXPECT_FALSE(dlg.record().Windows[40].Valid);
    EXPECT_EQ(str(dlg.windowText(40)), Unbound);
    EXPECT_EQ(str(dlg.windowText(0)), "Gate - 5 - Sub Stream");
    EXPECT_FALSE(dlg.record().Windows[5].Valid);
    EXPECT_EQ(str(dlg.windowText(15)), "Porch - Main Stream");

    shown.clear();
    emit dlg.deviceTree()->doubleClickedView(4);
    EXPECT_EQ(shown, std::vector<std::string>{"Max Window Num is 64"});
    // The view that is too large is turned down before anything is touched: the layout and
    // bindings of the previous view remain.
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 16);
    EXPECT_TRUE(dlg.record().Windows[0].Valid);
}

TEST_F(TourProjectDialogTest, ALayoutProposesItsStayTimeAndTheFieldTakesNoDigitPastTheTop)
{
    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    chooseLayout(dlg, 9);
    EXPECT_EQ(str(dlg.form()->m_leStayTime->text()), "45");
    EXPECT_EQ(dlg.grid()->GetShowWndNum(0), 9);

    QLineEdit *field = dlg.form()->m_leStayTime;
    field->clear();
    // Typed key by key, because setText() is not held back by a field's validator. The final 9
    // would make 32009 and is dropped, and below the x is dropped from "4x5".
    QTest::keyClicks(field, "32009");
    EXPECT_EQ(str(field->text()), "3200"); // 64 windows x 5 s x 10
    field->clear();
    QTest::keyClicks(field, "4x5");
    EXPECT_EQ(str(field->text()), "45");
}

// One variation on a project that would otherwise be saved, with the toasts Save must show, in
// order, and whether the tour ends up in the library.
struct SaveCase
{
    const char *title;
    // Receives the fixture as well as the dialog, so that a case can also change the library's
    // behaviour, as refuseStore does.
    std::function<void(TourProjectDialogTest &, CTourProjectConfig &)> edit;
    std::vector<std::string> toasts;
    bool stored;
};

// Adds the parameter to the existing fixture, so each case runs with the same devices and can be
// handed *this as a TourProjectDialogTest.
class TourSaveChecksTest : public TourProjectDialogTest, public ::testing::WithParamInterface<SaveCase>
{
};

void setName(CTourProjectConfig &dlg, const QString &name)
{
    // setText() cuts a text to the field's maximum length. Raising the limit first lets a name
    // that is too long reach the check in Save.
    dlg.form()->m_leName->setMaxLength(100);
    dlg.form()->m_leName->setText(name);
}

TEST_P(TourSaveChecksTest, SaveStoresOnlyAProjectThatPassesEveryCheck)
{
    // The name that the "ExistingName" case collides with.
    storeTour("Yard", 20, 4);
    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(-1);
    dlg.show();
    // With this binding the untouched project passes each check, so a refusal comes from what the
    // case's edit changed.
    openFromTree(dlg, 7, 0, 0);
    GetParam().edit(*this, dlg);
    // The spy, the emptied toasts and the count all come after the edit, so that only the effects
    // of the click on Save are measured.
    QSignalSpy edited(&dlg, &CTourProjectConfig::projectEdited);
    shown.clear();
    const size_t before = tours.size();
    dlg.form()->m_btnSave->click();

    EXPECT_EQ(shown, GetParam().toasts);
    EXPECT_EQ(tours.size() - before, GetParam().stored ? 1u : 0u);
    EXPECT_EQ(edited.count(), GetParam().stored ? 1 : 0);
    // A successful save closes the dialog; a refused one leaves it open for correction.
    EXPECT_EQ(dlg.isVisible(), !GetParam().stored);
    if (GetParam().stored) {
        // New tours get rising indexes, so the last entry is the one just added.
        const Halvo_ProjectInfo &saved = tours.rbegin()->second;
        EXPECT_EQ(FixedText::read(saved.Name), dlg.form()->m_leName->text());
        EXPECT_EQ(saved.StayTime, dlg.form()->m_leStayTime->text().toInt());
        EXPECT_EQ(saved.WindowMode, dlg.grid()->GetShowWndNum(0));
        // Bindings beyond the layout are stored too.
        for (int i = 0; i < HALVO_PROJECT_WINDOWS; ++i)
            EXPECT_EQ(saved.Windows[i].Valid, dlg.record().Windows[i].Valid) << "window " << i;
        // Window 10 holds the only binding in "BindingsBeyondTheLayoutCount"; the other stored
        // cases bind window 0.
        EXPECT_TRUE(saved.Windows[0].Valid || saved.Windows[10].Valid);
        // The library assigns the index while storing, and the signal has to carry the record with
        // that index filled in.
        EXPECT_EQ(edited.at(0).at(0).value<Halvo_ProjectInfo>().Index, saved.Index);
    }
}

// The name limit counts UTF-8 bytes, not characters: 0x95E8 takes three bytes, so 21 of them make
// 63 and fit, while 22 make 66 and do not. The titles become test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TourSaveChecksTest,
    ::testing::Values(
        SaveCase{"Accepted", [](auto &, CTourProjectConfig &) {}, {}, true},
        SaveCase{"NoWindowBound",
                 [](auto &, CTourProjectConfig &d) { d.onUnBindWindow(0); },
                 {"Bind at least one camera !"},
                 false},
        SaveCase{"StayBelowTheLayoutsMinimum",
                 [](auto &, CTourProjectConfig &d) {
                     // The layout goes first because it writes 45 into the field; in the other
                     // order it would overwrite the 44, which is one second below the minimum.
                     chooseLayout(d, 9);
                     d.form()->m_leStayTime->setText("44");
                 },
                 {"stay time max more than 45 seconds"},
                 false},
        SaveCase{"EmptyStayTime",
                 [](auto &, CTourProjectConfig &d) { d.form()->m_leStayTime->clear(); },
                 {"stay time max more than 20 seconds"},
                 false},
        SaveCase{"BindingsBeyondTheLayoutCount",
                 [](auto &, CTourProjectConfig &d) {
                     // Moves the only binding to window 10 and then shrinks the layout to one
                     // window. Save still accepts it, since a bound window counts even when the
                     // layout hides it.
                     d.onUnBindWindow(0);
                     d.grid()->SetActiveWnd(10);
                     openFromTree(d, 7, 3, 0);
                     chooseLayout(d, 1);
                 },
                 {},
                 true},
        SaveCase{"ExistingName",
                 [](auto &, CTourProjectConfig &d) { setName(d, "Yard"); },
                 {"Tour name already exist !"},
                 false},
        SaveCase{"NameDiffersOnlyInCase", [](auto &, CTourProjectConfig &d) { setName(d, "yard"); }, {}, true},
        SaveCase{"SingleQuote",
                 [](auto &, CTourProjectConfig &d) { setName(d, "O'Neil"); },
                 {"name can't contains American single quotes!"},
                 false},
        SaveCase{"EmptyName", [](auto &, CTourProjectConfig &d) { setName(d, ""); }, {}, true},
        SaveCase{
            "SixtyThreeBytes", [](auto &, CTourProjectConfig &d) { setName(d, QString(21, QChar(0x95E8))); }, {}, true},
        SaveCase{"SixtySixBytes",
                 [](auto &, CTourProjectConfig &d) { setName(d, QString(22, QChar(0x95E8))); },
                 {"Tour name Maximum character limit is 63"},
                 false},
        SaveCase{"LibraryRefuses",
                 [](auto &t, CTourProjectConfig &) { t.refuseStore = true; },
                 {"Save tour failed!"},
                 false}),
    [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.title); });

TEST_F(TourProjectDialogTest, AStoredProjectKeepsItsNameAndIsEditedInPlace)
{
    const int index = storeTour("Yard", 20, 4, 7, 1);
    storeTour("Gate", 20, 4, 7, 1);
    CTourProjectConfig dlg(nullptr);
    dlg.loadProject(index);
    dlg.show();
    chooseLayout(dlg, 9);
    QSignalSpy edited(&dlg, &CTourProjectConfig::projectEdited);
    dlg.form()->m_btnSave->click();
    // No toast about an existing name: the tour's own entry is left out of that check.
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(edited.count(), 1);
    // Still two tours, so the save went through the library's edit call and did not append a copy.
    EXPECT_EQ(tours.size(), 2u);
    EXPECT_EQ(tours[index].WindowMode, 9);
    EXPECT_EQ(tours[index].StayTime, 45);
    EXPECT_FALSE(dlg.isVisible());

    // A refused edit keeps the dialog on the operator's changes.
    dlg.loadProject(index);
    dlg.show();
    dlg.form()->m_leStayTime->setText("90");
    refuseStore = true;
    // On success this button would go on to a new project. After a refusal it must not, or the
    // typed 90 and the link to the stored tour would be lost.
    dlg.form()->m_btnContinue->click();
    EXPECT_EQ(shown, std::vector<std::string>{"Save tour failed!"});
    // The one signal is from the first save; the refused one adds none.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(tours[index].StayTime, 45);
    EXPECT_EQ(str(dlg.form()->m_leStayTime->text()), "90");
    EXPECT_EQ(dlg.currentIndex(), index);
}

} // namespace
