// The live-view page's tool-panel functions, views, tours, PTZ, talk and the
// device requests of the device tree, over the facade and a scripted library.
#include "CAddViewProjectDlg.h"
#include "CDisplayWidget.h"
#include "CGlobalData.h"
#include "CMonitorWidget.h"
#include "CVideoWnd.h"
#include "LivePageFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using livepagetest::LivePageFixture;
using Calls = std::vector<std::string>;

// Drives live-view pages through the slots their buttons and the device tree use, and compares
// what comes out: library calls picked by name with library(), requests recorded in own, and
// toasts recorded in shown. A page is built with an index, and its windows start at 64 times that
// index, so expected window numbers are global while some slots take a position inside the page.
// Scripted results must be in place before the slot runs, and forget() between steps keeps a
// comparison to one step. Shared state in CGlobalData and the facade is checked too.
class RealPlayActionsTest : public LivePageFixture
{
};

// The library receives window, code, speed and value. For commands 0, 7, 9 and 13 the code passes
// unchanged and the value is inverted: 1 is sent as 0 and 0 as 1. Commands 14 to 21 are translated
// to other codes and keep their value, so {14, 3} goes out as code 19 with value 3. The last four
// rows have no library code and must send nothing.
TEST_F(RealPlayActionsTest, PtzCommandsBecomeLibraryCodesAtThePageSpeed)
{
    struct Case
    {
        int command, value;
        const char *sent; // nullptr: nothing
    };
    const Case cases[] = {
        {0, 1, "SendPTZCommand 70,0,5,0"},
        {0, 0, "SendPTZCommand 70,0,5,1"},
        {7, 1, "SendPTZCommand 70,7,5,0"},
        {9, 1, "SendPTZCommand 70,9,5,0"},
        {13, 0, "SendPTZCommand 70,13,5,1"},
        {14, 3, "SendPTZCommand 70,19,5,3"},
        {15, 4, "SendPTZCommand 70,17,5,4"},
        {16, 255, "SendPTZCommand 70,18,5,255"},
        {17, 2, "SendPTZCommand 70,28,5,2"},
        {18, 32, "SendPTZCommand 70,29,5,32"},
        {19, 9, "SendPTZCommand 70,26,5,9"},
        {20, 9, "SendPTZCommand 70,27,5,9"},
        {21, 1, "SendPTZCommand 70,30,5,1"},
        {22, 1, nullptr},
        {23, 1, nullptr},
        {25, 1, nullptr},
        {-1, 1, nullptr},
    };
    CRealPlayWidget page(nullptr, 1);
    // Window 70 is position 6 of this page, so the expected 70 shows that the global number is
    // sent and not the position.
    page.setCurrentWnd(70);
    for (const Case &c : cases) {
        forget();
        page.onPTZControl(c.command, c.value);
        EXPECT_EQ(library({"SendPTZCommand"}), c.sent ? Calls{c.sent} : Calls{})
            << "command " << c.command << " value " << c.value;
    }
}

// Command 24 is handled inside the page: its value replaces the default speed of 5 and shows up as
// the third field of the next command that is sent.
TEST_F(RealPlayActionsTest, SpeedCommandSendsNothingAndSetsTheNextSpeed)
{
    CRealPlayWidget page(nullptr, 0);
    EXPECT_EQ(page.ptzSpeed(), 5);
    page.onPTZControl(24, 8);
    EXPECT_TRUE(library({"SendPTZCommand"}).empty());
    EXPECT_EQ(page.ptzSpeed(), 8);
    page.onPTZControl(2, 1);
    EXPECT_EQ(library({"SendPTZCommand"}), (Calls{"SendPTZCommand 0,2,8,0"}));
}

// The cruise number takes the low byte, the preset the next one and the stay time the bits from 16
// up: 3 + 7 * 256 + 10 * 65536 = 657155. Preset 255 fills its byte without reaching the stay time,
// giving 32 + 65280 = 65312. The codes 26, 27 and 30 are the ones onPTZControl sends for 19, 20
// and 21.
TEST_F(RealPlayActionsTest, CruiseEditsArePackedIntoOneValue)
{
    struct Case
    {
        int command, cruise, preset, stay;
        const char *sent;
    };
    const Case cases[] = {
        {19, 3, 7, 10, "SendPTZCommand 0,26,5,657155"}, // 3 | 7 << 8 | 10 << 16
        {20, 32, 255, 0, "SendPTZCommand 0,27,5,65312"},
        {21, 1, 0, 0, "SendPTZCommand 0,30,5,1"},
    };
    CRealPlayWidget page(nullptr, 0);
    for (const Case &c : cases) {
        forget();
        page.onCruiseControl(c.command, c.cruise, c.preset, c.stay);
        EXPECT_EQ(library({"SendPTZCommand"}), Calls{c.sent}) << c.command;
    }
}

