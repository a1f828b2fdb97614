// The batch upgrade page on the scripted library: the messages before a run,
// the select-all boxes, the ids handed to the library, and each reported
// state in the row of its device.
#include "CBatchUpgradeWidget.h"
#include "CItemProcessbarDelegate.h"
#include "CModelManager.h"
#include "ConfigPageHarness.h"
#include "FancyMessageBox.h"
#include "FixedText.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <memory>

namespace {

// Tests the batch upgrade page without a real device: the library's start call is replaced by a
// handler that records its arguments, and progress is fed in by calling the page's slot directly.
// The page and the tests work on one shared table model owned by CModelManager, where ticks are
// set and results are read. A run begins with Browse, ticks and Upgrade; the Upgrade button then
// stays disabled until a report for device -1 arrives. The fixture fills the table before it
// builds the page.
constexpr int Model = CBatchUpgradeWidget::ModelIndex;

class BatchUpgradeWidgetTest : public confharness::ConfigPageHarness
{
protected:
    // The base class comes first because it provides the script that receives the handler. The
    // seams are in place before a test builds its page.
    void SetUp() override
    {
        ConfigPageHarness::SetUp();
        script().handlers.StartDeviceBatchUpgrade = [this](const char *path, int, const int *ids, int count) {
            // The ids are copied into a list of their own, so the record does not depend on the
            // caller's array after the call.
            starts.append({QString::fromUtf8(path), QList<int>(ids, ids + count)});
            return startResult;
        };
        CBatchUpgradeWidget::Seams seams;
        // Reads the member at each click, so a test can change the answer between two uses of
        // Browse.
        seams.chooseUpgradeFile = [this](QWidget *) { return chosen; };
        CBatchUpgradeWidget::setSeams(seams);
    }
    void TearDown() override
    {
        // The page goes first, while the seams and the harness it was built on still exist.
        page.reset();
        CBatchUpgradeWidget::setSeams({});
        ConfigPageHarness::TearDown();
    }
    // Devices 1 to count in the client's upgrade table; device 1 is a DVR,
    // 2 an NVR, 3 an IPC, the rest DVRs.
    void setUpDevices() override {}
    void addDevices(int count)
    {
        for (int id = 1; id <= count; ++id) {
            // A reference to the host's own record, so device 4's cleared login handle is stored
            // there too. This must happen before the table is told about the device.
            Halvo_DeviceInfo &d = host().addDevice(id, id == 2 ? 1 : id == 3 ? 2 : 0, 1, 0);
            if (id == 4)
                d.LoginHandle = 0;
            CModelManager::Instance()->onDeviceAdded(d);
        }
    }
    // Call once per test: it adds devices from id 1 upwards, then shows the page and lets pending
    // events run.
    CBatchUpgradeWidget &makePage(int devices)
    {
        addDevices(devices);
        page = std::make_unique<CBatchUpgradeWidget>();
        page->resize(1000, 600);
        page->show();
        settle();
        return *page;
    }
    QStandardItemModel *model() const { return CModelManager::Instance()->getModel(Model); }
    // Finds the row through the device's item in the first column. Null means either that the
    // device has no row or that its cell was never filled.
    QStandardItem *rowItem(int device, int column) const
    {
        const QStandardItem *c0 = CModelManager::Instance()->findItem(Model, device);
        return c0 ? model()->item(c0->row(), column) : nullptr;
    }
    // The device must have a row, as the found item is used without a check.
    void tick(int device, bool on = true)
    {
        CModelManager::Instance()->findItem(Model, device)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    QList<Qt::CheckState> ticks() const
    {
        QList<Qt::CheckState> states;
        for (int r = 0; r < model()->rowCount(); ++r)
            states << model()->item(r, 0)->checkState();
        return states;
    }
    template <class W> W *child(const char *name) const { return page->findChild<W *>(name); }
    QToolButton *upgradeButton() const { return buttonByText(page.get(), "Upgrade"); }

    struct Start
    {
        QString path;
        QList<int> ids;
    };
    QList<Start> starts;
    // What the library's start call answers; a test sets it to -1 to play a refusal.
    int startResult = 1;
    QString chosen;
    std::unique_ptr<CBatchUpgradeWidget> page;
};

TEST_F(BatchUpgradeWidgetTest, TheFormAsBuilt)
{
    makePage(2);
    EXPECT_EQ(page->objectName(), "MainWidget_CBatchUpgradeWidget");
    for (const char *hidden : {"checkBoxSelectAllIPC", "checkBoxSelectAllDVR", "checkBoxSelectAllNVR", "label_2"})
        EXPECT_FALSE(child<QWidget>(hidden)->isVisible()) << hidden;
    EXPECT_FALSE(child<QLineEdit>("lineEditUpgradeFilePath")->isEnabled()) << "the path comes only from the dialog";
    auto *table = child<QTableView>("tableViewDeviceUpgrade");
    EXPECT_EQ(table->model(), model());
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    // The progress column needs this delegate, which draws the bar from the cell's value.
    EXPECT_NE(qobject_cast<CItemProcessbarDelegate *>(table->itemDelegateForColumn(5)), nullptr);
    EXPECT_EQ(model()->headerData(5, Qt::Horizontal).toString(), "Upgrade Progress");
    EXPECT_EQ(buttonByText(page.get(), "Browse")->objectName(), "CommonToolButton");
    EXPECT_EQ(upgradeButton()->objectName(), "CommonToolButton");
}

TEST_F(BatchUpgradeWidgetTest, PathAndSelectionMessages)
{
    // A slash and 255 letters make 256 characters, the longest path accepted here; one more is
    // refused.
    const QString longest = "/" + QString(255, 'f');
    const QString tooLong = longest + "x";
    struct Case
    {
        const char *name;
        QString chosen;     // what the file dialog answers ("" = cancelled)
        QList<int> ticked;  // devices ticked before "Upgrade"
        const char *toast;  // the message after Browse and Upgrade, "" none
        QString field;      // the path field afterwards
        QList<int> started; // the ids handed to the library, none when empty
    } cases[] = {
        {"no file chosen", "", {1, 2}, "Please select one upgrade file", "", {}},
        {"a path of 257 characters", tooLong, {1}, "Please select one upgrade file", "", {}},
        {"a file and no device", longest, {}, "Please select one device", longest, {}},
        {"a file and two devices", longest, {3, 1}, "", longest, {1, 3}},
    };
    // All cases share one page. The case that starts a run has to come last, because the button
    // stays disabled after it.
    makePage(4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the field also removes the path chosen in the previous case.
        child<QLineEdit>("lineEditUpgradeFilePath")->clear();
        // Sets each of the four rows on or off, so no tick is left over from the case before.
        for (int id = 1; id <= 4; ++id)
            tick(id, c.ticked.contains(id));
        starts.clear();
        FancyMessageBox::showMessage(QString());
        chosen = c.chosen;
        buttonByText(page.get(), "Browse")->click();
        if (c.chosen == tooLong) {
            // Checked before Upgrade is clicked, since that click brings a message of its own.
            EXPECT_EQ(lastToast(), "The upgrade file path is too long!");
        }
        upgradeButton()->click();
        EXPECT_EQ(lastToast(), QString(c.toast));
        EXPECT_EQ(child<QLineEdit>("lineEditUpgradeFilePath")->text(), c.field);
        if (c.started.isEmpty()) {
            EXPECT_TRUE(starts.isEmpty());
            EXPECT_TRUE(upgradeButton()->isEnabled());
        } else {
            ASSERT_EQ(starts.size(), 1);
            EXPECT_EQ(starts[0].path, longest);
            // Devices 3 and 1 were ticked, yet 1 comes first: the ids follow the table and not the
            // order of ticking.
            EXPECT_EQ(starts[0].ids, c.started) << "in row order";
            EXPECT_FALSE(upgradeButton()->isEnabled()) << "until the end marker";
        }
    }
    // A path that is too long leaves the chosen one in place.
    chosen = tooLong;
    buttonByText(page.get(), "Browse")->click();
    EXPECT_EQ(child<QLineEdit>("lineEditUpgradeFilePath")->text(), longest);
}

TEST_F(BatchUpgradeWidgetTest, ARefusedStartLeavesTheButtonUsable)
{
    makePage(2);
    // The start call is still made and recorded; only its answer differs from a normal run.
    startResult = -1;
    chosen = "/tmp/fw.bin";
    buttonByText(page.get(), "Browse")->click();
    tick(2);
    upgradeButton()->click();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(upgradeButton()->isEnabled()) << "no end marker follows a refused start";
}

TEST_F(BatchUpgradeWidgetTest, ARunTakesAtMost1024DevicesInRowOrder)
{
    // Six devices more than one run takes, so ids 1025 to 1030 must be left out even though they
    // are ticked.
    makePage(1030);
    chosen = "/tmp/fw.bin";
    buttonByText(page.get(), "Browse")->click();
    child<QCheckBox>("checkBoxSelectAll")->setChecked(true);
    upgradeButton()->click();
    ASSERT_EQ(starts.size(), 1);
    QList<int> first;
    for (int id = 1; id <= 1024; ++id)
        first << id;
    EXPECT_EQ(starts[0].ids, first);
    // The page's own record of the run is cut to the same limit as the list for the library.
    EXPECT_EQ(page->lastRun().size(), 1024);
}

TEST_F(BatchUpgradeWidgetTest, SelectAllTicksEveryRowAndTheTypeBoxesUntickTheOthers)
{
    makePage(4);
    auto *all = child<QCheckBox>("checkBoxSelectAll");
    auto *ipc = child<QCheckBox>("checkBoxSelectAllIPC");
    auto *nvr = child<QCheckBox>("checkBoxSelectAllNVR");
    const QList<Qt::CheckState> none(4, Qt::Unchecked), every(4, Qt::Checked);

    all->setChecked(true);
    EXPECT_EQ(ticks(), every) << "device 4 is not connected and is ticked too";
    // Unticking Select All directly clears the rows, in contrast to the end of this test, where a
    // type box unticks it and the rows stay.
    all->setChecked(false);
    EXPECT_EQ(ticks(), none);

    tick(2);
    EXPECT_FALSE(all->isChecked()) << "ticking a row by hand leaves Select All";
    // The type boxes are hidden on the form but still work when set from code.
    ipc->setChecked(true);
    nvr->setChecked(true);
    EXPECT_FALSE(ipc->isChecked()) << "one type box unticks the others";
    all->setChecked(true);
    EXPECT_FALSE(nvr->isChecked());
    EXPECT_EQ(ticks(), every);
    nvr->setChecked(true);
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(ticks(), every) << "the type boxes tick no rows, and unticking Select All through them neither";
}

TEST_F(BatchUpgradeWidgetTest, EachStateShowsInItsDevicesRow)
{
    // The order of the reports matters, because a row keeps what earlier reports left in it. The
    // value is ten times the percentage, so 40 gives 400. State 6 changes nothing: its 100 percent
    // leaves the 770 from state 5. Success ends at 1000, while a failure gives -1000 although its
    // percentage is 0.
    makePage(3);
    chosen = "/tmp/fw.bin";
    buttonByText(page.get(), "Browse")->click();
    tick(1);
    tick(2);
    upgradeButton()->click();
    ASSERT_FALSE(upgradeButton()->isEnabled());
    struct Case
    {
        int device, percent, state, error;
        const char *text;   // column 5 afterwards
        int value;          // its progress value
        const char *label;  // what the delegate writes over the bar
        const char *result; // column 6
        const char *toast;  // "" none
    } cases[] = {
        {1, 0, 2, -1, "Start Upgrade", 0, "Start Upgrade", "", ""},
        {1, 40, 4, 0, "SendData", 400, "SendData(40%)", "", ""},
        {1, 12, 3, 0, "Downloading", 120, "Downloading(12%)", "", ""},
        {1, 77, 5, 0, "Upgrading", 770, "Upgrading(77%)", "", ""},
        {1, 100, 6, 0, "Upgrading", 770, "Upgrading(77%)", "", ""},
        {1, 100, 1, 0, "Upgrade Success", 1000, "Upgrade Success(100%)", "", "Device:127.0.0.1 Upgrade Success"},
        {2, 0, 2, -1, "Start Upgrade", 0, "Start Upgrade", "", ""},
        {2, 0, 0, -1, "Upgrade Failed", -1000, "Upgrade Failed", "Device is not connected",
         "Device:127.0.0.2 Upgrade Failed"},
        {9, 50, 4, 0, nullptr, 0, nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " state " << c.state);
        FancyMessageBox::showMessage(QString());
        page->onUpdateDeviceBatchUpgradeProgress(c.device, 5, 2, c.percent, c.state, c.error);
        // Only the closing states 1 and 0 bring a message; the steps between them stay silent.
        EXPECT_EQ(lastToast(), QString(c.toast));
        if (!c.text)
            continue; // a device without a row
        QStandardItem *progress = rowItem(c.device, 5);
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->text(), c.text);
        EXPECT_EQ(progress->data(Qt::UserRole).toInt(), c.value);
        // The label adds the percentage again from the value, 770 giving (77%), while "Start
        // Upgrade" and "Upgrade Failed" stand without one.
        EXPECT_EQ(CItemProcessbarDelegate::label(progress->text(), c.value), c.label);
        EXPECT_EQ(rowItem(c.device, 6)->text(), c.result);
        // Still disabled after both devices have finished: their final states do not end the run.
        EXPECT_FALSE(upgradeButton()->isEnabled());
    }
    EXPECT_EQ(rowItem(3, 5), nullptr) << "a device outside the run keeps its empty cell";

