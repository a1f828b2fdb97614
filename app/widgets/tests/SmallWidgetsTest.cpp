/*
 * Tests the small widgets of the kit by sending them mouse, key and timer events and reading back
 * their geometry, visibility, check state, pictures and signals. Moves, hover changes and timer
 * ticks are sent directly to the widget, so the results depend neither on the real pointer nor on
 * waiting for seconds to pass. Small fixtures build the frameless widget and the drawer box anew
 * for a test or a case, because dragging and opening pages change their state. The last test
 * changes the application font and has to put it back.
 */
#include "CDrawerBox.h"
#include "CDrawerBoxItem.h"
#include "CFramelessWidget.h"
#include "CMyToolButton.h"
#include "CSkinManager.h"
#include "CWaitingWidget.h"
#include "ResourceIcon.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimerEvent>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Sends a move with the given buttons held; the button that caused the event is none, as usual for
// moves. The global position is worked out from where the widget is now, so the local point refers
// to its place before the move is handled.
void sendMove(QWidget *w, QPoint local, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, buttons, {});
    QApplication::sendEvent(w, &move);
}

// A widget of 100 x 100 at (50, 50) inside the bounds (10, 10, 300, 200)
// (last column 309, last row 209) of a parent.
struct FramelessFixture
{
    FramelessFixture() : widget(QRect(10, 10, 300, 200), &parent, true)
    {
        parent.resize(400, 300);
        widget.move(50, 50);
        parent.show();
    }
    // Must stay declared before the widget: members are constructed in this order, so the parent
    // exists when its child is created and is destroyed after it.
    QWidget parent;
    CFramelessWidget widget;
};

