/*
 * Drives a CModelManager through the calls that announce groups, devices, logins, alarms and
 * search results, then checks the item models, icons, counters and signals that follow. What the
 * manager asks for is answered by a ScriptedLibrary, filled with records before the event that
 * needs them. A Fixture joins the two, and the table-driven tests start every case with new
 * objects so that rows do not leak between cases. The device counters are static and outlive a
 * manager, so a Fixture sets them to zero. A group must be announced before its devices, since a
 * device row hangs under a group row.
 */
#include "CGlobalLogic.h"
#include "CModelManager.h"
#include "ScriptedLibrary.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

using namespace DeviceRole;

namespace {

struct Fixture
{
    // Declared before mm so that it is destroyed after it: the manager works through services that
    // reach into this object.
    ScriptedLibrary lib;
    std::unique_ptr<CModelManager> mm;

    // Announces groups 0 and 1 to the models but leaves the three devices in the library only, so
    // a case decides which of them the manager hears of.
    Fixture()
    {
        // Static counters keep their values from the previous case; without this reset the exact
        // counts expected below would depend on the order of the tests.
        CModelManager::searchedDevicesNum = CModelManager::allDevicesNum = CModelManager::onlineDevicesNum = 0;
        lib.groups[0] = ScriptedLibrary::group(0, "");
        lib.groups[1] = ScriptedLibrary::group(1, "Hall");
        // The numbers after the name are the type, the analog and the digital channels. Type 1
        // with 2 analog and 2 digital channels has channels 0 to 3, of which 2 and 3 are digital.
        lib.devices[10] = ScriptedLibrary::device(10, 1, "Recorder", 1, 2, 2);
        lib.devices[20] = ScriptedLibrary::device(20, 1, "Camera", 2, 1, 0, 3);
        // Group 7 is neither in lib.groups nor announced, so this device has no group row to be
        // placed under.
        lib.devices[30] = ScriptedLibrary::device(30, 7, "Lost", 0, 4, 0);
        mm = std::make_unique<CModelManager>(lib.services());
        mm->onGroupAdded(lib.groups[0]);
        mm->onGroupAdded(lib.groups[1]);
    }
    // Models 0 to 4 are read as trees of groups, devices and channels; 5, 6, 8 and 11 are read as
    // flat tables by row and column.
    QStandardItemModel *model(int i) const { return mm->getModel(i); }
    // The id has to be in lib.devices already, because the record passed on is taken from there.
    void add(int id) { mm->onDeviceAdded(lib.devices[id]); }
    QString cell(int m, int row, int col) const
    {
        QStandardItem *it = model(m)->item(row, col);
        return it ? it->text() : QStringLiteral("<none>");
    }
    // Names answer with "N<channel>" for each channel.
    void answerNames(long id)
    {
        // Zeroed so that each 64-byte name ends in a null byte. Channel 3 is written at offset 192
        // as "N4". The buffer goes to the slot and is not touched here afterwards.
        auto *buf = new char[CModelManager::ChannelNameBufferSize]();
        for (int c = 0; c < 64; ++c)
            std::snprintf(buf + c * 64, 64, "N%d", c + 1);
        mm->onUpdateChannelName(id, buf, 1);
    }
    // Answers a decoder status request with one state text for each digital channel in order;
    // analog channels have no entry. For device 10 the first text therefore belongs to channel 2
    // and the second to channel 3.
    void answerDecoder(long id, std::initializer_list<const char *> states)
    {
        auto *buf = new char[CModelManager::DecoderStatusBufferSize]();
        int e = 0;
        // An entry is 214 bytes long with its state text at byte 164, so the texts land at 164,
        // 378 and so on. A text has to fit, with its null byte, in the 50 bytes left of its entry.
        // Entries not written stay empty.
        for (const char *s : states)
            std::strcpy(buf + (e++) * 214 + 164, s);
        mm->onUpdateDecoderStatus(id, buf, 1);
    }
    bool sameIcon(QStandardItem *item, const char *name) const
    {
        // QIcon copies share a cache key, while icons loaded separately from one file do not. The
        // comparison therefore holds only if the manager hands out the same stored icon for a name
        // each time.
        return item && item->icon().cacheKey() == mm->icon(name).cacheKey();
    }
};

struct EventCase
{
    const char *name;
    // Runs first and brings the models into the state to be judged; check then receives the same
    // fixture and the case name for its messages.
    std::function<void(Fixture &)> script;
    std::function<void(Fixture &, const char *)> check;
};

} // namespace

