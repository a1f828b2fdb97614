// Dahua's record files: the names that carry an entry from the record query
// to its download, and the query, playback and download through the connector.
#include "DhNetSdk.h"
#include "VendorTestFleet.h"
#include "connectors/DahuaRecordName.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace vendortest;
using namespace std::chrono_literals;

namespace {

// Takes the times as std::array so that the tables below can write them as braced lists: year,
// month, day, hour, minute, second. The three tail bytes come last.
DahuaRecordEntry entry(int channel, std::array<int, 6> b, std::array<int, 6> e, int drive, int cluster, uint8_t t0,
                       uint8_t t1, uint8_t t2)
{
    DahuaRecordEntry r;
    r.Channel = channel;
    for (int i = 0; i < 6; ++i) {
        r.Begin[i] = b[size_t(i)];
        r.End[i] = e[size_t(i)];
    }
    r.Drive = drive;
    r.Cluster = cluster;
    r.Tail[0] = t0;
    r.Tail[1] = t1;
    r.Tail[2] = t2;
    return r;
}

// Compares field by field, so a field added to the entry has to be added here too or a round trip
// could lose it unnoticed.
bool sameEntry(const DahuaRecordEntry &a, const DahuaRecordEntry &b)
{
    return a.Channel == b.Channel && std::equal(a.Begin, a.Begin + 6, b.Begin) && std::equal(a.End, a.End + 6, b.End) &&
           a.Drive == b.Drive && a.Cluster == b.Cluster && std::equal(a.Tail, a.Tail + 3, b.Tail);
}

// Collects the answer to a record query. The item list is copied inside the callback, so the
// checks do not depend on how long the connector keeps its page.
struct Records
{
    std::mutex m;
    int calls = 0;
    int key = 0;
    int count = 0;
    std::vector<RecordFileItem> items;
    static void onRecords(int32_t key, RecordFileItem *items, int32_t count, void *user)
    {
        auto *r = static_cast<Records *>(user);
        std::lock_guard<std::mutex> lk(r->m);
        r->calls++;
        r->key = key;
        r->count = count;
        // A failed query reports a count of -1; the clamp turns that into an empty list instead of
        // a range that ends before it begins.
        r->items.assign(items, items + std::max(0, count));
    }
};

// Keeps just the latest position. Since waitEnd looks for -1 in it, the end marker has to be the
// last report of a transfer.
struct Progress
{
    std::mutex m;
    std::condition_variable cv;
    int last = 0;
    int calls = 0;
    static void onPos(int32_t, int32_t, int32_t current, void *user)
    {
        auto *p = static_cast<Progress *>(user);
        {
            std::lock_guard<std::mutex> lk(p->m);
            p->last = current;
            p->calls++;
        }
        // Notified after the inner block has released the mutex, so the woken thread can take it
        // at once.
        p->cv.notify_all();
    }
    // Returns false if the end marker has not come within the time given. The predicate is tested
    // before the first wait, so an end reported earlier is not missed.
    bool waitEnd(std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return last == -1; });
    }
};

// The playback module's description of a device file.
std::vector<uint8_t> descriptorOf(const RecordFileItem &it)
{
    // The fields sit at fixed offsets: the channel in byte 7, begin and end as 32-bit seconds at
    // 12 and 16, the name in 108 bytes from 20, and the size at 128, right behind the name (20 +
    // 108 = 128).
    std::vector<uint8_t> d(PlaybackFileDescriptorSize);
    d[7] = uint8_t(it.Channel);
    RecordField::setInt32(d.data(), d.size(), 12, int32_t(DeviceTimeToSeconds(it.Begin)));
    RecordField::setInt32(d.data(), d.size(), 16, int32_t(DeviceTimeToSeconds(it.End)));
    FixedText::write(reinterpret_cast<char *>(d.data()) + 20, 108, QByteArray(it.FileName));
    RecordField::setInt32(d.data(), d.size(), 128, it.Size);
    return d;
}

// Returns the codec, width, height and number of decoded frames on one line, or the error text, so
// that a failed comparison shows the reason. Counting frames makes ffprobe decode the whole
// stream.
QString ffprobe(const QString &file)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames", "-of", "default=nw=1:nk=1", file});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QString("ffprobe failed: ") + p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().replace('\n', ' ');
}

