// The region arithmetic of the digital zoom and what the draw callback paints.
#include "DisplayDraw.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

// Checks zoomRegion as plain arithmetic and the draw callback by running it on pictures in memory.
// The callback tests enlist a DisplayDrawState, give a window its frame size and, where needed, an
// overlay, then call the callback directly or through the paint helper and look at pixels or the
// returned number. Each state is withdrawn before its test ends, because the callback is handed it
// only as a raw user pointer.
TEST(ZoomRegion, SelectionsMapToTheExpectedRegion)
{
    struct Case
    {
        const char *name;
        QPoint p1, p2;
        int w, h;
        // An empty rectangle stands for no zoom yet, so the selection is scaled to the whole 8192
        // by 8192 picture.
        QRect cur;
        QRect expected; // left, top, right, bottom
    };
    // A QRect built from two corners includes its right and bottom edges, so the first zoom's
    // region is 4076 wide; the constructor taking four numbers would read the last two as width
    // and height.
    const auto box = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); };
    const Case cases[] = {
        {"first zoom", {100, 75}, {299, 224}, 400, 300, {}, box(2048, 2048, 6123, 6116)},
        {"dragged backwards", {299, 224}, {100, 75}, 400, 300, {}, box(2048, 2048, 6123, 6116)},
        {"dragged along the other diagonal", {299, 75}, {100, 224}, 400, 300, {}, box(2048, 2048, 6123, 6116)},
        // The same pixels inside the first zoom: cur width 6123-2048+1=4076,
        // left 2048+100*4076/400=3067, right 3067+4076*200/400=5105; cur
        // height 4069, top 2048+75*4069/300=3065, bottom 3065+4069*150/300=5099.
        {"zoom inside a zoom",
         {100, 75},
         {299, 224},
         400,
         300,
         box(2048, 2048, 6123, 6116),
         box(3067, 3065, 5105, 5099)},
        {"zero width shows the whole picture", {100, 75}, {100, 224}, 400, 300, {}, box(0, 0, 8192, 8192)},
        {"zero height shows the whole picture", {10, 10}, {300, 10}, 400, 300, {}, box(0, 0, 8192, 8192)},
        {"whole window", {0, 0}, {399, 299}, 400, 300, {}, box(0, 0, 8171, 8164)},
    };
    // From the whole picture, an edge is its pixel times 8192 over the window size, rounded down:
    // 299 * 8192 / 400 = 6123. The last pixel, 399 of 400, therefore gives 8171 and not 8192.
    for (const Case &c : cases) {
        const QRect got = zoomRegion(c.p1, c.p2, c.w, c.h, c.cur);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << got.left() << "," << got.top() << "," << got.right() << ","
                                   << got.bottom();
    }
}