// A failed ASSERT inside a check lambda returns from that lambda only, so the cases after it still
// run.
TEST(ModelManager, ScriptedEventsLeaveTheModelsAsExpected)
{
    const EventCase cases[] = {
        {"device added", [](Fixture &f) { f.add(10); },
         [](Fixture &f, const char *n) {
             // These trees take the device as soon as it is added, before any login. Tree 2 does
             // not, because it is for decoders.
             for (int t : {0, 1, 4}) {
                 QStandardItem *row = f.mm->findItem(t, 10);
                 ASSERT_NE(row, nullptr) << n << " tree " << t;
                 EXPECT_EQ(row->parent()->data(Id).toInt(), 1) << n;
                 EXPECT_EQ(row->data(Owner).toInt(), 0) << n;
                 EXPECT_TRUE(f.sameIcon(row, "/icons/DVR_Disconnected.png")) << n;
             }
             EXPECT_EQ(f.mm->findItem(0, 10)->rowCount(), 0) << n;
             // Tree 1 shows the 2 + 2 channels at once, whereas tree 0 has no channel rows until
             // the device connects.
             EXPECT_EQ(f.mm->findItem(1, 10)->rowCount(), 4) << n;
             // No names have arrived yet, so the text is made from the channel index plus one:
             // index 3 gives "Channel4".
             EXPECT_EQ(f.mm->findItem(1, 10)->child(3)->text(), "Channel4") << n;
             EXPECT_EQ(f.mm->findItem(2, 10), nullptr) << n;
             EXPECT_EQ(f.cell(6, 0, 3), "127.0.0.10:34567") << n;
             EXPECT_EQ(f.cell(6, 0, 5), "Hall") << n;
             EXPECT_EQ(f.cell(6, 0, 6), "Not Connected") << n;
             EXPECT_EQ(f.cell(11, 0, 3), "NVR") << n;
             EXPECT_EQ(CModelManager::allDevicesNum, 1) << n;
         }},
        {"device of a group without rows is listed only", [](Fixture &f) { f.add(30); },
         [](Fixture &f, const char *n) {
             // Without a row for group 7 the device is left out of the trees, yet it still gets
             // its rows in the two tables.
             for (int t = 0; t < 5; ++t)
                 EXPECT_EQ(f.mm->findItem(t, 30), nullptr) << n << " tree " << t;
             EXPECT_EQ(f.model(6)->rowCount(), 1) << n;
             EXPECT_EQ(f.model(11)->rowCount(), 1) << n;
         }},
        {"device the library does not know is not added",
         [](Fixture &f) { f.mm->onDeviceAdded(ScriptedLibrary::device(99, 1, "Ghost", 0, 1, 0)); },
         [](Fixture &f, const char *n) {
             // Record 99 was handed over directly and is not in lib.devices; an announcement alone
             // must neither add a row nor raise the counter.
             EXPECT_EQ(f.model(6)->rowCount(), 0) << n;
             EXPECT_EQ(CModelManager::allDevicesNum, 0) << n;
         }},
        {"logged in",
         [](Fixture &f) {
             f.add(10);
             // The connect call brings the channel rows into tree 0, and the status call with code
             // 1 sets the login state shown in the tables.
             f.mm->onDeviceConnected(10);
             f.mm->onDeviceStatusChanged(10, 1);
         },
         [](Fixture &f, const char *n) {
             QStandardItem *row = f.mm->findItem(0, 10);
             EXPECT_EQ(row->data(Owner).toInt(), 1) << n;
             EXPECT_TRUE(f.sameIcon(row, "/icons/DVR_Connected.png")) << n;
             EXPECT_EQ(row->rowCount(), 4) << n;
             EXPECT_EQ(f.mm->findItem(3, 10)->rowCount(), 2) << n; // analog only
             EXPECT_EQ(f.mm->findItem(4, 10)->rowCount(), 0) << n;
             EXPECT_EQ(f.cell(6, 0, 6), "Connected") << n;
             EXPECT_EQ(f.cell(11, 0, 2), "Connected") << n;
             EXPECT_EQ(CModelManager::onlineDevicesNum, 1) << n;
             // Both calls together may ask the library for the status just once, and for this
             // device only.
             EXPECT_EQ(f.lib.statusQueries, QList<long>{10}) << n;
         }},
        {"offline",
         [](Fixture &f) {
             f.add(10);
             f.lib.blocks[10] = {3, "V1.0"};
             f.mm->onDeviceConnected(10);
             f.mm->onDeviceStatusChanged(10, 1);
             // Status information is taken in while the device is online, so that the reset of
             // cells 4 and 9 is checked after a real session and not on a row that was never
             // connected.
             f.mm->onUpdateOemDeviceStatusInfo(10);
             f.mm->onDeviceDisconnected(10);
             f.mm->onDeviceStatusChanged(10, 0);
         },
         [](Fixture &f, const char *n) {
             QStandardItem *row = f.mm->findItem(0, 10);
             EXPECT_EQ(row->data(Owner).toInt(), 0) << n;
             // Going offline takes the channel rows out of tree 0 again, but tree 1 keeps its four
             // rows, just as it had them before the login.
             EXPECT_EQ(row->rowCount(), 0) << n;
             EXPECT_EQ(f.mm->findItem(1, 10)->rowCount(), 4) << n;
             EXPECT_EQ(f.cell(6, 0, 6), "Offline") << n;
             EXPECT_EQ(f.cell(6, 0, 4), "") << n;
             EXPECT_EQ(f.cell(6, 0, 9), "0") << n;
             EXPECT_EQ(CModelManager::onlineDevicesNum, 0) << n;
         }},
        {"negative login code",
         [](Fixture &f) {
             f.add(10);
             f.mm->onDeviceStatusChanged(10, 1);
             // The login is counted first, so the counter has to go from 0 to 1 and back to 0. A
             // negative code thus ends an online state as well as reporting a failed login.
             f.mm->onDeviceStatusChanged(10, -7);
         },
         [](Fixture &f, const char *n) {
             EXPECT_EQ(f.cell(6, 0, 6), "Invalid Password") << n;
             // The raw code stays in the Status role beside the readable text.
             EXPECT_EQ(f.model(6)->item(0)->data(Status).toInt(), -7) << n;
             EXPECT_EQ(CModelManager::onlineDevicesNum, 0) << n;
         }},
        {"channel names arriving",
         [](Fixture &f) {
             f.add(10);
             f.mm->onDeviceConnected(10);
             f.answerNames(10);
         },
         [](Fixture &f, const char *n) {
             for (int t : {0, 1})
                 EXPECT_EQ(f.mm->findItem(t, 10)->child(3)->text(), "N4") << n << " tree " << t;
             // Tree 3 holds the analog channels 0 and 1 only, so its second child is channel 1 and
             // takes the name "N2".
             EXPECT_EQ(f.mm->findItem(3, 10)->child(1)->text(), "N2") << n;
             EXPECT_EQ(f.mm->channelDisplayName(10, 2), "N3") << n;
             // The name buffer does hold "N10" for index 9, but the device has four channels, so
             // the default name is given instead.
             EXPECT_EQ(f.mm->channelDisplayName(10, 9), "Channel10") << n;
         }},
        {"digital channels online and offline",
         [](Fixture &f) {
             f.add(10);
             f.mm->onDeviceConnected(10);
             f.mm->onRealPlayStarted(10, 2, 0);
             // Channel 2 was started just before; the state that arrives now decides its icon.
             f.answerDecoder(10, {"Connected", "Disconnected"});
         },
         [](Fixture &f, const char *n) {
             QStandardItem *row = f.mm->findItem(0, 10);
             EXPECT_TRUE(f.sameIcon(row->child(2), "/icons/Channel_Connected.png")) << n;
             EXPECT_TRUE(f.sameIcon(row->child(3), "/icons/Channel_NoSource.png")) << n;
             EXPECT_EQ(f.mm->isChannelOnline(10, 2), 1) << n;
             EXPECT_EQ(f.mm->isChannelOnline(10, 3), 0) << n;
             EXPECT_EQ(f.mm->isChannelOnline(10, 0), 1) << n; // analog
             // A negative index is answered as offline and must not reach the channel data.
             EXPECT_EQ(f.mm->isChannelOnline(10, -1), 0) << n;
         }},
        {"second connect keeps checks and playing marks",
         [](Fixture &f) {
             f.add(10);
             f.mm->onDeviceConnected(10);
             // Check state and playing marks live in the row items. If the second connect replaced
             // the rows, both would be lost, so rows that still fit have to be kept.
             f.mm->findItem(1, 10)->child(1)->setCheckState(Qt::Checked);
             f.mm->onRealPlayStarted(10, 1, 1);
             f.mm->onDeviceConnected(10); // announcement before a configuration write
         },
         [](Fixture &f, const char *n) {
             QStandardItem *ch = f.mm->findItem(1, 10)->child(1);
             EXPECT_EQ(ch->checkState(), Qt::Checked) << n;
             EXPECT_EQ(ch->data(Playing).toInt(), 1) << n;
             EXPECT_EQ(ch->data(Stream).toInt(), 1) << n;
             // A started channel is marked in tree 0 as well as in tree 1.
             EXPECT_EQ(f.mm->findItem(0, 10)->child(1)->data(Playing).toInt(), 1) << n;
         }},
        {"camera plays and stops",
         [](Fixture &f) {
             f.add(20);
             f.mm->onDeviceConnected(20);
             // A camera has no channel rows: its device row stands for the channel and carries the
             // playing icon and the stream number.
             f.mm->onRealPlayStarted(20, 0, 1);
         },
         [](Fixture &f, const char *n) {
             QStandardItem *row = f.mm->findItem(0, 20);
             EXPECT_TRUE(f.sameIcon(row, "/icons/IPC_RealPlayed.png")) << n;
             EXPECT_EQ(row->data(Stream).toInt(), 1) << n;
             // Looking for the camera's channel gives back the device row itself.
             EXPECT_EQ(f.mm->findChildItem(0, 20, 0, 2), row) << n;
             // The check goes on acting here, so the same row is compared while playing and after
             // the stop.
             f.mm->onRealPlayStoped(20, 0);
             EXPECT_TRUE(f.sameIcon(row, "/icons/IPC_Connected.png")) << n;
             EXPECT_EQ(row->data(Stream).toInt(), 2) << n;
             // The camera has one channel, yet index 5 is answered as online: the channel number
             // does not matter for a connected camera.
             EXPECT_EQ(f.mm->isChannelOnline(20, 5), 1) << n;
             EXPECT_EQ(f.mm->channelDisplayName(20, 0), "Channel1") << n;
         }},
        {"device moved to another group",
         [](Fixture &f) {
             f.add(10);
             f.mm->onDeviceConnected(10);
             f.lib.groups[2] = ScriptedLibrary::group(2, "Yard");
             // The target group needs its row before the device is updated, or there would be
             // nothing to move the device under.
             f.mm->onGroupAdded(f.lib.groups[2]);
             Halvo_DeviceInfo d = f.lib.devices[10];
             d.GroupID = 2;
             // The library record is changed along with the argument, so that the manager finds
             // the new group whichever of the two it reads.
             f.lib.devices[10] = d;
             f.mm->onUpdateDeviceInfo(d);
         },
         [](Fixture &f, const char *n) {
             for (int t : {0, 1, 4}) {
                 QStandardItem *row = f.mm->findItem(t, 10);
                 ASSERT_NE(row, nullptr) << n << " tree " << t;
                 EXPECT_EQ(row->parent()->data(Id).toInt(), 2) << n;
             }
             // The four channel rows have to come along with the move, since no new connect
             // follows that would build them again.
             EXPECT_EQ(f.mm->findItem(0, 10)->rowCount(), 4) << n;
             EXPECT_EQ(f.cell(6, 0, 5), "Yard") << n;
         }},
        {"removed while online",
         [](Fixture &f) {
             f.add(10);
             // A second device follows the removed one in the table, so its row has to move up
             // from 1 to 0.
             f.add(20);
             f.mm->onDeviceStatusChanged(10, 1);
             f.mm->onDeviceRemoved(f.lib.devices[10]);
         },
         [](Fixture &f, const char *n) {
             for (int t = 0; t < 5; ++t)
                 EXPECT_EQ(f.mm->findItem(t, 10), nullptr) << n;
             EXPECT_EQ(f.model(6)->rowCount(), 1) << n;
             EXPECT_EQ(f.mm->findItem(6, 20)->row(), 0) << n;
             // No offline status is sent before the removal; removing the device has to take it
             // out of the online count as well.
             EXPECT_EQ(CModelManager::onlineDevicesNum, 0) << n;
             EXPECT_EQ(CModelManager::allDevicesNum, 1) << n;
         }},
    };
    for (const EventCase &c : cases) {
        // Built inside the loop, so each case begins with empty models, zeroed counters and no
        // recorded queries.
        Fixture f;
        c.script(f);
        c.check(f, c.name);
    }
}

