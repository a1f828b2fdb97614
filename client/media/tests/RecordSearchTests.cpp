/*
 * Searches for recordings on the simulated recorders and in the local index. A device search
 * answers through (1,12) events, which PlaybackFixture copies, and the tests compare these with
 * the simulator's own file list, with a failure, and with a second search that overtakes the
 * first. A local search answers within the call, filling the caller's array from a query function
 * the test installs and has to remove again. The last test covers the name a local record gets
 * when its path is too long for the field.
 */
#include "PlaybackTestSupport.h"

#include "FixedText.h"
#include "PlayerTestSupport.h"
#include "media/LocalRecordIndex.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <thread>

namespace {

// Gives seconds since the epoch for a local time, counted back from today: At(0, 0) is last
// midnight. At(2, 23) to At(1, 1) is a range that crosses one midnight.
qint64 At(int daysAgo, int hour, int minute = 0)
{
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(hour, minute)).toSecsSinceEpoch();
}

// Adds nothing to PlaybackFixture but a suite name of its own.
class RecordSearch : public PlaybackFixture
{
};

} // namespace

TEST_F(RecordSearch, EachFileComesAsOneEventWithTheFieldsTheDeviceLists)
{
    // Longer files keep the lists manageable. The 36 hours from At(2, 12) to At(0, 0) hold about
    // 144 files of 15 minutes, but would hold 16200 of the fixture's 8 seconds.
    for (int device : {kMaker, kDahua})
        devsim::Fleet::instance().update(m_simIds[device], [](devsim::Device &d) { d.recordFileSeconds = 15 * 60; });
    // An end of At(0, 0) + 60 lies one minute into today, so those ranges touch three calendar
    // days.
    const struct
    {
        const char *name;
        int device;
        int channel;
        qint64 begin, end;
        int type;
    } cases[] = {
        {"maker, over midnight", kMaker, 1, At(2, 23), At(1, 1), 0},
        {"maker, over two days and more than one page", kMaker, 0, At(2, 12), At(0, 0) + 60, 0},
        {"maker, motion files of a day", kMaker, 2, At(1, 0), At(0, 0), devsim::RecordMotion},
        {"maker, alarm files of a day", kMaker, 3, At(1, 0), At(0, 0), devsim::RecordAlarm},
        {"Dahua, over midnight", kDahua, 1, At(2, 23), At(1, 1), 0},
        {"Dahua, over two days", kDahua, 0, At(2, 12), At(0, 0) + 60, 0},
    };
    // Each case takes a new serial, which marks its search as newer than the one before.
    int serial = 1;
    for (const auto &c : cases) {
        ClearEvents();
        // The simulator lists the files for the same arguments, so the test checks what the client
        // makes of them. The list must not be empty, or the case would pass without comparing
        // anything.
        const auto expected = Sim(c.device).recordFiles(c.channel, c.begin, c.end, c.type);
        ASSERT_FALSE(expected.isEmpty()) << c.name;
        EXPECT_EQ(Halvo_Client_QueryDeviceRecord(c.device, c.channel, c.begin, c.end, c.type, serial++), 0) << c.name;
        ASSERT_TRUE(
            torvin::player::test::waitFor([&] { return Records(c.device).size() >= size_t(expected.size()); }, 10000))
            << c.name << ": " << Records(c.device).size() << " of " << expected.size();
        // The wait above ends as soon as enough records are there. Only after this pause can the
        // exact count below catch duplicates or surplus files.
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // nothing more comes
        const auto found = Records(c.device);
        ASSERT_EQ(found.size(), size_t(expected.size())) << c.name;
        // Compares entry by entry, so the order of arrival has to match the simulator's order as
        // well.
        for (int i = 0; i < expected.size(); ++i) {
            const auto &r = found[size_t(i)];
            const auto &f = expected[i];
            EXPECT_EQ(r.DeviceID, c.device) << c.name << " " << i;
            EXPECT_EQ(r.Channel, c.channel) << c.name << " " << i;
            EXPECT_EQ(r.IsDeviceFile, 1) << c.name << " " << i;
            EXPECT_EQ(r.StartTime, f.begin) << c.name << " " << i;
            EXPECT_EQ(r.EndTime, f.end) << c.name << " " << i;
            EXPECT_EQ(r.Source[2], f.sizeKB) << c.name << " " << i;
            EXPECT_NE(std::memchr(r.FileName, 0, sizeof r.FileName), nullptr) << "terminated inside its field";
            // Only the maker's records must carry the simulator's file name and kind. For Dahua
            // the name just has to be there.
            if (c.device == kMaker) {
                EXPECT_EQ(FixedText::read(r.FileName), f.name) << c.name << " " << i;
                EXPECT_EQ(r.Source[0], f.kind) << c.name << " " << i;
            } else {
                EXPECT_GT(std::strlen(r.FileName), 0u) << c.name << " " << i;
            }
        }
    }
}

