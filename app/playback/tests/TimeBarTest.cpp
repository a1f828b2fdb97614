// The time bar: the scale's arithmetic at every zoom level, panning with the
// tick correction, click against drag, zoom by the wheel, and what the scale
// and the rows paint.
#include "CSkinManager.h"
#include "CTimeAxle.h"
#include "CTimePanel.h"
#include "CTimePanelItem.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace beside QDateTime. Inside the unnamed namespace it would not be found, and failures
// would not show readable times.
void PrintTo(const QDateTime &time, std::ostream *os)
{
    *os << time.toString("yyyy-MM-dd hh:mm:ss").toStdString();
}

namespace {

// Seconds across the usable width at each zoom level. Each step halves the one before: 24, 12, 6,
// 3 and 1.5 hours.
const double Spans[] = {86400, 43200, 21600, 10800, 5400};

// An axle whose usable width is exactly the given number of pixels.
std::unique_ptr<CTimeAxle> axleOf(int usable)
{
    auto axle = std::make_unique<CTimeAxle>(nullptr);
    // Half a label's width is kept free at both ends, so that much is added on each side of the
    // wanted width.
    axle->resize(usable + 2 * int(axle->halfLabelWidth()), 40);
    axle->show(); // the scale follows the size once the widget gets it
    return axle;
}

void zoomTo(CTimeAxle &axle, int level)
{
    // Each call is one level, counted from the axle's present level and not from the widest.
    for (int i = 0; i < level; ++i)
        axle.zoomIn();
}

// The axle starts on the current day, so the expectation has to be taken from the clock as well.
QDateTime noon()
{
    return QDateTime(QDate::currentDate(), QTime(12, 0, 0));
}

} // namespace

TEST(TimeAxle, StartsAtNoonTodayOverTheWholeDay)
{
    // 720 pixels over 12 label intervals give 60 pixels each, and 86400 seconds over 12 give 7200,
    // a label every two hours.
    auto axle = axleOf(720);
    EXPECT_EQ(axle->baseTime(), noon());
    EXPECT_EQ(axle->viewTime(), noon());
    EXPECT_EQ(axle->span(), 86400);
    EXPECT_EQ(axle->tickSeconds(), 7200);
    EXPECT_EQ(axle->centre(), 360);
    EXPECT_EQ(axle->tickSpacing(), 60);
}

TEST(TimeAxle, PixelsAndTimesOnAnEvenScaleAtEveryZoomLevel)
{
    // 720 usable pixels: 60 per label interval, no rounding to correct.
    for (int level = 0; level < 5; ++level) {
        auto axle = axleOf(720);
        zoomTo(*axle, level);
        // Seconds per pixel: 120 at the widest level and 7.5 at the narrowest.
        const double spp = Spans[level] / 720;
        ASSERT_EQ(axle->span(), Spans[level]) << level;
        ASSERT_EQ(axle->tickSeconds(), Spans[level] / 12) << level;
        const int h = int(axle->halfLabelWidth());
        // Screen positions include the left margin, so the middle of the scale is read at 360 + h
        // - 1. One interval further right, 60 pixels at 120 seconds each make 7200 seconds, which
        // is 14:00 at the widest level.
        const struct
        {
            int x;
            double seconds; // from noon
        } cases[] = {{360 + h - 1, 0}, {h - 1, -360 * spp}, {720 + h - 1, 360 * spp}, {420 + h - 1, 60 * spp}};
        for (const auto &c : cases)
            EXPECT_EQ(axle->timeAtX(c.x), noon().addSecs(qint64(c.seconds))) << "level " << level << " x " << c.x;
        // Back: a time lands two pixels left of the pixel it was read at.
        for (const auto &c : cases)
            EXPECT_EQ(axle->xOfTime(noon().addSecs(qint64(c.seconds))), c.x - 2) << "level " << level;
    }
}