TEST(ModelManager, DecoderConnectsIntoTheDecoderTree)
{
    Fixture f;
    // Type 3 with no analog and 16 digital channels.
    f.lib.devices[40] = ScriptedLibrary::device(40, 1, "Decoder", 3, 0, 16);
    f.add(40);
    f.mm->onDeviceConnected(40);
    ASSERT_NE(f.mm->findItem(2, 40), nullptr);
    // The decoder tree shows the device without channels, tree 0 shows all 16, and tree 3 leaves
    // the device out because it has no analog channel.
    EXPECT_EQ(f.mm->findItem(2, 40)->rowCount(), 0);
    EXPECT_EQ(f.mm->findItem(0, 40)->rowCount(), 16);
    EXPECT_EQ(f.mm->findItem(3, 40), nullptr);
}

TEST(ModelManager, BatchUpgradeListShowsTheTypeEachDeviceHas)
{
    const struct
    {
        int type;
        const char *text;
    } cases[] = {{0, "DVR"}, {1, "NVR"}, {2, "IPC"}, {3, "Decoder"}};
    for (const auto &c : cases) {
        Fixture f;
        // The channel numbers stay the same for the four types, so the text can only follow from
        // the type.
        f.lib.devices[40] = ScriptedLibrary::device(40, 1, "Box", c.type, 0, 16);
        f.add(40);
        EXPECT_EQ(f.cell(11, 0, 3), c.text) << c.type;
    }
}