TEST_F(RecordSearch, AnOfflineDeviceEndsTheSearchWithAFailure)
{
    devsim::Fleet::instance().update(m_simIds[kMaker], [](devsim::Device &d) { d.faults.online = false; });
    Halvo_Client_QueryDeviceRecord(kMaker, 0, At(1, 10), At(1, 11), 0, 7);
    // The failure arrives under the same (1,12) as the files do, told apart by its negative p3.
    auto end = WaitEvent([](const ClientEvent &e) { return e.category == 1 && e.code == 12 && e.p3 < 0; });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->p1, kMaker);
    EXPECT_TRUE(Records(kMaker).empty());
}

TEST_F(RecordSearch, ANewSerialDropsTheResultsOfTheOlderSearch)
{
    // The older search is slow to answer; the newer one is asked meanwhile.
    devsim::Fleet::instance().update(m_simIds[kMaker], [](devsim::Device &d) { d.faults.latencyMs = 600; });
    Halvo_Client_QueryDeviceRecord(kMaker, 0, At(1, 10), At(1, 11), 0, 1);
    // Gives the older search time to reach the device while the 600 ms delay applies. The delay is
    // then lifted, so the newer search can be answered first.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    devsim::Fleet::instance().update(m_simIds[kMaker], [](devsim::Device &d) { d.faults.latencyMs = 0; });
    // Ten files of 8 seconds make an 80-second range. The channel differs from that of the older
    // search, so a stray result is recognised by it.
    const qint64 begin = At(1, 14), end = begin + 10 * kFileSeconds;
    Halvo_Client_QueryDeviceRecord(kMaker, 1, begin, end, 0, 2);
    // Well beyond the 600 ms delay, so a late answer to the older search would have arrived and
    // been counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // both have answered
    const auto found = Records(kMaker);
    ASSERT_EQ(found.size(), 10u);
    for (const auto &r : found) {
        EXPECT_EQ(r.Channel, 1) << "only the newer search's files";
        EXPECT_GE(r.StartTime, begin);
    }
}

