// The main title bar variant (buttons, maximise toggling, the close that
// notes the open live pages) and the backdrop dialog with its window.
#include "CFancyDialog.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CNewTitle.h"
#include "CRealPlayWidget.h"
#include "CWindow.h"
#include "FacadeTestSupport.h"
#include "SettingsKeys.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Registers page ids 2 to 5 as live pages. The id less FirstLivePageId is the page's index, so id
// 2 is live page 0 and id 5 is live page 3. The base fixture is set up before the pages and torn
// down after them.
class NewTitleTest : public facadetest::FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        for (int id : {2, 3, 4, 5})
            CFuncWidgetManager::registerPage(
                id, [id] { return new CRealPlayWidget(nullptr, id - CGlobalData::FirstLivePageId); });
    }
    void TearDown() override
    {
        // Both singletons are dropped after each test, so open pages and window counts do not leak
        // into the next one.
        CFuncWidgetManager::UnInstance();
        for (int id : {2, 3, 4, 5})
            CFuncWidgetManager::unregisterPage(id);
        CGlobalData::UnInstance();
        FacadeFixture::TearDown();
    }
};

TEST_F(NewTitleTest, ButtonsFollowTheThemeSwitchAndTheVersionFile)
{
    for (bool theme : {true, false}) {
        // The switch is written before the title is built, and each round builds a new window with
        // a new title.
        CMainIni::setValue(SettingsKeys::ShowTheme, theme);
        QWidget window;
        auto *title = new CNewTitle(&window);
        window.show();
        // isVisible() is true only if the parents are shown too, so the window has to be shown
        // before this says anything about the switch.
        EXPECT_EQ(title->skinButton()->isVisible(), theme) << "theme switch " << theme;
        EXPECT_EQ(title->skinButton()->objectName(), QStringLiteral("BtnSkin"));
        EXPECT_EQ(title->skinButton()->toolTip(), QStringLiteral("Change skin"));
        // The build writes version.txt into the application folder.
        ASSERT_NE(title->aboutButton(), nullptr);
        EXPECT_EQ(title->findChild<QToolButton *>(QStringLiteral("BtnAbout")), title->aboutButton());
        // The name set after the base's skin, which names it otherwise.
        EXPECT_EQ(title->objectName(), QStringLiteral("MainTabBar"));
        // The title still carries a tab bar, but keeps it out of sight.
        EXPECT_FALSE(title->embeddedTabBar()->isVisible());
        for (QToolButton *b : {title->minButton(), title->maxButton(), title->closeButton()})
            EXPECT_EQ(b->size(), QSize(18, 18)) << b->objectName().toStdString();
    }
}

TEST_F(NewTitleTest, MaximiseTogglesWhateverTheArgument)
{
    QWidget window;
    auto *title = new CNewTitle(&window);
    window.setGeometry(50, 60, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The same argument is passed both times, and the first call maximises while the second
    // restores: the current state decides, not the argument.
    title->onMaxNormal(true);
    EXPECT_TRUE(title->isMaximized());
    EXPECT_TRUE(title->maxButton()->isChecked());
    // The window fills the available area, which leaves out space taken by panels or a task bar.
    EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    title->onMaxNormal(true);
    EXPECT_FALSE(title->isMaximized());
    EXPECT_FALSE(title->maxButton()->isChecked());
    EXPECT_FALSE(window.isMaximized());
    // The maximise button also reaches the embedded tab bar.
    title->maxButton()->click();
    EXPECT_TRUE(title->isMaximized());
    EXPECT_TRUE(title->embeddedTabBar()->isMaximized());
}

TEST_F(NewTitleTest, CloseNotesTheOpenLivePagesAndTheirWindowCounts)
{
    CFuncWidgetManager *factory = CFuncWidgetManager::Instance();
    // Fetching a page from the factory also opens it: ids 2 and 4 become the open live pages 0 and
    // 2.
    auto *first = qobject_cast<CRealPlayWidget *>(factory->getFuncWidget(2));
    auto *third = qobject_cast<CRealPlayWidget *>(factory->getFuncWidget(4));
    ASSERT_TRUE(first && third);
    first->setWindowMode(9);
    third->setWindowMode(16);
    CGlobalData *shared = CGlobalData::Instance();
    // Seeds counts for two pages that have no widget here. The 78 of page 3 must survive the
    // close, since that page is not open.
    shared->setLivePageWndCount(1, 77);
    shared->setLivePageWndCount(3, 78);

    // The window has to be on the heap, because closing it deletes it. The QPointer turns null at
    // that moment, and the title goes with its parent, so neither raw pointer may be used after
    // that.
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> watch(window);
    auto *title = new CNewTitle(window);
    // A page button of the group is released on close.
    auto *pageButton = new QToolButton(title);
    // The button's group id is a page id: 3 stands for live page 1, the page marked as open in the
    // next step.
    title->buttonGroup()->addButton(pageButton, 3);
    factory->setLivePageOpen(1, true);
    window->show();
    title->onClose();

    // Pages 0 and 2 are open through getFuncWidget and page 1 through setLivePageOpen; page 3 was
    // left closed.
    const bool expectedOpen[] = {true, true, true, false};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shared->isLivePageOpen(i), expectedOpen[i]) << "page " << i;
    EXPECT_EQ(shared->getLivePageWndCount(0), 9);
    EXPECT_EQ(shared->getLivePageWndCount(2), 16);
    EXPECT_EQ(shared->getLivePageWndCount(3), 78) << "a closed page's count is left";
    // The shared data still lists page 1 as open although the factory has released it, so the note
    // of open pages outlasts the release.
    EXPECT_FALSE(factory->isLivePageOpen(1)) << "the group's page was released";
    EXPECT_TRUE(factory->isLivePageOpen(0));
    // Deletion on close is deferred to the event loop, so the loop has to run before the pointer
    // can be null.
    QTest::qWait(10);
    EXPECT_TRUE(watch.isNull()) << "the window was closed";
}

