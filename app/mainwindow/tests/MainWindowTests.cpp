/*
 * Exercises the main window, tab bar, home page, drop targets and page factory without a real
 * client, user or drag behind them. The fixture installs scripted client services, registers plain
 * pages under function ids and catches log entries and drags, so a test sets fixture fields, acts
 * on a window and reads back what was recorded. Message boxes are answered by a hook that a test
 * sets itself. The page factory is a singleton shared between tests, so TearDown takes the
 * scripted services and pages away again. Tests of single widgets or helpers use plain TEST
 * without the fixture.
 */
#include "CButtonPanel.h"
#include "CDropWidget.h"
#include "CFunToolButton.h"
#include "CFuncWidgetManager.h"
#include "CHomeWidget.h"
#include "CMainIni.h"
#include "CMainTab.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CTorvinMainBackWidget.h"
#include "CTorvinMainWidget.h"
#include "ClientServices.h"
#include "FancyMessageBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A main window over a scripted client: every right granted (unless a test
// says otherwise), a local superuser, and plain pages for some functions.
class MainWindowTest : public ::testing::Test
{
protected:
    // The lambdas capture the fixture and read its fields at the time of the call, so a test can
    // change refusedRights, userType or accountType after SetUp and windows built later still see
    // the change.
    void SetUp() override
    {
        ClientServices services;
        services.getUserPower = [this](int right) { return !refusedRights.contains(right); };
        services.getLoginedUser = [this](Halvo_UserInfo *user) {
            // Fields that are not set below read as 0 instead of leftover stack contents.
            std::memset(user, 0, sizeof *user);
            user->Type = userType;
            user->AccountType = accountType;
            return true;
        };
        ClientServices::setCurrent(services);
        // TearDown must list the same ids. Id 9 is absent here, and the first test relies on that
        // to show what happens to a function without a page.
        for (int id : {2, 3, 4, 5, 6, 7, 15, 45}) {
            CFuncWidgetManager::registerPage(id, [this, id] {
                auto *page = new CDropWidget();
                page->setObjectName(QStringLiteral("page%1").arg(id));
                pages.append(page);
                return page;
            });
        }
        CTorvinMainWidget::setLogSink([this](const Halvo_LogInfo &entry) { logs.append(entry); });
        // The runner replaces the real drag loop and answers at once. It deletes the mime data
        // itself, so the bytes a test wants to compare are copied out first.
        CMainTab::setDragRunner([this](CMainTab &, QMimeData *data, const QPixmap &) {
            dragData = data->data(QStringLiteral("Type"));
            delete data;
            return dropAnswer;
        });
    }
    void TearDown() override
    {
        // Tests install hooks that capture their own locals by reference. Those locals are gone by
        // now, so the hook must not be called again.
        CMessageBox::setExecHook(nullptr);
        CFuncWidgetManager::UnInstance();
        for (int id : {2, 3, 4, 5, 6, 7, 15, 45})
            CFuncWidgetManager::unregisterPage(id);
        // A page that was destroyed together with its window has turned its QPointer null, and
        // deleting null does nothing. Plain pointers would be deleted twice here.
        for (const auto &page : pages)
            delete page.data();
        // The lambdas in the scripted services hold this fixture's address, so an empty set
        // replaces them before the fixture goes.
        ClientServices::setCurrent(ClientServices());
    }
    // Right numbers that getUserPower answers with false; while the list is empty, every right is
    // granted.
    QList<int> refusedRights;
    int userType = 0;
    int accountType = 0;
    // Pages laid into a window go with it; the rest are deleted here.
    QList<QPointer<QWidget>> pages;
    QList<Halvo_LogInfo> logs;
    // The bytes under the "Type" format of the latest drag.
    QByteArray dragData;
    // Read when the drag runs, so a test must set it before calling startDrag.
    Qt::DropAction dropAnswer = Qt::IgnoreAction;
};

// Joins the ids of panels 0, 1 and 2 into one list, so an expected list depends on the panel order
// as well as on the order of buttons within each panel.
QList<int> homeButtonIds(CHomeWidget *home)
{
    QList<int> ids;
    for (int panel = 0; panel < 3; ++panel) {
        for (QAbstractButton *b : home->panel(panel)->buttonGroup()->buttons())
            ids.append(home->panel(panel)->buttonGroup()->id(b));
    }
    return ids;
}

} // namespace

