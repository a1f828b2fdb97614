// The record schedule and disk pages over the facade and the real library
// with a simulated DVR: the device's own settings and disks shown, an edit
// of the week kept by the device byte for byte, and a partition that the
// page shows after its re-read, with the restart left to the user.
#include "CDeviceConfigWidget.h"
#include "CDeviceTreeWidget.h"
#include "CDiskConfig.h"
#include "CDiskPartitionWidget.h"
#include "CMessageBox.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "CSnapScheduleConfig.h"
#include "DevSimFleet.h"
#include "FleetFacade.h"
#include "RecordBytes.h"
#include "SimulatedGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Each test opens one configuration page through the device tree and the function selector, edits
// its widgets, saves, and reads the result back from devsim::Fleet or from the refilled page. The
// fixture keeps the simulated grid, the window and a message box hook that stands in for the user,
// answering with a fixed button index and collecting the questions. Reads and writes finish some
// time after the click that starts them, so tests poll with SimulatedGrid::waitFor for up to 8
// seconds before they compare. Records are checked against a copy of what the page read, with just
// the edited bytes patched.
constexpr char Address[] = "127.0.0.12"; // "Demo DVR"
constexpr int RecordBase = 2000;

// Looks the id up by address on each call, and gives 0 when the fleet has no device there.
int fleetId()
{
    for (const devsim::Device &d : devsim::Fleet::instance().devices())
        if (d.address == QLatin1String(Address))
            return d.id;
    return 0;
}

// Works on a copy of the device. A type and channel without an entry gives an empty array, which
// is why tests can wait for a save by comparing the size with the full record length.
QByteArray stored(int type, int channel)
{
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    return d.configs.value({RecordBase + type, channel});
}

// Matches the caption exactly and sees tool buttons only. Callers click the result directly, so
// the page must have a QToolButton with that text.
QToolButton *button(QWidget *page, const char *text)
{
    for (QToolButton *b : page->findChildren<QToolButton *>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

class StorageFleet : public ::testing::Test
{
protected:
    // The device is added before the facade starts, and the message box hook is in place before
    // the window exists, so a box raised while the window is set up is already answered by the
    // test.
    void SetUp() override
    {
        live = std::make_unique<SimulatedGrid>();
        ASSERT_TRUE(live->addDevice(Address, 34567, "Demo DVR", 10000));
        fleetfacade::start();
        CMessageBox::setExecHook([this](CMessageBox &box) {
            questions.append(box.textLabel()->text());
            return answer;
        });
        window = std::make_unique<CDeviceConfigWidget>();
        window->resize(1200, 800);
        window->show();
    }
    // Takes things down with the window first, while the facade and the grid it talks to are still
    // there. The hook captures this fixture and must be cleared before the fixture goes away.
    void TearDown() override
    {
        window.reset();
        CMessageBox::setExecHook(nullptr);
        fleetfacade::detach();
        live.reset();
        fleetfacade::stop();
    }
    // A page left over from an earlier call is sent back to the main panel first. The channel is
    // chosen before the function, as the page is opened for the channel bound at that moment; -1
    // selects the device as a whole. The wait may run out and the cast may give null, so callers
    // assert both the page and readSucceeded().
    template <typename Page> Page *open(int function, int channel)
    {
        if (QWidget *shown = window->page(function); shown && shown->isVisible())
            emit static_cast<CConfigPageBase *>(shown)->returnToMainPanel();
        emit window->deviceTree()->channelClicked(live->deviceId(), channel);
        window->onFunctionSelected(function);
        auto *page = qobject_cast<Page *>(window->page(function));
        if (page)
            SimulatedGrid::waitFor([&] { return page->readSucceeded(); }, 8000);
        return page;
    }

    std::unique_ptr<SimulatedGrid> live;
    std::unique_ptr<CDeviceConfigWidget> window;
    QStringList questions;
    int answer = 0;
};

TEST_F(StorageFleet, TheRecordScheduleReachesTheDeviceAndKeepsEverythingElse)
{
    auto *page = open<CRecordConfig>(31, 1);
    ASSERT_TRUE(page && page->readSucceeded());
    // The device records all day on every day: one "All days" week whose
    // end of the day shows as 23:59.
    EXPECT_EQ(page->findChild<QComboBox *>("comboBoxWeek")->currentText(), "All days");
    EXPECT_EQ(page->findChild<QTimeEdit *>("timeEditEndTime1")->text(), "23:59");
    EXPECT_EQ(page->findChild<QLineEdit *>("lineEditRecordLen")->text(), "60");
    EXPECT_TRUE(page->findChild<QLabel *>("labelAlarm")->isVisibleTo(page));
    EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxEnableUSB")->isVisibleTo(page));
    EXPECT_FALSE(page->findChild<QCheckBox *>("checkBoxEnableSD")->isVisibleTo(page));

    // A deep copy taken before any edit: the page's buffer may change under the edits, and this is
    // the reference for every byte that must survive.
    const QByteArray before(page->configBuffer(), CRecordConfig::Length);
    page->findChild<QLineEdit *>("lineEditRecordLen")->setText("30");
    page->findChild<QComboBox *>("comboBoxWeek")->setCurrentIndex(2); // into all days, then Tuesday
    page->findChild<QTimeEdit *>("timeEditBeginTime1")->setTime(QTime(6, 30));
    button(page, "Apply")->click();
    // Nothing is stored for this channel until the first save arrives, so reaching the full size
    // marks the write as done.
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return stored(37, 1).size() == CRecordConfig::Length; }, 8000));
    const QByteArray after = stored(37, 1);
    EXPECT_EQ(get32(after, 16), 30);
    // Tuesday is day 2, so its first section starts at 24 + 168 * 2 = 360. The begin hour is at
    // 364 and the begin minute at 368.
    EXPECT_EQ(get32(after, 24 + 168 * 2 + 4), 6);
    EXPECT_EQ(get32(after, 24 + 168 * 2 + 8), 30);
    // Every other byte as the device had it: the ends go back as 24:00.
    QByteArray expected = before;
    std::memcpy(expected.data() + 16, after.constData() + 16, 4);
    // Eight bytes cover the begin hour and minute together. The end that follows is left as read,
    // so an end saved as 23:59 instead of 24:00 would fail the comparison.
    std::memcpy(expected.data() + 24 + 168 * 2 + 4, after.constData() + 24 + 168 * 2 + 4, 8);
    EXPECT_EQ(after.toHex(), expected.toHex());
    EXPECT_TRUE(stored(37, 0).isEmpty()) << "only the bound channel is written";
}