TEST(FancyDialog, WindowIsCentredOverTheBackdrop)
{
    // The 400 x 300 window is offset by half the difference in size: 800 x 600 gives (200, 150).
    // For 601 x 301 the differences 201 and 1 are halved as integers to 100 and 0, and the
    // dialog's own position is added.
    const struct
    {
        QRect dialog;
        QPoint window;
    } cases[] = {
        {{100, 100, 400, 300}, {100, 100}},
        {{0, 0, 800, 600}, {200, 150}},
        {{10, 20, 601, 301}, {10 + 100, 20 + 0}},
    };
    for (const auto &c : cases) {
        CFancyDialog dialog;
        dialog.setGeometry(c.dialog);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.window()->size(), QSize(400, 300)) << "the minimum size wins over 400 x 30";
        EXPECT_TRUE(dialog.window()->isVisible());
        EXPECT_TRUE(dialog.window()->isWindow());
        EXPECT_EQ(dialog.window()->pos(), c.window) << c.dialog.x() << "," << c.dialog.y();
    }
}

TEST(FancyDialog, WindowHasRoundedCornersAndMovesFromAFreeSpot)
{
    CFancyDialog dialog;
    dialog.setGeometry(0, 0, 800, 600);
    dialog.show();
    CWindow *window = dialog.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window covers (0, 0) to (399, 299), so the first two points are opposite corner pixels.
    // (15, 0) is on the top edge and must already be past the curve.
    const QRegion mask = window->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0))) << "corner cut";
    EXPECT_FALSE(mask.contains(QPoint(399, 299)));
    EXPECT_TRUE(mask.contains(QPoint(200, 150)));
    EXPECT_TRUE(mask.contains(QPoint(15, 0)));

    auto *child = new QPushButton(QStringLiteral("OK"), window);
    child->setGeometry(150, 200, 100, 30);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    child->show();
    QSignalSpy clicked(child, &QPushButton::clicked);
    const QPoint before = window->pos();
    QTest::mouseClick(child, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1) << "a press on a child reaches the child";
    EXPECT_EQ(window->pos(), before);

    // Clear of the button, which covers 150 to 249 across and 200 to 229 down, so the press
    // reaches the window itself.
    const QPoint free(40, 20);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, free);
    // A drag move reports no button of its own but lists the left one as held. The global position
    // is computed before the window moves and lies (30, 12) from the press, which is the distance
    // the window must travel.
    QMouseEvent move(QEvent::MouseMove, QPointF(free + QPoint(30, 12)),
                     QPointF(window->mapToGlobal(free + QPoint(30, 12))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, free + QPoint(30, 12));
    EXPECT_EQ(window->pos(), before + QPoint(30, 12)) << "a free spot drags the window";
}

} // namespace
