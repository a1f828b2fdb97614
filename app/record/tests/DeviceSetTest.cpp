// The plan's "Device Set" tab over the real library and the simulated fleet:
// channels added by double click and by drops, the refusals, removal and
// Save, checked against selvane.db as the sqlite3 tool reads it.
#include "RecordFleet.h"

#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CScrollArea.h"
#include "CSelvaneDeviceSetItem.h"
#include "CSelvaneDeviceSetWidget.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QToolButton>

namespace {

constexpr int ChannelKind = 2;

// Gives each test a new tab over a store whose 36 slots have been emptied. The helpers act on the
// tab through its signals, events and buttons, and read the result back both from the tiles and
// from the database, so a test can tell what is shown from what is stored.
class DeviceSet : public RecordFleet
{
protected:
    void SetUp() override
    {
        RecordFleet::SetUp();
        // The store's slots left by an earlier test of this process.
        for (int slot = 1; slot <= 36; ++slot) {
            Halvo_SelvaneDeviceInfo empty{};
            empty.ID = slot;
            // -1 in both fields marks a slot as free; planned() leaves such rows out by asking for
            // DeviceID>0.
            empty.DeviceID = -1;
            empty.RecordChannel = -1;
            facade->addSelvaneDevice(empty);
        }
        // Built only after the slots are cleared, because showing the tab reads its tiles from the
        // store.
        tab = std::make_unique<CSelvaneDeviceSetWidget>();
        tab->resize(1000, 700);
        tab->show();
    }
    void TearDown() override
    {
        // The tab goes first, while everything the base fixture set up for it still exists.
        tab.reset();
        RecordFleet::TearDown();
    }