// The live pages 2 to 5 have no home buttons of their own; button 1 stands for them, which gives
// 1, 6, 7, 15, 45 as the full set. User type 1 loses button 15, and account type 1 loses button
// 45.
TEST_F(MainWindowTest, OffersOnlyFunctionsWithPagesAndRights)
{
    struct Case
    {
        const char *name;
        int type;
        int account;
        QList<int> buttons;
    } cases[] = {
        {"local superuser", 0, 0, {1, 6, 7, 15, 45}},
        {"other user type", 1, 0, {1, 6, 7, 45}},
        {"cloud account", 0, 1, {1, 6, 7, 15}},
    };
    for (const Case &c : cases) {
        userType = c.type;
        accountType = c.account;
        // Built after the two fields are set and destroyed at the end of the round, so each case
        // looks at a window made for its own user.
        CTorvinMainWidget window(nullptr, {}, 0);
        EXPECT_EQ(homeButtonIds(window.homeWidget()), c.buttons) << c.name;
        EXPECT_FALSE(window.hasFunction(9)) << c.name; // no log page in this program yet
        EXPECT_EQ(window.hasFunction(15), c.type == 0) << c.name;
        // Selecting a function without a page must be ignored: the home tab 0 stays the only
        // visible one.
        window.onSelectedFuction(9);
        EXPECT_EQ(window.tabBar()->visibleTabIds(), QList<int>{0}) << c.name;
    }
}

TEST_F(MainWindowTest, OpeningFunctionsAddsTabsAndChecksRights)
{
    // Refusing right 1 must block function 7 but leave function 6 usable, so both outcomes show up
    // in one window.
    refusedRights = {1}; // no playback
    CTorvinMainWidget window(nullptr, {}, 0);
    window.onSelectedFuction(6);
    EXPECT_TRUE(window.tabBar()->hasTab(6));
    EXPECT_EQ(window.tabBar()->currentId(), 6);
    ASSERT_NE(window.currentPage(), nullptr);
    EXPECT_EQ(window.currentPage()->objectName(), QStringLiteral("page6"));
    QWidget *first = window.currentPage();
    window.onSelectedFuction(0);
    window.onSelectedFuction(6);
    EXPECT_EQ(window.currentPage(), first); // one page per function

    window.onSelectedFuction(7); // refused: "No Power!"
    EXPECT_FALSE(window.tabBar()->hasTab(7));
    EXPECT_EQ(window.currentPage(), first);

    // Closing a tab (even a background one) makes the home tab current.
    window.tabBar()->removeTab(6, true);
    EXPECT_EQ(window.tabBar()->currentId(), 0);
}

// Button 1 opens a live tab instead of a page numbered 1. Pressing it five times gives tabs 2, 3,
// 4, 5 and then 5 again, because all four live pages are taken by the fifth press.
TEST_F(MainWindowTest, HomeMonitorButtonOpensTheFirstFreeLivePage)
{
    CTorvinMainWidget window(nullptr, {}, 0);
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    QSignalSpy selected(window.homeWidget(), &CHomeWidget::selectedFuction);
    const int expected[] = {2, 3, 4, 5, 5};
    for (int want : expected) {
        window.homeWidget()->onFuctionSelected(1);
        // takeLast removes the signal from the spy, so the next round cannot read this round's
        // value by mistake.
        EXPECT_EQ(selected.takeLast().at(0).toInt(), want);
        EXPECT_TRUE(window.tabBar()->hasTab(want)) << want;
    }
    // With all four live pages open, allocation answers -1 for either argument.
    EXPECT_EQ(factory->allocLivePage(1), -1);
    EXPECT_EQ(factory->allocLivePage(0), -1);
    // Ids 6 and 1 lie just outside the live range 2 to 5. Releasing them must free nothing, so the
    // next allocation still answers -1.
    factory->releaseLivePage(6);
    factory->releaseLivePage(1);
    EXPECT_EQ(factory->allocLivePage(1), -1);
    // Release takes a function id, while the open check and the allocation work with a page index
    // from 0. Function 5 is index 5 - 2 = 3, and that is the index handed out next.
    factory->releaseLivePage(5);
    EXPECT_FALSE(factory->isLivePageOpen(3));
    EXPECT_EQ(factory->allocLivePage(1), 3);
    // Closing a live tab releases its page.
    window.tabBar()->removeTab(3, true);
    // Tab id 3 is live page index 1.
    EXPECT_FALSE(factory->isLivePageOpen(1));
    // Asking twice for the same function must give the same widget, not a second page.
    EXPECT_EQ(factory->getFuncWidget(2), factory->getFuncWidget(2));
}

