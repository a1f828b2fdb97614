/*
 * Drives CVideoWnd through changes of its shown count and reads back what its page did with the
 * windows. Most tests build a GridFixture, call SetShowWndNum, then compare the cells of the
 * page's QGridLayout, the hidden state of each window or the number of windows created; the
 * overlap test asks the static cellOf instead and needs no grid. No test shows the grid, so they
 * check isHidden() and not isVisible(), which is false for every child of an unshown parent.
 * Windows are made on demand and kept, so a smaller count hides windows and a larger one brings
 * the same ones back.
 */
#include "CVideoFrame.h"
#include "CVideoWidget.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"

#include <QGridLayout>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A cell as QGridLayout reports it: zero-based row and column, then how many rows and columns the
// window spans.
struct Placed
{
    int row, column, rowSpan, columnSpan;
    bool operator==(const Placed &o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
    }
};

// GoogleTest finds this by argument lookup and prints a failed cell readably, for instance (1,0
// 1x4), instead of as raw bytes.
std::ostream &operator<<(std::ostream &os, const Placed &p)
{
    return os << "(" << p.row << "," << p.column << " " << p.rowSpan << "x" << p.columnSpan << ")";
}

// Where the page's grid layout really put window i.
Placed placedAt(const CVideoWnd &grid, int i)
{
    CVideoWindow *page = grid.page();
    // indexOf gives -1 for a window that is not in the layout, and getItemPosition must not be
    // asked about that index.
    const int index = page->gridLayout()->indexOf(page->windows().at(i));
    // The row of -1 survives when the window is unplaced; the test of the square rule relies on it
    // for hidden windows.
    Placed p{-1, -1, 0, 0};
    if (index >= 0)
        page->gridLayout()->getItemPosition(index, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
    return p;
}

struct GridFixture
{
    CVideoWnd grid{nullptr};
    explicit GridFixture(int kind = 0, int max = 64)
    {
        // Init comes first: it makes the page and the first window, which the activation below
        // needs.
        grid.Init(kind, max, 6);
        grid.SetActiveWnd(0);
    }
};

} // namespace

// The five special layouts, cell by cell (row, column, row span x column span).
TEST(GridLayout, SpecialLayoutsPlaceEveryWindowInItsCell)
{
    // In layout 5 the wide window 0 lies in the second row, under the four small ones. In layout
    // 20 two 3x3 windows and 18 single cells fill 6x6: 9 + 9 + 18 = 36.
    const std::map<int, std::vector<Placed>> tables = {
        {5, {{1, 0, 1, 4}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}}},
        {6, {{0, 0, 2, 2}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}}},
        {8,
         {{0, 0, 3, 3},
          {0, 3, 1, 1},
          {1, 3, 1, 1},
          {2, 3, 1, 1},
          {3, 0, 1, 1},
          {3, 1, 1, 1},
          {3, 2, 1, 1},
          {3, 3, 1, 1}}},
        {13,
         {{1, 1, 2, 2},
          {0, 0, 1, 1},
          {0, 1, 1, 1},
          {0, 2, 1, 1},
          {0, 3, 1, 1},
          {1, 0, 1, 1},
          {1, 3, 1, 1},
          {2, 0, 1, 1},
          {2, 3, 1, 1},
          {3, 0, 1, 1},
          {3, 1, 1, 1},
          {3, 2, 1, 1},
          {3, 3, 1, 1}}},
        {20, {{0, 0, 3, 3}, {0, 3, 3, 3}, {3, 0, 1, 1}, {3, 1, 1, 1}, {3, 2, 1, 1}, {3, 3, 1, 1}, {3, 4, 1, 1},
              {3, 5, 1, 1}, {4, 0, 1, 1}, {4, 1, 1, 1}, {4, 2, 1, 1}, {4, 3, 1, 1}, {4, 4, 1, 1}, {4, 5, 1, 1},
              {5, 0, 1, 1}, {5, 1, 1, 1}, {5, 2, 1, 1}, {5, 3, 1, 1}, {5, 4, 1, 1}, {5, 5, 1, 1}}},
    };
    GridFixture f;
    // One grid runs through the layouts in ascending order, so spans left over from the layout
    // before would show up as wrong cells.
    for (const auto &[n, cells] : tables) {
        f.grid.SetShowWndNum(n);
        // A refused count would leave the previous layout in place, and comparing its cells would
        // only produce misleading failures.
        ASSERT_EQ(f.grid.GetShowWndNum(0), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(placedAt(f.grid, i), cells[size_t(i)]) << "layout " << n << ", window " << i;
    }
}

