/*
 * Checks the widgets that show a wait and the table with a frozen column. The loading page and
 * table view cover themselves with an overlay, driven by the enabled state, by showing and hiding,
 * by signals and by upgrade reports; the tests read the overlay and the spinner after each step.
 * The freeze tests work on a main table and a second view of the same model that shows column 0
 * alone: they change one and look at the other. A further test covers the cell that lines up
 * buttons.
 */
#include "CItemOperationWidget.h"
#include "CLoadingTableView.h"
#include "CLoadingWidget.h"
#include "CSkinManager.h"
#include "FancyMessageBox.h"
#include "FreezeTableWidget.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(LoadingWidget, DisablingShowsTheRunningSpinnerOverTheWholePage)
{
    CSkinManager::loadSkin();
    CLoadingWidget page;
    page.resize(400, 300);
    page.show();
    // A movie that could not be loaded never runs, so the state checks below would say nothing
    // about the page.
    ASSERT_TRUE(page.spinnerMovie()->isValid());
    EXPECT_TRUE(page.overlay()->isVisible()) << "visible on the first show until the page has loaded";
    // Enabling first makes the next call a real change of state. QWidget sends its change event
    // only when the state differs.
    page.setEnabled(true);
    page.setEnabled(false);
    EXPECT_TRUE(page.overlay()->isVisible());
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::Running);
    EXPECT_EQ(page.overlay()->geometry(), page.rect());
    page.setEnabled(true);
    EXPECT_FALSE(page.overlay()->isVisible());
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::NotRunning);
    // The overlay is hidden at this point, yet it has to follow the new size, or the next load
    // would cover just a part of the page.
    page.resize(640, 480);
    EXPECT_EQ(page.overlay()->size(), QSize(640, 480));
}

TEST(LoadingWidget, SpinnerPlaysOnlyWhileALoadIsShownOnAVisiblePage)
{
    CSkinManager::loadSkin();
    CLoadingWidget page;
    page.resize(400, 300);
    ASSERT_TRUE(page.spinnerMovie()->isValid());
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::NotRunning) << "built, never shown";
    page.show();
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::Running) << "shown, the read outstanding";
    emit page.hideLoading(); // the read is answered
    EXPECT_FALSE(page.overlay()->isVisible());
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::NotRunning);
    page.hide();
    // The request outlasts the hidden time: the spinner stays still now and starts with the next
    // show(), without a second signal.
    emit page.showLoading();
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::NotRunning) << "a load on a hidden page";
    page.show();
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::Running);
    page.hide();
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::NotRunning) << "the page went away while loading";
    page.show();
    // An upgrade report uses the same overlay, but shows a progress bar in place of the spinner.
    page.showUpgradeProgress(7, 0, 0, 40, 3, 0);
    EXPECT_EQ(page.spinnerMovie()->state(), QMovie::NotRunning) << "the upgrade panel hides the spinner";

    // A widget starts out enabled, so unlike the page this view has no load to show when it first
    // appears.
    CLoadingTableView view(nullptr, 0, true);
    EXPECT_EQ(view.spinnerMovie()->state(), QMovie::NotRunning) << "a table view built, never shown";
    view.resize(300, 200);
    view.show();
    EXPECT_EQ(view.spinnerMovie()->state(), QMovie::NotRunning) << "an enabled table view has nothing to load";
}

TEST(LoadingWidget, UpgradeReportsDriveTheProgressPanelAndTheToast)
{
    CSkinManager::loadSkin();
    FancyMessageBox::init();
    // The lookup belongs to the class and not to one page, so it would outlast this test. It is
    // taken away again at the end.
    CLoadingWidget::setDeviceAddressLookup([](long id) { return id == 7 ? QString("127.0.0.7") : QString(); });
    CLoadingWidget page;
    page.resize(400, 300);
    page.show();
    // Ends the load of the first show, so the overlay seen next can come only from the upgrade
    // report.
    emit page.hideLoading();

    // The first argument is the device, the fourth the progress and the fifth the stage. As the
    // checks below show, stage 3 is downloading, 5 upgrading, 1 success and 0 failure, while 2
    // leaves the panel as it is.
    page.showUpgradeProgress(7, 0, 0, 40, 3, 0);
    EXPECT_TRUE(page.overlay()->isVisible());
    EXPECT_EQ(page.stageLabel()->text(), "Downloading");
    EXPECT_EQ(page.progressBar()->value(), 40);
    EXPECT_EQ(page.progressBar()->maximum(), 100);
    EXPECT_FALSE(page.spinnerLabel()->isVisible());

    page.showUpgradeProgress(7, 0, 0, 50, 5, 0);
    EXPECT_EQ(page.stageLabel()->text(), "Upgrading");
    // The range is 1 to 99 while upgrading, so a progress of 100 would lie outside it. The
    // download before ran up to 100.
    EXPECT_EQ(page.progressBar()->minimum(), 1);
    EXPECT_EQ(page.progressBar()->maximum(), 99);
    EXPECT_EQ(page.progressBar()->value(), 50);

    page.showUpgradeProgress(7, 0, 0, 0, 2, 0);
    EXPECT_EQ(page.stageLabel()->text(), "Upgrading") << "stage 2 changes nothing";
    EXPECT_TRUE(page.overlay()->isVisible());

    page.showUpgradeProgress(7, 0, 0, 100, 1, 0);
    EXPECT_FALSE(page.overlay()->isVisible());
    EXPECT_FALSE(page.progressBar()->isVisible());
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Device:127.0.0.7 Upgrade Success");

    // The lookup knows just device 7 and returns an empty string for 99. The message is still
    // shown, with nothing after "Device:".
    page.showUpgradeProgress(99, 0, 0, 0, 0, 0);
    EXPECT_EQ(FancyMessageBox::Instance()->text(), "Device: Upgrade Failed") << "unknown device: empty address";
    CLoadingWidget::setDeviceAddressLookup(nullptr);
}

