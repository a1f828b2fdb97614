// Placement of the flow layout: positions for a table of item sizes and
// widths, hidden items, unset spacing, margins and heights for widths.
#include "FlowLayout.h"

#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A widget whose size hint is fixed, so that positions follow from the table.
class Box : public QWidget
{
public:
    Box(QSize hint, QWidget *parent) : QWidget(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint / 2; }

private:
    QSize m_hint;
};

struct PlaceCase
{
    const char *name;
    int margin;
    int hSpace;
    int vSpace;
    std::vector<QSize> sizes;
    std::vector<int> hidden; // indexes hidden before the layout runs
    int width;               // of the whole rectangle, margins included
    std::vector<QPoint> positions;
    int height;
};

class FlowLayoutPlacement : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(FlowLayoutPlacement, PlacesItemsInRows)
{
    const PlaceCase &c = GetParam();
    QWidget host;
    auto *layout = new FlowLayout(&host, c.margin, c.hSpace, c.vSpace);
    std::vector<Box *> boxes;
    for (const QSize &s : c.sizes) {
        boxes.push_back(new Box(s, &host));
        layout->addWidget(boxes.back());
    }
    for (int i : c.hidden)
        boxes[size_t(i)]->hide();
    EXPECT_EQ(layout->heightForWidth(c.width), c.height);
    // heightForWidth moves nothing; setGeometry does.
    layout->setGeometry(QRect(0, 0, c.width, c.height));
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (std::find(c.hidden.begin(), c.hidden.end(), int(i)) != c.hidden.end())
            continue;
        EXPECT_EQ(boxes[i]->geometry().topLeft(), c.positions[i]) << "item " << i;
        EXPECT_EQ(boxes[i]->geometry().size(), c.sizes[i]) << "item " << i << " keeps its size hint";
    }
}

const QSize w50(50, 20);

const PlaceCase kPlaceCases[] = {
    // Right edges at 50, 110, 170 in an effective width of 170: one row.
    {"three_fit_exactly", 0, 10, 5, {w50, w50, w50}, {}, 170, {{0, 0}, {60, 0}, {120, 0}}, 20},
    // One pixel less and the third starts the second row.
    {"third_wraps", 0, 10, 5, {w50, w50, w50}, {}, 169, {{0, 0}, {60, 0}, {0, 25}}, 45},
    // Margins shrink the rectangle on every side and add to the height.
    {"margins", 7, 10, 5, {w50, w50, w50}, {}, 184, {{7, 7}, {67, 7}, {127, 7}}, 34},
    {"margins_wrap", 7, 10, 5, {w50, w50, w50}, {}, 183, {{7, 7}, {67, 7}, {7, 32}}, 59},
    // The first item stays in the first row however wide it is; the next
    // one then starts a row of its own.
    {"wide_first", 0, 10, 5, {QSize(300, 30), w50}, {}, 100, {{0, 0}, {0, 35}}, 55},
    // Rows are as high as their highest item.
    {"row_height",
     0,
     4,
     6,
     {QSize(40, 10), QSize(40, 30), QSize(40, 12), QSize(40, 8)},
     {},
     90,
     {{0, 0}, {44, 0}, {0, 36}, {44, 36}},
     48},
    // A hidden item has no size but still takes its spacing in the row.
    {"hidden_item", 0, 10, 5, {w50, w50, w50}, {1}, 130, {{0, 0}, {0, 0}, {70, 0}}, 20},
    {"zero_spacing", 0, 0, 0, {w50, w50, w50}, {}, 100, {{0, 0}, {50, 0}, {0, 20}}, 40},
};

INSTANTIATE_TEST_SUITE_P(Table, FlowLayoutPlacement, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase> &i) { return std::string(i.param.name); });

TEST(FlowLayout, EmptyLayoutIsAsHighAsItsMargins)
{
    QWidget host;
    FlowLayout layout(&host, 9, 4, 4);
    EXPECT_EQ(layout.heightForWidth(300), 18);
    EXPECT_TRUE(layout.hasHeightForWidth());
    EXPECT_EQ(layout.expandingDirections(), Qt::Orientations());
}

TEST(FlowLayout, EachExtraRowAddsARowHeightAndTheVerticalSpacing)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 0, 10, 8);
    for (int i = 0; i < 6; ++i)
        layout->addWidget(new Box(QSize(50, 20), &host));
    // 6 per row, 3, 2 and 1 per row.
    EXPECT_EQ(layout->heightForWidth(350), 20);
    EXPECT_EQ(layout->heightForWidth(170), 20 + 28);
    EXPECT_EQ(layout->heightForWidth(110), 20 + 2 * 28);
    EXPECT_EQ(layout->heightForWidth(50), 20 + 5 * 28);
}

TEST(FlowLayout, UnsetSpacingComesFromTheParentAndTheStyle)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 0);
    const int hMetric = host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host);
    const int vMetric = host.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &host);
    EXPECT_EQ(layout->horizontalSpacing(), hMetric);
    EXPECT_EQ(layout->verticalSpacing(), vMetric);
    FlowLayout orphan;
    EXPECT_EQ(orphan.horizontalSpacing(), -1);
}

TEST(FlowLayout, MinimumSizeIsTheLargestItemMinimumPlusMargins)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 5, 3, 3);
    layout->addWidget(new Box(QSize(80, 10), &host)); // minimum 40 x 5
    layout->addWidget(new Box(QSize(20, 60), &host)); // minimum 10 x 30
    EXPECT_EQ(layout->minimumSize(), QSize(40 + 10, 30 + 10));
    EXPECT_EQ(layout->sizeHint(), layout->minimumSize());
}

TEST(FlowLayout, TakeAtHandsItemsOverAndIgnoresBadIndexes)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 0, 1, 1);
    auto *a = new QPushButton(&host);
    auto *b = new QPushButton(&host);
    layout->addWidget(a);
    layout->addWidget(b);
    EXPECT_EQ(layout->count(), 2);
    EXPECT_EQ(layout->itemAt(2), nullptr);
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->takeAt(5), nullptr);
    QLayoutItem *first = layout->takeAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widget(), a);
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(layout->itemAt(0)->widget(), b);
    delete first;
}

} // namespace
