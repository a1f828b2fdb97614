// The encode pages' fixed tables: resolutions for both standards, the
// budget fit, and the Remote Preview bit rates.
#include "EncodeResolutionTable.h"
#include "PreviewBitRateTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(EncodeResolutionTable, OnlySixRowsDependOnTheStandard)
{
    // Walks the whole table under both standards. The two arrays run in parallel, so hit -
    // changing picks the expected count: row 10 is found at index 5 and must have 445440 pixels.
    // D1 falls from 405504 to 337920, that is by 480/576.
    const EncodeResolutionTable pal(false), ntsc(true);
    const int changing[] = {0, 1, 2, 3, 4, 10};
    const int64_t ntscPixels[] = {337920, 168960, 168960, 84480, 21120, 445440};
    for (int r = 0; r < EncodeResolutionTable::Count; ++r) {
        const int *hit = std::find(std::begin(changing), std::end(changing), r);
        if (hit == std::end(changing))
            EXPECT_EQ(pal.pixels(r), ntsc.pixels(r)) << EncodeResolutionTable::name(r);
        else
            EXPECT_EQ(ntsc.pixels(r), ntscPixels[hit - changing]) << EncodeResolutionTable::name(r);
    }
    EXPECT_EQ(pal.pixels(0), 405504);
    // Rows outside 0 to 31 give 0 pixels instead of reading past the table.
    EXPECT_EQ(pal.pixels(32), 0);
    EXPECT_EQ(pal.pixels(-1), 0);
    EXPECT_STREQ(EncodeResolutionTable::name(31), "4K_N");
}

// The two results are separate. The rate is the budget divided by the pixels of the given row, up
// to the cap, and the row is the largest one a single frame of which fits. For row 0 and 1000000
// the rate is 1000000 / 405504 = 2 and the row is 11, although two frames of row 11 would not fit.
TEST(EncodeResolutionTable, FitToBudgetTable)
{
    struct Case
    {
        const char *name;
        bool ntsc;
        int r, fps;
        int64_t budget;
        int cap;
        int wantR, wantFps;
    };
    // Among rows with equal pixels the given one stays, otherwise the lower index wins: 202752
    // gives row 1 from row 4, but row 2 stays when it was given. A budget of 0 or less means no
    // limit, and one below the given resolution sets both results to -1.
    const Case cases[] = {
        {"no budget changes nothing", false, 11, 20, 0, 25, 11, 20},
        {"a negative budget changes nothing", false, 11, 20, -5, 25, 11, 20},
        {"below the resolution fits nothing", false, 14, 25, 2073599, 25, -1, -1},
        {"exactly one frame", false, 14, 25, 2073600, 25, 14, 1},
        {"PAL caps at 25", false, 3, 1, 101376LL * 100, 25, 24, 25},
        {"NTSC caps at 30", true, 3, 1, 84480LL * 100, 30, 22, 30},
        {"largest row within the budget", false, 0, 1, 1000000, 25, 11, 2},
        {"2.5M wins the tie over 5M_N", false, 3, 1, 2635776, 25, 16, 25},
        {"the given 5M_N keeps the tie", false, 30, 1, 2635776 + 10, 25, 30, 1},
        {"HD1 before BCIF", false, 4, 1, 202752, 25, 1, 8},
        {"the given BCIF keeps the tie", false, 2, 1, 202752, 25, 2, 1},
        {"SVCD before NHD", false, 8, 1, 230400, 25, 7, 11},
        {"an index outside the table stays", false, 40, 3, 1000000, 25, 40, 3},
    };
    for (const Case &c : cases) {
        const EncodeResolutionTable t(c.ntsc);
        // fitToBudget() changes its first two arguments in place, so it works on copies of the
        // constant case.
        int r = c.r, fps = c.fps;
        t.fitToBudget(r, fps, c.budget, c.cap);
        EXPECT_EQ(r, c.wantR) << c.name;
        EXPECT_EQ(fps, c.wantFps) << c.name;
    }
}

TEST(PreviewBitRateTable, TableChoiceAndCells)
{
    using T = PreviewBitRateTable;
    struct Case
    {
        const char *name;
        bool a, b, h265;
        int resolution, quality, want;
    };
    // The choice goes A, then B, then H.265, then the default table. H.265 takes 65 percent of the
    // default and drops the fraction, 1536 x 65 / 100 = 998, except in rows of its own. Valid
    // cells have quality 1 to 6 and resolution 0 to 31; anything else gives 0.
    const Case cases[] = {
        {"default D1 Good", false, false, false, 0, 4, 1536},
        {"A wins over B and H.265", true, true, true, 0, 4, 1152},
        {"A from 1080N on is 0", true, false, false, 19, 6, 0},
        {"A leaves rows it does not name", true, false, false, 1, 1, 384},
        {"B over H.265: 720P", false, true, true, 11, 6, 6096},
        {"B empties 4K", false, true, false, 24, 3, 0},
        {"B keeps WSVGA", false, true, false, 26, 2, 1536},
        {"H.265 at 65 percent", false, false, true, 0, 4, 998},
        {"H.265 truncates", false, false, true, 15, 1, 765},
        {"H.265 own row NHD", false, false, true, 27, 6, 1327},
        {"H.265 own row 4K_N", false, false, true, 31, 3, 2665},
        {"quality 0 has no cell", false, false, false, 0, 0, 0},
        {"quality 7 has no cell", false, false, false, 0, 7, 0},
        {"resolution 32 has no cell", false, false, false, 32, 3, 0},
        {"resolution -1 has no cell", false, false, false, -1, 3, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(T::value(T::choose(c.a, c.b, c.h265), c.resolution, c.quality), c.want) << c.name;
}

TEST(PreviewBitRateTable, RateForFrameRateAndInterval)
{
    struct Case
    {
        int value, interval, fps, cap, want;
    };
    // The rate is (fps x interval + 9) x value / (cap x interval + 9) in whole numbers. The stored
    // rate is not held to the cap: (60 + 9) x 1536 / 59 = 1796. With interval -5 the divisor is
    // -125 + 9 = -116, so the result is 0.
    const Case cases[] = {
        {1536, 2, 25, 25, 1536}, // the full frame rate gives the table value
        {1536, 2, 12, 25, 859},  // (24 + 9) x 1536 / 59
        {1536, 0, 3, 25, 1536},  // without I-frames the frame rate does not count
        {64, 1, 1, 30, 16},      // (1 + 9) x 64 / 39
        {1536, 2, 30, 25, 1796}, // a stored rate above the list is computed as stored
        {1000, -5, 1, 25, 0},    // a divisor of 0 or less gives 0
    };
    for (const Case &c : cases)
        EXPECT_EQ(PreviewBitRateTable::bitRate(c.value, c.interval, c.fps, c.cap), c.want)
            << c.value << " " << c.interval << " " << c.fps;
}

} // namespace