TEST(LoadingTableView, ShowingFollowsTheEnabledState)
{
    CSkinManager::loadSkin();
    const struct
    {
        bool enabled;
        bool overlay;
    } cases[] = {{false, true}, {true, false}};
    for (const auto &c : cases) {
        CLoadingTableView view(nullptr, 0, true);
        // Set before the view is first shown, so the overlay has to be decided from the state at
        // that time and not from a later change.
        view.setEnabled(c.enabled);
        view.resize(300, 200);
        view.show();
        EXPECT_EQ(view.overlay()->isVisible(), c.overlay) << "enabled " << c.enabled;
        // The overlay has the size of the whole view, so it covers headers and scroll bars as well
        // as the cells.
        EXPECT_EQ(view.overlay()->size(), view.size());
        EXPECT_EQ(view.verticalScrollBar()->objectName(), "VerticalScrollBar");
        ASSERT_TRUE(view.spinnerMovie()->isValid());
    }
}

TEST(ItemOperationWidget, ButtonsStandSideBySideInTheOrderAdded)
{
    CItemOperationWidget cell;
    // A null widget must be skipped without leaving an empty item in the layout.
    cell.addOperationWidget(nullptr, -1);
    EXPECT_EQ(cell.layout()->count(), 0);
    QToolButton *buttons[3];
    for (auto &b : buttons) {
        // Created without a parent. The cell becomes the parent when the button is added, and so
        // deletes it.
        b = new QToolButton;
        b->setFixedSize(20, 20);
        cell.addOperationWidget(b, -1);
    }
    cell.show();
    EXPECT_EQ(cell.objectName(), "ItemOperationWidget");
    EXPECT_EQ(cell.value(), -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->parentWidget(), &cell) << i;
        EXPECT_EQ(cell.layout()->itemAt(i)->widget(), buttons[i]) << i;
    }
    // The buttons are 20 wide and start at 0, 20 and 40, so the layout has neither a margin nor a
    // gap.
    EXPECT_EQ(buttons[1]->x(), buttons[0]->x() + 20);
    EXPECT_EQ(buttons[2]->x(), buttons[1]->x() + 20);
    EXPECT_EQ(buttons[0]->x(), 0);
}

// Fills the model with texts such as "3,1" for row 3, column 1. The parent given owns the model,
// and the model owns its items.
QStandardItemModel *makeModel(int rows, int columns, QObject *parent)
{
    auto *model = new QStandardItemModel(rows, columns, parent);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            model->setItem(r, c, new QStandardItem(QString("%1,%2").arg(r).arg(c)));
    return model;
}

// Eight columns of 100 and 50 rows in a table of 300 by 200 leave room to scroll in both
// directions.
class FreezeTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = makeModel(50, 8, &table);
        // The second argument links the two views, so that widths, heights and scrolling are
        // passed on as they change. It is false in the test further down that works without these
        // links.
        table.setTableModel(model, true);
        table.resize(300, 200);
        // Sections exist only once the model is set, so the widths come after it.
        for (int c = 0; c < 8; ++c)
            table.setColumnWidth(c, 100);
        table.show();
        frozen = table.frozenView();
    }
    FreezeTableWidget table{nullptr, 0, true};
    QStandardItemModel *model = nullptr;
    QTableView *frozen = nullptr;
};

TEST_F(FreezeTable, FrozenViewCoversColumnZeroOnly)
{
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->objectName(), "TableFrozen");
    EXPECT_FALSE(frozen->isColumnHidden(0));
    for (int c = 1; c < 8; ++c)
        EXPECT_TRUE(frozen->isColumnHidden(c)) << c;
    // The frozen view starts right of the row header and inside the frame. Its height takes in the
    // column header, so that its own header lines up with the one of the table.
    EXPECT_EQ(frozen->geometry(), QRect(table.verticalHeader()->width() + table.frameWidth(), table.frameWidth(), 100,
                                        table.viewport()->height() + table.horizontalHeader()->height()));
    EXPECT_EQ(frozen->selectionModel(), table.selectionModel()) << "one selection for both";
    EXPECT_EQ(frozen->focusPolicy(), Qt::NoFocus);
}

