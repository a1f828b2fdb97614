// The animated action bar's buttons: sizes, visibility that follows the
// action, the fades on enter and leave, and what each state paints.
#include "FancyActionBar.h"
#include "FancyToolButton.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QIcon solidIcon(const QColor &colour)
{
    QPixmap p(40, 40);
    p.fill(colour);
    return QIcon(p);
}

class ActionBarTest : public ::testing::Test
{
protected:
    // Returns the button the bar made for the action, found as the last widget in its row; the
    // cast gives null if that is another kind of widget.
    FancyToolButton *buttonFor(QAction *action)
    {
        bar.appendAction(action);
        return qobject_cast<FancyToolButton *>(
            bar.actionRowLayout()->itemAt(bar.actionRowLayout()->count() - 1)->widget());
    }
    // The fader after an enter or leave event and the animation's time.
    static void sendAndFinish(FancyToolButton *b, QEvent::Type type)
    {
        QEvent e(type);
        QApplication::sendEvent(b, &e);
        // Waiting runs the event loop so that the animation can advance; 200 ms has to be longer
        // than a whole fade.
        QTest::qWait(200);
    }

    // The tests make their actions children of the bar, so they go away with the fixture.
    FancyActionBar bar;
};

TEST_F(ActionBarTest, ButtonSizes)
{
    // Has to match the font the button measures its titles with, or the expected sizes below would
    // be off.
    QFont bold = QApplication::font();
    bold.setPointSize(FancyToolButton::TitledFontSize);
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const int line = fm.height();
    const QString wide = QStringLiteral("A subtitle much wider than seventy pixels");
    // Fonts differ between platforms; a subtitle of 70 pixels or less would not exercise the wide
    // case.
    ASSERT_GT(fm.horizontalAdvance(wide), 70);

    // Each line of text adds its height plus 2: with a line height of 16, a heading gives 48 + 18
    // = 66, and heading plus subtitle give 84. A subtitle counts as at least 70 pixels wide, plus
    // 20, hence 90 for the narrow one, while a heading alone leaves the width at 64.
    const struct
    {
        const char *name;
        bool titled;
        QString heading;
        QString subtitle;
        QSize iconSize;
        QSize expected;
    } cases[] = {
        {"plain, small icon", false, {}, {}, QSize(16, 16), QSize(64, 38)},
        {"plain, large icon", false, {}, {}, QSize(80, 50), QSize(80, 50)},
        {"titled, nothing to show", true, {}, {}, QSize(16, 16), QSize(64, 48)},
        {"titled, heading", true, QStringLiteral("Live"), {}, QSize(16, 16), QSize(64, 48 + line + 2)},
        {"titled, narrow subtitle", true, {}, QStringLiteral("ab"), QSize(16, 16), QSize(90, 48 + line + 2)},
        {"titled, wide subtitle", true, QStringLiteral("Live"), wide, QSize(16, 16),
         QSize(fm.horizontalAdvance(wide) + 20, 48 + 2 * (line + 2))},
    };
    for (const auto &c : cases) {
        auto *action = new QAction(QStringLiteral("x"), &bar);
        action->setProperty("titledAction", c.titled);
        // Empty texts leave the property unset, so those cases cover an action that never had one.
        if (!c.heading.isEmpty())
            action->setProperty("heading", c.heading);
        if (!c.subtitle.isEmpty())
            action->setProperty("subtitle", c.subtitle);
        FancyToolButton *b = buttonFor(action);
        ASSERT_NE(b, nullptr);
        b->setIconSize(c.iconSize);
        EXPECT_EQ(b->sizeHint(), c.expected) << c.name;
        EXPECT_EQ(b->minimumSizeHint(), QSize(8, 8)) << c.name;
    }
}

TEST_F(ActionBarTest, VisibilityFollowsTheActionUntilForced)
{
    auto *action = new QAction(QStringLiteral("Live"), &bar);
    auto *other = new QAction(QStringLiteral("Play"), &bar);
    bar.insertActionAt(0, action);
    bar.insertActionAt(0, other);
    // The second insertion at 0 pushed the first action's button to index 1.
    auto *second = qobject_cast<FancyToolButton *>(bar.actionRowLayout()->itemAt(1)->widget());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->defaultAction(), action) << "inserted at 0 before the other one";
    // isVisible() is true only while the parents are shown too, so the checks need a visible bar.
    bar.show();
    action->setVisible(false);
    EXPECT_FALSE(second->isVisible());
    action->setVisible(true);
    EXPECT_TRUE(second->isVisible());
    second->setForcedVisible(false);
    EXPECT_FALSE(second->isVisible());
    // The action is still visible here, so it has to be hidden first for the next call to be a
    // change at all.
    action->setVisible(false);
    action->setVisible(true);
    EXPECT_FALSE(second->isVisible()) << "a forced button no longer follows its action";
}