TEST_F(RecordSearch, LocalSearchCopiesTheIndexRowsWithinTheRoom)
{
    // Stands in for the index with five rows whose values follow from their number. Row 1 has id
    // 11, size 1001 and a begin 60 seconds after the range's.
    LocalRecordIndex::SetQuery([](int device, int channel, int64_t begin, int64_t, int type) {
        std::vector<LocalRecordIndex::Row> rows;
        for (int i = 0; i < 5; ++i) {
            LocalRecordIndex::Row r;
            r.deviceId = device;
            r.channel = channel;
            r.window = 3;
            r.recordType = type == 0 ? 1 : type;
            r.fileSize = 1000 + i;
            r.provider = 7;
            r.id = 10 + i;
            // Row 0 has a path that fits the record's field; the others run to more than 200
            // characters and do not.
            r.path = i == 0 ? QByteArray("/rec/0.avi") : "/rec/" + QByteArray(200, 'x') + "/" + QByteArray::number(i);
            r.begin = begin + i * 60;
            r.end = r.begin + 60;
            rows.push_back(r);
        }
        return rows;
    });
    Halvo_RecordInfo out[3];
    // The fill pattern shows whether the third entry is written, although the call is told of room
    // for two.
    std::memset(out, 0x5A, sizeof out);
    // Passes the room in and takes the number of copied rows out. The call itself returns all the
    // rows found, so 5 against 2 tells the caller that the list was cut short.
    int count = 2;
    EXPECT_EQ(Halvo_Client_QureyLocalRecordByChannel(kMaker, 1, At(1, 0), At(0, 0), 2, out, &count), 5);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(out[1].DeviceID, kMaker);
    EXPECT_EQ(out[1].Channel, 1);
    EXPECT_EQ(out[1].Window, 3);
    EXPECT_EQ(out[1].IsDeviceFile, 0);
    EXPECT_EQ(out[1].Source[0], 2);
    EXPECT_EQ(out[1].Source[2], 1001);
    EXPECT_EQ(out[1].Source[3], 7);
    EXPECT_EQ(out[1].StartTime, At(1, 0) + 60);
    EXPECT_STREQ(out[0].FileName, "/rec/0.avi");
    EXPECT_STREQ(out[1].FileName, "record:11/1") << "a path too long for the field is named by its row, never cut";
    EXPECT_EQ(static_cast<unsigned char>(reinterpret_cast<char *>(&out[2])[0]), 0x5Au) << "nothing past the room";
    EXPECT_EQ(Halvo_Client_QureyLocalRecordByChannel(kMaker, 1, 0, 1, 0, nullptr, &count), -1);
    // The query is shared by the whole process, so it is removed for the tests that follow.
    // Without it the search finds nothing and answers 0.
    LocalRecordIndex::SetQuery({});
    count = 4;
    EXPECT_EQ(Halvo_Client_QureyLocalRecordByChannel(kMaker, 1, 0, 1, 0, out, &count), 0);
    EXPECT_EQ(count, 4) << "left when nothing was found";
}

// The name a record carries for an index row: the path while it fits the
// 108-byte field of the playback entry, else the row's name, with the file
// name when that fits too; only a row name is looked up.
TEST(LocalRecordNames, APathThatDoesNotFitIsNamedByItsRow)
{
    const QByteArray folder = "/home/" + QByteArray(90, 'h') + "/";
    // A name may have 107 characters, as the last byte is for the terminator. The folder has 97,
    // so adding the 35 of the motion file is too long, while "record:42/" plus those 35 makes 45
    // and fits. With a file name of 200 only the bare row name is left.
    const struct
    {
        QByteArray path;
        QByteArray name;
    } cases[] = {
        {QByteArray(107, 'p'), QByteArray(107, 'p')},
        {folder + "Motion Detect_20261228033410000.avi", "record:42/Motion Detect_20261228033410000.avi"},
        {folder + QByteArray(200, 'n'), "record:42"},
        {QByteArray(), QByteArray()},
    };
    for (const auto &c : cases) {
        LocalRecordIndex::Row row;
        row.id = 42;
        row.path = c.path;
        const QByteArray name = LocalRecordIndex::NameOf(row, 108);
        EXPECT_EQ(name, c.name) << c.path.size();
        EXPECT_LT(name.size(), 108);
    }
    // A plain path comes back as it is. A name starting with "record:" needs a numeric row and an
    // open index, and gives an empty path otherwise.
    EXPECT_EQ(LocalRecordIndex::PathOf("/rec/a.avi"), "/rec/a.avi");
    EXPECT_EQ(LocalRecordIndex::PathOf("record:x/a.avi"), QByteArray()) << "no row";
    EXPECT_EQ(LocalRecordIndex::PathOf("record:42"), QByteArray()) << "no index open";
    char path[16];
    // The three calls show the three answers: 0 for a row that cannot be resolved, 1 with the path
    // written, and -1 for a null name.
    EXPECT_EQ(Halvo_Client_GetLocalRecordPath("record:42", path, sizeof path), 0);
    EXPECT_EQ(Halvo_Client_GetLocalRecordPath("/rec/a.avi", path, sizeof path), 1);
    EXPECT_STREQ(path, "/rec/a.avi");
    EXPECT_EQ(Halvo_Client_GetLocalRecordPath(nullptr, path, sizeof path), -1);
}
