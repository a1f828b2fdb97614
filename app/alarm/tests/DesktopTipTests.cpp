/*
 * Exercises the small desktop tip that shows the number of unprocessed alarms, together with the
 * tray action that hides and shows it. The fixture loads the skin, registers the tip's page and
 * creates the page manager before it makes the tip, in that order, because the tray action and the
 * animation depend on them. Mouse input is sent as events with global positions, and the context
 * menu is replaced by a function, so no test waits for a user.
 */
#include "AlarmTestSupport.h"
#include "CDesktopInfoTipWidget.h"
#include "CFuncWidgetManager.h"
#include "CSkinManager.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

using namespace alarmtest;

namespace {

class DesktopTipTest : public AlarmFixture
{
protected:
    void SetUp() override
    {
        AlarmFixture::SetUp();
        CSkinManager::loadSkin();
        // The tray offers its tip action only when the tip can be made.
        CFuncWidgetManager::registerPage(44, [] { return new CDesktopInfoTipWidget(nullptr); });
        factory = CFuncWidgetManager::Instance();
        tip = std::make_unique<CDesktopInfoTipWidget>();
        tip->show();
    }
    void TearDown() override
    {
        tip.reset();
        // The menu runner is static and would outlive this test, so it is reset here.
        CDesktopInfoTipWidget::setMenuRunner(nullptr);
        CFuncWidgetManager::UnInstance();
        CFuncWidgetManager::unregisterPage(44);
        AlarmFixture::TearDown();
    }
    static void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint global)
    {
        // The local position is worked out from the global one at the moment of sending, so it
        // stays right after the tip has moved.
        QMouseEvent event(type, w->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }

    CFuncWidgetManager *factory = nullptr;
    std::unique_ptr<CDesktopInfoTipWidget> tip;
};

TEST_F(DesktopTipTest, UnprocessedCountSetsNumberColourAndAnimation)
{
    ASSERT_TRUE(tip->movie()->isValid()) << "the skin's alarm animation is missing";
    // No waiting alarm: the skin's own text colour (black vanished on the dark tip).
    const QColor skinText = QApplication::palette().color(QPalette::WindowText);
    // A count below zero is treated as none: -2 shows "0" in the skin's colour with the animation
    // stopped.
    const struct
    {
        int count;
        const char *text;
        QColor colour;
        bool running;
    } cases[] = {
        {3, "3", Qt::red, true}, {0, "0", skinText, false}, {12, "12", Qt::red, true}, {-2, "0", skinText, false}};
    for (const auto &c : cases) {
        tip->onUpdateUnprocessedInfoNum(40, c.count);
        EXPECT_EQ(tip->infoLabel()->text(), c.text) << c.count;
        EXPECT_EQ(tip->infoLabel()->palette().color(QPalette::WindowText), c.colour) << c.count;
        EXPECT_EQ(tip->movie()->state() == QMovie::Running, c.running) << c.count;
    }
    EXPECT_EQ(tip->height(), tip->movie()->frameRect().height());
}

TEST_F(DesktopTipTest, HideFromItsMenuAndShowFromTheTray)
{
    QAction *trayAction = factory->hideAlarmTipAction();
    ASSERT_TRUE(trayAction);
    // Picks the first menu entry at once in place of opening a menu, which would block until
    // someone chose.
    CDesktopInfoTipWidget::setMenuRunner([](QMenu *menu, const QPoint &) { return menu->actions().value(0); });
    const QPoint inside = tip->mapToGlobal(QPoint(5, 5));
    mouse(tip.get(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, inside);
    EXPECT_FALSE(tip->isVisible());
    // The tip was hidden from its own menu, yet the text of the tray action has to follow.
    EXPECT_EQ(trayAction->text(), "Show alarm tip");

    trayAction->trigger();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(trayAction->text(), "Hide alarm tip");
    trayAction->trigger();
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(DesktopTipTest, DoubleClickOpensTheAlarmListAndLeftDragMovesExactly)
{
    QSignalSpy opened(tip.get(), &CDesktopInfoTipWidget::showFunction);
    QTest::mouseDClick(tip.get(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 12);

    tip->move(300, 200);
    QCoreApplication::processEvents();
    // The start is read back after the events ran, since the window system may place the tip
    // elsewhere than at 300, 200.
    const QPoint start = tip->frameGeometry().topLeft();
    const QPoint grab = start + QPoint(8, 6);
    mouse(tip.get(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grab);
    mouse(tip.get(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grab + QPoint(37, -21));
    // The tip moves by exactly the distance of the pointer, with no jump to the grabbed point.
    EXPECT_EQ(tip->frameGeometry().topLeft(), start + QPoint(37, -21));

    // A drag with the right button leaves it where it is.
    CDesktopInfoTipWidget::setMenuRunner([](QMenu *, const QPoint &) { return nullptr; });
    const QPoint now = tip->frameGeometry().topLeft();
    mouse(tip.get(), QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, now + QPoint(4, 4));
    mouse(tip.get(), QEvent::MouseMove, Qt::NoButton, Qt::RightButton, now + QPoint(60, 60));
    EXPECT_EQ(tip->frameGeometry().topLeft(), now);
}

} // namespace