TEST_F(ActionBarTest, EnterFadesInLeaveFadesOutAndHidingStopsTheFade)
{
    auto *action = new QAction(solidIcon(Qt::blue), QStringLiteral("Live"), &bar);
    FancyToolButton *b = buttonFor(action);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_FLOAT_EQ(b->fader(), 0.0f);
    sendAndFinish(b, QEvent::Enter);
    EXPECT_FLOAT_EQ(b->fader(), 1.0f);
    sendAndFinish(b, QEvent::Leave);
    EXPECT_FLOAT_EQ(b->fader(), 0.0f);
    EXPECT_TRUE(b->findChildren<QPropertyAnimation *>().isEmpty()) << "finished fades delete themselves";

    // This fade is cut off halfway: its single animation is still a child of the button when the
    // button is hidden.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(b, &enter);
    ASSERT_EQ(b->findChildren<QPropertyAnimation *>().size(), 1);
    b->hide();
    QApplication::processEvents();
    QTest::qWait(20);
    // A value below 1 proves that the fade had not finished, and the longer wait that follows
    // would let a surviving one move it.
    const float stopped = b->fader();
    EXPECT_LT(stopped, 1.0f);
    QTest::qWait(200);
    EXPECT_FLOAT_EQ(b->fader(), stopped) << "no fade runs on a hidden button";
}

// Mean brightness of a column of the button's picture: the highlight lifts
// it, the pressed look darkens it.
double columnBrightness(const QImage &image, int x)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        sum += qGray(image.pixel(x, y));
    return sum / image.height();
}

TEST_F(ActionBarTest, EachStatePaintsItsOwnLook)
{
    auto *action = new QAction(solidIcon(Qt::blue), QStringLiteral("Live"), &bar);
    action->setCheckable(true);
    FancyToolButton *b = buttonFor(action);
    b->setAttribute(Qt::WA_TranslucentBackground);
    b->resize(100, 80);
    // Renders without the window background, so whatever differs from the grey 60 comes from the
    // button's own painting. That grey leaves room for both a lighter and a darker result.
    auto grab = [b] {
        QImage image(b->size(), QImage::Format_ARGB32);
        image.fill(QColor(60, 60, 60));
        b->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const int edge = 3; // a column outside the icon square
    const double plain = columnBrightness(grab(), edge);
    b->setFader(1.0f);
    const double highlighted = columnBrightness(grab(), edge);
    EXPECT_GT(highlighted, plain) << "the hover highlight";
    action->setChecked(true);
    // Column 100 / 2 - 40 = 10. The fader is still 1 here, so the checked state has to win over
    // the highlight.
    const double pressed = columnBrightness(grab(), b->width() / 2 - 40);
    EXPECT_LT(pressed, plain) << "a checked button shows the pressed look even under the pointer";
    action->setChecked(false);
    // With the fader left at 1, only the disabled state can account for the missing highlight.
    b->setEnabled(false);
    EXPECT_DOUBLE_EQ(columnBrightness(grab(), edge), plain) << "a disabled button draws no highlight";
}

TEST_F(ActionBarTest, TitledButtonDrawsHeadingWhiteAndGreyWhenDisabled)
{
    auto *action = new QAction(solidIcon(Qt::blue), QStringLiteral("Live"), &bar);
    action->setProperty("titledAction", true);
    // Wide letters make it likely that some pixel is fully covered and reaches pure white despite
    // smoothed edges.
    action->setProperty("heading", QStringLiteral("WWWWWW"));
    FancyToolButton *b = buttonFor(action);
    b->resize(b->sizeHint() + QSize(40, 0));
    auto brightest = [b] {
        QImage image(b->size(), QImage::Format_ARGB32);
        // On black, brightness comes only from what is painted. The blue icon could add no more
        // than 255 * 5 / 32 = 39 by qGray(), well below the limits checked here.
        image.fill(Qt::black);
        b->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int best = 0;
        // The heading's band at the top of the button.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < image.width(); ++x)
                best = qMax(best, qGray(image.pixel(x, y)));
        return best;
    };
    EXPECT_EQ(brightest(), 255) << "white heading";
    b->setEnabled(false);
    const int grey = brightest();
    EXPECT_GT(grey, 100);
    EXPECT_LT(grey, 200) << "grey heading on a disabled button";
}

} // namespace