TEST_F(RealPlayActionsTest, TourButtonStartsAndStopsAndTheTargetFollowsTheStartingPage)
{
    int touring = 0;
    // The three handlers share one flag, so a press sees the outcome of the press before it. With
    // a fixed IsTouring result the button could not alternate between starting and stopping.
    script().handlers.IsTouring = [&touring] { return touring; };
    script().handlers.StartTour = [&touring](int) { return touring = 1; };
    script().handlers.StopTour = [&touring] {
        touring = 0;
        return 1;
    };
    // At least one project has to exist, or the button shows a toast instead of starting.
    script().setResult("GetTourProjectsCount", 2);
    // Both pages live at once on the same facade, with first windows 0 and 64. StartTour gets the
    // first window of the page whose button was pressed.
    CRealPlayWidget page2(nullptr, 0), page3(nullptr, 1);
    QSignalSpy status2(&page2, &CRealPlayWidget::emitUpdateTourStatus);
    QSignalSpy status3(&page3, &CRealPlayWidget::emitUpdateTourStatus);
    QSignalSpy layout2(&page2, &CRealPlayWidget::emitChangeWindowMode);
    QSignalSpy layout3(&page3, &CRealPlayWidget::emitChangeWindowMode);

    page2.onTriggerFunction(2);
    EXPECT_EQ(library({"StartTour", "StopTour"}), (Calls{"StartTour 0"}));
    ASSERT_EQ(status2.count(), 1);
    EXPECT_TRUE(status2.at(0).at(0).toBool());
    EXPECT_EQ(facade()->touringPage(), &page2);
    // The layout change is announced on the facade, not on a page. The page recorded as
    // touringPage() applies it and passes it on with its own signal.
    emit facade()->tourChangeWindowMode(9);
    EXPECT_EQ(layout2.count(), 1);
    EXPECT_EQ(page2.getWindowMode(), 9);

    // Page 3's button stops page 2's tour.
    forget();
    page3.onTriggerFunction(2);
    EXPECT_EQ(library({"StartTour", "StopTour"}), (Calls{"StopTour "}));
    ASSERT_EQ(status3.count(), 1);
    EXPECT_FALSE(status3.at(0).at(0).toBool());
    // A stop clears the target even though the page that stopped the tour is not the one that
    // started it.
    EXPECT_EQ(facade()->touringPage(), nullptr);

    // Pressed again it starts a tour that drives page 3's layout only.
    forget();
    page3.onTriggerFunction(2);
    EXPECT_EQ(library({"StartTour", "StopTour"}), (Calls{"StartTour 64"}));
    EXPECT_EQ(facade()->touringPage(), &page3);
    emit facade()->tourChangeWindowMode(16);
    // The count for page 2 is still 1 from its own tour, and its layout stays at 9 below. That
    // shows the former target no longer follows.
    EXPECT_EQ(layout2.count(), 1);
    EXPECT_EQ(layout3.count(), 1);
    EXPECT_EQ(page3.getWindowMode(), 16);
    EXPECT_EQ(page2.getWindowMode(), 9);

    // And pressed a second time it stops it.
    page3.onTriggerFunction(2);
    EXPECT_EQ(touring, 0);
    EXPECT_FALSE(status3.last().at(0).toBool());
}