// Follows one page through three moves: out into a detached window, back to the primary window,
// and over to the detached one again. Comparing page->window() with the stored pointer shows that
// the widget itself moves and is not built anew.
TEST_F(MainWindowTest, TabDraggedOutBecomesAWindowAndComesBack)
{
    CTorvinMainWidget window(nullptr, {}, 0);
    window.onSelectedFuction(6);
    QWidget *page = window.currentPage();
    CMainTab *tab = window.tabBar()->tab(6);
    ASSERT_NE(tab, nullptr);

    dropAnswer = Qt::IgnoreAction; // dropped where nothing takes it
    // The scripted runner answers inside this call, so the detached window already exists when it
    // returns.
    tab->startDrag();
    EXPECT_EQ(dragData, QByteArray("123456"));
    EXPECT_FALSE(window.tabBar()->hasTab(6));
    const auto detached = CFuncWidgetManager::Instance()->detachedWidgets();
    ASSERT_EQ(detached.size(), 1);
    CTorvinMainWidget *other = detached.first();
    // Kind 1 is a detached window; the primary window of this test was built with 0.
    EXPECT_EQ(other->windowKind(), 1);
    EXPECT_TRUE(other->tabBar()->hasTab(6));
    EXPECT_EQ(other->currentPage(), page);
    EXPECT_EQ(page->window(), other);

    // Opening the function in the primary window takes the page back; the
    // detached window loses its tab.
    window.onSelectedFuction(6);
    EXPECT_EQ(page->window(), &window);
    EXPECT_TRUE(window.tabBar()->hasTab(6));
    EXPECT_FALSE(other->tabBar()->hasTab(6));

    // A drop on the tab's own bar changes nothing.
    dropAnswer = Qt::LinkAction;
    window.tabBar()->tab(6)->startDrag();
    EXPECT_TRUE(window.tabBar()->hasTab(6));
    // Still one: the window emptied above stays listed, and the drag that was taken has not
    // produced another.
    EXPECT_EQ(CFuncWidgetManager::Instance()->detachedWidgets().size(), 1);

    // A drop on another window's bar moves the page there.
    other->onDropWidget(sTabInfo{6, QStringLiteral("Device Manager"), QIcon(), true, page}, 1);
    EXPECT_EQ(page->window(), other);
    EXPECT_FALSE(window.tabBar()->hasTab(6));
    EXPECT_TRUE(other->tabBar()->hasTab(6));
}

// The box answers 0 for Yes, 1 for No and -1 for Escape, and only 0 lets the primary window close.
// A window of kind 1 closes without a question and without a logout entry.
TEST_F(MainWindowTest, ClosePromptLogsLogoutOnlyWhenConfirmed)
{
    struct Case
    {
        const char *name;
        int kind;
        int answer; // of the question box
        bool accepted;
        int logouts;
        int asked;
    } cases[] = {
        {"No keeps the window", 0, 1, false, 0, 1},
        {"Escape keeps the window", 0, -1, false, 0, 1},
        {"Yes closes and logs", 0, 0, true, 1, 1},
        {"detached never asks", 1, 0, true, 0, 0},
    };
    for (const Case &c : cases) {
        // The entries belong to the fixture and would add up over the cases, which would upset the
        // size check below.
        logs.clear();
        int asked = 0;
        QString text;
        // The hook refers to this round's locals. The window is declared after them and so is
        // destroyed first, and the next round installs a new hook before it builds its window.
        CMessageBox::setExecHook([&](CMessageBox &box) {
            ++asked;
            text = box.textLabel()->text();
            return c.answer;
        });
        CTorvinMainWidget window(nullptr, {}, c.kind);
        window.onSelectedFuction(6);
        QCloseEvent event;
        // Sending the event directly runs the handler before the call returns and leaves the event
        // in the test's hands, so its accepted flag can be read afterwards.
        QCoreApplication::sendEvent(&window, &event);
        EXPECT_EQ(event.isAccepted(), c.accepted) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        // The text is filled in only when a box was raised, so it is not compared for the detached
        // case.
        if (c.asked) {
            EXPECT_EQ(text, QStringLiteral("Do you want to close Torvin?")) << c.name;
        }
        // An ASSERT, because the lines below index logs[0] and must not run on an empty list.
        ASSERT_EQ(logs.size(), c.logouts) << c.name;
        if (c.logouts) {
            EXPECT_EQ(logs[0].LogType, 0) << c.name;
            EXPECT_EQ(logs[0].SubLogType, 2) << c.name; // "Logout"
            EXPECT_EQ(logs[0].DeviceID, -1) << c.name;
            EXPECT_EQ(logs[0].ChannelID, -1) << c.name;
            EXPECT_EQ(logs[0].Status, -1) << c.name;
        }
    }
}

