/*
 * Drives the process's one toast through its static calls and checks where it appears, how wide it
 * is, how it fades and on which thread it lives. The tests share that toast, so text and fade
 * state left by one are still there when the next begins. Two tests call from a worker thread and
 * then let the event loop run until the text arrives. The fade tests set the animation's time by
 * hand instead of waiting for it.
 */
#include "FancyMessageBox.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Expected toast width: the advance of the text in bold 10 point plus 20 pixels. An empty text
// gives 0 + 20 = 20, the value the last test checks as a plain number.
int paintWidth(const QString &text)
{
    QFont f = FancyMessageBox::Instance()->font();
    f.setBold(true);
    f.setPointSize(10);
    return QFontMetrics(f).horizontalAdvance(text) + 20;
}

// Finds the fade through Qt's parent-child tree, so the animation must stay a child of the toast;
// the result is null if there is none.
QPropertyAnimation *fadeOf(FancyMessageBox *toast)
{
    return toast->findChild<QPropertyAnimation *>();
}

TEST(Toast, TextFromAWorkerThreadIsShownByTheGuiThread)
{
    FancyMessageBox::init();
    FancyMessageBox *toast = FancyMessageBox::Instance();
    MessageCatcher catcher;
    std::thread worker([] { FancyMessageBox::showMessage("Capture Failed!"); });
    // Joining does not run this thread's event loop, so a text handed over through the queue
    // cannot have arrived by the next check. The QTRY macro after it does process events.
    worker.join();
    EXPECT_NE(toast->text(), "Capture Failed!") << "nothing of the toast may change on the worker";
    QTRY_COMPARE_WITH_TIMEOUT(toast->text(), QString("Capture Failed!"), 2000);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->thread(), qApp->thread());
    EXPECT_EQ(toast->size(), QSize(paintWidth("Capture Failed!"), 50));
    for (const QString &m : catcher.messages())
        if (!m.startsWith("This plugin does not support"))
            ADD_FAILURE() << "Qt complained: " << m.toStdString();
}

TEST(Toast, FirstUseOnAWorkerCreatesTheToastOnTheGuiThread)
{
    // No init: the worker is the first to use the toast. The toast lives as
    // long as the process, so an earlier test of it leaves nothing to check.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<FancyMessageBox *>(w))
            GTEST_SKIP() << "needs a process in which no toast was made yet";
    // A non-null marker that is not dereferenced: finding nullptr after the join proves that the
    // worker really stored what Instance() returned.
    FancyMessageBox *seenByWorker = reinterpret_cast<FancyMessageBox *>(1);
    std::thread worker([&] {
        seenByWorker = FancyMessageBox::Instance();
        FancyMessageBox::postMessage("No Power!");
    });
    worker.join();
    EXPECT_EQ(seenByWorker, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(FancyMessageBox::Instance()->text() == "No Power!", 2000);
    EXPECT_EQ(FancyMessageBox::Instance()->thread(), qApp->thread());
    EXPECT_TRUE(FancyMessageBox::Instance()->isVisible());
}

TEST(Toast, ShowsOverTheMiddleOfTheActiveWindowAndStaysOnItsScreen)
{
    // The second window starts 700 pixels left of the screen's edge. With the edge at 0 it spans
    // -700 to 99 and its centre lies near -300, so a toast merely centred on it would be off the
    // screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        QRect window;
    } cases[] = {
        {"window inside the screen", QRect(300, 200, 800, 600)},
        {"window hanging off the left edge", QRect(screen.left() - 700, 100, 800, 600)},
    };
    for (const Case &c : cases) {
        QWidget window;
        window.setGeometry(c.window);
        window.show();
        window.activateWindow();
        // The toast is placed by the active window, so the window must have become active before
        // the message is shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << c.name;
        FancyMessageBox::showMessage(QStringLiteral("Add Device Success!"));
        FancyMessageBox *toast = FancyMessageBox::Instance();
        const QRect box = toast->frameGeometry();
        EXPECT_NE(box.topLeft(), screen.topLeft()) << c.name << ": not in the screen's corner";
        EXPECT_TRUE(screen.contains(box)) << c.name;
        EXPECT_TRUE(window.frameGeometry().intersects(box)) << c.name;
        // Centring can be demanded only where the whole window fits the screen. The 2 pixels allow
        // for rounding when sizes are odd.
        if (screen.contains(window.frameGeometry())) {
            EXPECT_LE((box.center() - window.frameGeometry().center()).manhattanLength(), 2) << c.name;
        }
        toast->hide();
    }
}

TEST(Toast, NewTextReplacesTheOldAndRestartsTheFade)
{
    FancyMessageBox::init();
    FancyMessageBox *toast = FancyMessageBox::Instance();
    QPropertyAnimation *fade = fadeOf(toast);
    ASSERT_NE(fade, nullptr);
    FancyMessageBox::showMessage("first");
    // 1500 ms lies on the fully opaque stretch, so the later fall to 0 can only come from a
    // restart.
    fade->setCurrentTime(1500);
    EXPECT_DOUBLE_EQ(toast->opacity(), 1.0);
    FancyMessageBox::showMessage("second");
    EXPECT_EQ(toast->text(), "second");
    EXPECT_EQ(fade->currentTime(), 0);
    EXPECT_DOUBLE_EQ(toast->opacity(), 0.0);
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
}

TEST(Toast, FadeCurveAndHidingAtTheEnd)
{
    FancyMessageBox::init();
    FancyMessageBox *toast = FancyMessageBox::Instance();
    QPropertyAnimation *fade = fadeOf(toast);
    FancyMessageBox::showMessage("x");
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(toast->windowFlags() & Qt::WindowStaysOnTopHint);
    const struct
    {
        int ms;
        double opacity;
    } points[] = {{0, 0.0}, {600, 0.5}, {1200, 1.0}, {2000, 1.0}, {2700, 1.0}, {2850, 0.5}};
    for (const auto &p : points) {
        fade->setCurrentTime(p.ms);
        EXPECT_NEAR(toast->opacity(), p.opacity, 1e-6) << p.ms << " ms";
    }
    // Setting the end time finishes the animation within this call, so hiding can be checked
    // without running the event loop.
    fade->setCurrentTime(3000);
    EXPECT_FALSE(toast->isVisible());
}

TEST(Toast, WidthFollowsTheTextOnOneLine)
{
    FancyMessageBox::init();
    FancyMessageBox *toast = FancyMessageBox::Instance();
    const QString texts[] = {QString(), "Select Some Channels Please!", QString(120, 'W')};
    for (const QString &text : texts) {
        FancyMessageBox::showMessage(text);
        EXPECT_EQ(toast->size(), QSize(paintWidth(text), 50)) << text.size() << " characters";
        EXPECT_FALSE(toast->wordWrap());
    }
    FancyMessageBox::showMessage(QString());
    EXPECT_EQ(toast->width(), 20);
}

} // namespace
