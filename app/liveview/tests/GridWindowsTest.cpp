/*
 * Checks the traffic between CVideoWnd and its windows in both directions. Clicks on a surface,
 * button or list go up and come out as signals of the grid, where their order matters; calls on
 * the grid go down to the one window named by its handle and change its buttons, texts, ratio or
 * lists. The tests share the small Grid helper, which builds a fresh grid of live windows and
 * activates none. Handles that match no window must leave everything as it was.
 */
#include "CColorControlWidget.h"
#include "CMainIni.h"
#include "CMonitorWidget.h"
#include "CPtzCtrlPanel.h"
#include "CVideoWidget.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"
#include "IniFile.h"
#include "LiveViewServices.h"
#include "QSubWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Activates no window, so a test can observe the very first activation or find that there is no
// active window.
struct Grid
{
    CVideoWnd grid{nullptr};
    explicit Grid(int count = 4)
    {
        grid.Init(0, 64, 6);
        grid.SetShowWndNum(count);
    }
    void *at(int i) const { return grid.GetWnd(i); }
    // Kind 0 makes CMonitorWidget windows, so the cast succeeds for every index below the created
    // count.
    CMonitorWidget *live(int i) const { return qobject_cast<CMonitorWidget *>(grid.FindWnd(at(i))); }
};

} // namespace

