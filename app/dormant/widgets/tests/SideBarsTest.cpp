// The fading side bars: sizes collapsed and expanded, hits, the shared PTZ
// and colour panels, fading out on leave and springing back on a move.
#include "CFadeOutAnimation.h"
#include "CFancyTabBar.h"
#include "SideBar.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Delivers a bare event synchronously: the widget's handlers have run when this returns. That
// suffices for Leave, which carries no data.
void send(QWidget *w, QEvent::Type type)
{
    QEvent e(type);
    QApplication::sendEvent(w, &e);
}

// Builds the move by hand, so the tests do not depend on where the real pointer is. The global
// position is derived from the local one, so the two agree, and no button is held, which makes it
// a hover and not a drag.
void mouseMove(QWidget *w, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Ends a running fade as the clock would.
void finishFade(QPropertyAnimation *a)
{
    ASSERT_EQ(a->state(), QAbstractAnimation::Running);
    // Jumping to the end makes the animation stop and emit finished, just as if its time had
    // passed, so the code waiting for the end of the fade runs before this returns.
    a->setCurrentTime(a->totalDuration());
}

// Gives each test a shown 600 x 400 anchor and a new bar that is not yet attached to it. That bar
// is the first one, so it makes the shared panels; releasing it in TearDown takes them away again
// and lets the next test start without any.
class SideBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        anchor.resize(600, 400);
        anchor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
        bar = std::make_unique<SideBar>();
    }
    void TearDown() override { bar.reset(); }

    QWidget anchor;
    std::unique_ptr<SideBar> bar;
};

TEST_F(SideBarTest, NewBarHasItsTwoEntriesAndIsCollapsed)
{
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions().at(0)->text(), QStringLiteral("PTZ"));
    EXPECT_EQ(bar->actions().at(1)->text(), QStringLiteral("VideoColor"));
    EXPECT_TRUE(bar->actions().at(0)->isCheckable());
    EXPECT_TRUE(bar->isCollapsed());
    // Collapsed, the bar is 12 wide and takes 60 for each entry: 2 x 60 = 120. The 90 high anchor
    // below caps that at 90, and a higher anchor gives the full 120 back.
    EXPECT_EQ(bar->sizeHint(), QSize(12, 120));
    // Resized to its hint before the two entries existed.
    EXPECT_EQ(bar->size(), QSize(12, 0));
    QWidget low;
    low.resize(300, 90);
    bar->setAnchorWidget(&low);
    EXPECT_EQ(bar->sizeHint(), QSize(12, 90));
    // Goes back to the fixture's anchor before the local one is destroyed at the end of the test.
    bar->setAnchorWidget(&anchor);
    EXPECT_EQ(bar->sizeHint(), QSize(12, 120));
}

TEST_F(SideBarTest, ExpandedRowsHitTheirEntriesAndOpenTheSharedPanels)
{
    bar->setAnchorWidget(&anchor);
    bar->show();
    // A plain hover is what expands the bar, from 12 to 40 wide.
    mouseMove(bar.get(), QPoint(5, 5));
    EXPECT_FALSE(bar->isCollapsed());
    ASSERT_EQ(bar->size(), QSize(40, 120));
    // Each row is 60 high: y = 30 is the middle of the first and y = 90 the middle of the second,
    // while y = 130 lies below the last row, which ends at 120.
    EXPECT_EQ(bar->actionAt(QPoint(20, 30)), bar->actions().at(0));
    EXPECT_EQ(bar->actionAt(QPoint(20, 90)), bar->actions().at(1));
    EXPECT_EQ(bar->actionAt(QPoint(20, 130)), nullptr);
    // It sits at the anchor's right edge, centred in its height.
    EXPECT_EQ(bar->pos(), anchor.mapToGlobal(QPoint(600 - 40, (400 - 120) / 2)));

    QWidget *ptz = SideBar::sharedPtzPanel();
    QWidget *colour = SideBar::sharedColorPanel();
    ASSERT_TRUE(ptz && colour);
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_TRUE(bar->actions().at(0)->isChecked());
    EXPECT_TRUE(ptz->isVisible());
    // A panel opens to the left of the bar, its top level with the row of its entry: the first row
    // starts at the bar's top, the second 60 lower.
    EXPECT_EQ(ptz->pos(), QPoint(bar->geometry().x() - ptz->width(), bar->geometry().y()));
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 90));
    EXPECT_TRUE(colour->isVisible());
    EXPECT_EQ(colour->pos(), QPoint(bar->geometry().x() - colour->width(), bar->geometry().y() + 60));
    // Hidden by other means, the panels uncheck their entries.
    ptz->hide();
    colour->hide();
    EXPECT_FALSE(bar->actions().at(0)->isChecked());
    EXPECT_FALSE(bar->actions().at(1)->isChecked());
}