TEST(TimeAxle, EveryTickReadsItsWholeLabelTimeWhateverTheRoundingAndPan)
{
    // 725 pixels do not split into 12 whole intervals; each tick still
    // reads base + k label intervals, also after panning.
    for (int level = 0; level < 5; ++level)
        for (int pan : {0, 37, -113, 600}) {
            // A fresh axle for each combination, because zoom and pan would add up otherwise.
            auto axle = axleOf(725);
            // Zoom comes before pan: zooming in scales an existing pan, and the offset checked
            // below would no longer be the one given.
            zoomTo(*axle, level);
            axle->pan(pan);
            ASSERT_EQ(axle->panOffset(), pan);
            // Six intervals lie on each side of the centre. Going to 8 also checks ticks beyond
            // the unpanned scale, which a pan can bring into view.
            for (int k = -8; k <= 8; ++k)
                EXPECT_EQ(axle->timeAtX(axle->tickX(k)), noon().addSecs(qint64(k * axle->tickSeconds())))
                    << "level " << level << " pan " << pan << " tick " << k;
        }
}

TEST(TimeAxle, PanMovesTheViewByWholeLabelIntervals)
{
    // Panning right brings earlier times into view, so the sign turns round. On 720 pixels, 30
    // pixels are half an interval, or 3600 seconds. On 725 pixels the plain ratio would give about
    // 7150 seconds for 60 pixels; the correction makes it exactly 7200.
    const struct
    {
        int usable;
        int pan;
        qint64 viewFromNoon;
    } cases[] = {
        {720, 60, -7200},                     // one interval to the right: two hours earlier
        {720, -120, 14400},                   // two to the left
        {720, 30, -3600},   {725, 60, -7200}, // the correction makes a whole interval exact
        {725, 120, -14400},
    };
    for (const auto &c : cases) {
        auto axle = axleOf(c.usable);
        axle->pan(c.pan);
        EXPECT_EQ(axle->viewTime(), noon().addSecs(c.viewFromNoon)) << c.usable << " " << c.pan;
        // The ticks are counted from the base time, so panning may change only the view time.
        EXPECT_EQ(axle->baseTime(), noon()) << "the base stays";
    }
}

TEST(TimeAxle, ZoomStopsAtBothEndsAndScalesThePan)
{
    auto axle = axleOf(720);
    axle->zoomOut();
    EXPECT_EQ(axle->span(), 86400) << "already the widest";
    // Forty pixels at 120 seconds each are 4800 seconds. After zooming in a pixel is worth 60
    // seconds, so the pan has to become 80 pixels to keep the same time in the middle.
    axle->pan(40);
    axle->zoomIn();
    EXPECT_EQ(axle->span(), 43200);
    EXPECT_EQ(axle->panOffset(), 80);
    axle->zoomOut();
    EXPECT_EQ(axle->panOffset(), 40);
    // Four steps lead from 86400 down to 5400, and the remaining two have no effect.
    zoomTo(*axle, 6);
    EXPECT_EQ(axle->span(), 5400);
    EXPECT_EQ(axle->tickSeconds(), 450);
}

TEST(TimeAxle, SetDateMovesBothTimesToThatDay)
{
    auto axle = axleOf(720);
    // Sixty pixels to the right put the view at 10:00 while the base stays at noon. Changing the
    // date must keep both times of day.
    axle->pan(60);
    axle->setDate(QDate(2026, 2, 14));
    EXPECT_EQ(axle->baseTime(), QDateTime(QDate(2026, 2, 14), QTime(12, 0)));
    EXPECT_EQ(axle->viewTime(), QDateTime(QDate(2026, 2, 14), QTime(10, 0)));
}

TEST(TimeAxle, PaintsTheDateLabelsAndTicksInTheTitleColour)
{
    auto axle = axleOf(720);
    axle->setDate(QDate(2026, 2, 14));
    axle->show();
    const QImage image = axle->grab().toImage();
    const QColor title = CSkinManager::getColor(5);
    int ticks = 0;
    for (int k = -6; k <= 6; ++k) {
        const int x = axle->tickX(k);
        // Guards the pixel read below. The count after the loop makes sure that no tick was passed
        // over this way.
        if (x < 0 || x >= image.width())
            continue;
        // The axle is 40 pixels high, so row 38 lies close to its lower edge, where the ticks are
        // drawn.
        EXPECT_EQ(image.pixelColor(x, 38).rgb(), title.rgb()) << "tick " << k;
        ++ticks;
    }
    EXPECT_EQ(ticks, 13) << "a tick at every label across the day";
    // Ticks are 60 pixels apart, so 30 pixels further on is the middle between two of them.
    EXPECT_NE(image.pixelColor(axle->tickX(0) + 30, 38).rgb(), title.rgb()) << "nothing between ticks";
}