TEST(GridWindows, ActivationSignalsComeOnceAndInOrder)
{
    Grid g;
    // One list collects all three signals, since separate spies would count them but not show
    // their order.
    QStringList order;
    QObject::connect(&g.grid, &CVideoWnd::sig_activeWnd, [&](void *) { order << "active"; });
    QObject::connect(&g.grid, &CVideoWnd::activeWnd, [&](int n) { order << QString("number %1").arg(n); });
    QObject::connect(&g.grid, &CVideoWnd::soundWndChanged, [&](void *prev, void *cur) {
        // A handle that names no window has index -1, which is how a missing previous window
        // appears in the text.
        order << QString("sound %1->%2").arg(g.grid.GetWndIndex(prev)).arg(g.grid.GetWndIndex(cur));
    });
    g.grid.SetActiveWnd(0);
    // Activation by the program announces only the change of the sound window; sig_activeWnd and
    // activeWnd stay silent, unlike for the click below.
    EXPECT_EQ(order, QStringList{"sound -1->0"}) << "the first activation has no previous window";
    order.clear();
    g.grid.SetActiveWnd(0);
    EXPECT_TRUE(order.isEmpty());

    // A click on window 2 (the surface's press) goes through the window.
    QTest::mousePress(g.live(2)->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(order, (QStringList{"active", "number 2", "sound 0->2"}));
    EXPECT_TRUE(g.live(2)->isSelected());
    EXPECT_FALSE(g.live(0)->isSelected());
}

// Window 0 is active and the button of window 3 is clicked, so each click has to switch the active
// window before it reports the button.
TEST(GridWindows, WindowButtonsActivateFirstThenReportTheirType)
{
    struct Case
    {
        const char *name;
        // A pointer to the getter lets the table choose the button, which is then looked up in the
        // new grid of each case.
        QToolButton *(CMonitorWidget::*button)() const;
        int type;
    };
    const Case cases[] = {{"close", &CMonitorWidget::closeButton, Btn_Stop},
                          {"record", &CMonitorWidget::recordButton, Btn_Record},
                          {"snapshot", &CMonitorWidget::snapshotButton, Btn_Capture},
                          {"audio", &CMonitorWidget::audioButton, Btn_Audio}};
    for (const Case &c : cases) {
        Grid g;
        g.grid.SetActiveWnd(0);
        QStringList order;
        bool soundSeen = false;
        QObject::connect(&g.grid, &CVideoWnd::sig_activeWnd, [&](void *) { order << "active"; });
        QObject::connect(&g.grid, &CVideoWnd::wndBtnClicked, [&](void *h, Btn_Type_EX t) {
            order << QString("button %1 of %2").arg(int(t)).arg(g.grid.GetWndIndex(h));
            // Read inside the receiver, because the state after click() returns would not tell
            // whether the mark changed before or after the signal.
            soundSeen = g.grid.IsWndSound(h);
        });
        (g.live(3)->*c.button)()->click();
        EXPECT_EQ(order, (QStringList{"active", QString("button %1 of 3").arg(c.type)})) << c.name;
        EXPECT_EQ(soundSeen, c.type == Btn_Audio) << c.name << ": the audio mark turns before receivers hear of it";
    }
}

// The two buttons differ: the PTZ click only emits a signal and the panel waits for
// showPtzWidget(true), while the colour click opens its panel at once.
TEST(GridWindows, PtzAndColourButtonsShowTheGridsPanels)
{
    Grid g;
    QSignalSpy ptz(&g.grid, &CVideoWnd::sig_onPtzClicked);
    g.live(1)->ptzButton()->click();
    EXPECT_EQ(ptz.count(), 1);
    EXPECT_TRUE(g.grid.ptzPanel()->isHidden()) << "the PTZ right is checked by the receiver";
    emit g.grid.showPtzWidget(false);
    EXPECT_TRUE(g.grid.ptzPanel()->isHidden());
    emit g.grid.showPtzWidget(true);
    EXPECT_FALSE(g.grid.ptzPanel()->isHidden());
    g.live(1)->colorButton()->click();
    EXPECT_FALSE(g.grid.colorPanel()->isHidden());
}

TEST(GridWindows, ChannelIsShownOnlyInABusyBoundWindowWithinTheShownCount)
{
    struct Case
    {
        const char *name;
        int window, status, shown, askChannel;
        bool expected;
    };
    // Status 0 is idle; 1 and 2 both count as busy. Window 5 is busy and bound as well, but falls
    // outside the 4 shown.
    const Case cases[] = {
        {"busy and bound", 1, 1, 4, 3, true},
        {"bound but idle", 1, 0, 4, 3, false},
        {"other channel", 1, 1, 4, 2, false},
        {"beyond the shown count", 5, 1, 4, 3, false},
        {"kept hidden bar still busy", 1, 2, 4, 3, true},
    };
    for (const Case &c : cases) {
        // Nine windows are needed so that window 5 can be bound before the count drops to 4.
        Grid g(9);
        // Packs device 12 into the low bits and channel 3 from bit 24 up, giving 50331648 + 12 =
        // 50331660; IsChannelShown takes the two parts separately.
        g.grid.SetWndValue(g.at(c.window), 12 | (3 << 24));
        g.grid.SetWndStatus(g.at(c.window), c.status);
        g.grid.SetShowWndNum(c.shown);
        EXPECT_EQ(g.grid.IsChannelShown(12, c.askChannel), c.expected) << c.name;
        EXPECT_FALSE(g.grid.IsChannelShown(13, c.askChannel)) << c.name;
    }
}

TEST(GridWindows, ProportionCodesSetTheWindowsRatio)
{
    struct Case
    {
        int code;
        double ratio;
        bool follows;
    };
    // Code 0 sets no ratio, code 1 takes it from the source, and codes 2 and 3 are fixed at 4:3
    // and 16:9.
    const Case cases[] = {{0, 0.0, false}, {1, 1.5, true}, {2, 4.0 / 3.0, false}, {3, 16.0 / 9.0, false}};
    for (const Case &c : cases) {
        Grid g;
        g.grid.SetProportionEnabled(true);
        // A source of 300 x 200 gives 1.5, which differs from both fixed ratios, so code 1 cannot
        // pass by accident.
        g.grid.onRealResolutionChanged(0, 300, 200);
        g.grid.slot_OnChangeProtortion(g.at(0), c.code);
        QSubWidget *s = g.live(0)->surface();
        EXPECT_DOUBLE_EQ(s->aspectRatio(), c.ratio) << "code " << c.code;
        EXPECT_EQ(s->followsSource(), c.follows) << "code " << c.code;
    }
    Grid g;
    g.grid.slot_OnChangeProtortion(g.at(0), 2);
    g.grid.slot_OnChangeProtortion(g.at(0), 4);
    // A height of 0 yields no ratio, so the 4:3 set by code 2 has to stay.
    g.grid.onRealResolutionChanged(0, 300, 0);
    EXPECT_DOUBLE_EQ(g.live(0)->surface()->aspectRatio(), 4.0 / 3.0) << "code 4 and height 0 change nothing";
}

// The change must reach the window's proportion signal exactly once without being taken for a
// click, since activation would move the user's selection.
TEST(GridWindows, ProportionChosenByTheProgramDoesNotActivateTheWindow)
{
    Grid g;
    g.grid.SetActiveWnd(0);
    QSignalSpy active(&g.grid, &CVideoWnd::sig_activeWnd);
    QSignalSpy proportion(g.live(2), &CVideoWidget::sig_ChangeProtortion);
    g.grid.onChangeVideoProportion(2, true);
    EXPECT_EQ(proportion.count(), 1);
    EXPECT_EQ(active.count(), 0);
    // No resolution has been reported for this window, and its ratio is then 4:3.
    EXPECT_DOUBLE_EQ(g.live(2)->surface()->aspectRatio(), 4.0 / 3.0) << "Original follows the source ratio";
    // Changing the list's index stands in for the user; here the activation is wanted.
    g.live(2)->proportionList()->setCurrentIndex(3);
    EXPECT_EQ(active.count(), 1) << "a choice by the user activates the window";
}

// A QComboBox moves its current index from -1 to 0 when the first row is added, so filling it
// carelessly would look like a choice of mode.
TEST(GridWindows, FisheyeListIsFilledWithoutEmitting)
{
    struct Case
    {
        int mode;
        bool visible;
        QStringList rows;
        int selected;
    };
    // Mode 2 selects its own row among the ceiling modes, and -1 hides the list. Mode 7 has no
    // rows but leaves the list visible; an empty list reports index -1.
    const Case cases[] = {
        {2, true, {"Ceil_1O+3R", "Ceil_4R", "Ceil_2P", "Ceil_1O"}, 2},
        {4, true, {"Wall_P180"}, 0},
        {-1, false, {}, -1},
        {7, true, {}, -1},
    };
    for (const Case &c : cases) {
        Grid g;
        QSignalSpy spy(g.live(0), &CVideoWidget::sig_ChangeFishMode);
        g.grid.SetWndFishModeList(g.at(0), true, c.mode);
        QComboBox *list = g.live(0)->fishModeList();
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->itemText(i);
        EXPECT_EQ(rows, c.rows) << "mode " << c.mode;
        EXPECT_EQ(list->currentIndex(), c.selected) << "mode " << c.mode;
        EXPECT_EQ(!list->isHidden(), c.visible) << "mode " << c.mode;
        EXPECT_EQ(spy.count(), 0) << "mode " << c.mode;
    }
}

TEST(GridWindows, ButtonStateAndResetReachOnlyRecordAndAudio)
{
    Grid g;
    CMonitorWidget *w = g.live(0);
    // Stop and capture have no lasting state, so setting one must not spill over to the two
    // buttons that do.
    for (int type : {Btn_Stop, Btn_Capture})
        g.grid.SetWndBtnState(g.at(0), type, 1);
    EXPECT_FALSE(w->recordButton()->isChecked());
    EXPECT_FALSE(w->audioButton()->isChecked());
    g.grid.SetWndBtnState(g.at(0), Btn_Record, 1);
    // Any number other than 0 used here means checked; 5 works like 1.
    g.grid.SetWndBtnState(g.at(0), Btn_Audio, 5);
    EXPECT_TRUE(w->recordButton()->isChecked());
    EXPECT_TRUE(w->audioButton()->isChecked());
    g.grid.SetWndText(g.at(0), "Camera 1");
    g.grid.SetWndMouseMode(g.at(0), 1);
    // Reset clears the audio mark, the mouse mode and the caption, but leaves recording as it was.
    g.grid.ResetWnd(g.at(0));
    EXPECT_FALSE(w->audioButton()->isChecked());
    EXPECT_TRUE(w->recordButton()->isChecked()) << "the record button keeps its state";
    EXPECT_FALSE(w->surface()->isPtzMode());
    EXPECT_TRUE(w->captionLabel()->text().isEmpty());
}

TEST(GridWindows, SurfaceMessageIsSetAndRemoved)
{
    Grid g;
    g.grid.SetWndMessage(g.at(1), "No Video");
    EXPECT_EQ(g.live(1)->surface()->messageText(), "No Video");
    // Called on the window directly, with 2 as its first argument, this must not replace the
    // message.
    g.live(1)->setWndMesInfo(2, 0, "ignored");
    EXPECT_EQ(g.live(1)->surface()->messageText(), "No Video");
    // A null string is the way to take the message off again.
    g.grid.SetWndMessage(g.at(1), QString());
    EXPECT_TRUE(g.live(1)->surface()->messageText().isEmpty());
}

TEST(GridWindows, HandlesThatNameNoWindowDoNothing)
{
    Grid g;
    void *stranger = reinterpret_cast<void *>(quintptr(0x7));
    EXPECT_EQ(g.grid.FindWnd(stranger), nullptr);
    EXPECT_EQ(g.grid.GetWndIndex(stranger), -1);
    EXPECT_EQ(g.grid.GetWndValue(stranger), 0);
    int pos[2] = {-5, -5};
    EXPECT_EQ(g.grid.GetWndRect(stranger, pos), QRect(0, 0, 0, 0));
    // The caller's array stays untouched for an unknown handle, so it must not be read as a
    // position.
    EXPECT_EQ(pos[0], -5);
    EXPECT_EQ(g.grid.GetWnd(-1), nullptr);
    // The grid has windows 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(g.grid.GetWnd(4), nullptr);
    g.grid.SetWndValue(stranger, 9);
    g.grid.SetActiveWnd(stranger, true);
    // No window was active before, so null proves that the unknown handle was not stored as the
    // active one.
    EXPECT_EQ(g.grid.GetActiveWnd(), nullptr);
}

TEST(GridWindows, DoubleClickAsksForTheStreamOnlyWithAutoStream)
{
    struct Case
    {
        const char *name;
        const char *user;
        int stored; // -1 absent
        int expected;
    };
    const Case cases[] = {{"no logged-in user", "", -1, 0},
                          {"key absent", "ann", -1, 0},
                          {"key off", "bob", 0, 0},
                          {"key on", "cid", 1, 1}};
    for (const Case &c : cases) {
        const QString user = QString::fromLatin1(c.user);
        // Writes the key only for the cases that have one. Every case has its own user name, so no
        // setting leaks into the next.
        if (c.stored >= 0) {
            IniFile file(CMainIni::userSettingsPath(user));
            file.setValue("Monitor/AutoStream", c.stored == 1);
        }
        // The name is captured by value because the function stays registered after this pass of
        // the loop has ended.
        LiveViewServices::setLoginedUserName([user] { return user; });
        Grid g;
        QSignalSpy spy(&g.grid, &CVideoWnd::sig_DoubleClickChangedStreamType);
        QTest::mouseDClick(g.live(1)->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The window is enlarged in every case; the setting decides only whether the stream is
        // asked for.
        EXPECT_EQ(g.grid.page()->pageMode(), 2) << c.name;
        // Must stop the test on a mismatch, as the lines below read the first recorded signal.
        ASSERT_EQ(spy.count(), c.expected) << c.name;
        if (c.expected) {
            EXPECT_EQ(spy.at(0).at(0).value<void *>(), g.at(1)) << c.name;
            EXPECT_EQ(spy.at(0).at(1).toInt(), 2) << c.name;
        }
    }
    // The name source is set without any object and would otherwise outlast this test.
    LiveViewServices::setLoginedUserName(nullptr);
}