// The maximised case runs first and leaves 2 stored, so the normal case also shows that an older 2
// is replaced by 0.
TEST_F(MainWindowTest, WindowComesBackAsItWasLeft)
{
    CMessageBox::setExecHook([](CMessageBox &) { return 0; }); // "Yes"
    struct Case
    {
        const char *name;
        bool maximizeByButton;
        int stored;
    } cases[] = {{"maximised", true, 2}, {"normal", false, 0}};
    for (const Case &c : cases) {
        {
            // The inner scope destroys this window before the next one is built, so the second can
            // learn the earlier state only from the stored value.
            CTorvinMainWidget window(nullptr, {}, 0);
            window.setGeometry(100, 100, 900, 600);
            window.showByWindowState(0);
            EXPECT_FALSE(window.tabBar()->isMaximized()) << c.name << ": a normal start stays normal";
            if (c.maximizeByButton)
                window.tabBar()->setMaximized(true);
            window.close();
        }
        EXPECT_EQ(CMainIni::getWindowStatus(), c.stored) << c.name;
        CTorvinMainWidget next(nullptr, {}, 0);
        next.setGeometry(100, 100, 900, 600);
        next.showByWindowState(CMainIni::getWindowStatus());
        EXPECT_EQ(next.tabBar()->isMaximized(), c.maximizeByButton) << c.name;
        // Sets the state the window already has; a setter that merely toggled would flip it and
        // fail the next check.
        next.tabBar()->setMaximized(c.maximizeByButton);
        EXPECT_EQ(next.tabBar()->isMaximized(), c.maximizeByButton) << c.name << ": asking again changes nothing";
        // Hiding sends no close event, so the window goes away without the closing question.
        next.hide();
    }
}

// The first half checks the menu, the second the path of an activation: the tray icon's signal
// reaches the factory, which passes it on through its own signal to the window.
TEST_F(MainWindowTest, TrayMenuAndActivation)
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // Without a desktop alarm tip page there is nothing to hide: only "Quit".
    const QList<QAction *> actions = factory->trayMenu()->actions();
    // An ASSERT, since actions[0] is used right below.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Quit"));
    EXPECT_EQ(factory->hideAlarmTipAction(), nullptr);
    factory->onSetActionText(QStringLiteral("Show alarm tip")); // nothing to set
    QSignalSpy quit(factory, &CFuncWidgetManager::closeAllWidget);
    // No window exists in this test yet, so the spy can count the quit signal without anything
    // being closed.
    actions[0]->trigger();
    EXPECT_EQ(quit.count(), 1);

    CTorvinMainWidget window(nullptr, {}, 0);
    QObject::connect(factory, &CFuncWidgetManager::activated, &window, &CTorvinMainWidget::OnSystemTrayClicked);
    struct Case
    {
        QSystemTrayIcon::ActivationReason reason;
        bool shown;
    } cases[] = {{QSystemTrayIcon::Context, false},
                 {QSystemTrayIcon::MiddleClick, false},
                 {QSystemTrayIcon::Trigger, true},
                 {QSystemTrayIcon::DoubleClick, true}};
    for (const Case &c : cases) {
        // Every reason starts from a hidden window; otherwise one shown by an earlier reason could
        // pass for the result of this one.
        window.hide();
        // Emitting the icon's signal by hand stands in for a click and needs no pointer on a real
        // tray.
        emit factory->trayIcon()->activated(c.reason);
        EXPECT_EQ(window.isVisible(), c.shown) << c.reason;
    }
}