namespace {

struct PanelFixture : ::testing::Test
{
    void SetUp() override
    {
        panel = std::make_unique<CTimePanel>(nullptr);
        panel->resize(190 + 760, 200);
        panel->show();
        // The double-click test sends its events through the native window, which exists only once
        // the panel has been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    CTimePanelItem *row(int r) const { return panel->item(r); }

    std::unique_ptr<CTimePanel> panel;
};

} // namespace

TEST_F(PanelFixture, StartsWithFourTitledRowsAndAddsMore)
{
    ASSERT_EQ(panel->rowCount(), 4);
    EXPECT_EQ(panel->currentRow(), 0);
    EXPECT_EQ(panel->rowTitle(3), "(4)");
    panel->addRow();
    EXPECT_EQ(panel->rowTitle(4), "(5)");
    // Only the text after the number is set. The number in brackets belongs to the row and counts
    // from 1.
    panel->setRowTitle(1, "Yard-2");
    EXPECT_EQ(panel->rowTitle(1), "(2) Yard-2");
    panel->addTime(1, noon(), noon().addSecs(60), Qt::blue);
    panel->clear();
    EXPECT_EQ(panel->rowTitle(1), "(2)") << "a clear restores the titles";
    EXPECT_TRUE(row(1)->segments().isEmpty());
    EXPECT_EQ(panel->rowCount(), 5) << "rows stay";
}

TEST_F(PanelFixture, AClickReportsTheRowAndTimeADragPans)
{
    // What counts is the distance between press and release, not the path: up to 4 pixels either
    // way is a click, and 5 is a drag. Moving 20 away and 20 back ends at 0 and is still a click.
    const struct
    {
        const char *name;
        QList<int> moves;
        bool click;
    } cases[] = {
        {"still", {}, true},         {"four pixels", {4}, true},         {"four to the left", {-4}, true},
        {"five pixels", {5}, false}, {"away and back", {20, -20}, true}, {"away", {20, 10}, false},
    };
    for (const auto &c : cases) {
        CTimePanelItem *item = row(2);
        QSignalSpy clicks(panel.get(), &CTimePanel::currentTimeChanged);
        // The cases share one axle and its pan carries over, so each case is measured against the
        // offset it began with.
        const int panBefore = panel->axle()->panOffset();
        QPoint p(300, 10);
        QTest::mousePress(item, Qt::LeftButton, Qt::NoModifier, p);
        int moved = 0;
        for (int dx : c.moves) {
            p += QPoint(dx, 0);
            moved += dx;
            // Built by hand so that the move carries the left button as held. A move has no button
            // of its own, hence Qt::NoButton in the first place.
            QMouseEvent move(QEvent::MouseMove, p, item->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(item, &move);
        }
        QTest::mouseRelease(item, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(clicks.size(), c.click ? 1 : 0) << c.name;
        // The pan follows each move at once, before it is known whether the gesture will be a
        // click. A four pixel click therefore pans by four pixels too.
        EXPECT_EQ(panel->axle()->panOffset(), panBefore + moved) << c.name << ": the drag pans by its moves";
        // A failed EXPECT does not end the test, so the size is checked again before the spy is
        // indexed.
        if (c.click && clicks.size() == 1) {
            EXPECT_EQ(clicks[0][0].toInt(), 2) << c.name;
            // The reported time is the one under the release point after the pan, not the one
            // under the press.
            EXPECT_EQ(clicks[0][1].toDateTime(), panel->axle()->timeAtX(p.x())) << c.name;
        }
    }
}

TEST_F(PanelFixture, ADoubleClickReportsItsTimeOnceAndTheNextClickAgain)
{
    // Through the window, as the window system delivers a double-click:
    // press, release, press, double-click, release.
    CTimePanelItem *item = row(1);
    QWindow *window = panel->windowHandle();
    QSignalSpy clicks(panel.get(), &CTimePanel::currentTimeChanged);
    const QPoint p(320, 10);
    // The window takes positions in the panel's coordinates, so the point is mapped out of the row
    // first.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, item->mapTo(panel.get(), p));
    ASSERT_EQ(clicks.size(), 1) << "the second click of a double-click opens nothing again";
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[0][1].toDateTime(), panel->axle()->timeAtX(p.x()));

    // The pause of 1000 milliseconds and the different place keep this press from being joined to
    // the double-click before it.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, item->mapTo(panel.get(), QPoint(400, 10)), 1000);
    ASSERT_EQ(clicks.size(), 2) << "a click after the double-click reports again";
    EXPECT_EQ(clicks[1][1].toDateTime(), panel->axle()->timeAtX(400));
}

TEST_F(PanelFixture, AClickOnTheScaleReportsNothing)
{
    QSignalSpy clicks(panel.get(), &CTimePanel::currentTimeChanged);
    QTest::mouseClick(panel->axle(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
    EXPECT_EQ(clicks.size(), 0);
}

TEST_F(PanelFixture, WheelStepsTowardsTheUserZoomInUntilTheNarrowest)
{
    QList<double> spans;
    // Four steps reach the narrowest span, and three more show that it stays there.
    for (int i = 0; i < 7; ++i) {
        // An angle of -120 is one notch of a common wheel, turned towards the user.
        QWheelEvent wheel(QPointF(100, 10), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(row(0), &wheel);
        spans << panel->axle()->span();
    }
    EXPECT_EQ(spans, (QList<double>{43200, 21600, 10800, 5400, 5400, 5400, 5400}));
    // One notch back widens the scale at once, so the steps made at the limit were not saved up.
    QWheelEvent away(QPointF(100, 10), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(row(0), &away);
    EXPECT_EQ(panel->axle()->span(), 10800);
}

TEST_F(PanelFixture, ARowPaintsItsSegmentsHighlightsAndCursor)
{
    const QDate day = QDate::currentDate();
    // The panel takes the day as a Julian day number.
    panel->setDate(int(day.toJulianDay()));
    CTimePanelItem *item = row(0);
    CTimeAxle *axle = panel->axle();
    item->addTime(QDateTime(day, QTime(6, 0)), QDateTime(day, QTime(9, 0)), QColor(0, 0, 255));
    // Ends at midnight: drawn to the end of its own day, not back to its start.
    item->addTime(QDateTime(day, QTime(22, 0)), QDateTime(day.addDays(1), QTime(0, 0)), QColor(0, 200, 0));
    item->addHighlight(QDateTime(day, QTime(13, 0)), QDateTime(day, QTime(14, 0)));
    item->setCurrentTime(QDateTime(day, QTime(15, 0)));
    const QImage image = item->grab().toImage();
    // Reads the pixel under a given time, near the top of the row. The axle supplies the position,
    // so the test follows whatever scale the row was drawn with.
    const auto at = [&](const QTime &t) { return image.pixelColor(axle->xOfTime(QDateTime(day, t)), 5); };
    const QColor motion = at(QTime(7, 30));
    // Colour parts are compared with a margin instead of an exact colour, which leaves room for
    // blending with the background.
    EXPECT_GT(motion.blue(), motion.red() + 60) << "the first segment";
    const QColor late = at(QTime(23, 30));
    EXPECT_GT(late.green(), late.blue() + 60) << "the segment that ends at midnight";
    const QColor gap = at(QTime(11, 0));
    EXPECT_LT(std::abs(gap.blue() - gap.red()), 30) << "nothing in the gap";
    const QColor highlight = at(QTime(13, 30));
    EXPECT_GT(highlight.red(), highlight.blue() + 40) << "the highlight";
    // The cursor is read lower down in the row than the segments, and its red must match exactly.
    const QColor cursor = image.pixelColor(axle->xOfTime(QDateTime(day, QTime(15, 0))), 18);
    EXPECT_EQ(cursor.rgb(), QColor(Qt::red).rgb()) << "the cursor line";
}

TEST_F(PanelFixture, ARowWithoutCursorDrawsItsLineAtOneSecondPastMidnight)
{
    const QDate day = QDate::currentDate();
    CTimePanelItem *item = row(1);
    // At 12 hours the view around noon runs from 06:00 to 18:00, so midnight comes into sight only
    // after the pan to the right.
    panel->axle()->zoomIn(); // 12 hours wide, the view moved to early morning
    panel->axle()->pan(500);
    const int x = panel->axle()->xOfTime(QDateTime(day, QTime(0, 0, 1)));
    // Both bounds are needed before the pixel is read, since a position outside the row has no
    // colour to compare.
    ASSERT_GT(x, 0);
    ASSERT_LT(x, item->width());
    const QImage image = item->grab().toImage();
    EXPECT_EQ(image.pixelColor(x, 18).rgb(), QColor(Qt::red).rgb());
    EXPECT_FALSE(item->currentTime().isValid()) << "and no time text";
}