// Every other count from 0 to 64: columns = whole part of the square root,
// windows row by row; the shown ones visible, the rest hidden and unplaced.
TEST(GridLayout, EveryOtherCountFollowsTheSquareRule)
{
    // Both ends are included. Counts 9 to 15 all use 3 columns, since the root of 15 is still
    // below 4.
    struct Range
    {
        int from, to, columns;
    };
    const Range ranges[] = {{1, 3, 1},   {4, 8, 2},   {9, 15, 3},  {16, 24, 4},
                            {25, 35, 5}, {36, 48, 6}, {49, 63, 7}, {64, 64, 8}};
    const std::set<int> special = {5, 6, 8, 13, 20};
    GridFixture f;
    // Creates all 64 windows up front, so the inner loop can look at windows beyond the shown
    // count even for n = 1.
    f.grid.SetShowWndNum(64);
    for (const Range &r : ranges) {
        for (int n = r.from; n <= r.to; ++n) {
            if (special.count(n))
                continue;
            f.grid.SetShowWndNum(n);
            for (int i = 0; i < 64; ++i) {
                CVideoWidget *w = f.grid.page()->windows().at(i);
                if (i < n) {
                    // With n = 10 and 3 columns, window 7 belongs in row 7 / 3 = 2, column 7 % 3 =
                    // 1, and window 9 starts a fourth row.
                    EXPECT_EQ(placedAt(f.grid, i), (Placed{i / r.columns, i % r.columns, 1, 1}))
                        << "layout " << n << ", window " << i;
                    EXPECT_FALSE(w->isHidden()) << "layout " << n << ", window " << i;
                } else {
                    EXPECT_TRUE(w->isHidden()) << "layout " << n << ", window " << i;
                    EXPECT_EQ(placedAt(f.grid, i).row, -1) << "layout " << n << ", window " << i;
                }
            }
        }
    }
    f.grid.SetShowWndNum(0);
    EXPECT_EQ(f.grid.page()->gridLayout()->count(), 0);
    EXPECT_EQ(f.grid.createdCount(), 64) << "showing none keeps every window";
}

// No two windows share a cell; the square counts and the special layouts
// cover their whole rectangle.
TEST(GridLayout, CellsNeverOverlapAndFullLayoutsLeaveNoHole)
{
    // Counts for which a hole would be an error. Others may happen to be full too, such as 2 in a
    // single column, but are not checked for it.
    const std::set<int> full = {1, 4, 5, 6, 8, 9, 13, 16, 20, 25, 36, 49, 64};
    for (int n = 1; n <= 64; ++n) {
        // Counts the windows lying on each cell. A cell nobody covers has no entry, so the counts
        // reveal overlaps only; holes need the size check below.
        std::map<std::pair<int, int>, int> cover;
        int rows = 0, columns = 0;
        for (int i = 0; i < n; ++i) {
            const CVideoWindow::Cell c = CVideoWindow::cellOf(n, i);
            for (int r = c.row; r < c.row + c.rowSpan; ++r)
                for (int k = c.column; k < c.column + c.columnSpan; ++k)
                    ++cover[{r, k}];
            rows = std::max(rows, c.row + c.rowSpan);
            columns = std::max(columns, c.column + c.columnSpan);
        }
        for (const auto &[cell, count] : cover)
            EXPECT_EQ(count, 1) << "layout " << n << " cell " << cell.first << "," << cell.second;
        if (full.count(n)) {
            // Compares the covered cells with the bounding rectangle. Layout 5 covers 4 + 4 * 1 =
            // 8 cells in 2 rows of 4 columns.
            EXPECT_EQ(int(cover.size()), rows * columns) << "layout " << n << " has a hole";
        }
    }
}