// The 14 characters of "Device Manager" stay on one line, while the 15 of "Record Settings" are
// broken. The line feed goes in front of the space, which is kept. A space at index 3 gives no
// break, those at 6 and 7 do, and a long title without a space stays whole. With spaces at 7 and
// 11, only the first is used.
TEST(MainTabBar, LongTitlesBreakOnce)
{
    struct Case
    {
        const char *title;
        const char *shown;
        bool broken;
    } cases[] = {
        {"Device Manager", "Device Manager", false},
        {"Record Settings", "Record\n Settings", true},
        {"Monitor(1)", "Monitor(1)", false},
        {"Abc Defghijklmnop", "Abc Defghijklmnop", false},
        {"Abcdefghijklmnopq", "Abcdefghijklmnopq", false},
        {"Abcdefg hij klmnop", "Abcdefg\n hij klmnop", true},
    };
    for (const Case &c : cases) {
        bool broken = false;
        EXPECT_EQ(breakLongTitle(QLatin1String(c.title), &broken), QLatin1String(c.shown)) << c.title;
        EXPECT_EQ(broken, c.broken) << c.title;
    }
}

TEST(MainTabBar, TabsThatDoNotFitAreHiddenAndComeBackFromTheMenu)
{
    QWidget window;
    CMainTabBar bar(&window);
    window.resize(800, 100);
    bar.resize(800, 80);
    window.show();
    bar.addTab(QStringLiteral("Home"), QIcon(), false, nullptr, 0);
    // Home and these seven tabs need more than the 800 pixels of the bar, so some of them have to
    // be hidden.
    for (int id = 6; id <= 12; ++id)
        bar.addTab(QStringLiteral("F%1").arg(id), QIcon(), true, nullptr, id);
    const QList<int> hidden = bar.hiddenTabIds();
    // The test calls hidden.first() further down, which needs a list that is not empty.
    ASSERT_FALSE(hidden.isEmpty());
    EXPECT_TRUE(bar.hiddenTabsButton()->isVisibleTo(&window));
    EXPECT_EQ(bar.visibleTabIds().first(), 0);
    // value(1) yields 0 for a list that is too short, so a fault shows as a failed comparison
    // instead of an access outside the list.
    EXPECT_EQ(bar.visibleTabIds().value(1), 12); // the newest next to home
    // Choosing a hidden tab brings it next to home and hides the last visible.
    const int lastVisible = bar.visibleTabIds().last();
    // Despite its name, the call takes a tab id and not a position: hidden.first() is an id. The
    // last visible tab had to be read beforehand, because this call changes the list.
    bar.setCurrentIndex(hidden.first());
    EXPECT_EQ(bar.visibleTabIds().value(1), hidden.first());
    EXPECT_TRUE(bar.hiddenTabIds().contains(lastVisible));
    EXPECT_EQ(bar.currentId(), hidden.first());
}