// One press reports exactly one state, also when nothing could be done. A refused start reports
// false and a refused stop reports true, because the tour goes on, so the button matches the real
// state. Neither refusal shows a toast here.
TEST_F(RealPlayActionsTest, TourWithoutProjectsOrFailingToStartOrStop)
{
    struct Case
    {
        const char *name;
        int touring, projects, startResult, stopResult;
        const char *toast;
        bool shown; // the state the tour button is told
    };
    // The first row scripts a StartTour that would succeed, so its toast can come from the project
    // count alone.
    const Case cases[] = {
        {"no projects", 0, 0, 1, 1, "No tour projects", false},
        {"start refused", 0, 3, -1, 1, nullptr, false},
        {"stop refused", 1, 3, 1, 0, nullptr, true},
    };
    for (const Case &c : cases) {
        script().setResult("IsTouring", c.touring);
        script().setResult("GetTourProjectsCount", c.projects);
        script().setResult("StartTour", c.startResult);
        script().setResult("StopTour", c.stopResult);
        CRealPlayWidget page(nullptr, 0);
        QSignalSpy status(&page, &CRealPlayWidget::emitUpdateTourStatus);
        forget();
        page.onTriggerFunction(2);
        EXPECT_EQ(shown, c.toast ? Calls{c.toast} : Calls{}) << c.name;
        ASSERT_EQ(status.count(), 1) << c.name;
        EXPECT_EQ(status.at(0).at(0).toBool(), c.shown) << c.name;
    }
}

// A positive result such as 4 counts as success, -23 and -33 have messages of their own, and -1
// stays silent. The recorded call holds the view name, the page's first window 128 and the layout.
TEST_F(RealPlayActionsTest, SavedViewsTellHowTheyWent)
{
    struct Case
    {
        int result;
        const char *toast;
    };
    const Case cases[] = {{4, "View is added success"},
                          {-23, "Edd view error,no video"},
                          {-33, "Edd view error,name is exist"},
                          {-1, nullptr}};
    CRealPlayWidget page(nullptr, 2);
    // A layout other than the default 4 makes it visible that the current layout is saved.
    page.setWindowMode(9);
    // Stands in for the user while the dialog is open: the name has to be entered before onSave()
    // runs. The cast is unchecked, so the handler suits just the path that opens the save dialog.
    dialogAnswer = [](QDialog &dialog) {
        auto &save = static_cast<CAddViewProjectDlg &>(dialog);
        save.nameEdit()->setText(QStringLiteral("Lobby"));
        save.onSave();
        return 1;
    };
    for (const Case &c : cases) {
        script().setResult("CreateViewProject", c.result);
        forget();
        page.onTriggerFunction(1);
        EXPECT_EQ(library({"CreateViewProject"}), (Calls{"CreateViewProject Lobby,128,9"})) << c.result;
        EXPECT_EQ(shown, c.toast ? Calls{c.toast} : Calls{}) << c.result;
    }
}

// A window entry's index is added to the page's first window: entry 0 opens in 64 and entry 5 in
// 69. In StartPreview the fields are device, window, channel, stream and a final flag, so entry 5
// gives 12,69,2,0,0.
TEST_F(RealPlayActionsTest, PlayingAViewReplacesThePageWindows)
{
    script().handlers.GetViewProject = [](int id, Halvo_ViewProjectInfo *out) {
        if (id != 3)
            return 0;
        out->WindowMode = 6;
        out->Windows[0] = ProjectWindow{1, {}, 11, 0, 1};
        out->Windows[5] = ProjectWindow{1, {}, 12, 2, 0};
        // Entry 6 is not marked as used and lies past a six-window layout, so device 13 must not
        // appear among the expected calls.
        out->Windows[6] = ProjectWindow{0, {}, 13, 1, 0};
        return 1;
    };
    CRealPlayWidget page(nullptr, 1);
    QSignalSpy layout(&page, &CRealPlayWidget::emitChangeWindowMode);
    page.onPlayView(3);
    Calls closed;
    // The whole range of 64 windows is stopped, whatever the layout shows, so nothing from the
    // previous view keeps playing in a hidden window.
    for (int w = 64; w < 128; ++w)
        closed.push_back("StopPreviewByWnd " + std::to_string(w));
    EXPECT_EQ(library({"StopPreviewByWnd"}), closed);
    ASSERT_EQ(layout.count(), 1);
    EXPECT_EQ(layout.at(0).at(0).toInt(), 6);
    EXPECT_EQ(library({"StopPreview", "StartPreview"}),
              (Calls{"StopPreview 11,0", "StartPreview 11,64,0,1,0", "StopPreview 12,2", "StartPreview 12,69,2,0,0"}));

    forget();
    // The handler returns 0 for any id but 3. The view has to be read before windows are closed,
    // otherwise a failed read would leave the page empty.
    page.onPlayView(4);
    EXPECT_EQ(shown, Calls{"Read view info error"});
    EXPECT_TRUE(library({"StopPreviewByWnd", "StartPreview"}).empty()) << "the windows stay as they are";
    EXPECT_EQ(layout.count(), 1);
}

