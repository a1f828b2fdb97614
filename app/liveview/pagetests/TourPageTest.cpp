// The tour page over the real facade: tiles in their cells after adds and
// removals, removal while a tour runs, opening a tile in the dialog, Save
// And Continue adding a tile, and the layout miniature.
#include "CDeviceTreeWidget.h"
#include "CTourConfigWidget.h"
#include "CTourNodeWidget.h"
#include "CTourNodeWnd.h"
#include "CTourProjectConfig.h"
#include "CVToolBtnPanel.h"
#include "TourFixture.h"
#include "ui_CTourProjectConfig.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>; // grid row, column

// Spans are read only because getItemPosition fills them in too, and are then dropped. A widget
// the layout does not hold gives {-1, -1}, which cannot be mistaken for a real cell.
Cell cellOf(QGridLayout *grid, QWidget *w)
{
    int row = -1, column = -1, rows = 0, columns = 0;
    const int at = grid->indexOf(w);
    if (at < 0)
        return {-1, -1};
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    return {row, column};
}

// Where the k-th tile and, with n tiles, the add button belong.
Cell tileCell(int k)
{
    // Tiles take the even grid rows, six to a row, which leaves the odd rows to the add button: k
    // = 7 gives {2, 1}.
    return {2 * (k / 6), k % 6};
}

Cell addCell(int n)
{
    // The same column the next tile would take, one row below it: n = 5 gives {1, 5}, and a full
    // row of n = 6 moves the button on to {3, 0}.
    return {2 * (n / 6) + 1, n % 6};
}

class TourPageTest : public tourtest::TourFixture
{
protected:
    // The tiles' cells in ascending index order.
    static std::vector<Cell> tileCells(CTourConfigWidget &page)
    {
        std::vector<Cell> out;
        for (CTourNodeWidget *tile : page.tiles())
            out.push_back(cellOf(page.tileGrid(), tile));
        return out;
    }
};

TEST_F(TourPageTest, StoredToursFillRowsOfSixWithTheAddButtonInTheFirstFreeCell)
{
    // The counts cover an empty page, a row with one cell left, a full row, the first tile of a
    // second row and the start of a third, where n = 13 puts the last tile at {4, 0} and the
    // button at {5, 1}.
    for (int n : {0, 1, 5, 6, 7, 13}) {
        SCOPED_TRACE(n);
        // Only the tours go; nextIndex keeps counting. The five tours of the third round therefore
        // have indexes 2 to 6, which shows that a cell follows from a tile's place in the order
        // and not from its index.
        tours.clear();
        for (int k = 0; k < n; ++k)
            storeTour("t", 20, 4);
        // Built after the tours are stored, because the tiles are expected as soon as the
        // constructor returns.
        CTourConfigWidget page(nullptr);
        ASSERT_EQ(int(page.tiles().size()), n);
        std::vector<Cell> expected;
        for (int k = 0; k < n; ++k)
            expected.push_back(tileCell(k));
        EXPECT_EQ(tileCells(page), expected);
        // Before the first tile the button waits in a far column; the empty
        // columns before it take no room, so it still shows at the top left.
        EXPECT_EQ(cellOf(page.tileGrid(), page.addButton()), (n ? addCell(n) : Cell{1, 499}));
    }
}

TEST_F(TourPageTest, ATileReadsNameAndStayTimeAndDrawsItsLayout)
{
    storeTour("Project 1", 20, 9);
    storeTour("Lobby", 5, 1);
    CTourConfigWidget page(nullptr);
    // Indexes count from 1, so the first stored tour is found under 1. A missing key gives null,
    // which has to stop the test before the pointer is used.
    CTourNodeWidget *first = page.tiles().value(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->caption()->text().toStdString(), "Project 1--Stay 20 S");
    EXPECT_EQ(first->miniature()->wndNum(), 9);
    EXPECT_EQ(page.tiles().value(2)->caption()->text().toStdString(), "Lobby--Stay 5 S");
}

