// The live-view page's opening of channels over a scripted library.
#include "CDisplayWidget.h"
#include "CRealPlayWidget.h"
#include "DisplayDraw.h"
#include "LiveCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Opens
{
    std::vector<std::string> calls;
    double memory = 100;
    std::vector<QString> toasts;

    LiveCalls table()
    {
        LiveCalls c;
        c.stopPreview = [this](int d, int ch) {
            return calls.push_back("stop " + std::to_string(d) + "/" + std::to_string(ch)), 1;
        };
        c.startPreview = [this](int d, int w, int ch, int s) {
            return calls.push_back("start " + std::to_string(d) + "/" + std::to_string(ch) + " in " +
                                   std::to_string(w) + " stream " + std::to_string(s)),
                   1;
        };
        c.memoryUsageMb = [this] { return memory; };
        c.toast = [this](const QString &t) { toasts.push_back(t); };
        return c;
    }
};

class RealPlayPageTest : public ::testing::Test
{
protected:
    void SetUp() override { setLiveCalls(opens.table()); }
    void TearDown() override { resetLiveCalls(); }
    Opens opens;
};

} // namespace

TEST_F(RealPlayPageTest, QuickOpensLandInTheirOwnWindowsAndTheirMotionAreasToo)
{
    CRealPlayWidget page(nullptr, 1); // windows 64..127
    page.onRealPlay(7, 0, 1, 1);
    page.onRealPlay(7, 1, 1, 1);
    EXPECT_EQ(opens.calls, (std::vector<std::string>{"stop 7/0", "start 7/0 in 64 stream 1", "stop 7/1",
                                                     "start 7/1 in 65 stream 1"}));
    EXPECT_EQ(page.currentWnd(), 66);

    // The replies come back in the other order: each finds its window.
    page.onMotionArea(7, 1, 1, false, true, 2, 2, {0b01, 0});
    page.onMotionArea(7, 0, 1, false, true, 2, 2, {0b11, 0b11});
    QRect first, second;
    ASSERT_TRUE(page.display()->drawState().overlay(0, &first));
    ASSERT_TRUE(page.display()->drawState().overlay(1, &second));
    EXPECT_EQ(first, QRect(0, 0, 8192, 8192));
    EXPECT_EQ(second, QRect(0, 0, 4096, 4096));
    EXPECT_FALSE(page.display()->drawState().overlay(2, nullptr));

    page.onMotionArea(9, 0, 1, false, true, 2, 2, {1, 1});
    EXPECT_FALSE(page.display()->drawState().overlay(2, nullptr)) << "a channel the page did not open";
}

TEST_F(RealPlayPageTest, ShortMemoryRefusesToOpen)
{
    struct Case
    {
        double memory;
        bool opens;
    };
    for (const Case &c : {Case{1150, true}, Case{1150.5, false}, Case{4000, false}}) {
        CRealPlayWidget page(nullptr, 0);
        opens.calls.clear();
        opens.toasts.clear();
        opens.memory = c.memory;
        page.onRealPlay(3, 0, 0, 1);
        EXPECT_EQ(!opens.calls.empty(), c.opens) << c.memory << " MB";
        EXPECT_EQ(opens.toasts.empty(), c.opens) << c.memory << " MB";
        if (!c.opens) {
            EXPECT_EQ(opens.toasts.front(), "Memory Not Enough !");
        }
    }
}

TEST(MotionOverlay, SetCellsGiveTheRectangle)
{
    struct Case
    {
        const char *name;
        int rows, columns;
        std::vector<uint32_t> masks;
        QRect expected;
    };
    const Case cases[] = {
        {"no cell set", 3, 3, {0, 0, 0}, QRect(0, 0, 0, 0)},
        {"all of 3x3, last cells take the rest", 3, 3, {7, 7, 7}, QRect(0, 0, 8192, 8192)},
        {"middle cell", 3, 3, {0, 2, 0}, QRect(2730, 2730, 2730, 2730)},
        {"last column and row", 3, 3, {0, 0, 4}, QRect(5460, 5460, 2732, 2732)},
        {"width from the first row, height from the first column", 2, 4, {0b0110, 0b0010}, QRect(2048, 0, 4096, 8192)},
        {"more rows than the grid holds", 40, 1, std::vector<uint32_t>(40, 1), QRect(0, 0, 8192, 8192)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CRealPlayWidget::motionOverlay(c.rows, c.columns, c.masks), c.expected) << c.name;
}