// A handle is the native id of the window's frame, so making a window again would change it and
// strand whoever kept the old one. The test therefore records handles, ids, values and states
// before shrinking and compares them after growing back.
TEST(GridLayout, SwitchingSixteenFourSixteenKeepsWindowsHandlesAndBindings)
{
    GridFixture f;
    f.grid.SetShowWndNum(16);
    ASSERT_EQ(f.grid.createdCount(), 16);
    std::vector<void *> handles;
    std::vector<WId> frameIds;
    for (int i = 0; i < 16; ++i) {
        void *h = f.grid.GetWnd(i);
        ASSERT_NE(h, nullptr);
        handles.push_back(h);
        frameIds.push_back(f.grid.FindWnd(h)->frame()->winId());
        // A different value for each window, so that a mix-up shows: the number 7 in the low bits
        // and i from bit 24 up. Window 3 gets 50331648 + 7 = 50331655.
        f.grid.SetWndValue(h, 7 | (i << 24));
        // Odd windows become busy and even ones idle; the check after the switch expects the same
        // pattern.
        f.grid.SetWndStatus(h, i % 2);
    }
    const auto windowsBefore = f.grid.GetWndMap();

    f.grid.SetShowWndNum(4);
    EXPECT_EQ(f.grid.GetShowWndNum(0), 4);
    EXPECT_EQ(f.grid.createdCount(), 16);
    // Hidden windows must still be found by their handles.
    for (int i = 4; i < 16; ++i)
        EXPECT_TRUE(f.grid.FindWnd(handles[size_t(i)])->isHidden()) << "window " << i;

    f.grid.SetShowWndNum(16);
    EXPECT_EQ(f.grid.createdCount(), 16) << "no window is made again";
    EXPECT_EQ(f.grid.GetWndMap(), windowsBefore);
    for (int i = 0; i < 16; ++i) {
        void *h = f.grid.GetWnd(i);
        EXPECT_EQ(h, handles[size_t(i)]) << "window " << i;
        EXPECT_EQ(f.grid.FindWnd(h)->frame()->winId(), frameIds[size_t(i)]) << "window " << i;
        EXPECT_EQ(QWidget::find(WId(h)), static_cast<QWidget *>(f.grid.FindWnd(h)->frame())) << "window " << i;
        EXPECT_EQ(f.grid.GetWndValue(h), 7 | (i << 24)) << "window " << i;
        EXPECT_EQ(f.grid.FindWnd(h)->isBusy(), i % 2 == 1) << "window " << i;
        EXPECT_FALSE(f.grid.FindWnd(h)->isHidden()) << "window " << i;
    }
}

TEST(GridLayout, CountsOutsideTheRangeOrBeyondTheMaximumAreIgnored)
{
    struct Case
    {
        const char *name;
        int max;
        std::vector<int> counts;
        int shown, created;
    };
    // A count over the maximum is dropped, not cut down: with a maximum of 9, asking for 16 leaves
    // 4 shown and does not make 9. Zero is a valid count, so it hides everything yet keeps the 9
    // windows.
    const Case cases[] = {
        {"below 0", 64, {4, -1}, 4, 4},
        {"above 64", 64, {4, 65}, 4, 4},
        {"beyond the maximum as a whole", 9, {4, 16}, 4, 4},
        {"up to the maximum", 9, {4, 9}, 9, 9},
        {"one window at most", 1, {1, 4, 2}, 1, 1},
        {"zero keeps all", 64, {9, 0}, 0, 9},
    };
    for (const Case &c : cases) {
        // Each case needs a new grid, because windows already created would carry over into
        // createdCount.
        GridFixture f(0, c.max);
        for (int n : c.counts)
            f.grid.SetShowWndNum(n);
        EXPECT_EQ(f.grid.GetShowWndNum(0), c.shown) << c.name;
        EXPECT_EQ(f.grid.createdCount(), c.created) << c.name;
    }
}

