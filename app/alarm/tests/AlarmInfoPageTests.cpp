/*
 * Drives the alarm information page from both ends: alarms enter the model manager through
 * onAlarmInfo, and clicks enter through the page's own buttons and table. The tests then check
 * list model 8 against the page's counter, which must agree on how many rows are still
 * unprocessed. Device names come from services the fixture sets before it asks for the manager,
 * and the page is built by each test itself.
 */
#include "AlarmTestSupport.h"
#include "CAlarmInfoWidget.h"
#include "CModelManager.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace alarmtest;

namespace {

class AlarmInfoPageTest : public AlarmFixture
{
protected:
    void SetUp() override
    {
        AlarmFixture::SetUp();
        DeviceModelServices services;
        services.getDeviceInfo = [](long device, Halvo_DeviceInfo *out) {
            if (device != 7)
                return 0;
            *out = Halvo_DeviceInfo{};
            std::strcpy(out->Name, "Recorder");
            return 1;
        };
        CModelManager::setServices(services);
        models = CModelManager::Instance();
    }
    void TearDown() override
    {
        // The page works on the manager's list, so it is destroyed while that list still exists.
        // The empty services then keep the lambda of SetUp out of later tests.
        page.reset();
        CModelManager::UnInstance();
        CModelManager::setServices(DeviceModelServices{});
        AlarmFixture::TearDown();
    }
    QStandardItemModel *list() const { return models->getModel(8); }
    QString status(int row) const { return list()->item(row, 1)->text(); }
    void doubleClick(int row, int column)
    {
        // As the view announces a double click on the cell.
        emit page->table()->doubleClicked(list()->index(row, column));
    }

    CModelManager *models = nullptr;
    std::unique_ptr<CAlarmInfoWidget> page;
};

TEST_F(AlarmInfoPageTest, CounterTogglesAndClearListFollowTheList)
{
    // i % 2 is both channel and state, so four rows begin a motion alarm and three end one. The
    // counter still expects 7/7, as ended alarms wait for processing too.
    for (int i = 0; i < 7; ++i)
        models->onAlarmInfo(alarmOf(7, i % 2, 2, i % 2));
    page = std::make_unique<CAlarmInfoWidget>();
    page->resize(1000, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    EXPECT_EQ(page->counter()->text(), "7/7");

    page->counter()->click();
    EXPECT_EQ(page->counter()->text(), "0/7");
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(status(r), "Processed") << r;

    // A double click on the status cell flips one row in either direction, and the counter moves
    // with it.
    doubleClick(2, 1);
    EXPECT_EQ(status(2), "Unprocess");
    EXPECT_EQ(page->counter()->text(), "1/7");
    doubleClick(3, 3); // the time cell is not a toggle
    EXPECT_EQ(status(3), "Processed");
    EXPECT_EQ(page->counter()->text(), "1/7");
    doubleClick(2, 1);
    EXPECT_EQ(status(2), "Processed");
    EXPECT_EQ(page->counter()->text(), "0/7");

    page->clearButton()->click();
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(page->counter()->text(), "0/0");
    // Row numbering starts again at 1 after the list was cleared.
    models->onAlarmInfo(alarmOf(7, 0, 1, 1));
    EXPECT_EQ(list()->item(0, 0)->text(), "1");
    EXPECT_EQ(list()->item(0, 2)->text(), "Exteranl Happen");
    EXPECT_EQ(page->counter()->text(), "1/1");
}

TEST_F(AlarmInfoPageTest, ColumnsShareThePageWidth)
{
    // The numbers agree with width - 110 shared out in whole pixels, a third to the status column
    // and a sixth to each of the others: 1110 leaves 1000, giving 333 and 166.
    const struct
    {
        int width;
        int status, other;
    } cases[] = {{1000, 296, 148}, {1110, 333, 166}, {800, 230, 115}};
    page = std::make_unique<CAlarmInfoWidget>();
    page->show();
    for (const auto &c : cases) {
        page->resize(c.width, 500);
        // Pending layout and resize events must run before the header is measured.
        QCoreApplication::processEvents();
        QHeaderView *header = page->table()->horizontalHeader();
        EXPECT_EQ(header->sectionSize(0), 40) << c.width;
        EXPECT_EQ(header->sectionSize(1), c.status) << c.width;
        for (int col = 2; col < 6; ++col)
            EXPECT_EQ(header->sectionSize(col), c.other) << c.width << " column " << col;
    }
}

} // namespace