// Gives each test a freshly installed fleet and a login on the simulated Dahua DVR.
class DahuaRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installFleet();
        c = GetSocketInterFace(0, Dahua);
        ASSERT_NE(c, nullptr);
        handle = login(c, DahuaDvr);
        ASSERT_GT(handle, 1);
    }
    void TearDown() override
    {
        // The login is closed first, because the release deletes the connector that c points to.
        c->DisconnectDevice(handle);
        ReleaseSocketInterFace(0, Dahua);
    }
    // Builds a query with a fixed key, which the callback must hand back unchanged. The capacity
    // is the number of items the page may hold.
    RecordQuery query(qint64 begin, qint64 end, int capacity, int channel = 1)
    {
        RecordQuery q;
        q.Login = handle;
        q.Key = 4242;
        q.Channel = channel;
        q.Begin = int32_t(begin);
        q.End = int32_t(end);
        q.Capacity = capacity;
        return q;
    }
    ISocketInterFace *c = nullptr;
    int handle = 0;
};

} // namespace

// A name holds the begin date but no end date, so parsing must work the end date out: an end time
// earlier than the begin time belongs to the next day. 23.50.00-00.10.00 on 2016-05-01 ends on
// 2016-05-02, and 2016-02-28 rolls over to the 29th. The bracketed numbers are hexadecimal, so
// cluster 0x2A is written as 2a, while the channel is decimal with three digits.
TEST(DahuaRecordName, SynthesisedNamesParseBackToTheSameEntry)
{
    struct Case
    {
        const char *name;
        DahuaRecordEntry entry;
        const char *text;
    } cases[] = {
        {"half an hour on channel 3", entry(3, {2016, 5, 1, 10, 0, 0}, {2016, 5, 1, 10, 30, 0}, 1, 0x2A, 0, 1, 2),
         "/idea0/2016-05-01/003/10.00.00-10.30.00[1 2a][0 1][2].h264"},
        {"across midnight", entry(0, {2016, 5, 1, 23, 50, 0}, {2016, 5, 2, 0, 10, 0}, 2, 0x1F00, 4, 0, 9),
         "/idea0/2016-05-01/000/23.50.00-00.10.00[2 1f00][4 0][9].h264"},
        {"across the year's end", entry(15, {2016, 12, 31, 23, 45, 10}, {2017, 1, 1, 0, 5, 10}, 1, 7, 0, 0, 0),
         "/idea0/2016-12-31/015/23.45.10-00.05.10[1 7][0 0][0].h264"},
        {"into a leap day", entry(1, {2016, 2, 28, 23, 59, 59}, {2016, 2, 29, 0, 0, 1}, 3, 0xABCDEF, 255, 254, 253),
         "/idea0/2016-02-28/001/23.59.59-00.00.01[3 abcdef][ff fe][fd].h264"},
        {"ends at midnight", entry(2, {2020, 6, 30, 23, 30, 0}, {2020, 7, 1, 0, 0, 0}, 1, 0x7FFFFFFF, 1, 1, 1),
         "/idea0/2020-06-30/002/23.30.00-00.00.00[1 7fffffff][1 1][1].h264"},
        {"one second", entry(127, {2030, 1, 2, 3, 4, 5}, {2030, 1, 2, 3, 4, 6}, 0, 0, 0, 0, 0),
         "/idea0/2030-01-02/127/03.04.05-03.04.06[0 0][0 0][0].h264"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.entry.FileName(), QString(k.text));
        DahuaRecordEntry back;
        ASSERT_TRUE(DahuaRecordEntry::FromFileName(k.text, &back));
        EXPECT_TRUE(sameEntry(back, k.entry)) << "end " << back.End[0] << "-" << back.End[1] << "-" << back.End[2];
        // Through the SDK's 196-byte entry and back.
        uint8_t raw[DahuaRecordEntry::Size];
        // The byte form is made from the parsed entry, not from the original, so one comparison
        // covers the whole way from name to entry to bytes and back.
        back.ToBytes(raw);
        EXPECT_TRUE(sameEntry(DahuaRecordEntry::FromBytes(raw), k.entry));
        // The limit is 107 because the 108-byte field also has to hold the terminating zero.
        EXPECT_LE(std::strlen(k.text), 107u) << "fits the 108-byte name field";
    }
}