TEST(GridLayout, KindsWithoutAWindowClassAreRefused)
{
    struct Case
    {
        int kind;
        bool accepted;
        const char *className;
    };
    const Case cases[] = {{0, true, "CMonitorWidget"},      {1, false, nullptr},
                          {2, true, "CPlayViewWidget"},     {3, true, "CPlayViewWidget"},
                          {4, true, "CPlayBackViewWidget"}, {5, true, "CMonitorWidget"},
                          {6, true, "CTourViewWidget"},     {7, false, nullptr}};
    for (const Case &c : cases) {
        // Built without the fixture, which ignores the result of Init and activates a window that
        // a refused kind does not have.
        CVideoWnd grid(nullptr);
        EXPECT_EQ(grid.Init(c.kind, 64, 6), c.accepted) << "kind " << c.kind;
        if (!c.accepted) {
            EXPECT_EQ(grid.page(), nullptr) << "kind " << c.kind;
            // After a refused Init there is no page, and a later count must be ignored rather than
            // create windows.
            grid.SetShowWndNum(4);
            EXPECT_EQ(grid.createdCount(), 0) << "kind " << c.kind;
            continue;
        }
        ASSERT_EQ(grid.createdCount(), 1) << "kind " << c.kind;
        // The meta-object names the actual class of the window, although FindWnd returns the base
        // type.
        EXPECT_STREQ(grid.FindWnd(grid.GetWnd(0))->metaObject()->className(), c.className) << "kind " << c.kind;
    }
}

// pageMode() is 0 for a layout of several windows, 1 for a one-window layout and 2 while one
// window is enlarged.
TEST(GridLayout, DoubleClickEnlargesOneWindowAndBringsTheLayoutBack)
{
    GridFixture f;
    f.grid.SetShowWndNum(4);
    CVideoWindow *page = f.grid.page();
    void *third = f.grid.GetWnd(2);
    f.grid.slot_dbWndClick(third);
    EXPECT_EQ(page->pageMode(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->windows().at(i)->isHidden(), i != 2) << "enlarged, window " << i;

    f.grid.ActiveNext();
    // The fixture made window 0 active; an ordinary step would have moved to window 1.
    EXPECT_EQ(f.grid.GetActiveWndIndex(), 0) << "no stepping while a window is enlarged";

    // The second double click names window 0 although window 2 is the enlarged one: any double
    // click in mode 2, as tried here, leads back to the layout.
    f.grid.slot_dbWndClick(f.grid.GetWnd(0));
    EXPECT_EQ(page->pageMode(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(page->windows().at(i)->isHidden()) << "back, window " << i;

    f.grid.SetShowWndNum(1);
    EXPECT_EQ(page->pageMode(), 1);
    f.grid.slot_dbWndClick(f.grid.GetWnd(0));
    EXPECT_EQ(page->pageMode(), 1) << "a one-window layout does not toggle";
}

TEST(GridLayout, ActiveNextWrapsAtTheShownCount)
{
    struct Case
    {
        const char *name;
        int shown, active, next;
    };
    const Case cases[] = {{"step", 4, 1, 2}, {"last wraps", 4, 3, 0}, {"beyond the shown count wraps", 4, 5, 0}};
    for (const Case &c : cases) {
        GridFixture f;
        // Nine windows first, so that window 5 exists and can be activated before the count
        // shrinks to 4.
        f.grid.SetShowWndNum(9);
        f.grid.SetActiveWnd(c.active);
        f.grid.SetShowWndNum(c.shown);
        f.grid.ActiveNext();
        // From 5 with 4 shown the next is 0. A plain remainder would give 6 % 4 = 2, which is not
        // wanted.
        EXPECT_EQ(f.grid.GetActiveWndIndex(), c.next) << c.name;
    }
}