    // Searches the tree depth first. The owner is compared as well as the number, since channel
    // numbers repeat from device to device; an invalid index means the channel was not found.
    QModelIndex channelIndex(int channel) const
    {
        QAbstractItemModel *model = tab->tree()->tree()->view()->model();
        std::function<QModelIndex(const QModelIndex &)> find = [&](const QModelIndex &parent) -> QModelIndex {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                const QModelIndex i = model->index(r, 0, parent);
                if (i.data(DeviceRole::Kind).toInt() == ChannelKind && i.data(DeviceRole::Owner).toInt() == dvr &&
                    i.data(DeviceRole::Id).toInt() == channel)
                    return i;
                const QModelIndex below = find(i);
                if (below.isValid())
                    return below;
            }
            return {};
        };
        return find(QModelIndex());
    }
    // Emits the view's signal directly, so the row need not be expanded or visible. A failed
    // assertion here leaves only this helper, and the test itself runs on.
    void doubleClick(int channel)
    {
        const QModelIndex index = channelIndex(channel);
        ASSERT_TRUE(index.isValid()) << "channel " << channel << " in the tree";
        emit tab->tree()->tree()->view()->doubleClicked(index);
    }
    // A drop of the tree's drag data on the tile area; answers whether the
    // area took the drag in.
    bool drop(const QByteArray &data)
    {
        QMimeData mime;
        mime.setData(CScrollArea::MimeFormat, data);
        QWidget *viewport = tab->scrollArea()->viewport();
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers before it returns, so the events and the mime data can live on the
        // stack. The drop is sent even when the enter was refused, which puts bad data through the
        // drop handler as well.
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent event(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
        EXPECT_EQ(event.dropAction(), Qt::IgnoreAction) << "the tree keeps what was dragged";
        return enter.isAccepted();
    }
    QStringList tileTexts() const
    {
        QStringList texts;
        for (const CSelvaneDeviceSetItem *tile : tab->tiles())
            texts << tile->nameLabel()->text();
        return texts;
    }
    QString channelName(int channel) const { return CModelManager::Instance()->channelDisplayName(dvr, channel); }
    QString planned() const
    {
        return sql("SELECT ID,DeviceID,RecordChannel FROM Devices WHERE DeviceID>0 ORDER BY ID");
    }
    // Matches a line of the sqlite3 tool's output, with columns joined by "|": slot 2, device 7,
    // channel 0 would be "2|7|0". Tests join several with newlines to compare with planned().
    QString row(int slot, int channel) const { return QStringLiteral("%1|%2|%3").arg(slot).arg(dvr).arg(channel); }
    void removeTile(int channel)
    {
        // Leaves the loop right at the click, because removing a tile may change the list being
        // walked.
        for (CSelvaneDeviceSetItem *tile : tab->tiles())
            if (tile->deviceInfo().RecordChannel == channel)
                return tile->closeButton()->click();
        ADD_FAILURE() << "no tile for channel " << channel;
    }
    void storeTimes(int channel, int start)
    {
        Halvo_SelvaneTimeInfo plan{};
        plan.DeviceID = int(dvr);
        plan.Channel = channel;
        // One period a day, from start to the day's last second (24 * 3600 - 1); the remaining
        // periods stay zero.
        for (SelvaneDayPlan &day : plan.Days)
            day.Periods[0] = {4, start, 86399};
        ASSERT_EQ(facade->addSelvaneTime(&plan), 1);
    }
    QString timesOf(int channel) const
    {
        return sql(QStringLiteral("SELECT COUNT(*) FROM Time WHERE DeviceID=%1 AND Channel=%2").arg(dvr).arg(channel));
    }

    std::unique_ptr<CSelvaneDeviceSetWidget> tab;
};

TEST_F(DeviceSet, DoubleClickAndDropAddChannelsThatTheStoreHoldsInTileOrder)
{
    doubleClick(0);
    EXPECT_TRUE(drop(QByteArray::number(qlonglong(dvr)) + "_2"));
    ASSERT_EQ(tab->tiles().size(), 2) << toast().toStdString();
    EXPECT_EQ(tileTexts(), QStringList({"Demo DVR:" + channelName(0), "Demo DVR:" + channelName(2)}));
    EXPECT_EQ(planned(), row(1, 0) + "\n" + row(2, 2));
    // Name, address and port are the device's own. The test sets no record lengths or stream type,
    // so 10, 60 and 0 are what adding alone stores.
    EXPECT_EQ(sql("SELECT Name,Address,Port,RecordLen,AlarmRecordLen,StreamType FROM Devices WHERE ID=2"),
              "Demo DVR|127.0.0.12|34567|10|60|0");

    // The next showing reads the tiles back from the store.
    tab->hide();
    tab->show();
    EXPECT_EQ(tileTexts(), QStringList({"Demo DVR:" + channelName(0), "Demo DVR:" + channelName(2)}));
}

TEST_F(DeviceSet, RefusedAddsShowTheirReasonAndChangeNothing)
{
    doubleClick(1);
    ASSERT_EQ(tab->tiles().size(), 1);
    // Read only for its group, so that the offline device can be added to the same one.
    Halvo_DeviceInfo known{};
    ASSERT_EQ(facade->getDeviceInfo(int(dvr), &known), 1);
    // Added, but no device answers there: it never logs in.
    const int offline = Halvo_Client_AddDeviceByIP("127.0.0.99", 34567, "tirbo", "", HalvoVendor_Korvel, "Offline NVR",
                                                   known.GroupID, 0, 0, 0);
    ASSERT_GT(offline, 0);
    const struct
    {
        const char *name;
        std::function<void()> add;
        const char *toast;
    } cases[] = {
        {"the same channel again", [&] { doubleClick(1); }, "This device's id has added."},
        {"dropped again", [&] { drop(QByteArray::number(qlonglong(dvr)) + "_1"); }, "This device's id has added."},
        {"a device not logged in", [&] { tab->onAddDevicePlanByDrag(offline, 0); },
         "Device is  not login,.And can not add."},
        {"a device the library does not know", [&] { drop("999_0"); }, "Device is not existing."},
    };
    for (const auto &c : cases) {
        // Several cases expect the same text, so without this a case that showed nothing would
        // pass on the toast of the one before.
        clearToast();
        c.add();
        EXPECT_EQ(toast(), c.toast) << c.name;
        EXPECT_EQ(tab->tiles().size(), 1) << c.name;
    }
    EXPECT_EQ(planned(), row(1, 1));
}

TEST_F(DeviceSet, ThirtySixPlannedChannelsTakeNoMore)
{
    for (int slot = 1; slot <= 36; ++slot) {
        Halvo_SelvaneDeviceInfo entry{};
        entry.ID = slot;
        // Ids 1001 to 1036 are written straight to the store, past the tab, which learns of them
        // only at the next showing. The last query counts the real device alone, so 0 means the
        // refused channel left no row.
        entry.DeviceID = 1000 + slot;
        entry.RecordChannel = 0;
        FixedText::write(entry.Name, "Stored");
        ASSERT_EQ(facade->addSelvaneDevice(entry), 1);
    }
    tab->hide();
    tab->show();
    ASSERT_EQ(tab->tiles().size(), 36);
    doubleClick(0);
    EXPECT_EQ(toast(), "Max record plan channel number.");
    EXPECT_EQ(tab->tiles().size(), 36);
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM Devices WHERE DeviceID=%1").arg(dvr)), "0");
}

TEST_F(DeviceSet, AWholeDeviceIsAddedChannelByChannelOnlyAfterYes)
{
    answer = 1; // "No"
    drop(QByteArray::number(qlonglong(dvr)) + "_-1");
    EXPECT_EQ(asked, QStringList({"Do you want to add all channel of this device?"}));
    EXPECT_TRUE(tab->tiles().isEmpty());

    doubleClick(2);
    answer = 0; // "Yes"
    // Channel -1 asks for the whole device. Channel 2 already holds slot 1, so its turn is refused
    // with the toast but does not end the run: channels 0, 1 and 3 take slots 2, 3 and 4.
    drop(QByteArray::number(qlonglong(dvr)) + "_-1");
    // Channel 2 was planned already: the others follow it in channel order.
    EXPECT_EQ(toast(), "This device's id has added.");
    EXPECT_EQ(planned(), row(1, 2) + "\n" + row(2, 0) + "\n" + row(3, 1) + "\n" + row(4, 3));
}

// Covers a missing separator and an empty or non-numeric part on either side. Such a drop is
// silent, unlike "999_0", which parses and is then refused with a reason.
TEST_F(DeviceSet, DragDataThatIsNotTwoNumbersIsIgnored)
{
    for (const char *data : {"", "12", "abc_1", "12_x", "_", "12_"}) {
        clearToast();
        drop(data);
        EXPECT_TRUE(tab->tiles().isEmpty()) << data;
        EXPECT_EQ(toast(), "") << data;
    }
}

// Slots 1 to 3 hold channels 0 to 2. Removing channel 1 takes its tile and times but leaves slot 2
// filled, so channel 3 goes to slot 4. Save then packs the three remaining channels into slots 1
// to 3 in tile order.
TEST_F(DeviceSet, AnAddAfterARemovalKeepsTheOtherEntriesAndSaveRenumbersThemWithTheirTimes)
{
    for (int channel : {0, 1, 2}) {
        doubleClick(channel);
        // The starts differ by channel (3600, 7200, 10800), so a later query can tell whose times
        // it found.
        storeTimes(channel, 3600 * (channel + 1));
    }
    removeTile(1);
    EXPECT_EQ(timesOf(1), "0") << "a removed channel's times go at once";
    EXPECT_EQ(planned(), row(1, 0) + "\n" + row(2, 1) + "\n" + row(3, 2)) << "its entry stays until Save";

    // Slot 3 (tiles + 1) belongs to channel 2: the new channel takes a free one.
    doubleClick(3);
    EXPECT_EQ(planned(), row(1, 0) + "\n" + row(2, 1) + "\n" + row(3, 2) + "\n" + row(4, 3));

    clearToast();
    tab->saveButton()->click();
    EXPECT_EQ(toast(), "Save Success");
    EXPECT_EQ(planned(), row(1, 0) + "\n" + row(2, 2) + "\n" + row(3, 3));
    // Three channels remain, so the other 36 - 3 = 33 slots must have been written back as free.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Devices WHERE DeviceID=-1 AND RecordChannel=-1 AND ID BETWEEN 4 AND 36"), "33");
    // The store keeps a row for each day of the week, hence 7 for a channel whose times survived.
    EXPECT_EQ(timesOf(0), "7");
    EXPECT_EQ(timesOf(2), "7");
    // 10800 is the start stored for channel 2, so it kept its own times while moving from slot 3
    // to slot 2. DISTINCT folds its seven equal days into one line.
    EXPECT_EQ(sql(QStringLiteral("SELECT DISTINCT StartTime_0 FROM Time WHERE DeviceID=%1 AND Channel=2").arg(dvr)),
              "10800");
    tab->hide();
    tab->show();
    EXPECT_EQ(tileTexts(),
              QStringList({"Demo DVR:" + channelName(0), "Demo DVR:" + channelName(2), "Demo DVR:" + channelName(3)}));
}

TEST_F(DeviceSet, TilesLieInFourOrSixColumnsByTheTabsWidth)
{
    for (int channel = 0; channel < 4; ++channel)
        doubleClick(channel);
    // Brings the count to nine, which neither 4 nor 6 divides, so the last row is partly filled
    // and the row count has to be rounded up.
    for (int slot = 5; slot <= 9; ++slot) {
        Halvo_SelvaneDeviceInfo entry{};
        entry.ID = slot;
        entry.DeviceID = 2000 + slot;
        entry.RecordChannel = 0;
        ASSERT_EQ(facade->addSelvaneDevice(entry), 1);
    }
    tab->hide();
    tab->show();
    ASSERT_EQ(tab->tiles().size(), 9);
    const int desktop = tab->screen()->geometry().width();
    const struct
    {
        // The two widths lie one pixel on either side of the screen width less 300. Nine tiles
        // make 3 rows of 4 or 2 rows of 6, and the expected areas fit 190 by 160 a tile plus 20: 4
        // * 190 + 20 = 780 and 3 * 160 + 20 = 500.
        int width;
        int columns;
        QSize area;
    } cases[] = {{desktop - 301, 4, QSize(780, 500)}, {desktop - 299, 6, QSize(1160, 340)}};
    for (const auto &c : cases) {
        tab->resize(c.width, 700);
        EXPECT_EQ(tab->columns(), c.columns) << c.width;
        EXPECT_EQ(tab->tileArea()->size(), c.area) << c.width;
    }
}

} // namespace