    // A later success of the failed device empties its result.
    page->onUpdateDeviceBatchUpgradeProgress(2, 5, 2, 100, 1, 0);
    EXPECT_EQ(rowItem(2, 6)->text(), "");
    // Puts device 2 back into failure, so that its bar can be checked in the picture below.
    page->onUpdateDeviceBatchUpgradeProgress(2, 5, 2, 0, 0, -1);

    // The bars: a full one in red for the failure, green up to the value.
    auto *table = child<QTableView>("tableViewDeviceUpgrade");
    // Gives device 1 a bar of a quarter of the width, to be sampled on both sides of its end.
    page->onUpdateDeviceBatchUpgradeProgress(1, 5, 2, 25, 4, 0);
    settle();
    const QImage shot = table->viewport()->grab().toImage();
    // Maps a fraction from 0 to 1 to a pixel inside the device's progress cell, clear of its
    // borders. In a cell 105 wide, 0.5 lands 52 pixels from the left. The sample is taken 3 pixels
    // below the top edge.
    const auto colourAt = [&](int device, double fraction) {
        const QRect r = table->visualRect(model()->indexFromItem(rowItem(device, 5)));
        return shot.pixelColor(r.x() + 2 + int((r.width() - 5) * fraction), r.y() + 3);
    };
    EXPECT_EQ(colourAt(2, 0.02), QColor(Qt::red));
    EXPECT_EQ(colourAt(2, 0.97), QColor(Qt::red));
    EXPECT_EQ(colourAt(1, 0.02), QColor(Qt::green));
    // Halfway lies beyond the 25 percent, so the green must have ended there.
    EXPECT_NE(colourAt(1, 0.5), QColor(Qt::green));

    // Device -1 belongs to no row; it is the marker that the whole run is over.
    page->onUpdateDeviceBatchUpgradeProgress(-1, -1, 2, 0, 0, 0);
    EXPECT_TRUE(upgradeButton()->isEnabled()) << "the end marker ends the run";
}

TEST_F(BatchUpgradeWidgetTest, ResizingDividesTheColumns)
{
    makePage(1);
    auto *table = child<QTableView>("tableViewDeviceUpgrade");
    // The width the page takes up beside the table. Adding it to 790 gives the table exactly that
    // width, which the ASSERT confirms before the columns are compared.
    const int room = page->width() - table->width();
    page->resize(790 + room, 600);
    settle();
    ASSERT_EQ(table->width(), 790);
    // These six widths add up to 670, which leaves 120 of the 790 for the result column.
    const int expected[] = {30, 160, 120, 80, 80, 200};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(table->columnWidth(c), expected[c]) << "column " << c;
}

} // namespace