TEST_F(SideBarTest, PressAndReleaseSignals)
{
    bar->show();
    mouseMove(bar.get(), QPoint(5, 5));
    QSignalSpy pressed(bar.get(), &SideBar::itemPressed);
    QSignalSpy clicked(bar.get(), &SideBar::itemClicked);
    QAction *extra = bar->addAction(QStringLiteral("Extra"), QIcon());
    // The new entry changes the height with the next move: 3 x 60 = 180. No anchor is set in this
    // test, so nothing caps it.
    mouseMove(bar.get(), QPoint(5, 5));
    ASSERT_EQ(bar->height(), 180);
    // y = 150 is the middle of the third row, which spans 120 to 179.
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 150));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<QAction *>(), extra);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_TRUE(extra->isChecked());
    // Pressed on one entry and released on none: pressed only.
    QTest::mousePress(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 150));
    // y = 400 is far below the 180 high bar, so no entry lies under the release.
    QTest::mouseRelease(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 400));
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(SideBarTest, LeavingFadesThenCollapsesAndAMoveSpringsBack)
{
    bar->setAnchorWidget(&anchor);
    bar->show();
    mouseMove(bar.get(), QPoint(5, 5));
    ASSERT_FALSE(bar->isCollapsed());
    send(bar.get(), QEvent::Leave);
    EXPECT_FALSE(bar->isCollapsed()) << "still expanded while it fades";
    // The collapse waits for the end of the fade, so right after the leave the animation runs and
    // the bar keeps its width.
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Running);
    // A move during the fade stops it and expands at full strength.
    QTest::qWait(100);
    // The wait before this gives the fader time to drop below 1, so the strength checked
    // afterwards shows that the move restored it.
    mouseMove(bar.get(), QPoint(5, 5));
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_FLOAT_EQ(bar->fader(), 1.0f);
    EXPECT_FALSE(bar->isCollapsed());
    // A fade that runs out collapses the bar, narrow and at full strength.
    send(bar.get(), QEvent::Leave);
    finishFade(bar->fadeAnimation());
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_FLOAT_EQ(bar->fader(), 1.0f);
    EXPECT_EQ(bar->size(), QSize(12, 120));
}

TEST_F(SideBarTest, PinnedBarNeitherFadesNorCollapses)
{
    bar->show();
    bar->setPinned(true);
    // The pin holds the bar open but does not keep it from opening: the hover still expands it.
    mouseMove(bar.get(), QPoint(5, 5));
    send(bar.get(), QEvent::Leave);
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(bar->isCollapsed());
    // Even a direct request to collapse is refused while the bar is pinned.
    bar->setCollapsed(true, false);
    EXPECT_FALSE(bar->isCollapsed());
}

TEST_F(SideBarTest, HidingTheBarEndsItsFade)
{
    bar->show();
    mouseMove(bar.get(), QPoint(5, 5));
    send(bar.get(), QEvent::Leave);
    ASSERT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Running);
    // Hiding cuts the fade short instead of letting it run out, yet the bar must still end up
    // collapsed, or it would come back expanded when shown again.
    bar->hide();
    EXPECT_EQ(bar->fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_TRUE(bar->isCollapsed());
}

TEST_F(SideBarTest, ASecondBarSharesThePanelsWithoutWatchingThem)
{
    QWidget *ptz = SideBar::sharedPtzPanel();
    SideBar second;
    EXPECT_EQ(SideBar::sharedPtzPanel(), ptz) << "no new panels";
    // Checking the entry of any bar shows the shared panel. The way back, from a hidden panel to
    // an unchecked entry, exists only for the bar that made the panels.
    second.actions().at(0)->setChecked(true);
    EXPECT_TRUE(ptz->isVisible());
    ptz->hide();
    EXPECT_TRUE(second.actions().at(0)->isChecked()) << "only the first bar watches the panels";
}

TEST_F(SideBarTest, PanelsGoWithTheBarThatMadeThemAndOtherBarsLeaveThemAlone)
{
    ASSERT_NE(SideBar::sharedPtzPanel(), nullptr);
    auto second = std::make_unique<SideBar>();
    // Destroys the maker of the panels while another bar is alive. The static accessors must then
    // return null and not the old addresses.
    bar.reset();
    EXPECT_EQ(SideBar::sharedPtzPanel(), nullptr);
    EXPECT_EQ(SideBar::sharedColorPanel(), nullptr);
    // The second bar's entries no longer reach the destroyed panels.
    second->actions().at(0)->setChecked(true);
    // Nothing is expected of these two calls except that they return: a bar that kept its own
    // pointers to the panels would use destroyed widgets here.
    second->actions().at(1)->setChecked(true);
    // The next first bar makes them again.
    second.reset();
    // No bar is left at this point, so the new one counts as the first. It sits in the fixture's
    // member, so TearDown releases it with its panels.
    bar = std::make_unique<SideBar>();
    EXPECT_NE(SideBar::sharedPtzPanel(), nullptr);
}

TEST(FancyTabBar, CollapsesAfterItsFadeUnlessFloating)
{
    QWidget anchor;
    anchor.resize(500, 300);
    anchor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
    // Created without a parent; setAnchorWidget makes the anchor its parent, and the anchor
    // deletes it at the end of the test.
    auto *bar = new CFancyTabBar;
    bar->setAnchorWidget(&anchor);
    EXPECT_EQ(bar->parentWidget(), &anchor);
    EXPECT_EQ(bar->sizeHint(), QSize(12, 200));
    bar->show();
    QSignalSpy entered(bar, &CFancyTabBar::mouseEnter);
    mouseMove(bar, QPoint(3, 3));
    EXPECT_EQ(entered.count(), 1);
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(bar->size(), QSize(80, 200));
    send(bar, QEvent::Leave);
    finishFade(bar->fadeAnimation());
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_EQ(bar->size(), QSize(12, 200));

    CFancyTabBar floating;
    // Set before the anchor, so that attaching leaves the bar without a parent. It then lives and
    // dies as a local object.
    floating.setFloating(true);
    floating.setAnchorWidget(&anchor);
    EXPECT_EQ(floating.parentWidget(), nullptr) << "a floating bar is a window of its own";
    floating.show();
    mouseMove(&floating, QPoint(3, 3));
    send(&floating, QEvent::Leave);
    // The hover expanded this bar as usual, but the leave starts no fade, and so no collapse
    // follows.
    EXPECT_EQ(floating.fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_FALSE(floating.isCollapsed());
}

} // namespace