// The page is named by its first window, 64. The expected windows are the sixteen of the largest
// layout it has had, not the four now shown and not the full range up to 127. The two other pages
// must add no call.
TEST_F(RealPlayActionsTest, ClosingAPageTabStopsOnlyThatPage)
{
    CRealPlayWidget page2(nullptr, 0), page3(nullptr, 1), page4(nullptr, 2);
    // Windows the layout hides again stop too.
    page3.setWindowMode(16);
    page3.setWindowMode(4);
    facade()->closeAllVideo(64);
    Calls closed;
    for (int w = 64; w < 80; ++w)
        closed.push_back("closeWnd " + std::to_string(w));
    EXPECT_EQ(own, closed);
}

// Talk is a toggle kept in CGlobalData: asking for the talking device stops it, asking for another
// one stops the old before starting the new, and -1 means that nobody talks. The talking flag of a
// device record has to change together with getTalkDevice().
TEST_F(RealPlayActionsTest, OneDeviceTalksAtATime)
{
    CGlobalData *data = CGlobalData::Instance();
    // Talking needs a state record for the device; 99 below has none and is refused without a
    // call.
    data->addDeviceItem(DeviceItemInfo{0, 21, false});
    data->addDeviceItem(DeviceItemInfo{0, 22, false});
    CRealPlayWidget page(nullptr, 0);

    page.onTalk(21);
    EXPECT_EQ(own, (Calls{"startTalk 21"}));
    EXPECT_EQ(data->getTalkDevice(), 21);
    EXPECT_TRUE(data->getDeviceItem(21)->talking);

    forget();
    page.onTalk(22);
    EXPECT_EQ(own, (Calls{"stopTalk 21", "startTalk 22"}));
    EXPECT_EQ(data->getTalkDevice(), 22);
    EXPECT_FALSE(data->getDeviceItem(21)->talking);
    EXPECT_TRUE(data->getDeviceItem(22)->talking);

    forget();
    page.onTalk(22);
    EXPECT_EQ(own, (Calls{"stopTalk 22"}));
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_FALSE(data->getDeviceItem(22)->talking);

    forget();
    page.onTalk(99);
    EXPECT_TRUE(own.empty()) << "a device without a state record";
    EXPECT_EQ(data->getTalkDevice(), -1);
}

// Answer 0 alone leads to a reboot; 1 and the -1 of a closed box both count as no. A refused
// reboot shows the error text of its result, a successful one shows nothing. A device that cannot
// be looked up is not even asked about, since the question needs its name.
TEST_F(RealPlayActionsTest, RebootAsksFirst)
{
    addDevice(31, 1, "Gate", 1);
    struct Case
    {
        const char *name;
        long device;
        int answer, result;
        Calls calls, toasts;
        size_t questions;
    };
    const Case cases[] = {
        {"yes", 31, 0, 1, {"reboot 31"}, {}, 1},
        {"no", 31, 1, 1, {}, {}, 1},
        {"box closed", 31, -1, 1, {}, {}, 1},
        {"yes, refused", 31, 0, -7, {"reboot 31"}, {CGlobalLogic::getErrorText(-7).toStdString()}, 1},
        {"unknown device", 32, 0, 1, {}, {}, 0},
    };
    CRealPlayWidget page(nullptr, 0);
    for (const Case &c : cases) {
        forget();
        // The number of questions is compared per case, so those of the case before must go.
        questions.clear();
        answer = c.answer;
        rebootResult = c.result;
        page.onRebootDevice(c.device);
        EXPECT_EQ(own, c.calls) << c.name;
        EXPECT_EQ(shown, c.toasts) << c.name;
        ASSERT_EQ(questions.size(), c.questions) << c.name;
        // The unknown device leaves the list empty, so its first entry may be read only where a
        // question was expected. The fatal check above ends the test if the count differs.
        if (c.questions) {
            EXPECT_EQ(questions[0], "Are you sure to restart device:Gate ?") << c.name;
        }
    }
}

