/*
 * Paints with the static helpers of CPanelPainter into small off-screen images and reads single
 * pixels back, comparing them with values worked out by hand. Two pieces of state outlive a test:
 * the base colour given to setPanelBase and the pictures in QPixmapCache. A new test should
 * therefore set the colour it needs and clear the cache where an older picture could be reused.
 * The test of the unset base colour only meets that state if it runs before the tests that set
 * one, as it does in GoogleTest's default order.
 */
#include "CPanelPainter.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <gtest/gtest.h>

namespace {

// The image starts fully transparent, so callers can take any alpha above zero as a painted pixel.
QImage paintInto(QSize size, const std::function<void(QPainter *)> &paint)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(&p);
    return img;
}

TEST(PanelPainter, BlendsEachComponentWithTruncatingTerms)
{
    // Each component is a * percent / 100 plus b * (100 - percent) / 100 in whole numbers: 30 at
    // 25 % gives 7, and 244 at 75 % gives 183. Alpha is not blended but comes from the first
    // colour, hence 128 in the first row.
    const struct
    {
        QColor a, b;
        int percent;
        QColor expected;
    } cases[] = {
        {QColor(255, 0, 0, 128), QColor(0, 0, 255), 50, QColor(127, 0, 127, 128)},
        {QColor(10, 20, 30), QColor(244, 244, 244), 25, QColor(2 + 183, 5 + 183, 7 + 183)},
        {QColor(99, 99, 99), QColor(1, 1, 1), 100, QColor(99, 99, 99)},
        {QColor(99, 99, 99), QColor(3, 3, 3), 0, QColor(3, 3, 3)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CPanelPainter::blendColors(c.a, c.b, c.percent), c.expected) << c.percent;
    EXPECT_EQ(CPanelPainter::buttonFontPointSize(), 10.0);
    EXPECT_EQ(CPanelPainter::panelForeground(true), QColor(Qt::black));
    EXPECT_EQ(CPanelPainter::panelForeground(false), QColor(Qt::white));
}

TEST(PanelPainter, PaletteIsWhiteWhenActiveAndDarkerWhenInactive)
{
    const QPalette p = CPanelPainter::panelPalette(QPalette());
    EXPECT_EQ(p.color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(p.color(QPalette::Active, QPalette::Text), QColor(Qt::white));
    // darker(200) halves the brightness, so inactive text is a middle grey.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Text), QColor(Qt::white).darker(200));
}

TEST(PanelPainter, GradientBarsPaintEvenBeforeABaseColourIsSet)
{
    // Nothing sets a base colour in the program: the derived colours stem
    // from an invalid one and the bars must still paint without fault.
    QPixmapCache::clear();
    const QImage side = paintInto(
        {40, 30}, [](QPainter *p) { CPanelPainter::paintSideBar(p, QRect(0, 0, 40, 30), QRect(0, 0, 40, 30), false); });
    // Only the presence of paint is checked, because no particular colour is promised while the
    // base is unset.
    EXPECT_GT(side.pixelColor(20, 15).alpha(), 0);
    const QImage light = paintInto({40, 24}, [](QPainter *p) {
        CPanelPainter::paintHeaderBar(p, QRect(0, 0, 40, 24), QRect(0, 0, 40, 24), true);
    });
    // The light bar runs from 240 at the top row to 207 at the bottom one; the tolerance of 2
    // absorbs rounding in the gradient.
    EXPECT_NEAR(light.pixelColor(20, 0).green(), 240, 2);
    EXPECT_NEAR(light.pixelColor(20, 23).green(), 207, 2);
}

TEST(PanelPainter, HeaderBarOf24PixelsHasTheHardStep)
{
    CPanelPainter::setPanelBase(QColor(70, 90, 120));
    ASSERT_TRUE(CPanelPainter::panelBase(false).isValid());
    // Returns the largest brightness step between neighbouring rows and the lower row of that
    // pair, read along column 5.
    auto jumpAt40 = [](int height) {
        const QImage img = paintInto({60, height}, [height](QPainter *p) {
            CPanelPainter::paintHeaderBar(p, QRect(0, 0, 60, height), QRect(0, 0, 60, height), false);
        });
        // Largest change of brightness between two neighbouring rows.
        int largest = 0, where = -1;
        for (int y = 1; y < height; ++y) {
            const int d = std::abs(img.pixelColor(5, y).value() - img.pixelColor(5, y - 1).value());
            if (d > largest) {
                largest = d;
                where = y;
            }
        }
        return std::make_pair(largest, where);
    };
    const auto [step24, row24] = jumpAt40(24);
    const auto [step23, row23] = jumpAt40(23);
    const auto [step25, row25] = jumpAt40(25);
    // The step must stand out at exactly 24 pixels: more than twice the largest step of a bar one
    // pixel lower or higher. A smooth gradient at all three heights would fail here.
    EXPECT_GT(step24, 2 * std::max(step23, step25)) << row23 << " " << row25;
    EXPECT_NEAR(row24, 10, 1);
}

TEST(PanelPainter, EqualKeysPaintFromTheCache)
{
    QPixmapCache::clear();
    CPanelPainter::setPanelBase(QColor(40, 60, 80));
    auto paint = [] {
        return paintInto({50, 20},
                         [](QPainter *p) { CPanelPainter::paintMenuBar(p, QRect(0, 0, 50, 20), QRect(0, 0, 50, 20)); });
    };
    const QImage first = paint();
    // The key has to match the painter's own character for character: the sizes, both 50 x 20
    // here, then the base colour. A change of the key format in paintMenuBar must be repeated
    // here, or the lookup below fails.
    const QString key =
        QString::asprintf("mh_menu %d %d %d %d %d", 50, 20, 50, 20, int(CPanelPainter::panelBase(false).rgb()));
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    // Replace the cached picture: a second paint with the same key shows it.
    cached.fill(Qt::magenta);
    QPixmapCache::insert(key, cached);
    const QImage second = paint();
    // The first image proves that magenta is not what the painter draws by itself, so magenta in
    // the second can only come from the cache.
    EXPECT_NE(first.pixelColor(10, 10), QColor(Qt::magenta));
    EXPECT_EQ(second.pixelColor(10, 10), QColor(Qt::magenta));
}

TEST(PanelPainter, ArrowsDrawInsideTheirRectangleAndNotInAThinOne)
{
    QStyleOption option;
    option.state = QStyle::State_Enabled;
    // A rectangle one pixel wide leaves no room for an arrow, and nothing at all may be drawn.
    option.rect = QRect(0, 0, 1, 20);
    const QImage thin =
        paintInto({20, 20}, [&](QPainter *p) { CPanelPainter::paintArrow(QStyle::PE_IndicatorArrowDown, p, &option); });
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(thin.pixelColor(x, y).alpha(), 0) << x << "," << y;
    option.rect = QRect(10, 10, 20, 20);
    const QImage arrow =
        paintInto({40, 40}, [&](QPainter *p) { CPanelPainter::paintArrow(QStyle::PE_IndicatorArrowDown, p, &option); });
    int inside = 0, outside = 0;
    // The conditional picks which counter to raise, and the comparison adds 0 or 1. Faint edge
    // pixels count too, so even slight smoothing past the rectangle fails the test.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            (option.rect.contains(x, y) ? inside : outside) += arrow.pixelColor(x, y).alpha() > 0;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

TEST(PanelPainter, NineSliceKeepsCornersAndStretchesTheMiddle)
{
    // With margins of 3, the red 3 x 3 corner must stay 3 x 3 in the 30 x 30 target. Scaling the
    // whole picture would enlarge it to 10 x 10 and turn pixel (3, 3) red.
    QImage source(9, 9, QImage::Format_ARGB32);
    source.fill(Qt::blue);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            source.setPixelColor(x, y, Qt::red); // top-left corner
    const QImage out = paintInto(
        {30, 30}, [&](QPainter *p) { CPanelPainter::paintNineSlice(source, p, QRect(0, 0, 30, 30), 3, 3, 3, 3); });
    EXPECT_EQ(out.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(3, 3), QColor(Qt::blue)) << "corner drawn unscaled";
    EXPECT_EQ(out.pixelColor(15, 15), QColor(Qt::blue));
    EXPECT_EQ(out.pixelColor(29, 29), QColor(Qt::blue));
}

TEST(PanelPainter, RecolourKeepsLightnessAndAlpha)
{
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixelColor(0, 0, QColor(200, 200, 200, 255));
    img.setPixelColor(1, 0, QColor(50, 50, 50, 100));
    img.setPixelColor(2, 0, QColor(0, 0, 0, 0));
    const QColor tint = QColor::fromHsl(120, 200, 128);
    // Taken from the source colours beforehand, because recolorImage changes the image in place.
    const int lightness[] = {QColor(200, 200, 200).lightness(), QColor(50, 50, 50).lightness()};
    CPanelPainter::recolorImage(img, tint);
    // The third pixel is left out: it is fully transparent, so only its alpha is checked below.
    for (int x = 0; x < 2; ++x) {
        const QColor c = img.pixelColor(x, 0);
        EXPECT_NEAR(c.hslHue(), 120, 2) << x;
        EXPECT_NEAR(c.lightness(), lightness[x], 2) << x;
    }
    EXPECT_EQ(img.pixelColor(1, 0).alpha(), 100);
    EXPECT_EQ(img.pixelColor(2, 0).alpha(), 0);
}

TEST(PanelPainter, ShadowedIconSitsCentredOverItsShadow)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    const QIcon icon(pm);
    const QImage out = paintInto({40, 40}, [&](QPainter *p) {
        CPanelPainter::paintShadowedIcon(icon, QRect(12, 12, 16, 16), p, QIcon::Normal, 3, QColor(0, 0, 0, 130),
                                         QPoint(1, -2));
    });
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::white));
    // The icon covers rows 12 to 27, so paint at row 31 can only belong to the shadow.
    EXPECT_GT(out.pixelColor(20, 31).alpha(), 0) << "shadow below the icon";
    const QImage disabled = paintInto({40, 40}, [&](QPainter *p) {
        // Pure red has unequal red and green parts, which makes the loss of colour visible; the
        // white icon above would pass either way.
        QPixmap red(16, 16);
        red.fill(Qt::red);
        CPanelPainter::paintShadowedIcon(QIcon(red), QRect(12, 12, 16, 16), p, QIcon::Disabled, 3, QColor(0, 0, 0, 130),
                                         QPoint(1, -2));
    });
    const QColor grey = disabled.pixelColor(20, 20);
    EXPECT_EQ(grey.red(), grey.green()) << "disabled icons turn grey";
}

} // namespace