TEST_F(TourPageTest, RemovalMovesTheRestIntoIndexOrderUnlessATourRunsOrTheLibraryRefuses)
{
    for (const char *name : {"a", "b", "c"})
        storeTour(name, 20, 4);
    CTourConfigWidget page(nullptr);

    // IsTouring now answers 1. The click may only end in the toast, with both the tile and the
    // stored tour left in place.
    touring = true;
    page.tiles().value(1)->closeButton()->click();
    EXPECT_EQ(shown, std::vector<std::string>{"please stop tour first"});
    EXPECT_EQ(page.tiles().size(), 3);
    EXPECT_EQ(tours.size(), 3u);

    touring = false;
    // RemoveTourProject now returns 0. The tile has to stay, since the library still holds its
    // tour.
    refuseStore = true;
    page.tiles().value(1)->closeButton()->click();
    EXPECT_EQ(page.tiles().size(), 3);

    refuseStore = false;
    // Asked first, as a device removal is: No and Escape keep the tour.
    for (int no : {1, -1}) {
        // Emptied in each round so that the comparison sees the one question this click asks.
        questions.clear();
        answer = no;
        page.tiles().value(1)->closeButton()->click();
        EXPECT_EQ(questions, std::vector<std::string>{"Are you sure to remove the tour?"}) << no;
        EXPECT_EQ(page.tiles().size(), 3) << no;
        EXPECT_EQ(tours.size(), 3u) << no;
    }
    // 0 is the answer that confirms the removal.
    answer = 0;
    // Fetched before the click, because tiles() no longer has it afterwards. The pointer is still
    // used further down, so the page must not delete the widget within the click itself.
    CTourNodeWidget *removed = page.tiles().value(1);
    removed->closeButton()->click();
    EXPECT_EQ(tours.count(1), 0u);
    // The remaining tours keep their indexes 2 and 3; only their cells move up.
    EXPECT_EQ(page.tiles().keys(), (QList<int>{2, 3}));
    EXPECT_EQ(tileCells(page), (std::vector<Cell>{tileCell(0), tileCell(1)}));
    EXPECT_EQ(cellOf(page.tileGrid(), page.addButton()), addCell(2));
    EXPECT_EQ(page.tileGrid()->indexOf(removed), -1);
    // The page is never shown here, so isVisible() would be false for any tile. isVisibleTo()
    // tells whether this one would appear along with the page.
    EXPECT_FALSE(removed->isVisibleTo(&page));

    // A removal announced for an index without a tile changes nothing.
    emit facade()->projectRemoved(99);
    EXPECT_EQ(page.tiles().keys(), (QList<int>{2, 3}));
}

TEST_F(TourPageTest, ClickingAMiniatureOpensTheDialogOnThatTourAndSavingRefreshesTheTile)
{
    // Both tours have window 0 bound to channel 0 of this device. Save refuses a project without a
    // bound camera, so the click on Save below depends on that binding.
    addDevice(7, 1, "Gate", 8);
    storeTour("a", 20, 4, 7, 1);
    const int index = storeTour("b", 20, 4, 7, 1);
    CTourConfigWidget page(nullptr);
    page.tiles().value(index)->miniature()->click();
    CTourProjectConfig *dlg = page.dialog();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->currentIndex(), index);
    EXPECT_EQ(dlg->form()->m_leName->text().toStdString(), "b");

    // Choosing nine windows also sets the stay time to 9 x 5 = 45 seconds, which is where the new
    // caption gets its number without anything being typed.
    emit dlg->findChild<CVToolBtnPanel *>()->changeWindowMode(9);
    dlg->form()->m_leName->setText("Hall");
    dlg->form()->m_btnSave->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(page.tiles().value(index)->caption()->text().toStdString(), "Hall--Stay 45 S");
    EXPECT_EQ(page.tiles().value(index)->miniature()->wndNum(), 9);
    // The edited tour's tile is updated under its old index, and no further tile is added.
    EXPECT_EQ(page.tiles().size(), 2);
}