// The output state travels as a configuration record of 528 bytes, sent with channel -1 and
// holding the state at offset 12. Success is silent and a failure shows its error text.
TEST_F(RealPlayActionsTest, AlarmOutputAndTimeSync)
{
    addDevice(41, 1, "Door", 1);
    addDevice(42, 2, "Yard", 1);
    CRealPlayWidget page(nullptr, 0);
    struct Case
    {
        int state, result;
        Calls toasts;
    };
    for (const Case &c : {Case{1, 1, {}}, Case{0, -4, {CGlobalLogic::getErrorText(-4).toStdString()}}}) {
        forget();
        alarmOutResult = c.result;
        page.onDevAlarmOut(41, c.state);
        EXPECT_EQ(own, Calls{"set 41/-1 type 343 size 528"}) << c.state;
        EXPECT_EQ(RecordField::getInt32(written.constData(), size_t(written.size()), 12), c.state) << c.state;
        EXPECT_EQ(shown, c.toasts) << c.state;
    }

    // Every device of the client, whatever group was asked for.
    int next = 0;
    const QList<int> ids = devices.keys();
    // First and next share one cursor, which the first call resets. The comma expression copies
    // the device out and yields 1; past the last id the result is 0, which ends the walk.
    script().handlers.GetFirstDevice = [&](Halvo_DeviceInfo *out, int) {
        next = 0;
        return next < ids.size() ? (*out = devices[ids[next++]], 1) : 0;
    };
    script().handlers.GetNextDevice = [&](Halvo_DeviceInfo *out, int) {
        return next < ids.size() ? (*out = devices[ids[next++]], 1) : 0;
    };
    forget();
    page.onSyncDeviceTimeByGroup(2);
    EXPECT_EQ(own, (Calls{"syncTime 41", "syncTime 42"}));
}

// Rights are a bit mask, with bit 0 for talk, 3 for reboot and 6 for the alarm output. A case runs
// twice: with the other bits set, 0xFFF7 for reboot, it must be refused with a toast, and with
// that bit alone, 8, it must go through. Together the runs prove that exactly this bit decides.
TEST_F(RealPlayActionsTest, DeviceRequestsNeedTheirRight)
{
    addDevice(51, 1, "Lab", 1);
    CGlobalData::Instance()->addDeviceItem(DeviceItemInfo{0, 51, false});
    struct Case
    {
        const char *name;
        int right;
        std::function<void(CRealPlayWidget &)> act;
        Calls allowed;
    };
    const Case cases[] = {
        {"talk", 0, [](CRealPlayWidget &p) { p.onTalk(51); }, {"startTalk 51"}},
        {"reboot", 3, [](CRealPlayWidget &p) { p.onRebootDevice(51); }, {"reboot 51"}},
        {"alarm output", 6, [](CRealPlayWidget &p) { p.onDevAlarmOut(51, 1); }, {"set 51/-1 type 343 size 528"}},
    };
    for (const Case &c : cases) {
        // If 51 were still recorded as talking, onTalk would stop it instead of starting it.
        CGlobalData::Instance()->setTalkDevice(-1);
        CRealPlayWidget page(nullptr, 0);
        rights = 0xFFFF & ~(1 << c.right);
        forget();
        c.act(page);
        EXPECT_TRUE(own.empty()) << c.name;
        EXPECT_EQ(shown, Calls{"No Power!"}) << c.name;

        rights = 1 << c.right;
        forget();
        c.act(page);
        EXPECT_EQ(own, c.allowed) << c.name;
        EXPECT_TRUE(shown.empty()) << c.name;
    }
}

// Login and logout share one library call and differ in its last field, 1 or 0. Device 63 was not
// added to the fixture, and stopping it adds nothing to the compared calls.
TEST_F(RealPlayActionsTest, TreeRequestsReachTheLibrary)
{
    CRealPlayWidget page(nullptr, 0);
    page.onLoginDevice(61);
    page.onLogoutDevice(62);
    page.onStopRealPlay(61, 2);
    page.onStopDevice(63);
    page.onRemoveGroup(7);
    page.onSynDeviceTime(64);
    EXPECT_EQ(library({"DeviceLoginOrLogout", "StopPreview", "RemoveGroup"}),
              (Calls{"DeviceLoginOrLogout 61,1", "DeviceLoginOrLogout 62,0", "StopPreview 61,2", "RemoveGroup 7"}));
    EXPECT_EQ(own, Calls{"syncTime 64"});

    // A window's stop button stops that window and makes it current.
    forget();
    emit page.display()->stopVideo(3);
    EXPECT_EQ(library({"StopPreviewByWnd"}), Calls{"StopPreviewByWnd 3"});
    EXPECT_EQ(page.currentWnd(), 3);
}