TEST_F(StorageFleet, TheSnapshotScheduleReachesTheDevice)
{
    auto *page = open<CSnapConfig>(32, 2);
    ASSERT_TRUE(page && page->readSucceeded());
    auto *preSnap = page->findChild<QLineEdit *>("lineEditPreRecord");
    EXPECT_EQ(preSnap->text(), "1");
    EXPECT_TRUE(page->findChild<QRadioButton *>("radioButtonAuto")->isChecked());
    EXPECT_TRUE(page->findChild<QCheckBox *>("checkBoxDetect1")->isChecked());
    const QByteArray before(page->configBuffer(), CSnapConfig::Length);
    // The page caps the field even when the text is set by code: 9 becomes 3, and 3 is what must
    // be saved.
    preSnap->setText("9");
    EXPECT_EQ(preSnap->text(), "3");
    page->findChild<QRadioButton *>("radioButtonClosed")->click();
    button(page, "OK")->click();
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return stored(38, 2).size() == CSnapConfig::Length; }, 8000));
    const QByteArray after = stored(38, 2);
    // The int at offset 0 takes the capped 3 and the int at offset 8 takes 0 for the closed mode.
    // Everything else, including the detect settings, must return as read.
    QByteArray expected = before;
    const int32_t three = 3, closed = 0;
    std::memcpy(expected.data(), &three, 4);
    std::memcpy(expected.data() + 8, &closed, 4);
    EXPECT_EQ(after.toHex(), expected.toHex());
}