TEST_F(FreezeTable, ColumnZeroWidthAndRowHeightsFollow)
{
    table.setColumnWidth(0, 140);
    EXPECT_EQ(frozen->columnWidth(0), 140);
    EXPECT_EQ(frozen->width(), 140);
    table.setColumnWidth(1, 60);
    EXPECT_EQ(frozen->width(), 140) << "other columns do not move the frozen one";
    table.setRowHeight(3, 44);
    EXPECT_EQ(frozen->rowHeight(3), 44);
    // Row 10 is new to both views, and the later append changes the model once more. The height
    // given in between must survive that in the frozen view.
    model->insertRow(10);
    table.setRowHeight(10, 33);
    model->appendRow(new QStandardItem("new"));
    EXPECT_EQ(frozen->rowHeight(10), 33);
}

TEST_F(FreezeTable, VerticalScrollingGoesBothWays)
{
    // With 50 rows a value of 120 is possible only if the bars count pixels and not rows. Both
    // views have to use the same unit, or equal values would show different rows.
    table.verticalScrollBar()->setValue(120);
    EXPECT_EQ(frozen->verticalScrollBar()->value(), 120);
    frozen->verticalScrollBar()->setValue(40);
    EXPECT_EQ(table.verticalScrollBar()->value(), 40);
    table.horizontalScrollBar()->setValue(150);
    EXPECT_EQ(frozen->x(), table.verticalHeader()->width() + table.frameWidth()) << "column 0 stays in place";
}

TEST_F(FreezeTable, LeftArrowScrollsACellOutFromUnderTheFrozenColumn)
{
    table.setFocus();
    table.horizontalScrollBar()->setValue(150);
    table.setCurrentIndex(model->index(0, 3));
    // Read after setCurrentIndex(), which may itself scroll to bring the cell into view.
    const int before = table.horizontalScrollBar()->value();
    QTest::keyClick(&table, Qt::Key_Left); // to column 2, fully visible right of the frozen column?
    QTest::keyClick(&table, Qt::Key_Left); // to column 1, partly under it
    ASSERT_EQ(table.currentIndex().column(), 1);
    const int left = table.visualRect(table.currentIndex()).left();
    // Column 1 starts at 100 and the frozen column is 100 wide, so the bar has to go back to about
    // 0 before the cell is clear of it. One pixel of overlap is allowed.
    EXPECT_GE(left, frozen->columnWidth(0) - 1) << "the cell shows next to the frozen column";
    EXPECT_LT(table.horizontalScrollBar()->value(), before);
    const int atColumnOne = table.horizontalScrollBar()->value();
    QTest::keyClick(&table, Qt::Key_Left);
    EXPECT_EQ(table.currentIndex().column(), 0);
    // Column 0 shows in the frozen view wherever the table is scrolled to, so there is nothing to
    // bring into view.
    EXPECT_EQ(table.horizontalScrollBar()->value(), atColumnOne) << "moving into column 0 does not scroll";
}

TEST(FreezeTableSetup, WithoutSignalsOnlyShowAndResizeKeepStep)
{
    FreezeTableWidget table(nullptr, 0, true);
    auto *model = makeModel(5, 3, &table);
    table.setTableModel(model, false);
    table.resize(300, 200);
    table.show();
    ASSERT_TRUE(table.frozenView()->isVisible());
    table.setColumnWidth(0, 150);
    // Without the links a new width stays unknown to the frozen view until the next resize.
    EXPECT_NE(table.frozenView()->columnWidth(0), 150);
    table.resize(320, 220);
    EXPECT_EQ(table.frozenView()->width(), 150) << "a resize sizes it to column 0 again";
}

TEST(FreezeTableSetup, SecondModelReplacesTheFirstWithoutDoublingLinks)
{
    FreezeTableWidget table(nullptr, 0, true);
    auto *a = makeModel(5, 3, &table);
    // This model has six columns where the first has three. Columns 3 to 5 are new with it, so the
    // frozen view has to hide its columns again for the second model.
    auto *b = makeModel(7, 6, &table);
    table.setTableModel(a, true);
    table.setTableModel(b, true);
    table.resize(300, 200);
    table.show();
    EXPECT_EQ(table.frozenView()->model(), b);
    for (int c = 1; c < 6; ++c)
        EXPECT_TRUE(table.frozenView()->isColumnHidden(c)) << c;
    int calls = 0;
    QObject::connect(table.frozenView()->verticalScrollBar(), &QScrollBar::valueChanged, [&] { ++calls; });
    table.verticalScrollBar()->setValue(10);
    EXPECT_EQ(calls, 1);
}

} // namespace