// The answer depends on both the source and the format. The page's own drag and item view rows are
// refused, and an "id" entry is refused when it carries a value such as "5" but not when it is
// empty. A missing source is no reason to refuse.
TEST(DropWidget, TakesTabsButNotItsOwnDragsDevicesOrChannels)
{
    CDropWidget page;
    CDropWidget other;
    // The caller owns the returned data; acceptsDrag and takesDrop only look at it, so each object
    // is deleted after its check.
    auto make = [](const char *format, const QByteArray &value) {
        auto *data = new QMimeData();
        data->setData(QLatin1String(format), value);
        return data;
    };
    struct Case
    {
        const char *name;
        QObject *source;
        QMimeData *data;
        bool accepted;
    } cases[] = {
        {"tab from another widget", &other, make("Type", "123456"), true},
        {"tab without source", nullptr, make("Type", "123456"), true},
        {"drag from the page itself", &page, make("Type", "123456"), false},
        {"device tree rows", &other, make("application/x-qabstractitemmodeldatalist", "x"), false},
        {"map channel with id", &other, make("id", "5"), false},
        {"empty id", &other, make("id", ""), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(page.acceptsDrag(c.source, c.data), c.accepted) << c.name;
        delete c.data;
    }
    // The tab bar has its own rule for drops: it refuses a recorded channel from another widget as
    // well as a tab whose source is the bar itself.
    CMainTabBar bar(nullptr);
    auto *playback = make("recordChannel_id", "1");
    EXPECT_FALSE(bar.takesDrop(&other, playback));
    auto *ownTab = make("Type", "123456");
    EXPECT_FALSE(bar.takesDrop(&bar, ownTab));
    delete playback;
    delete ownTab;
}

// For a widget of 1200 by 800 the left border covers x 0 to 3, and x 4 is already inside. At the
// far corner 1197 and 797 still count as border, while 1196 and 796 do not. The codes are 0
// inside, 2 left, 3 right, 4 top, 5 bottom, and 6 to 9 for top left, bottom left, top right and
// bottom right.
TEST(MainBackWidget, BorderRegionsAndLeftEdgeLimit)
{
    CTorvinMainBackWidget widget;
    widget.setGeometry(100, 100, 1200, 800);
    widget.show();
    struct Case
    {
        QPoint point;
        int region;
    } cases[] = {
        {{600, 400}, 0},  {{0, 400}, 2},    {{3, 400}, 2},    {{4, 400}, 0}, {{1199, 400}, 3},
        {{600, 0}, 4},    {{600, 799}, 5},  {{0, 0}, 6},      {{0, 799}, 7}, {{1199, 0}, 8},
        {{1199, 799}, 9}, {{1197, 797}, 9}, {{1196, 796}, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(widget.hitTest(c.point), c.region) << c.point.x() << "," << c.point.y();

    // Dragging the left edge to the right stops at the minimum width (1080).
    // From inside first: a move to where the cursor already is (an earlier
    // run of this test in the process left it there) is no move.
    QTest::mouseMove(&widget, QPoint(600, 400));
    QTest::mouseMove(&widget, QPoint(1, 400));
    // Hovering must have chosen the left edge before the press, or the steps below would not
    // resize from that side.
    ASSERT_EQ(widget.region(), 2);
    QTest::mousePress(&widget, Qt::LeftButton, {}, QPoint(1, 400));
    // The press was at x 1 and this point is at 101, so the edge moves by 100 and the width falls
    // from 1200 to 1100, still above the minimum.
    widget.resizeStep(widget.mapToGlobal(QPoint(101, 400)));
    EXPECT_EQ(widget.width(), 1100);
    widget.resizeStep(widget.mapToGlobal(QPoint(100, 400)) + QPoint(100, 0));
    EXPECT_EQ(widget.width(), 1100); // would reach 1000: refused
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, QPoint(1, 400));
}

// A click counts on release, and only when the release lies within the button.
TEST(HomePage, ButtonReleaseInsideEmitsItsId)
{
    CButtonPanel panel;
    const int id = panel.appendButton(QStringLiteral("Device Manager"), QStringLiteral("tip"), QIcon(), -1,
                                      QSize(140, 100), QStringLiteral("NoSuchKey"));
    EXPECT_GE(id, 1);
    auto *button = qobject_cast<CFunToolButton *>(panel.buttonGroup()->button(id));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(140, 100));
    QSignalSpy clicked(&panel, &CButtonPanel::btnClicked);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is 140 wide, so x 200 lies outside and the press is dropped without a signal.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 10)); // outside
    EXPECT_EQ(clicked.count(), 0);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // The last pixel of a 140 by 100 button is (139, 99). This point is one further in both
    // directions and must still count.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(140, 100)); // edge counts as inside
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().at(0).toInt(), id);
}