// Each text differs from a valid name in one respect, such as a trailing character, a doubled
// space, month 13 or hour 25. The value 100 in the second bracket is hexadecimal, 256, and does
// not fit a tail byte. A refused name must not lead to a download of some other file.
TEST(DahuaRecordName, OtherTextsNameNoEntry)
{
    const char *texts[] = {
        "",
        "/idea0/2016-05-01/003/10.00.00-10.30.00[1 2a][0 1][2].h264x",
        "/idea0/2016-05-01/003/10.00.00-10.30.00[1 2a][0 1][2]",
        "/idea0/2016-05-01/003/10.00.00-10.30.00[1  2a][0 1][2].h264",
        "/idea0/2016-13-01/003/10.00.00-10.30.00[1 2a][0 1][2].h264",
        "/idea0/2016-05-01/003/25.00.00-10.30.00[1 2a][0 1][2].h264",
        "/idea0/2016-05-01/003/10.00.00-10.30.00[1 2a][100 1][2].h264",
        "/idea0/2016-05-01/01.00.00-01.15.00[R][@4][0].h264",
        "/idea1/2016-05-01/003/10.00.00-10.30.00[1 2a][0 1][2].h264",
    };
    for (const char *t : texts) {
        DahuaRecordEntry e;
        EXPECT_FALSE(DahuaRecordEntry::FromFileName(t, &e)) << t;
    }
}

TEST_F(DahuaRecordTest, QueryReportsTheDevicesFilesOnceWithinThePagesRoom)
{
    devsim::Device d;
    devsim::Fleet::instance().device(deviceId(DahuaDvr), &d);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 from = now - 6 * 3600, to = now;
    // The simulator's own list serves as the truth that the connector's answer is compared with,
    // entry by entry and in the same order.
    const auto files = d.recordFiles(1, from, to, 0);
    // Four files at least, so that the page of three below really cuts the list short.
    ASSERT_GE(files.size(), 4);
    struct Case
    {
        const char *name;
        RecordQuery q;
        int count; // expected count handed to the callback
    } cases[] = {
        {"a page with room for all", query(from, to, 512), int(files.size())},
        {"a page of three", query(from, to, 3), 3},
        {"a span without files", query(now + 3600, now + 7200, 512), 0},
        {"an unknown login",
         [&] {
             // Starts from a valid query and changes the login alone, so the -1 can come from
             // nothing else.
             auto q = query(from, to, 512);
             q.Login = handle + 1000;
             return q;
         }(),
         -1},
        {"a channel the DVR lacks", query(from, to, 512, 9), -1},
        {"a page without room", query(from, to, 0), -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Records r;
        // The return value is 1 even for queries that fail; the failure shows in the count of -1
        // given to the callback. The callback has already run when the call returns, so nothing
        // has to wait here.
        EXPECT_EQ(c->QueryRecordFile(k.q, &Records::onRecords, &r), 1) << "run and reported at once";
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.key, 4242);
        EXPECT_EQ(r.count, k.count);
        for (int i = 0; i < std::max(0, r.count); ++i) {
            const RecordFileItem &it = r.items[size_t(i)];
            const auto &f = files[i];
            EXPECT_EQ(it.Channel, 1);
            EXPECT_EQ(it.Size, f.sizeKB);
            EXPECT_EQ(DeviceTimeToSeconds(it.Begin), f.begin) << i;
            EXPECT_EQ(DeviceTimeToSeconds(it.End), f.end) << i;
            // The name must be readable by the parser the download uses, and must agree with the
            // item it came with. Begin[3] is the hour and End[4] the minute.
            DahuaRecordEntry e;
            ASSERT_TRUE(DahuaRecordEntry::FromFileName(it.FileName, &e)) << it.FileName;
            EXPECT_EQ(e.Channel, 1);
            EXPECT_EQ(e.Begin[3], it.Begin.Hour);
            EXPECT_EQ(e.End[4], it.End.Minute);
        }
    }
}