// Buttons report a position, which the page adds to its first window: 64 + 2 gives 66. The window
// acted on becomes current, while position -1 is ignored and leaves 68 current.
TEST_F(RealPlayActionsTest, WindowButtonsActOnTheirWindow)
{
    CRealPlayWidget page(nullptr, 1);
    page.onCapture(2);
    page.onOpenSound(3);
    page.onCloseSound(4);
    page.onCapture(-1);
    EXPECT_EQ(library({"CaptureByWnd", "OpenSound", "CloseSound"}),
              (Calls{"CaptureByWnd 66,0,", "OpenSound 67", "CloseSound 68"}));
    EXPECT_EQ(page.currentWnd(), 68);
}

TEST_F(RealPlayActionsTest, FullScreenRequestsReachTheDisplay)
{
    CRealPlayWidget page(nullptr, 1);
    QSignalSpy maximize(&page, &CRealPlayWidget::emitMaximizeWindow);
    page.onTriggerFunction(0);
    page.onNormalWindow();
    ASSERT_EQ(maximize.count(), 2);
    EXPECT_TRUE(maximize.at(0).at(0).toBool());
    EXPECT_FALSE(maximize.at(1).at(0).toBool());
    page.display()->onShowFullScreen(false);
}

TEST_F(RealPlayActionsTest, FishEyeListFollowsTheDeviceItem)
{
    addDevice(71, 1, "Fish", 1);
    CRealPlayWidget page(nullptr, 1);
    CModelManager *models = CModelManager::Instance();
    // The tree is built from the top down: group 1, the device that belongs to it, then its
    // fisheye mode 2, which the list is expected to select later.
    Halvo_DeviceGroupInfo group{};
    group.ID = 1;
    models->onGroupAdded(group);
    models->onDeviceAdded(devices[71]);
    models->onUpdateFishEyeEnable(71, true, 2, 1);
    // Casting a null pointer yields null, so a missing window and one of another type both give no
    // list, and the assertion below stops the test.
    const auto list = [&page](int position) {
        CVideoWnd *grid = page.display()->grid();
        auto *window = dynamic_cast<CMonitorWidget *>(grid->FindWnd(grid->GetWnd(position)));
        return window ? window->fishModeList() : nullptr;
    };
    ASSERT_NE(list(1), nullptr);
    ASSERT_NE(models->findItem(0, 71), nullptr);
    EXPECT_EQ(models->findItem(0, 71)->data(DeviceRole::FishEyeMode).toInt(), 2);
    page.show();

    struct Case
    {
        const char *name;
        int window;
        long device;
        int channel;
        bool shown;
    };
    // The rows run in order on one page: the first shows the list, so the other two have to hide
    // it or find it hidden.
    const Case cases[] = {
        {"fisheye device", 65, 71, 0, true},
        {"window closed", 65, 0, -1, false},
        {"device unknown to the tree", 65, 72, 0, false},
    };
    for (const Case &c : cases) {
        emit facade()->showFishEyeEnable(c.window, c.device, c.channel);
        EXPECT_EQ(!list(1)->isHidden(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(list(1)->currentIndex(), 2) << c.name;
        }
    }
    emit facade()->showFishEyeEnable(65, 71, 0);
    // Window 1 has the same position on its page as 65 has here, so a page that compared positions
    // without checking the range would hide its list.
    emit facade()->showFishEyeEnable(1, 0, -1);
    EXPECT_FALSE(list(1)->isHidden()) << "a report for page 2's window 1";
}

// The facade keeps a pointer to the touring page. Destroying the page has to clear it, or the
// layout change emitted after the block would go to a dead object.
TEST_F(RealPlayActionsTest, APageThatGoesAwayIsNoLongerTheTourTarget)
{
    script().setResult("GetTourProjectsCount", 1);
    script().setResult("StartTour", 1);
    {
        CRealPlayWidget page(nullptr, 2);
        page.onTriggerFunction(2);
        ASSERT_EQ(facade()->touringPage(), &page);
    }
    EXPECT_EQ(facade()->touringPage(), nullptr);
    emit facade()->tourChangeWindowMode(4); // reaches no page
}