namespace {

// Green pixels (the overlay pen's colour) of a painted picture.
bool green(const QImage &image, int x, int y)
{
    // Limits instead of one exact colour; the black background fails the first of them, so an
    // unpainted pixel never counts as green.
    const QRgb p = image.pixel(x, y);
    return qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
}

QImage paint(const DisplayDrawState &state, int port, QSize picture, int fps = 25, int kbit = 1536)
{
    QImage image(picture, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, which could contain green by chance.
    image.fill(Qt::black);
    QPainter painter(&image);
    const int result = DisplayDrawState::drawCallback(port, &painter, nullptr, picture.width(), picture.height(), fps,
                                                      kbit, const_cast<DisplayDrawState *>(&state));
    // The return value is made before local objects are destroyed, so the painter has to let go of
    // the image here.
    painter.end();
    // The callback's result travels inside the picture, so one call can be checked for both.
    image.setText(QStringLiteral("result"), QString::number(result));
    return image;
}

} // namespace

TEST(DrawCallback, OverlayLandsOnItsOwnWindowOfItsOwnPage)
{
    auto state = std::make_shared<DisplayDrawState>(64, 0);
    DisplayDrawState::enlist(state);
    state->setFrameSize(1, QSize(800, 600));
    state->setOverlay(1, 2048, 2048, 4096, 4096); // window number 65
    const QSize picture(800, 600);

    // The overlay is given in 8192ths as left, top, width and height: left 2048 * 800 / 8192 =
    // 200, right (2048 + 4096) * 800 / 8192 = 600, top 150 and bottom 450.
    QImage drawn = paint(*state, 65, picture);
    EXPECT_EQ(drawn.text("result"), "1");
    EXPECT_TRUE(green(drawn, 200, 300)) << "left edge at x 200";
    EXPECT_TRUE(green(drawn, 600, 300)) << "right edge at x 600";
    EXPECT_TRUE(green(drawn, 400, 150)) << "top edge at y 150";
    EXPECT_TRUE(green(drawn, 400, 450)) << "bottom edge at y 450";
    EXPECT_FALSE(green(drawn, 400, 300)) << "inside is not filled";

    // Window 64 gets a frame size too, so a missing size cannot be the reason that nothing green
    // appears.
    state->setFrameSize(0, QSize(800, 600));
    EXPECT_FALSE(green(paint(*state, 64, picture), 200, 300)) << "the page's first window has no overlay";
    EXPECT_EQ(paint(*state, 1, picture).text("result"), "0") << "window 1 belongs to another page";

    // A picture smaller than the window's frame: the rectangle keeps its
    // place relative to the picture.
    const QImage small = paint(*state, 65, QSize(400, 300));
    // At half the size the left edge moves to 2048 * 400 / 8192 = 100; y 150 lies on that edge,
    // between top 75 and bottom 225.
    EXPECT_TRUE(green(small, 100, 150));

    state->setOverlay(65 - 64, 0, 0, 0, 0);
    EXPECT_FALSE(green(paint(*state, 65, picture), 200, 300)) << "width 0 removes the overlay";
    DisplayDrawState::withdraw(state.get());
}

TEST(DrawCallback, DrawsNothingForBadInputOrAWithdrawnDisplay)
{
    auto state = std::make_shared<DisplayDrawState>(0, 0);
    DisplayDrawState::enlist(state);
    state->setFrameSize(0, QSize(400, 300));
    state->setOverlay(0, 0, 0, 8192, 8192);
    struct Case
    {
        const char *name;
        int port;
        QSize picture;
        bool frame;
    };
    const Case cases[] = {
        {"negative port", -1, {400, 300}, true},
        {"empty picture", 0, {0, 300}, true},
        {"frame without size", 0, {400, 300}, false},
    };
    for (const Case &c : cases) {
        state->setFrameSize(0, c.frame ? QSize(400, 300) : QSize());
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        EXPECT_EQ(DisplayDrawState::drawCallback(c.port, &painter, nullptr, c.picture.width(), c.picture.height(), 25,
                                                 1024, state.get()),
                  0)
            << c.name;
    }
    // The last case left the window without a size. With it restored the same state draws, which
    // shows that the zeros above came from the bad input.
    state->setFrameSize(0, QSize(400, 300));
    EXPECT_EQ(paint(*state, 0, QSize(400, 300)).text("result"), "1");
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_EQ(DisplayDrawState::drawCallback(0, &painter, nullptr, 10, 10, 25, 1024, nullptr), 0) << "null user";
    DisplayDrawState::withdraw(state.get());
    // The shared pointer still keeps the object alive here, so only the withdrawal can explain the
    // 0.
    EXPECT_EQ(DisplayDrawState::drawCallback(0, &painter, nullptr, 10, 10, 25, 1024, state.get()), 0)
        << "withdrawn state";
}

TEST(DrawCallback, RateTextFormatsFrameAndBitRate)
{
    struct Case
    {
        int fps, kbit;
        const char *expected;
    };
    // A megabit counts as 1024 kilobits and the text keeps three significant digits: 1000 / 1024 =
    // 0.9766 becomes 0.977, while 2048 gives a plain 2.
    const Case cases[] = {
        {25, 1536, "Frame Rate:25FPS,Bit Rate:1.5Mb/s"},
        {25, 2048, "Frame Rate:25FPS,Bit Rate:2Mb/s"},
        {30, 1000, "Frame Rate:30FPS,Bit Rate:0.977Mb/s"},
        {0, 0, "Frame Rate:0FPS,Bit Rate:0Mb/s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayDrawState::rateText(c.fps, c.kbit).toStdString(), c.expected) << c.fps << "/" << c.kbit;

    // Shown only when the setting asks and only on a live grid.
    for (int kind : {0, 2}) {
        for (bool on : {false, true}) {
            auto state = std::make_shared<DisplayDrawState>(0, kind);
            DisplayDrawState::enlist(state);
            state->setFrameSize(0, QSize(400, 300));
            state->setShowBitRate(on);
            const QImage drawn = paint(*state, 0, QSize(400, 300));
            // Where the glyphs land depends on the font, so the whole top left strip is searched.
            // No overlay is set, which leaves the text as the only source of green.
            bool anyGreen = false;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 300; ++x)
                    anyGreen = anyGreen || green(drawn, x, y);
            EXPECT_EQ(anyGreen, on && kind == 0) << "kind " << kind << " setting " << on;
            DisplayDrawState::withdraw(state.get());
        }
    }
}