TEST(ModelManager, LookUpsOfFlatModelsAndOutOfRangeIndexes)
{
    Fixture f;
    f.add(10);
    // This entry shares the id 10 with the device, so a search by id alone could mistake one for
    // the other.
    f.mm->onViewProjectAdded(10, "View");
    EXPECT_EQ(f.mm->getModel(12), nullptr);
    // The index is unsigned, so -1 arrives as the largest value and must fail the upper bound;
    // valid indexes are 0 to 11.
    EXPECT_EQ(f.mm->getModel(unsigned(-1)), nullptr);
    for (int m : {5, 7, 8, 9, 10})
        EXPECT_EQ(f.mm->findItem(m, 10), nullptr) << "model " << m;
    EXPECT_NE(f.mm->findItem(6, 10), nullptr);
    EXPECT_NE(f.mm->findItem(11, 10), nullptr);
    // A device row placed anywhere else than under a group is not found.
    auto *stray = new QStandardItem("stray");
    stray->setData(1, Kind);
    stray->setData(55, Id);
    // appendRow gives the item to the model, which deletes it. The row lies one level too deep,
    // under a device, where the search must not look.
    f.mm->findItem(0, 10)->appendRow(stray);
    EXPECT_EQ(f.mm->findItem(0, 55), nullptr);
}

