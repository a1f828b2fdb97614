// The channel mode page over the facade and the real library with the
// simulated hybrid recorder: its modes in the table, another mode chosen,
// saved and read back.
#include "CChannelModeConfig.h"
#include "CDeviceConfigWidget.h"
#include "FleetPage.h"

#include <QLabel>
#include <QStandardItemModel>

#include <gtest/gtest.h>

// Checks that a channel mode chosen in the table survives a save. It compares the page as first
// read with the expected modes, clicks another row, applies it and reopens the page to see the new
// choice.
TEST(ChannelModeFleet, ListsTheRecordersModesAndSavesTheChosenOne)
{
    FleetWindow fleet;
    ASSERT_TRUE(fleet.start("127.0.0.12", "Demo DVR", -1));
    CDeviceConfigWidget &window = *fleet.window;
    {
        CChannelModeConfig *page = reopenPage<CChannelModeConfig>(window, 41);
        ASSERT_TRUE(page && page->readSucceeded());
        QStandardItemModel *m = page->model();
        // Fatal on failure, because the checks below dereference items up to row 2.
        ASSERT_EQ(m->rowCount(), 3);
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->horizontalHeaderItem(c)->text();
        EXPECT_EQ(titles, QStringList({" ", "AHDH", "AHDM", " ", "1080P", "4M"}));
        EXPECT_EQ(m->item(0, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(m->item(2, 5)->text(), "8");
        EXPECT_EQ(page->findChild<QLabel *>("labelPlsybackNum")->text(), "4");

        // A click on a cell in column 2 is enough to choose the mode of row 1.
        page->onClickedDevicesTable(m->index(1, 2));
        EXPECT_EQ(page->findChild<QLabel *>("labelPlaybackDefaultNum")->text(), "2");
        clickAndSettle(window, page, "OK");

        // m came from the page before the save, so the checks from here on ask the reopened page
        // for its model.
        page = reopenPage<CChannelModeConfig>(window, 41);
        ASSERT_TRUE(page && page->readSucceeded());
        EXPECT_EQ(page->model()->item(1, 0)->checkState(), Qt::Checked);
        EXPECT_EQ(page->model()->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(page->selectedMode(), 1);
    }
}