// A row too narrow for its buttons goes on below instead of laying them over
// each other; a hidden button takes no place.
TEST(HomePage, ButtonsThatDoNotFitGoOnToAFurtherRow)
{
    CButtonPanel panel;
    QList<int> ids;
    for (int i = 0; i < 8; ++i)
        ids << panel.appendButton(QStringLiteral("F%1").arg(i), QString(), QIcon(), -1, QSize(100, 100),
                                  QStringLiteral("NoSuchKey"));
    // Button 1 drops out, so shown[1] below is the button appended third and the seven rectangles
    // belong to buttons 0 and 2 to 7.
    panel.setButtonHidden(ids[1], true);
    // Four buttons need 4 * 100 + 3 * 20 = 460 pixels. A fifth would need 580, which is more than
    // 560, so it must start another row.
    panel.resize(560, 400);
    panel.show();
    // The positions are read only once the panel is on screen, because isVisible() is false for
    // the children of a window that is not shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // Positions are mapped to the panel, so buttons that sit in different child widgets can be
    // compared.
    QList<QRect> shown;
    for (int id : ids)
        if (QAbstractButton *b = panel.buttonGroup()->button(id); b->isVisible())
            shown << QRect(b->mapTo(&panel, QPoint()), b->size());
    ASSERT_EQ(shown.size(), 7);
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(panel.rect().contains(shown[i])) << i << ": inside the panel";
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i].intersects(shown[j])) << i << " and " << j;
    }
    // Four of 100 with 20 between fit the first row; the hidden one leaves
    // no gap.
    EXPECT_EQ(shown[1].left() - shown[0].right() - 1, 20);
    EXPECT_EQ(shown[3].top(), shown[0].top());
    EXPECT_GT(shown[4].top(), shown[0].bottom());
}

// Functions 2 and 4 are live pages 0 and 2. Closing must note all four pages, the closed ones as
// false, and yet the factory counts none as open afterwards, so the open state has to be noted
// before it is released.
TEST_F(MainWindowTest, ConfirmedCloseNotesTheOpenLivePagesAndReleasesThem)
{
    QMap<int, bool> noted;
    // Starts from a copy of the scripted services, so rights and user stay as the fixture set them
    // and only the note callback is added.
    ClientServices services = ClientServices::current();
    services.noteLivePageOpen = [&noted](int page, bool open) { noted[page] = open; };
    ClientServices::setCurrent(services);
    CMessageBox::setExecHook([](CMessageBox &) { return 0; });
    CTorvinMainWidget window(nullptr, {}, 0);
    window.onSelectedFuction(2);
    window.onSelectedFuction(4);
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    ASSERT_TRUE(event.isAccepted());
    const QMap<int, bool> expected{{0, true}, {1, false}, {2, true}, {3, false}};
    EXPECT_EQ(noted, expected);
    for (int page = 0; page < 4; ++page)
        EXPECT_FALSE(CFuncWidgetManager::Instance()->isLivePageOpen(page)) << page;
}

// Dialog result 1 keeps the file, 0 deletes it quietly, and -1 deletes it and shows a message.
TEST(PageFactory, SnapshotFileIsKeptOnlyWhenTheDialogSavesIt)
{
    struct Case
    {
        const char *name;
        int dialogResult; // -1: the picture cannot be loaded
        bool kept;
        bool toast;
    };
    const Case cases[] = {
        {"saved", 1, true, false},
        {"cancelled", 0, false, false},
        {"unreadable", -1, false, true},
    };
    // The folder comes from the environment and must be writable, or the ASSERT on opening the
    // file fails. When the variable is unset, QDir uses the current folder.
    const QString path = QDir(qEnvironmentVariable("TORVIN_HOME")).filePath("snapshot.bmp");
    for (const Case &c : cases) {
        // Written anew in each round, because a case that does not keep the snapshot leaves no
        // file for the next one.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM");
        // Closing flushes the bytes and releases the handle, which on some platforms would keep
        // the file from being deleted.
        file.close();
        QString shown;
        // Stands in for the dialog and also notes its arguments, which shows that device, channel
        // and path arrive unchanged.
        CFuncWidgetManager::setCaptureDialog([&](long device, int channel, int, const QString &p) {
            shown = QStringLiteral("%1 %2 %3").arg(device).arg(channel).arg(p);
            return c.dialogResult;
        });
        // The message box is shared, so text from an earlier case would otherwise look like a
        // message from this one.
        FancyMessageBox::Instance()->setText(QString());
        CFuncWidgetManager::Instance()->onPictureCaptured(7, 2, 0, path);
        EXPECT_EQ(shown, QStringLiteral("7 2 %1").arg(path)) << c.name;
        EXPECT_EQ(QFile::exists(path), c.kept) << c.name;
        EXPECT_EQ(FancyMessageBox::Instance()->text() == "load picture failed", c.toast) << c.name;
    }
    // The installed lambda refers to locals of the loop that no longer exist, so it is removed
    // before another test can reach it.
    CFuncWidgetManager::setCaptureDialog(nullptr);
    QFile::remove(path);
}