// Follows a file from the query to its download: the listed name goes into the descriptor, and the
// connector has to recover the device's entry from that name.
TEST_F(DahuaRecordTest, DownloadOfAListedFileRebuildsItsEntry)
{
    // Files of one pass of the 4-second clip.
    devsim::Fleet::instance().update(deviceId(DahuaDvr), [](devsim::Device &d) { d.recordFileSeconds = 4; });
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Records r;
    // The files were shortened to four seconds before this query, so the listed items already
    // describe the short ones.
    c->QueryRecordFile(query(now - 3 * 3600, now, 512), &Records::onRecords, &r);
    ASSERT_GT(r.count, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("dahua.h264");
    auto desc = descriptorOf(r.items[0]);
    Progress p;
    const int h = c->DownLoadByRecordFile(handle, 0, desc.data(), path.toUtf8().constData(), &Progress::onPos, &p);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(p.waitEnd(10s));
    EXPECT_GT(p.calls, 1);
    // Stopping a download that has reached its end still succeeds, since the handle stays valid
    // until it is stopped. Handle 0 is never a download.
    EXPECT_TRUE(c->StopDownload(h, 0, 0));
    EXPECT_FALSE(c->StopDownload(0, 0, 0));
    // Four seconds at 25 frames a second make the 100 frames.
    EXPECT_EQ(ffprobe(path), "h264 1280 720 100") << "the file is the plain stream of the clip";

    struct Case
    {
        const char *name;
        std::function<void(std::vector<uint8_t> &)> spoil;
    } refused[] = {
        {"no such file on the device",
         [](std::vector<uint8_t> &d) {
             DahuaRecordEntry e;
             DahuaRecordEntry::FromFileName(QString::fromLatin1(reinterpret_cast<char *>(d.data()) + 20), &e);
             // Still a well-formed name, but its cluster is one higher than that of a listed file,
             // so the parser accepts it and the device has to refuse it.
             e.Cluster += 1;
             FixedText::write(reinterpret_cast<char *>(d.data()) + 20, 108, e.FileName());
         }},
        {"not a record name",
         [](std::vector<uint8_t> &d) {
             // This text already fails in the parser, which covers the other way to be refused.
             FixedText::write(reinterpret_cast<char *>(d.data()) + 20, 108, QByteArray("/x.h264"));
         }},
    };
    for (const auto &k : refused) {
        // A new descriptor for each case keeps one case's damage out of the next.
        auto bad = descriptorOf(r.items[0]);
        k.spoil(bad);
        EXPECT_EQ(c->DownLoadByRecordFile(handle, 0, bad.data(), path.toUtf8().constData(), nullptr, nullptr), 0)
            << k.name;
    }
    EXPECT_EQ(c->DownLoadByRecordFile(handle, 0, nullptr, path.toUtf8().constData(), nullptr, nullptr), 0);
}

TEST_F(DahuaRecordTest, PlaybackOfAListedFilePausesSeeksAndStops)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Records r;
    c->QueryRecordFile(query(now - 3 * 3600, now, 512), &Records::onRecords, &r);
    ASSERT_GT(r.count, 0);
    auto desc = descriptorOf(r.items[0]);
    Capture cap;
    Progress p;
    // Set before the playback starts. At a faster pace the file could run out before the pause,
    // and the unchanged count would then prove nothing.
    devsim::Fleet::instance().setTimeScale(0.5); // slow enough to pause on the way
    const int h = c->PlaybackByRecordFile(handle, 1, desc.data(), &Progress::onPos, &Capture::onData, &cap, 0);
    ASSERT_GT(h, 0);
    ASSERT_TRUE(cap.waitCount(3));
    EXPECT_TRUE(c->PausePlayback(h, 0, 0, true));
    // Data already on its way when the pause was requested may still arrive, so the count is taken
    // after a short settling time and compared after a longer one.
    std::this_thread::sleep_for(60ms);
    const size_t paused = cap.count();
    std::this_thread::sleep_for(120ms);
    EXPECT_EQ(cap.count(), paused) << "nothing arrives while paused";
    EXPECT_TRUE(c->PausePlayback(h, 0, 0, false));
    // The position is counted in seconds from the start of the file, so 600 lies ten minutes in
    // and a whole day lies beyond the end.
    EXPECT_TRUE(c->SeekPlayback(h, 600, 0, 0, 0));
    EXPECT_FALSE(c->SeekPlayback(h, 24 * 3600, 0, 0, 0)) << "past the file's end";
    // Three more blocks than at the pause show that the stream runs again after the resume and the
    // seek.
    ASSERT_TRUE(cap.waitCount(paused + 3));
    EXPECT_TRUE(hasKeyUnit(cap.take()[0].data)) << "the plain stream starts at a key frame";
    EXPECT_TRUE(c->StopPlayback(h, 0, 0));
    // The first stop used up the handle, so a second one finds no playback.
    EXPECT_FALSE(c->StopPlayback(h, 0, 0));
    EXPECT_FALSE(c->StopPlayback(0, 0, 0));
    EXPECT_EQ(c->PlaybackByRecordFile(handle, 1, nullptr, nullptr, nullptr, nullptr, 0), 0);
}