// Moves without a button pick what a later drag would do. Near the edges the result is a resize,
// elsewhere a move with direction 0. Corners tolerate a pixel, as (1, 99) and (99, 1) show, but
// (2, 1) near the top left still means move.
TEST(FramelessWidget, HoverPicksCursorAndDirection)
{
    FramelessFixture f;
    const struct
    {
        QPoint at;
        int cursor;
        int direction;
    } cases[] = {
        {{2, 1}, Qt::SizeAllCursor, 0},     {{50, 50}, Qt::SizeAllCursor, 0},  {{0, 10}, Qt::SizeHorCursor, 1},
        {{99, 50}, Qt::SizeHorCursor, 2},   {{50, 0}, Qt::SizeVerCursor, 3},   {{50, 99}, Qt::SizeVerCursor, 4},
        {{99, 99}, Qt::SizeFDiagCursor, 7}, {{1, 99}, Qt::SizeBDiagCursor, 6}, {{99, 1}, Qt::SizeBDiagCursor, 8},
    };
    for (const auto &c : cases) {
        sendMove(&f.widget, c.at, Qt::NoButton);
        EXPECT_EQ(f.widget.hoverCursor(), c.cursor) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(f.widget.cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(f.widget.hoverDirection(), c.direction) << c.at.x() << "," << c.at.y();
    }
}

// The widget spans columns and rows 50 to 149. Dragging the left edge far right stops at the
// minimum width of 25, giving x = 149 - 25 = 124. Moving far right would give x = 400 but stops at
// 309 - 100 = 209.
TEST(FramelessWidget, DraggingStaysInsideTheBoundsAndAboveTheMinimum)
{
    const struct
    {
        const char *name;
        QPoint hover;
        QPoint to; // where the mouse is dragged to, in the widget's coordinates at the press
        // In the parent's coordinates. For the top-right corner the mouse goes from (99, 1) to
        // (109, -9), so the width grows by 10, and the top moves up from 50 to 40, which adds 10
        // to the height.
        QRect geometry;
    } cases[] = {
        {"move", {50, 50}, {80, 70}, QRect(80, 70, 100, 100)},
        {"move past the right side", {50, 50}, {400, 50}, QRect(309 - 100, 50, 100, 100)},
        {"move past the top left", {50, 50}, {-200, -200}, QRect(10, 10, 100, 100)},
        {"left edge far right", {0, 50}, {500, 50}, QRect(149 - 25, 50, 25, 100)},
        {"left edge past the bounds", {0, 50}, {-100, 50}, QRect(10, 50, 149 - 10, 100)},
        {"right edge", {99, 50}, {129, 50}, QRect(50, 50, 130, 100)},
        {"right edge past the bounds", {99, 50}, {900, 50}, QRect(50, 50, 309 - 50, 100)},
        {"bottom edge below the bounds", {50, 99}, {50, 900}, QRect(50, 50, 100, 209 - 50)},
        {"top edge far down", {50, 0}, {50, 500}, QRect(50, 149 - 25, 100, 25)},
        {"bottom-right corner", {99, 99}, {119, 109}, QRect(50, 50, 120, 110)},
        {"top-right corner", {99, 1}, {109, -9}, QRect(50, 40, 110, 110)},
        {"bottom-left corner", {1, 99}, {-9, 109}, QRect(40, 50, 110, 110)},
    };
    for (const auto &c : cases) {
        // Each case needs a fresh widget, since the expected rectangles start from (50, 50) and
        // 100 x 100.
        FramelessFixture f;
        // The hover comes before the press because it sets the direction that the drag then
        // follows.
        sendMove(&f.widget, c.hover, Qt::NoButton);
        QTest::mousePress(&f.widget, Qt::LeftButton, {}, c.hover);
        sendMove(&f.widget, c.to, Qt::LeftButton);
        QTest::mouseRelease(&f.widget, Qt::LeftButton, {}, c.to);
        EXPECT_EQ(f.widget.geometry(), c.geometry) << c.name;
        EXPECT_EQ(f.widget.hoverCursor(), int(Qt::ArrowCursor)) << c.name;
    }
}

TEST(FramelessWidget, RightPressStartsNoDragAndTheCloseButtonCloses)
{
    FramelessFixture f;
    sendMove(&f.widget, {50, 50}, Qt::NoButton);
    QTest::mousePress(&f.widget, Qt::RightButton, {}, {50, 50});
    // A move with the right button held must leave the widget in place, although the hover before
    // it had selected moving.
    sendMove(&f.widget, {90, 90}, Qt::RightButton);
    EXPECT_EQ(f.widget.pos(), QPoint(50, 50));
    ASSERT_NE(f.widget.closeButton(), nullptr);
    EXPECT_EQ(f.widget.closeButton()->pos(), QPoint(0, 0));
    QTest::mouseClick(f.widget.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(f.widget.isVisible());
}

// Setting a second buddy replaces the first: two clicks check and uncheck the button, and the
// second label ends hidden while the first stays as it was. Checking from code shows the buddy
// too, so it follows the check state and not the click.
TEST(ToolButton, OnlyTheLastBuddyFollowsTheClicks)
{
    CMyToolButton button("Devices");
    button.setCheckable(true);
    QLabel first, second;
    first.show();
    second.show();
    button.setBuddy(&first);
    button.setBuddy(&second);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(first.isVisible());
    button.setChecked(true);
    EXPECT_TRUE(second.isVisible()) << "the check state shows the buddy";
    EXPECT_EQ(button.objectName(), "DeviceTreeTitleButton");
    button.setData(3, 42);
    EXPECT_EQ(button.data(3).toInt(), 42);
    // A key that was not set gives an invalid QVariant.
    EXPECT_FALSE(button.data(4).isValid());
}

TEST(ToolButton, StatePicturesFollowHoverPressAndCheck)
{
    TempAppDir app;
    // Writes a 40 x 20 picture of one colour and returns its path, so a single pixel tells which
    // state is being painted.
    auto picture = [&](const char *name, QColor colour) {
        QImage img(40, 20, QImage::Format_ARGB32);
        img.fill(colour);
        const QString file = app.path() + "/" + name;
        img.save(file);
        return file;
    };
    const QString normal = picture("n.png", Qt::red), pressed = picture("p.png", Qt::green),
                  hover = picture("h.png", Qt::blue);
    CMyToolButton button("x");
    button.setStatePixmaps("", pressed, hover, "", QRect(0, 0, 40, 20));
    EXPECT_FALSE(button.hasPictures()) << "no normal file: nothing happens";
    // A missing file for the last state does not stop the others from being used. The rectangle
    // takes the left half of the 40 x 20 picture, hence the 20 x 20 texture below.
    button.setStatePixmaps(normal, pressed, hover, app.path() + "/missing.png", QRect(0, 0, 20, 20));
    ASSERT_TRUE(button.hasPictures());
    EXPECT_EQ(button.currentBrush().texture().toImage().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(button.currentBrush().texture().size(), QSize(20, 20)) << "the part is cut out";
    button.setCheckable(true);
    button.resize(40, 20);
    button.show();
    auto colour = [&] { return button.currentBrush().texture().toImage().pixelColor(0, 0); };
    // Enter and leave are sent by hand, which makes the hover state independent of the real
    // pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(button.mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(colour(), QColor(Qt::blue));
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(colour(), QColor(Qt::green));
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isChecked());
    // The pointer is still over the button here, so checked has to win over hover.
    EXPECT_EQ(colour(), QColor(Qt::green)) << "checked keeps the pressed picture";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(colour(), QColor(Qt::green));
    button.setChecked(false);
    // Red and not blue, because the leave event has already ended the hover.
    EXPECT_EQ(colour(), QColor(Qt::red));
}

TEST(ResourceIcon, FindsCompiledInPicturesOnly)
{
    EXPECT_FALSE(resourceIcon("cleartext.png").isNull());
    EXPECT_TRUE(resourceIcon("no-such-picture.png").isNull());
    EXPECT_TRUE(resourceIcon("").isNull());
}

// A box with three items, the third without a page. The pointers to pages and items are kept so
// that tests can press items and look at pages directly.
struct Drawer
{
    Drawer()
    {
        a = box.addItem("Decoder", pa = new QLabel("PA"));
        b = box.addItem("Cameras", pb = new QLabel("PB"));
        c = box.addItem("Nothing", nullptr);
        box.resize(190, 400);
        box.show();
    }
    CDrawerBox box;
    QLabel *pa, *pb;
    CDrawerBoxItem *a, *b, *c;
};

TEST(DrawerBox, OnePageOpenAtATime)
{
    // QSignalSpy stores arguments as QVariant and needs the pointer type registered for that.
    qRegisterMetaType<CDrawerBoxItem *>();
    Drawer d;
    EXPECT_FALSE(d.pa->isVisible());
    EXPECT_FALSE(d.pb->isVisible());
    QSignalSpy changed(&d.box, qOverload<int>(&CDrawerBox::currentItemChanged));
    QSignalSpy changing(&d.box, qOverload<CDrawerBoxItem *>(&CDrawerBox::currentItemChanging));
    QTest::mousePress(d.b, Qt::LeftButton);
    EXPECT_TRUE(d.pb->isVisible());
    EXPECT_TRUE(d.b->isChecked());
    QTest::mousePress(d.a, Qt::LeftButton);
    EXPECT_FALSE(d.pb->isVisible());
    EXPECT_FALSE(d.b->isChecked());
    EXPECT_TRUE(d.pa->isVisible());
    EXPECT_TRUE(d.a->isChecked());
    QTest::mousePress(d.a, Qt::LeftButton);
    EXPECT_TRUE(d.pa->isVisible()) << "pressing the current item again keeps it open";
    EXPECT_TRUE(d.a->isChecked());
    // Pressing the current item again is announced as well, hence three signals for three presses.
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
    // The changing signal carries the item being left: null for the first press, then the second
    // item when the first one is opened.
    EXPECT_EQ(changing.at(0).at(0).value<CDrawerBoxItem *>(), nullptr);
    EXPECT_EQ(changing.at(1).at(0).value<CDrawerBoxItem *>(), d.b);
}

TEST(DrawerBox, ItemWithoutAPageClosesTheOpenOne)
{
    Drawer d;
    d.box.setCurrentItem(0);
    QTest::mousePress(d.c, Qt::LeftButton);
    EXPECT_FALSE(d.pa->isVisible());
    EXPECT_EQ(d.box.currentItem(), d.c);
    EXPECT_TRUE(d.c->isChecked());
    d.box.setCurrentItem(-1);
    EXPECT_FALSE(d.c->isChecked());
    // Index -1 unchecks the item, but currentItem() keeps pointing to it.
    EXPECT_EQ(d.box.currentItem(), d.c);
}

TEST(DrawerBox, RightPressDoesNothingAndSpaceTogglesThroughTheBuddy)
{
    Drawer d;
    QTest::mouseClick(d.a, Qt::RightButton);
    EXPECT_EQ(d.box.currentItem(), nullptr);
    EXPECT_FALSE(d.a->isChecked());
    QTest::mouseClick(d.a, Qt::LeftButton);
    // A click is a press and a release. If the release toggled the button again after the box had
    // checked it on the press, it would end up unchecked.
    EXPECT_TRUE(d.a->isChecked()) << "a mouse click opens through the box only";
    EXPECT_TRUE(d.pa->isVisible());
    d.b->setFocus();
    QTest::keyClick(d.b, Qt::Key_Space);
    EXPECT_TRUE(d.b->isChecked());
    EXPECT_TRUE(d.pb->isVisible());
    // Space toggles the button itself, which shows its page as a buddy, so the box still reports
    // the item opened by mouse.
    EXPECT_EQ(d.box.currentItem(), d.a) << "the keyboard path does not go through the box";
    EXPECT_EQ(d.box.sizeHint(), QSize(200, 200));
}

// Delivers one timer event with the widget's own timer id, which stands for one elapsed second.
// The countdown must be running, as the id is 0 otherwise.
void tick(CWaitingWidget &w)
{
    QTimerEvent event(w.timerId());
    QApplication::sendEvent(&w, &event);
}

// A total of 3 takes three ticks and ends at 0. A total of 0 still needs one tick, so its label
// ends at -1.
TEST(WaitingWidget, CountsDownAndTimesOutOnce)
{
    const struct
    {
        int total;
        QStringList labels;
    } cases[] = {{3, {"3(Seconds)", "2(Seconds)", "1(Seconds)", "0(Seconds)"}}, {0, {"0(Seconds)", "-1(Seconds)"}}};
    for (const auto &c : cases) {
        CWaitingWidget w(c.total, "Searching devices");
        QSignalSpy timeout(&w, &CWaitingWidget::sig_timeout);
        EXPECT_EQ(w.objectName(), "CWaitingWidget");
        EXPECT_EQ(w.toolButtonCancel->objectName(), "NormalFunctionToolButton");
        w.startCountdown();
        w.show();
        QStringList seen{w.labelTimer->text()};
        // The limit of 10 labels ends the loop if the timer never stops. No events are processed
        // here, so the count moves through tick() alone.
        while (w.timerId() != 0 && seen.size() < 10) {
            tick(w);
            seen << w.labelTimer->text();
        }
        EXPECT_EQ(seen, c.labels) << c.total;
        EXPECT_EQ(timeout.count(), 1) << c.total;
        EXPECT_FALSE(w.isVisible()) << c.total;
    }
}

// Cancelling after one of five seconds hides the widget, stops the timer and clears the remaining
// time without a timeout signal. The next start begins at the full 5 again, not at the 4 that were
// left.
TEST(WaitingWidget, CancelStopsWithoutTimeoutAndARestartBeginsAgain)
{
    CWaitingWidget w(5, "x");
    QSignalSpy timeout(&w, &CWaitingWidget::sig_timeout);
    w.startCountdown();
    w.show();
    tick(w);
    QTest::mouseClick(w.toolButtonCancel, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.timerId(), 0);
    EXPECT_EQ(w.remainingSeconds(), 0);
    EXPECT_EQ(timeout.count(), 0);
    w.startCountdown();
    EXPECT_EQ(w.remainingSeconds(), 5);
    EXPECT_NE(w.timerId(), 0);
    tick(w);
    EXPECT_EQ(w.labelTimer->text(), "4(Seconds)");
}

} // namespace

TEST(WaitingWidget, MessageAndCountdownAreShownWhole)
{
    const QFont original = QApplication::font();
    for (int points : {9, 16}) {
        QFont font = original;
        font.setPointSize(points);
        // Set before the widget is built, so that its layout is made with this font.
        QApplication::setFont(font);
        CWaitingWidget w(10, "Please wait for the program to automatically add nearby devices");
        w.show();
        QApplication::processEvents();
        QLabel *timer = w.labelTimer;
        QLabel *content = w.labelContent;
        EXPECT_GE(timer->contentsRect().width(), timer->fontMetrics().horizontalAdvance(timer->text()))
            << points << " pt: the countdown is cut";
        // The message may wrap, so its height is compared with what its text needs at the width it
        // was given.
        EXPECT_GE(content->height(), content->heightForWidth(content->width())) << points << " pt: the message is cut";
        EXPECT_TRUE(w.rect().contains(w.toolButtonCancel->geometry())) << points << " pt";
    }
    // The font applies to the whole application and would change the sizes in later tests.
    QApplication::setFont(original);
}