TEST_F(TourPageTest, SaveAndContinueAddsATileAndOpensTheNextNewProject)
{
    addDevice(7, 1, "Gate", 8);
    // Six stored tours fill the first row and make the proposed name "Project 7". The tile added
    // below then opens the next row at {2, 0}, with the button at {3, 1}.
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        storeTour(name, 20, 4);
    CTourConfigWidget page(nullptr);
    page.addButton()->click();
    CTourProjectConfig *dlg = page.dialog();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->form()->m_leName->text().toStdString(), "Project 7");
    // Binds channel 0 to the first window, without which the save would be refused.
    emit dlg->deviceTree()->realPlay(7, 0, 0, 0);
    dlg->form()->m_btnContinue->click();

    ASSERT_EQ(page.tiles().size(), 7);
    // The newest tour has the highest index and so comes last.
    CTourNodeWidget *added = page.tiles().last();
    EXPECT_EQ(added->index(), 7);
    EXPECT_EQ(added->caption()->text().toStdString(), "Project 7--Stay 20 S");
    EXPECT_EQ(cellOf(page.tileGrid(), added), tileCell(6));
    EXPECT_EQ(cellOf(page.tileGrid(), page.addButton()), addCell(7));

    // After the save the dialog stays open on a fresh project: no index yet, a name counted from
    // the seven tours now stored, and no trace of the binding just saved.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->currentIndex(), -1);
    EXPECT_EQ(dlg->form()->m_leName->text().toStdString(), "Project 8");
    EXPECT_EQ(dlg->form()->m_leStayTime->text().toStdString(), "20");
    EXPECT_EQ(dlg->windowText(0).toStdString(), "Unbinding Channel");
}

// The miniature's lines are white on grey where the layout puts them.
TEST(TourNodeWnd, DrawsTheLinesOfItsLayout)
{
    // Sample points for one layout: the white ones lie on a dividing line, the grey ones inside a
    // window.
    struct Case
    {
        int windows;
        std::vector<QPoint> white;
        std::vector<QPoint> grey;
    };
    // 150 x 115: thirds at x 50/100, y 38/76; quarters at x 37/75/112, y 28/57/86.
    const Case cases[] = {
        {1, {}, {{50, 38}, {75, 57}, {10, 10}}},
        {4, {{75, 20}, {20, 57}}, {{50, 38}, {10, 10}}},
        {9, {{50, 10}, {100, 10}, {10, 38}, {10, 76}}, {{75, 57}, {20, 20}}},
        {6, {{100, 10}, {120, 38}, {10, 76}, {50, 100}}, {{20, 38}, {50, 20}}},
        {8, {{112, 10}, {130, 28}, {130, 57}, {10, 86}, {37, 100}}, {{20, 28}, {37, 20}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windows);
        CTourNodeWnd wnd(nullptr);
        // Takes away the button's own background and border, so that the sampled pixels come from
        // the widget's drawing.
        wnd.setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;}"));
        // The points above are worked out for exactly this size with whole-number division, 150 /
        // 4 = 37 for instance. Another size needs other points.
        wnd.resize(150, 115);
        wnd.setWndNum(c.windows);
        // The image starts uninitialised, so rendering has to paint every sampled pixel.
        QImage image(wnd.size(), QImage::Format_RGB32);
        wnd.render(&image);
        // With six windows, the large one covers two thirds of each side: (20, 38) and (50, 20)
        // lie inside it and stay grey, while (120, 38) is on the line between two small windows to
        // its right.
        for (const QPoint &p : c.white)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::white)) << p.x() << "," << p.y();
        for (const QPoint &p : c.grey)
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::gray)) << p.x() << "," << p.y();
    }
}

} // namespace