TEST(ModelManager, CheckBoxesPropagate)
{
    struct Case
    {
        const char *name;
        std::function<void(QStandardItem *group, QStandardItem *device)> act;
        // The state expected of the device row after act has run; channels holds the same for its
        // four children.
        Qt::CheckState device;
        std::vector<Qt::CheckState> channels;
    };
    const Case cases[] = {
        {"group checked checks all",
         [](QStandardItem *g, QStandardItem *) { g->setCheckState(Qt::Checked); },
         Qt::Checked,
         {Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked}},
        {"one channel unchecked leaves the device checked",
         [](QStandardItem *g, QStandardItem *d) {
             g->setCheckState(Qt::Checked);
             // Unchecking travels down from a device to its channels but not up from one channel,
             // so the device stays checked.
             d->child(0)->setCheckState(Qt::Unchecked);
         },
         Qt::Checked,
         {Qt::Unchecked, Qt::Checked, Qt::Checked, Qt::Checked}},
        {"last channel checked checks the device",
         [](QStandardItem *, QStandardItem *d) {
             for (int c = 0; c < 4; ++c)
                 d->child(c)->setCheckState(Qt::Checked);
         },
         Qt::Checked,
         {Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked}},
        {"device unchecked unchecks its channels",
         [](QStandardItem *, QStandardItem *d) {
             // Checked first so that the next line is a real change: QStandardItem sends no notice
             // when a state is set to the value it already has.
             d->setCheckState(Qt::Checked);
             d->setCheckState(Qt::Unchecked);
         },
         Qt::Unchecked,
         {Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.add(10);
        // Tree 1 has its channel rows without a login, so no connect is needed here.
        QStandardItem *device = f.mm->findItem(1, 10);
        c.act(device->parent(), device);
        EXPECT_EQ(device->checkState(), c.device) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(device->child(i)->checkState(), c.channels[i]) << c.name << " channel " << i;
    }
}

TEST(ModelManager, CountersFollowChangeDevicesNum)
{
    Fixture f;
    QSignalSpy spy(f.mm.get(), &CModelManager::updateAllDevicesNum);
    f.mm->changeDevicesNum(1, 5);
    f.mm->changeDevicesNum(1, 0);
    f.mm->changeDevicesNum(7, 3);
    EXPECT_EQ(CModelManager::allDevicesNum, 0);
    // The signal comes once for each call, also for a first argument of 7, and none of them leaves
    // allDevicesNum changed.
    EXPECT_EQ(spy.count(), 3);
}

namespace {
// Builds an alarm with a fixed time whose hour, minute and second have one digit, so that the zero
// padding shows in the text. Fields not set are zero.
Halvo_LogInfo alarm(int type, int state, int device = 10, int channel = 0)
{
    Halvo_LogInfo a{};
    a.LogType = 1;
    a.SubLogType = type;
    a.AlarmState = state;
    a.Year = 2026;
    a.Month = 12;
    a.Day = 21;
    a.Hour = 8;
    a.Minute = 5;
    a.Second = 9;
    a.DeviceID = device;
    a.ChannelID = channel;
    return a;
}
} // namespace

TEST(ModelManager, AlarmRowsTexts)
{
    struct Case
    {
        Halvo_LogInfo alarm;
        const char *type, *device, *channel;
    };
    // The texts are compared to the letter, with their spaces. State 1 means "Happen" for type 1,
    // but state 0 does for types 0, 2 and 5. Channels count from 0 and show from 1, so 3 gives "4"
    // and -1 gives an empty cell. An unlisted type shows its two numbers, as in "42 9".
    const Case cases[] = {
        {alarm(1, 1), "Exteranl Happen", "Recorder", "1"},           {alarm(1, 0), "Exteranl Stop", "Recorder", "1"},
        {alarm(2, 0), "Motion Detect Happen ", "Recorder", "1"},     {alarm(5, 1, 0, 3), "Disk  Full Stop", "", "4"},
        {alarm(0, 0, 10, -1), "Video Loss Happen ", "Recorder", ""}, {alarm(42, 9), "42 9", "Recorder", "1"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.add(10);
        f.mm->onAlarmInfo(c.alarm);
        EXPECT_EQ(f.cell(8, 0, 0), "1") << c.type;
        EXPECT_EQ(f.cell(8, 0, 1), "Unprocess") << c.type;
        EXPECT_EQ(f.cell(8, 0, 2), c.type);
        EXPECT_EQ(f.cell(8, 0, 3), "2026-12-21 08:05:09") << c.type;
        EXPECT_EQ(f.cell(8, 0, 4), c.device) << c.type;
        EXPECT_EQ(f.cell(8, 0, 5), c.channel) << c.type;
        EXPECT_EQ(f.model(8)->item(0, 1)->background().color(), QColor(255, 0, 0)) << c.type;
    }
}

TEST(ModelManager, AlarmProcessedFlagAndCounts)
{
    using Emitted = std::pair<int, int>;
    struct Case
    {
        const char *name;
        std::function<void(CModelManager &)> act;
        // The last signal as total and unprocessed alarms; {5, 2} means five rows of which two
        // still wait.
        Emitted last;
        int rows;
    };
    // Row -1 stands for all rows. Marking row 1 twice takes the count from 3 to 2 and no further,
    // and row 9 changes nothing but still sends the current numbers.
    const Case cases[] = {
        {"all processed", [](CModelManager &m) { m.onProcessSatusChanged(-1, true); }, {5, 0}, 5},
        {"all back to unprocessed",
         [](CModelManager &m) {
             m.onProcessSatusChanged(-1, true);
             m.onProcessSatusChanged(-1, false);
         },
         {5, 5},
         5},
        {"processed twice counts once",
         [](CModelManager &m) {
             m.onProcessSatusChanged(1, true);
             m.onProcessSatusChanged(1, true);
         },
         {5, 2},
         5},
        {"row outside the list", [](CModelManager &m) { m.onProcessSatusChanged(9, true); }, {5, 3}, 5},
        {"cleared by the page", [](CModelManager &m) { m.onClearList(); }, {0, 0}, 0},
    };
    for (const Case &c : cases) {
        Fixture f;
        for (int i = 0; i < 5; ++i)
            f.mm->onAlarmInfo(alarm(2, 0));
        f.mm->onProcessSatusChanged(0, true);
        f.mm->onProcessSatusChanged(4, true); // three of five unprocessed
        // Connected after the preparation, so that only the signals of act are recorded.
        QSignalSpy spy(f.mm.get(), &CModelManager::updateUnprocessedAlarmNum);
        c.act(*f.mm);
        // Must hold before last() is used, which needs a list that is not empty.
        ASSERT_GE(spy.count(), 1) << c.name;
        EXPECT_EQ(Emitted(spy.last()[0].toInt(), spy.last()[1].toInt()), c.last) << c.name;
        EXPECT_EQ(f.model(8)->rowCount(), c.rows) << c.name;
    }
}

TEST(ModelManager, AlarmListClearedAtItsLimitInOneRemoval)
{
    Fixture f;
    f.lib.maxAlarms = 4;
    // The fixture has already built its manager, so another is made from the services as they are
    // after the limit was set to 4.
    f.mm = std::make_unique<CModelManager>(f.lib.services());
    for (int i = 0; i < 4; ++i)
        f.mm->onAlarmInfo(alarm(2, 0));
    QSignalSpy counts(f.mm.get(), &CModelManager::updateUnprocessedAlarmNum);
    QSignalSpy removals(f.mm->getModel(8), &QAbstractItemModel::rowsRemoved);
    // The fifth alarm meets a full list: the list is emptied, which sends 0 and 0, and the alarm
    // is then added, which sends 1 and 1.
    f.mm->onAlarmInfo(alarm(2, 0));
    // The alarm that found the list full is the first of the new list.
    ASSERT_EQ(counts.count(), 2);
    EXPECT_EQ(counts[0][0].toInt(), 0);
    EXPECT_EQ(counts[0][1].toInt(), 0);
    EXPECT_EQ(counts[1][0].toInt(), 1);
    EXPECT_EQ(counts[1][1].toInt(), 1);
    // One signal for four rows shows that they go as a single range, so attached views update once
    // and not row by row.
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(f.model(8)->rowCount(), 1);
    // The numbering starts again with the emptied list.
    EXPECT_EQ(f.cell(8, 0, 0), "1");
    f.mm->onAlarmInfo(alarm(2, 0));
    EXPECT_EQ(counts.last()[0].toInt(), 2);
    EXPECT_EQ(counts.last()[1].toInt(), 2);
}

TEST(ModelManager, LanSearchRows)
{
    auto found = [](const char *host, const char *ip, const char *serial, int vendor) {
        Halvo_LanDeviceInfo l{};
        FixedText::write(l.HostName, host);
        FixedText::write(l.IP, ip);
        FixedText::write(l.SerialNo, serial);
        FixedText::write(l.MAC, "00:11:22:33:44:55");
        // Text2 carries the IPv6 address, which the last case expects in place of IP.
        FixedText::write(l.Text2, "fe80::1");
        l.TcpPort = 34567;
        l.Vendor = vendor;
        return l;
    };
    struct Case
    {
        const char *name;
        Halvo_LanDeviceInfo info;
        int ipv6;
        int rows;
        const char *vendorText;
        int vendor;
        const char *address;
        bool addressEditable;
    };
    // The first record has the address of device 10 and is skipped. Vendor 0 becomes 8 when the
    // host name is the one in the second case. The cell in column 3 can be edited for the vendor 0
    // records only.
    const Case cases[] = {
        {"already in the device list", found("x", "127.0.0.10", "S9", 0), 0, 0, "", 0, "", false},
        {"maker device named Tamrel", found("Tamrel", "127.0.1.1", "S1", 0), 0, 1, "Tamrel", 8, "127.0.1.1", true},
        {"maker device", found("box", "127.0.1.2", "S2", 0), 0, 1, "Korvel", 0, "127.0.1.2", true},
        {"vendor 2", found("cam", "127.0.1.3", "S3", 2), 0, 1, "", 2, "127.0.1.3", false},
        {"IPv6 search", found("v6", "127.0.1.4", "S4", 1), 1, 1, "Onvif", 1, "fe80::1", false},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.add(10);
        f.mm->onStartSearchDevice();
        f.mm->onDeviceSearched(c.info, c.ipv6);
        QStandardItemModel *m = f.model(5);
        // Stops here on a mismatch, because the cells read below would be null without a row.
        ASSERT_EQ(m->rowCount(), c.rows) << c.name;
        EXPECT_EQ(CModelManager::searchedDevicesNum, c.rows) << c.name;
        if (!c.rows)
            continue;
        EXPECT_EQ(m->item(0, 4)->text(), c.vendorText) << c.name;
        EXPECT_EQ(m->item(0, 0)->data(Vendor).toInt(), c.vendor) << c.name;
        // The vendor is stored on the first cell and on the vendor cell, and the two must agree.
        EXPECT_EQ(m->item(0, 4)->data(Vendor).toInt(), c.vendor) << c.name;
        EXPECT_EQ(m->item(0, 1)->text(), c.address) << c.name;
        EXPECT_EQ(m->item(0, 0)->data(role(9)).toString(), c.address) << c.name;
        EXPECT_EQ(m->item(0, 3)->isEditable(), c.addressEditable) << c.name;
        EXPECT_EQ(m->item(0, 5)->text(), "Default Group") << c.name;
        // A new search has to empty both the rows and the counter, or results of the previous one
        // would be counted again.
        f.mm->onStartSearchDevice();
        EXPECT_EQ(m->rowCount(), 0) << c.name;
        EXPECT_EQ(CModelManager::searchedDevicesNum, 0) << c.name;
    }
}

TEST(ModelManager, StatusPassRequests)
{
    struct Case
    {
        const char *name;
        Halvo_DeviceInfo device;
        int handle;
        // How many of each request one pass should send. Names are asked for recorders, decoder
        // states only where there are digital channels, and nothing at all while the login handle
        // is 0.
        int names, decoder, queries;
    };
    const Case cases[] = {
        {"not logged in", ScriptedLibrary::device(50, 1, "a", 1, 2, 2), 0, 0, 0, 0},
        {"camera", ScriptedLibrary::device(50, 1, "a", 2, 1, 0), 5, 0, 0, 1},
        {"analog recorder", ScriptedLibrary::device(50, 1, "a", 0, 4, 0), 5, 1, 0, 1},
        {"hybrid recorder", ScriptedLibrary::device(50, 1, "a", 1, 2, 2), 5, 1, 1, 1},
    };
    for (const Case &c : cases) {
        ScriptedLibrary lib;
        lib.groups[1] = ScriptedLibrary::group(1, "g");
        lib.devices[50] = c.device;
        lib.devices[50].LoginHandle = c.handle;
        CModelManager mm(lib.services());
        int names = 0, decoder = 0;
        // The receiver owns the buffer and has to release it. A lambda connected without a context
        // object runs directly inside the emit, so the counts are complete when statusPass
        // returns.
        QObject::connect(&mm, &CModelManager::getChannelName, [&](long, char *b) {
            ++names;
            delete[] b;
        });
        QObject::connect(&mm, &CModelManager::getDecoderStatus, [&](long, char *b) {
            ++decoder;
            delete[] b;
        });
        // Called on this thread, so a single pass is checked without the status thread or its
        // pauses.
        mm.statusPass();
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(decoder, c.decoder) << c.name;
        EXPECT_EQ(lib.statusQueries.size(), c.queries) << c.name;
    }
}

TEST(ModelManager, StatusThreadStopsPromptlyAndIsJoinedBeforeDeletion)
{
    ScriptedLibrary lib;
    lib.groups[1] = ScriptedLibrary::group(1, "g");
    auto mm = std::make_unique<CModelManager>(lib.services());
    mm->startStatusThread();
    ASSERT_TRUE(mm->isStatusThreadRunning());
    QThread::msleep(20); // the loop is in its 30 s pause now
    const auto start = std::chrono::steady_clock::now();
    // Only asks the loop to end; the wait for it comes with the destruction on the next line.
    mm->stopStatusThread();
    mm.reset(); // waits for the loop, which wakes from its pause at once
    // Two seconds leave room for a slow machine but lie far below the 30 seconds a sleeping loop
    // would need.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ModelManager, TheProgramsInstanceAnswersTheFacadesChannelCheck)
{
    EXPECT_EQ(CModelManager::instanceChannelOnline(10, 3), 1); // no models yet
    ScriptedLibrary lib;
    lib.groups[1] = ScriptedLibrary::group(1, "g");
    lib.devices[10] = ScriptedLibrary::device(10, 1, "r", 1, 2, 2);
    // Set before the first Instance() call, so that the manager made there works on the scripted
    // library.
    CModelManager::setServices(lib.services());
    CModelManager *mm = CModelManager::Instance();
    mm->onGroupAdded(lib.groups[1]);
    mm->onDeviceAdded(lib.devices[10]);
    auto *status = new char[CModelManager::DecoderStatusBufferSize]();
    // The zeroed buffer holds empty state texts, which do not count as connected. Channel 3 is
    // digital and goes offline, while channel 1 is analog and stays online.
    mm->onUpdateDecoderStatus(10, status, 1); // both digital channels without source
    EXPECT_EQ(CModelManager::instanceChannelOnline(10, 3), 0);
    EXPECT_EQ(CModelManager::instanceChannelOnline(10, 1), 1);
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    // lib ends with this test, so the standard services are put back for any manager made later.
    // This comes after the release, when no manager uses the scripted ones.
    CModelManager::setServices(DeviceModelServices::standard());
}

// The model manager outlives the facade at the program's end and in the tests;
// a page made after that must not be handed the facade that is gone.
TEST(ModelManager, AFacadeReleasedIsNoLongerHandedOut)
{
    ScriptedLibrary lib;
    CModelManager mm(lib.services());
    CGlobalLogic *logic = CGlobalLogic::Instance();
    mm.connectFacade(logic);
    EXPECT_EQ(mm.facade(), logic);
    // Nothing is called on mm between the release and the check, so the manager has to notice the
    // end of the facade without being told here.
    CGlobalLogic::UnInstance();
    EXPECT_EQ(mm.facade(), nullptr);
}