TEST_F(StorageFleet, TimedSnapshotsOfOneChannelReachTheDevice)
{
    auto *page = open<CSnapScheduleConfig>(52, 1);
    ASSERT_TRUE(page && page->readSucceeded());
    EXPECT_TRUE(page->findChild<QRadioButton *>("radioButtonClose")->isChecked());
    const QByteArray before(page->configBuffer(), CSnapScheduleConfig::Length);
    page->findChild<QRadioButton *>("radioButtonUploading")->click();
    page->findChild<QCheckBox *>("checkBoxUpFtp")->setChecked(true);
    page->findChild<QTimeEdit *>("timeEdit")->setTime(QTime(7, 45, 30));
    page->onAddClicked();
    // Apply is a QPushButton on this page, which button() would not find.
    for (QPushButton *b : page->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Apply"))
            b->click();
    ASSERT_TRUE(SimulatedGrid::waitFor([] { return stored(252, 1).size() == CSnapScheduleConfig::Length; }, 8000));
    const QByteArray after = stored(252, 1);
    // The record holds one block per channel, so channel 1 starts one block in. Its first timed
    // entry begins 20 bytes into the block, with hour, minute and second at 16, 20 and 24 within
    // the entry.
    constexpr int block = CSnapScheduleConfig::BlockSize;
    EXPECT_EQ(get32(after, block), 1);
    EXPECT_EQ(get32(after, block + 4), 1);
    EXPECT_EQ(get32(after, block + 20 + 16), 7);
    EXPECT_EQ(get32(after, block + 20 + 20), 45);
    EXPECT_EQ(get32(after, block + 20 + 24), 30);
    EXPECT_EQ(after.at(block + 20 + 32), 1);
    EXPECT_EQ(after.at(block + 20 + 33), 0);
    EXPECT_EQ(get32(after, block + 16), 60) << "the storage interval goes back as the device had it";
    // Only channel 1's block changed.
    EXPECT_EQ(after.left(block).toHex(), before.left(block).toHex());
    // Compared as a single bool, so a failure prints true or false and not the long remainder of
    // the record.
    EXPECT_EQ(after.mid(2 * block) == before.mid(2 * block), true);
}

TEST_F(StorageFleet, APartitionShowsOnThePageAfterItsReRead)
{
    auto *page = open<CDiskConfig>(30, -1);
    ASSERT_TRUE(page && page->readSucceeded());
    // The model is fetched once and read again after the partition, so the page has to refill this
    // same model and not replace it.
    QAbstractItemModel *model = page->findChild<QTableView *>("tableViewDisk")->model();
    auto cellText = [&](int r, int c) { return model->index(r, c).data().toString(); };
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(cellText(1, 0), "1-1");
    EXPECT_EQ(cellText(1, 3), "1853.02GB");
    EXPECT_EQ(cellText(2, 1), "Snapshot");
    EXPECT_EQ(cellText(2, 3), "10.00GB");
    EXPECT_EQ(cellText(3, 0), "2-1");
    EXPECT_EQ(cellText(3, 1), "Read Only");
    EXPECT_EQ(cellText(3, 2), "Error");
    EXPECT_EQ(cellText(1, 5), "2026-12-01 00:00:00");

    page->onClickedTableViewDisk(model->index(1, 0));
    // Queued before the click because the dialog runs its own event loop inside it; the timer
    // fires in that loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<CDiskPartitionWidget *>(QApplication::activeModalWidget())) {
            d->findChild<QLineEdit *>("lineEditPicturePartition")->setText("20480");
            d->onBtnOK();
        }
    });
    answer = 0; // Yes to the partition, then No to the restart
    int asked = 0;
    // Replaces the fixture's hook so that answers go by order: the first question gets 0 and later
    // ones get 1. It refers to locals of this test, and TearDown removes it.
    CMessageBox::setExecHook([&](CMessageBox &box) {
        questions.append(box.textLabel()->text());
        return asked++ == 0 ? 0 : 1;
    });
    button(page, "Partition")->click();
    // The second question comes only after the device has answered the save, so it has to be
    // waited for.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return questions.size() == 2; }, 8000));
    EXPECT_EQ(questions[1], "Partition success,Need to reboot! [Demo DVR] Whether to restart immediately?");
    // The disk keeps its total: 1853.02 + 10.00 GB before, and with 20480 MB given to snapshots
    // 1843.02 + 20.00 GB after.
    ASSERT_TRUE(SimulatedGrid::waitFor([&] { return cellText(1, 3) == "1843.02GB"; }, 8000))
        << cellText(1, 3).toStdString();
    EXPECT_EQ(cellText(2, 1), "Snapshot");
    EXPECT_EQ(cellText(2, 3), "20.00GB");
    EXPECT_EQ(cellText(2, 4), "20.00GB");
    EXPECT_EQ(cellText(3, 1), "Read Only") << "the other disk is untouched";
    devsim::Device d;
    devsim::Fleet::instance().device(fleetId(), &d);
    EXPECT_FALSE(d.rebooting) << "no restart without the user's Yes";
}

} // namespace
