// Local recording end to end: the exports, the monitor module's recording
// tasks and check, the record module's disks and schedules, and the index.
#include "LiveTestSupport.h"
#include "WarningCapture.h"

#include "FixedText.h"
#include "Ostrel.h"
#include "PlayerTestSupport.h"
#include "api/CDataCenter.h"
#include "api/CLogicMdl.h"
#include "api/CMessageCenter.h"
#include "api/CRecordSettingManager.h"
#include "api/PlayWindow.h"
#include "media/CMonitorMdl.h"
#include "media/CRecordMdl.h"
#include "media/DiskSpace.h"
#include "media/RecordClock.h"
#include "store/CSelvaneManager.h"
#include "store/CStorageManager.h"

#include <QSettings>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

using namespace torvin::player::test;

namespace {

// The live window that the recording tests preview and record. Manual recordings go to a subfolder
// numbered one higher, here 4.
constexpr int kWindow = 3;

// Searches subfolders too and sorts by full path. Recordings in one folder have names that begin
// with their time, so the sorted order is also the order in time, and last() is the newest.
QStringList filesUnder(const QString &folder, const QString &pattern)
{
    QStringList out;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Reads the index from outside through the sqlite3 command-line tool, so the tests see what was
// really stored. The timeout lets it wait up to five seconds for a lock held by the program. Error
// text is joined to the output, so a failed statement cannot equal an expected count. Columns come
// separated by '|', rows by line breaks.
QString sqlite(const QString &db, const QString &statement)
{
    QProcess p;
    p.start("sqlite3", {"-cmd", ".timeout 5000", db, statement});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Free space of every disk as the test sets it, in MiB.
struct FakeDisks
{
    // Atomic because a test changes it while the recording threads may be asking for the free
    // space.
    std::atomic<int64_t> freeMiB{100000};
    FakeDisks()
    {
        // Shifting by 20 turns MiB into bytes, so a test can speak in the unit of the reserve
        // setting. The real disk of the machine has no say in whether recording starts.
        DiskSpace::set([this](const QString &, DiskSpace::Space &out) {
            out.totalBytes = int64_t(200000) << 20;
            out.freeBytes = freeMiB.load() << 20;
            return true;
        });
    }
    // The source holds a pointer to this object. set() returns only once a running query has left
    // the source, so the object may go right afterwards.
    ~FakeDisks() { DiskSpace::set(nullptr); }
};

} // namespace

// A test's disks go with the test: once set() has replaced a source, no
// query is still inside it.
TEST(DiskSpaceSource, SetWaitsForACallOfTheSourceItReplaces)
{
    // The two flags hold the source inside its call: inCall tells that the query has reached it,
    // letGo lets it finish.
    std::atomic<bool> inCall{false}, letGo{false};
    DiskSpace::set([&](const QString &, DiskSpace::Space &out) {
        inCall = true;
        while (!letGo)
            std::this_thread::yield();
        out.totalBytes = out.freeBytes = 1;
        return true;
    });
    auto query = std::async(std::launch::async, [] {
        DiskSpace::Space space;
        return DiskSpace::query(QStringLiteral("/"), space);
    });
    QElapsedTimer waited;
    waited.start();
    while (!inCall && waited.elapsed() < 30000)
        std::this_thread::yield();
    ASSERT_TRUE(inCall);
    // Runs on a thread of its own, since the call is expected to block until the source is let go.
    auto replace = std::async(std::launch::async, [] { DiskSpace::set(nullptr); });
    // An expectation and not an assertion, so that a failure still reaches letGo. Returning early
    // would hang, because the futures of std::async wait in their destructors for a source that
    // spins on.
    EXPECT_EQ(replace.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "set() returned while the old source still ran";
    letGo = true;
    ASSERT_EQ(replace.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(query.get());
}

// Brings up a live window, sets disk and schedule through the exports, and offers two complete
// recordings: an alarm clip and a pair of scheduled packages. Both helpers wait for the index rows
// before they return, so a caller can query the index at once.
class LocalRecording : public LiveFixture
{
protected:
    bool UsesStore() const override { return true; }
    void TearDown() override
    {
        // Several tests move the recording clock forward. It has to be put back here, or the next
        // test would record with shifted times.
        RecordClock::set(nullptr);
        // The next test adds the same camera to the same user, and counts
        // the index rows of its own recordings only.
        if (QFile::exists(IndexDb()))
            sqlite(IndexDb(), "DELETE FROM ManualRecord");
        CDataCenter::Instance()->ForgetDevice(m_device);
        LiveFixture::TearDown();
    }
    // Opens the window and waits for its video, as the recordings take the stream shown there. The
    // last argument is 0 for this live window, where playback windows pass 1.
    void Show(QWidget &window)
    {
        Halvo_Client_CreatePlayWindow(kWindow, intptr_t(window.winId()), 0);
        ASSERT_EQ(Halvo_Client_StartPreview(m_device, kWindow, 0, 1, 0), 1);
        ASSERT_TRUE(WaitEvent(3, 0)) << "video opened";
    }
    static PlayWindow *Window() { return CMessageCenter::Instance()->GetPlayWindow(kWindow); }
    // Sets one disk with a reserve of 100 MiB, a package length in minutes, and cover, which the
    // full-disk test turns on so that old recordings are deleted for room. The structure is zeroed
    // first so that no field carries a random value.
    void UseDisk(const QString &disk, int packageMinutes, bool cover)
    {
        Halvo_RecordSettings s;
        std::memset(&s, 0, sizeof s);
        s.LeaveSpace = 100;
        s.PackageTime = packageMinutes;
        s.IsCover = cover ? 1 : 0;
        s.DiskCount = 1;
        FixedText::write(s.Disks[0], HALVO_RECORD_DISK_TEXT, disk);
        ASSERT_EQ(Halvo_Client_SetRecordSettings(&s), 1);
    }
    // Starts from the defaults of the window. Begin and End are both 0, and the tests count on
    // recording to start at whatever hour they run.
    void Schedule(bool enable)
    {
        Halvo_SelvaneInfo plan = SelvaneInfoHolder::defaults(kWindow);
        plan.Enable = enable ? 1 : 0;
        plan.Begin = plan.End = 0;
        ASSERT_EQ(Halvo_Client_SetSelvane(&plan), 1);
    }
    // Counts what the sink has gathered so far. Each comparison adds 1 or 0.
    int Events(int category, int code)
    {
        int n = 0;
        for (const ClientEvent &e : m_sink.Events())
            n += e.category == category && e.code == code;
        return n;
    }
    QString IndexDb() const { return CDataCenter::Instance()->UserFolder() + "/storage.db"; }
    // A device alarm clip recorded into that alarm record folder from that
    // second until it is indexed; its path, empty on a failure.
    QString RecordAlarmClip(const QString &folder, int64_t start)
    {
        char path[HALVO_RECORD_PATH_SIZE] = {};
        FixedText::write(path, sizeof path, folder);
        // The last argument selects the direction: 1 stores the folder, 0 reads it back. The read
        // buffer is filled with 0x7F beforehand, so an untouched or unterminated answer would not
        // compare equal.
        EXPECT_EQ(Halvo_Client_AlarmRecordPath(path, 1), 1);
        char read[HALVO_RECORD_PATH_SIZE];
        std::memset(read, 0x7F, sizeof read);
        EXPECT_EQ(Halvo_Client_AlarmRecordPath(read, 0), 1);
        EXPECT_EQ(QString(read), folder);
        // Callers record several clips in a loop, and the wait below looks for a count of exactly
        // 1.
        sqlite(IndexDb(), "DELETE FROM ManualRecord");
        if (Halvo_Client_StartDevAlarmRecord(m_device, 0, 2, start, start + 10, 400) != 1)
            return QString();
        QStringList clips;
        // A size above 100000 bytes means that video has been written and not just a header. The
        // list is kept outside the lambda because the path is returned from it.
        const bool written = waitFor(
            [&] {
                clips = filesUnder(folder, "*.avi");
                return !clips.isEmpty() && QFileInfo(clips[0]).size() > 100000;
            },
            15000);
        EXPECT_TRUE(written) << "the clip is written";
        // Reached even when no clip was seen, so that the alarm recording does not run on into the
        // next case. The row is awaited only after this stop.
        EXPECT_EQ(Halvo_Client_StopDevAlarmRecord(m_device, 0, 2, 400), 1);
        const bool indexed =
            waitFor([&] { return sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord") == "1"; }, 8000);
        EXPECT_TRUE(indexed) << "the clip is indexed";
        EXPECT_EQ(clips.size(), 1);
        // Returns a path only if the one clip was both written and indexed; the caller needs to
        // check just for an empty string.
        return written && indexed && clips.size() == 1 ? clips[0] : QString();
    }
    // The shown window records on a schedule onto the disk: one package
    // closed a minute later by the recording clock, the next one ended by
    // switching the schedule off; both indexed.
    void RecordTwoPackages(const QString &disk)
    {
        // One minute is the package length that the clock shift below has to exceed.
        UseDisk(disk, 1, false);
        Schedule(true);
        // The disk watcher publishes the folder, the schedule worker starts the window.
        ASSERT_TRUE(WaitEvent(1, 13, 8000)) << "scheduled recording started";
        // Compares the whole event, so a wrong device or window, or a stray value in an unused
        // field, fails too.
        EXPECT_EQ(*WaitEvent(1, 13), (ClientEvent{1, 13, m_device, 0, kWindow, 0, 0, 0}));
        ASSERT_TRUE(waitFor([] { return Halvo_Client_isRecording(kWindow) == 1; }, 3000));
        // Gives the first package real content; its frame count is checked later.
        QThread::msleep(2000);
        // The offset comes out as 60 or 61 seconds, as milliseconds may pass between the two
        // readings. With the two seconds already recorded, the package is past its minute without
        // the test waiting for it. The lambda copies the offset because the clock keeps using it
        // after this function has returned.
        const QDateTime shifted = QDateTime::currentDateTime().addSecs(61);
        const qint64 offset = QDateTime::currentDateTime().secsTo(shifted);
        RecordClock::set([offset] { return QDateTime::currentDateTime().addSecs(offset); });
        ASSERT_TRUE(waitFor([&] { return sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord") == "1"; }, 5000))
            << "the closed package is indexed";
        // The schedule starts the next file; switching it off ends it.
        ASSERT_TRUE(waitFor([] { return Halvo_Client_isRecording(kWindow) == 1; }, 8000));
        // The second package needs a length of at least a second, which the index row is checked
        // for.
        QThread::msleep(1500);
        Schedule(false);
        ASSERT_TRUE(WaitEvent(1, 14, 8000)) << "scheduled recording stopped";
        ASSERT_TRUE(waitFor([&] { return sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord") == "2"; }, 5000));
    }
};

// Records by hand into a given folder and checks the file with the probe. A second start while
// recording must be refused with -1 and leave the first one running, so that one file results.
TEST_F(LocalRecording, ManualRecordingOfAWindowIsAnAviOfTheStream)
{
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    QTemporaryDir folder;
    EXPECT_EQ(Halvo_Client_isRecording(kWindow), 0);
    ASSERT_EQ(Halvo_Client_StartManualRecord(kWindow, 0, folder.path().toUtf8().constData()), 1);
    ASSERT_TRUE(waitFor([] { return Window()->GetRecording() == 1; }, 5000)) << "the window records";
    EXPECT_EQ(Halvo_Client_StartManualRecord(kWindow, 0, folder.path().toUtf8().constData()), -1) << "records already";
    QThread::msleep(1500);
    ASSERT_EQ(Halvo_Client_StopManualRecord(kWindow), 1);
    // The stop call returning 1 is not yet the end; the file is probed only after the window says
    // it no longer records.
    ASSERT_TRUE(waitFor([] { return Window()->GetRecording() == 0; }, 5000));
    const QStringList files = filesUnder(folder.path() + QString("/%1").arg(kWindow + 1), "*.avi");
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(probe(files[0])["nb_read_frames"].toInt(), 0);
    EXPECT_EQ(probe(files[0])["codec_name"], "h264");
    // The ManualRecord table holds scheduled and alarm recordings; one started by hand adds no row
    // in spite of the table's name.
    EXPECT_EQ(sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord"), "0") << "a manual recording is not indexed";
}

// Measures the delay between switch and effect. The disk must be published before the clock
// starts, or the time would include the watcher's work as well as the start of the recording.
TEST_F(LocalRecording, RecordingSwitchedOnWritesFromTheNextKeyFrameAndOffEndsAtOnce)
{
    FakeDisks disks;
    QTemporaryDir disk;
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    UseDisk(disk.path(), 0, false);
    ASSERT_TRUE(waitFor(
        [] {
            // The setting is shared with the watcher's thread, so it is read under the manager's
            // mutex.
            QMutexLocker lock(&CRecordSettingManager::Instance()->mutex());
            return CRecordSettingManager::Instance()->diskReady();
        },
        8000))
        << "the watcher publishes the disk";
    // The fleet's camera sends a key frame every second.
    const int keyFrameIntervalMs = 1000;
    QElapsedTimer clock;
    clock.start();
    Schedule(true); // what the live window's record button does
    // Reads the frame count straight from the AVI main header while the file is still being
    // written. It lies at byte 48: 12 bytes of RIFF header, 12 of list header, 8 of chunk header
    // and four fields of 4 bytes. A value above 0 means a frame has been recorded.
    const auto firstFrameWritten = [&] {
        for (const QString &f : filesUnder(disk.path(), "*.avi")) {
            QFile file(f);
            if (file.open(QIODevice::ReadOnly) && qFromLittleEndian<uint32_t>(file.read(52).constData() + 48) > 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(firstFrameWritten, 8000));
    const qint64 startMs = clock.elapsed();
    // The next key frame, or the one after when the switch falls inside a key frame's delivery;
    // the schedule worker's pass alone took up to five seconds.
    EXPECT_LE(startMs, 2 * keyFrameIntervalMs) << "from the switch to the first frame on disk";
    EXPECT_EQ(Halvo_Client_isRecording(kWindow), 1);
    // The wait allows far more than the limit, so a slow stop is reported with its measured time
    // and not as a bare timeout.
    clock.restart();
    Schedule(false);
    ASSERT_TRUE(waitFor([] { return Halvo_Client_isRecording(kWindow) == 0; }, 8000));
    EXPECT_LE(clock.elapsed(), 1000) << "from the switch to the end of the recording";
}

// A child process records and is killed, then recording is set up again on the same disk. The
// index row has to be rebuilt from the file itself, since the child had no chance to close it.
TEST_F(LocalRecording, RecordingsOfAKilledProgramAreIndexedAtTheNextStartAndFound)
{
    FakeDisks disks;
    QTemporaryDir disk;
    LogIn();
    // The main program's record folder on the disk, channel 1 of the camera.
    const QString folder = disk.path() + "/Records/Local Records/Ch1_Cam";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + "/20260301_080000000.avi";
    const qint64 stamp = QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)).toSecsSinceEpoch();
    // The child is this same test program, started with a filter for one disabled test. Path and
    // time go to it through the environment, which leaves the command line to the test framework.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVO_TEST_RECORD_PATH", file);
    env.insert("HALVO_TEST_RECORD_TIME", QString::number(stamp));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RecordingChild.DISABLED_RecordsUntilKilled", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted(10000));
    int fed = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // Each line holds the count of frames fed so far. Reading on to the last available
            // line keeps the newest one, and waitForReadyRead lets QProcess take in more output
            // between the polls.
            while (child.canReadLine())
                fed = child.readLine().trimmed().toInt();
            child.waitForReadyRead(10);
            return fed >= 100;
        },
        20000))
        << "the child records";
    child.kill(); // SIGKILL: nothing is finished
    ASSERT_TRUE(child.waitForFinished(10000));
    // A second file with the right suffix but no AVI header. The pass over the folder must skip it
    // and still index its neighbour.
    const QByteArray broken("00dc not a recording");
    {
        QFile other(folder + "/20260301_090000000.avi");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write(broken);
    }

    // Setting the disk triggers the indexing, so the killed file and the broken one both have to
    // be in place before it.
    UseDisk(disk.path(), 0, false); // the next start of recording on the disk
    ASSERT_TRUE(waitFor([&] { return sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord") == "1"; }, 10000))
        << "the killed recording is indexed";
    const QStringList row =
        sqlite(IndexDb(), "SELECT DevID,Channel,Type,FilePath,StartTime,EndTime FROM ManualRecord").split('|');
    ASSERT_EQ(row.size(), 6);
    EXPECT_EQ(row[0].toInt(), m_device);
    EXPECT_EQ(row[1], "0");
    EXPECT_EQ(row[2], "4");
    EXPECT_EQ(row[3], file);
    EXPECT_EQ(row[4].toLongLong(), stamp) << "the first key frame's time";
    const int frames = probe(file, "stream=nb_read_frames", {"-select_streams", "v:0"})["nb_read_frames"].toInt();
    // Thirty frames are 1.2 seconds at 25 per second. fed may lag behind what the child really
    // fed, which only makes this bound easier to meet.
    EXPECT_GE(frames, fed - 30) << "at most about a second lost";
    // The end has no record of its own and follows from the frames: 100 frames put it 4 seconds
    // after the start. The tolerance of one covers the index keeping whole seconds.
    EXPECT_NEAR(double(row[5].toLongLong() - stamp), frames / 25.0, 1.0) << "the end the frames give";
    EXPECT_EQ(readFile(folder + "/20260301_090000000.avi"), broken) << "an unreadable file is left in place";

    // The local record search finds it.
    Halvo_RecordInfo found[4] = {};
    int count = 4;
    ASSERT_EQ(Halvo_Client_QureyLocalRecordByChannel(m_device, 0, stamp - 60, stamp + 3600, 0, found, &count), 1);
    EXPECT_EQ(QString(found[0].FileName), file);
    EXPECT_EQ(found[0].StartTime, stamp);
}

// Compares the two index rows with the two files on disk, field by field. Rows come in the order
// of insertion and files in the order of their names, and both follow the time of recording.
TEST_F(LocalRecording, ScheduledRecordingIsCutIntoPackagesAndIndexed)
{
    FakeDisks disks;
    QTemporaryDir disk;
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    RecordTwoPackages(disk.path());
    // A failed assertion inside the helper leaves only the helper. Without this check the test
    // would go on with packages that do not exist.
    if (HasFatalFailure())
        return;

    const QString rows = sqlite(IndexDb(), "SELECT Wnd,DevID,Channel,Type,FileDriver,FilePath,FileSize,Provider,"
                                           "EndTime-StartTime FROM ManualRecord ORDER BY ID");
    const QStringList files = filesUnder(disk.path() + "/Records/Local Records", "*.avi");
    ASSERT_EQ(files.size(), 2) << rows.toStdString();
    const QStringList lines = rows.split('\n');
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QStringList f = lines[i].split('|');
        ASSERT_EQ(f.size(), 9);
        EXPECT_EQ(f[0].toInt(), kWindow);
        EXPECT_EQ(f[1].toInt(), m_device);
        EXPECT_EQ(f[2], "0");
        EXPECT_EQ(f[3], "4");
        EXPECT_EQ(f[4], disk.path()) << "the configured disk that holds the file";
        EXPECT_EQ(f[5], files[i]);
        EXPECT_TRUE(f[5].contains("/Ch1_Cam/"));
        // The index keeps whole KiB, rounded down: a file of 5000 bytes counts as 4.
        EXPECT_EQ(f[6].toLongLong(), QFileInfo(files[i]).size() / 1024);
        EXPECT_EQ(f[7], "0");
        EXPECT_GE(f[8].toInt(), 1);
        auto seen = probe(files[i]);
        EXPECT_EQ(seen["codec_name"], "h264");
        EXPECT_GT(seen["nb_read_frames"].toInt(), 10);
    }
    // Asks the store directly, by type 4 and over the whole 32-bit range of times, so the typed
    // query is covered beside the plain SQL.
    QList<LocalRecordEntry> found;
    EXPECT_EQ(CStorageManager::Instance()->queryManualRecords(m_device, 0, 0, INT32_MAX, found, 4), 2);
}

// What the recorder wrote is found by the local record search, each index
// row mapped into its record, and plays in a playback window through the
// decoder, one file after the other.
TEST_F(LocalRecording, RecordedFilesAreFoundAndPlayedLocally)
{
    FakeDisks disks;
    QTemporaryDir disk;
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    RecordTwoPackages(disk.path());
    if (HasFatalFailure())
        return;
    // Ordered by start time because the search result is sorted the same way below; row i and
    // record i are then the same recording.
    const QStringList rows = sqlite(IndexDb(), "SELECT DevID,Channel,Wnd,Type,FileSize,Provider,FilePath,StartTime,"
                                               "EndTime FROM ManualRecord ORDER BY StartTime")
                                 .split('\n');
    ASSERT_EQ(rows.size(), 2);

    constexpr int64_t kLater = int64_t(4102444800); // 2100: past every recording
    // Room for two records is offered and the third serves as a guard. Its fill of 0x5A must
    // survive, which shows that the search respects count.
    Halvo_RecordInfo found[3];
    std::memset(found, 0x5A, sizeof found);
    int count = 2;
    // count goes in as the room and comes out as the number of records filled. The return value is
    // the number of matches, which can be larger.
    ASSERT_EQ(Halvo_Client_QureyLocalRecordByChannel(m_device, 0, 0, kLater, 0, found, &count), 2);
    EXPECT_EQ(count, 2);
    std::sort(found, found + 2,
              [](const Halvo_RecordInfo &a, const Halvo_RecordInfo &b) { return a.StartTime < b.StartTime; });
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(rows[i].toStdString());
        const QStringList f = rows[i].split('|');
        ASSERT_EQ(f.size(), 9);
        const Halvo_RecordInfo &r = found[i];
        EXPECT_EQ(r.DeviceID, f[0].toInt());
        EXPECT_EQ(r.Channel, f[1].toInt());
        EXPECT_EQ(r.Window, f[2].toInt());
        EXPECT_EQ(r.IsDeviceFile, 0);
        EXPECT_EQ(r.Source[0], f[3].toInt()) << "the record type";
        EXPECT_EQ(r.Source[1], 0);
        EXPECT_EQ(r.Source[2], f[4].toInt()) << "the size in KiB";
        EXPECT_EQ(r.Source[3], f[5].toInt()) << "the provider";
        EXPECT_EQ(QString::fromUtf8(FixedText::bytes(r.FileName)), f[6]);
        EXPECT_EQ(r.StartTime, f[7].toLongLong());
        EXPECT_EQ(r.EndTime, f[8].toLongLong());
    }
    const QByteArray untouched(sizeof(Halvo_RecordInfo), '\x5a');
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&found[2]), sizeof found[2]), untouched)
        << "nothing past the room";
    // A smaller room takes the first rows and still counts them all; a type
    // without files leaves the count as it was.
    Halvo_RecordInfo one[2];
    std::memset(one, 0x5A, sizeof one);
    // With room for one the call still returns 2, while count stays at 1 and the second element is
    // left alone.
    count = 1;
    EXPECT_EQ(Halvo_Client_QureyLocalRecordByChannel(m_device, 0, 0, kLater, 0, one, &count), 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&one[1]), sizeof one[1]), untouched);
    count = 2;
    EXPECT_EQ(Halvo_Client_QureyLocalRecordByChannel(m_device, 0, 0, kLater, 3, one, &count), 0);
    EXPECT_EQ(count, 2);

    constexpr int kPlayback = 257;
    auto screen = MakeWindow();
    Halvo_Client_CreatePlayWindow(kPlayback, intptr_t(screen->winId()), 1);
    // The live window is still open and feeds the same sink, so the state events are narrowed to
    // those whose p4 names the playback window.
    auto states = [this] {
        std::vector<ClientEvent> out;
        for (const ClientEvent &e : m_sink.Events())
            if (e.category == 3 && e.code == 15 && e.p4 == kPlayback)
                out.push_back(e);
        return out;
    };
    // The records are passed in order of their start after the sort, so the earlier package plays
    // first.
    ASSERT_EQ(Halvo_Client_PlaybackByFile(kPlayback, found, 2, 0, 0, nullptr, nullptr), 1);
    ASSERT_TRUE(waitFor([&] { return !states().empty(); }, 3000));
    EXPECT_EQ(states()[0].p3, 0) << "started";
    EXPECT_EQ(states()[0].p5, 0) << "a local playback";
    int type = 0;
    EXPECT_EQ(Halvo_Client_GetPlaybackStatus(kPlayback, &type), 1);
    EXPECT_EQ(type, 3);
    EXPECT_TRUE(waitFor([] { return Ostrel_GetPlayedFrames(kPlayback) > 5; }, 3000)) << "the recording decodes";
    int width = 0, height = 0;
    EXPECT_EQ(Halvo_Client_GetVideoSize(kPlayback, &width, &height), 1);
    // The decoder's picture size is checked against the file itself, so the test depends on no
    // fixed resolution.
    auto recorded = probe(QString::fromUtf8(FixedText::bytes(found[0].FileName)));
    EXPECT_EQ(width, recorded["width"].toInt());
    EXPECT_EQ(height, recorded["height"].toInt());
    EXPECT_GT(width, 0);
    // Both files play to their ends: start, the first one's stop, the
    // second one's start, the end.
    ASSERT_TRUE(waitFor([&] { return states().size() >= 4; }, 15000)) << states().size();
    ASSERT_TRUE(waitFor([&] { return Halvo_Client_GetPlaybackStatus(kPlayback, &type) == 0; }, 5000));
    const std::vector<ClientEvent> seen = states();
    ASSERT_EQ(seen.size(), 4u);
    // The values alternate between start and stop, one pair for each file. A single start for both
    // files or a missing stop would change the pattern.
    const int expected[] = {0, 1, 0, 1};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].p3, expected[i]) << i;
        EXPECT_EQ(seen[i].p5, 0) << i;
    }
}

// Drives the free space down and up again while a window records. Below the reserve the recording
// must stop and the cleaner delete an old indexed file; with room back the recording must start
// again without a new command.
TEST_F(LocalRecording, FullDiskStopsRecordingTheCleanerMakesRoomAndRecordingResumes)
{
    FakeDisks disks;
    QTemporaryDir disk;
    // An old recording of this program in the disk's record folder, indexed.
    const QString old = disk.path() + "/Records/Local Records/Ch1_Cam/old.avi";
    QDir().mkpath(QFileInfo(old).path());
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'o'));
    }
    // Lies on the same disk but outside the record folder, to show where the cleaner's reach ends.
    const QString outside = disk.path() + "/notes.txt";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    // Cover is on here, which permits deleting. The package length of 30 minutes keeps an ordinary
    // cut from being taken for the stop.
    UseDisk(disk.path(), 30, true);
    // The row gives the old file a time shortly after 1970, which makes it older than what this
    // test records and so the first to be removed.
    LocalRecordEntry e;
    e.DevID = m_device;
    e.Type = 4;
    e.StartTime = 1000;
    e.EndTime = 2000;
    e.FilePath = QFile::encodeName(old);
    ASSERT_TRUE(CStorageManager::Instance()->insertManualRecord(e, {disk.path()}));
    Schedule(true);
    ASSERT_TRUE(waitFor([] { return Halvo_Client_isRecording(kWindow) == 1; }, 8000));

    disks.freeMiB = 50; // below the 100 MiB reserve
    ASSERT_TRUE(waitFor([] { return Halvo_Client_isRecording(kWindow) == 0; }, 5000)) << "stopped without room";
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(old); }, 5000)) << "the cleaner removes the oldest file";
    EXPECT_EQ(sqlite(IndexDb(), QString("SELECT COUNT(*) FROM ManualRecord WHERE FilePath='%1'").arg(old)), "0");
    EXPECT_TRUE(QFile::exists(outside)) << "nothing outside the record folders is touched";
    // Read before the space returns; afterwards the new start might already be in the count and
    // the comparison below would fail.
    const int startsBefore = Events(1, 13);
    disks.freeMiB = 100000;
    ASSERT_TRUE(waitFor([] { return Halvo_Client_isRecording(kWindow) == 1; }, 10000)) << "resumed with room";
    EXPECT_GT(Events(1, 13), startsBefore);
}

// A disk has room when free space less the reserve is above 1024 MiB. With a reserve of 100, 600
// leaves 500 and fails, 1600 leaves 1500 and passes, and 1124 leaves exactly 1024, which is not
// enough. The first such disk in the list wins, even if a later one has more space.
TEST(RecordDiskWatcher, ChoosesTheFirstDiskWithRoomInListOrder)
{
    const struct
    {
        const char *name;
        std::vector<int64_t> freeMiB; // per disk, reserve 100
        int chosen;                   // -1: none
        bool ready;
    } cases[] = {
        {"first lacks room, second has it", {600, 5100}, 1, true},
        {"both have room: list order wins", {1600, 5100}, 0, true},
        {"exactly 1024 spare is not room", {1124}, -1, false},
        {"reserve above the free space", {50}, -1, false},
    };
    QTemporaryDir root;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList disks;
        for (size_t i = 0; i < c.freeMiB.size(); ++i)
            disks << root.filePath(QString("disk%1").arg(i));
        // Finds the free space by the disk's place in the list, so a case's figures and its disks
        // have to be in the same order.
        DiskSpace::set([&](const QString &disk, DiskSpace::Space &out) {
            out.freeBytes = c.freeMiB[size_t(disks.indexOf(disk))] << 20;
            return true;
        });
        CRecordSettingManager *settings = CRecordSettingManager::Instance();
        {
            // Clears the result of the previous case, since the settings object is shared by all
            // of them. The block ends before the pass so that the mutex is free while the watcher
            // works.
            QMutexLocker lock(&settings->mutex());
            settings->recordSettings().disks = disks;
            settings->recordSettings().leaveSpace = 100;
            settings->recordSettings().isCover = false;
            settings->setDiskReady(false);
            settings->setRecordFolder(QString());
        }
        CRecordMdl module;
        // Runs a single pass on the test's own thread, so the result can be read right after it
        // without polling.
        module.WatchDisksOnce();
        QMutexLocker lock(&settings->mutex());
        EXPECT_EQ(settings->recordFolder(), c.chosen < 0 ? QString() : disks[c.chosen] + "/Records/Local Records");
        EXPECT_EQ(settings->diskReady(), c.ready);
    }
    DiskSpace::set(nullptr);
}

// The watcher sleeps between its passes. The 100 ms give its thread time to get there, and a stop
// that had to wait for the sleep to run out would exceed the limit.
TEST(RecordDiskWatcher, AStopWakesItsSleep)
{
    CRecordMdl module;
    module.startRecordThread();
    QThread::msleep(100);
    QElapsedTimer t;
    t.start();
    module.stopRecordThread();
    EXPECT_LT(t.elapsed(), 500);
}

TEST(RecordCheck, IsOutsideScheduleReadsTheDayAndExcludesTheEnd)
{
    Halvo_SelvaneTimeInfo week;
    std::memset(&week, 0, sizeof week);
    // Each period is a kind, a begin and an end in seconds of the day. Days[0] is Sunday, which
    // 2026-03-01 is, and Days[1] is Monday. The Monday period sits in the third slot, so the check
    // must not stop at the empty ones before it.
    week.Days[0].Periods[0] = {2, 0, 86400};
    week.Days[1].Periods[2] = {1, 3600, 7200};
    const struct
    {
        const char *time;
        int kind;
        bool outside;
    } cases[] = {
        {"2026-03-01T23:59:59", 2, false}, {"2026-03-01T12:00:00", 1, true}, {"2026-03-02T01:00:00", 1, false},
        {"2026-03-02T02:00:00", 1, true},  {"2026-03-02T01:30:00", 2, true}, {"2026-03-02T01:30:00", 4, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 kind %2").arg(c.time).arg(c.kind).toStdString());
        EXPECT_EQ(CMonitorMdl::IsOutsideSchedule(week, QDateTime::fromString(c.time, Qt::ISODate), c.kind), c.outside);
    }
    // A known kind has a name of its own; an unknown one falls back to its number.
    EXPECT_EQ(CMonitorMdl::AlarmTypeName(2), "Motion Detect");
    EXPECT_EQ(CMonitorMdl::AlarmTypeName(12), "Alarm 12");
}

// Checks name and index row of a clip for a present time, a time beyond what 32 signed bits hold,
// and a long folder. The name carries the alarm's type and the time at which the clip really
// begins.
TEST_F(LocalRecording, DeviceAlarmClipIsNamedAfterItsAlarmAndIndexed)
{
    auto window = MakeWindow();
    LogIn();
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    const struct
    {
        const char *name;
        int64_t start;
        int folderLength; // of the alarm record folder, 0: the temporary folder's own
    } cases[] = {
        {"now", now, 0},
        {"past 2038, beyond a 32-bit time", QDateTime(QDate(2040, 3, 1), QTime(12, 0, 0)).toSecsSinceEpoch(), 0},
        {"clip path of 150 characters", now, 100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t start = c.start;
        QTemporaryDir temporary;
        QString folder = temporary.path();
        // Pads the folder with one long name to the wanted length. The slash and the padding
        // together fill what the temporary path leaves of it.
        if (c.folderLength > 0)
            folder += "/" + QString(c.folderLength - folder.size() - 1, 'f');
        ASSERT_TRUE(QDir().mkpath(folder));
        const QStringList clips{RecordAlarmClip(folder, start)};
        ASSERT_FALSE(clips[0].isEmpty());
        const QString name = QFileInfo(clips[0]).fileName();
        EXPECT_TRUE(name.startsWith("Motion Detect_")) << name.toStdString();
        const int64_t begun = start + 1; // the channel was not open: the clip starts a second later
        // The time is built from whole seconds, so the three digits of milliseconds at the end are
        // 000.
        EXPECT_EQ(name.toStdString(),
                  ("Motion Detect_" + QDateTime::fromSecsSinceEpoch(begun).toString("yyyyMMddhhmmsszzz") + ".avi")
                      .toStdString());
        // The row has type 1 for an alarm clip, and its Wnd column keeps only the low byte of the
        // 400 given at the start: 400 - 256 = 144.
        EXPECT_EQ(sqlite(IndexDb(), "SELECT Type,Wnd,FilePath,StartTime FROM ManualRecord").toStdString(),
                  QString("1|%1|%2|%3").arg(400 & 0xFF).arg(clips[0]).arg(begun).toStdString());
        EXPECT_GT(probe(clips[0])["nb_read_frames"].toInt(), 0);
        if (c.folderLength > 0) {
            EXPECT_GE(clips[0].size(), 108) << "longer than a record's file-name field";
        }
    }
}

// A clip whose path is longer than a record's file-name field (108 bytes, and
// past 260 as a long home folder makes it) is listed by the local record
// search the playback page uses and plays from what it lists.
TEST_F(LocalRecording, ClipsWithLongPathsAreListedAndPlayed)
{
    auto window = MakeWindow();
    LogIn();
    auto screen = MakeWindow();
    const struct
    {
        int folderLength;
        int atLeast; // bytes of the clip's path
    } cases[] = {{70, 108}, {230, 260}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folderLength);
        // A window of its own each, so that the frames counted are this clip's.
        const int playback = 257 + int(&c - cases);
        // The window number comes from the position of the case in its array, 257 for the first
        // and 258 for the second.
        Halvo_Client_CreatePlayWindow(playback, intptr_t(screen->winId()), 1);
        QTemporaryDir temporary;
        const QString folder = temporary.path() + "/" + QString(c.folderLength - temporary.path().size() - 1, 'f');
        ASSERT_TRUE(QDir().mkpath(folder));
        const int64_t start = QDateTime::currentSecsSinceEpoch();
        const QString clip = RecordAlarmClip(folder, start);
        ASSERT_FALSE(clip.isEmpty());
        // Counted in encoded bytes, the unit of the name field, and not in characters.
        ASSERT_GE(QFile::encodeName(clip).size(), c.atLeast);

        Halvo_RecordInfo found[2] = {};
        int count = 2;
        // A window of a minute on either side is enough because the clip begins one second after
        // start. The helper emptied the index before recording, so just this clip can match.
        ASSERT_EQ(Halvo_Client_QureyLocalRecordByChannel(m_device, 0, start - 60, start + 60, 0, found, &count), 1)
            << "listed";
        ASSERT_EQ(count, 1);
        EXPECT_EQ(found[0].DeviceID, m_device);
        EXPECT_EQ(found[0].IsDeviceFile, 0);
        EXPECT_EQ(found[0].Source[0], 1) << "an alarm clip";
        EXPECT_GT(found[0].EndTime, found[0].StartTime);
        // The page opens the folder of the path the record's name stands for.
        std::vector<char> path(4096, '\x7f');
        // The name field is too short for the path, so the full path has to be fetched through
        // this call. The buffer's filling shows that the answer is terminated.
        EXPECT_EQ(Halvo_Client_GetLocalRecordPath(found[0].FileName, path.data(), int(path.size())), 1);
        EXPECT_EQ(QString::fromUtf8(path.data()), clip);
        // The length without its terminator is a room one byte too small. The call must then fail
        // and leave an empty string, as a shortened path could name a different file.
        const int whole = int(QFile::encodeName(clip).size());
        EXPECT_EQ(Halvo_Client_GetLocalRecordPath(found[0].FileName, path.data(), whole), -1) << "never cut";
        EXPECT_STREQ(path.data(), "");

        ASSERT_EQ(Halvo_Client_PlaybackByFile(playback, found, 1, 0, 0, nullptr, nullptr), 1);
        EXPECT_TRUE(waitFor([playback] { return Ostrel_GetPlayedFrames(playback) > 5; }, 5000)) << "the clip decodes";
        int type = 0;
        EXPECT_EQ(Halvo_Client_GetPlaybackStatus(playback, &type), 1);
        int width = 0, height = 0;
        EXPECT_EQ(Halvo_Client_GetVideoSize(playback, &width, &height), 1);
        EXPECT_EQ(width, probe(clip)["width"].toInt()) << "the recorded clip plays";
        EXPECT_EQ(Halvo_Client_StopPlayback(playback), 1);
        // The stop is awaited so that this clip is no longer playing when the temporary folder is
        // removed at the end of the pass.
        ASSERT_TRUE(waitFor([&] { return Halvo_Client_GetPlaybackStatus(playback, &type) == 0; }, 5000));
    }
}

// The closing notice that gets a file indexed carries its record folder in a
// 256-byte half: a disk whose record folder would not fit is refused at the
// start, with the recording-state event and a log line, rather than recorded
// and never found.
TEST_F(LocalRecording, ARecordFolderTooLongForTheIndexIsRefusedAndSaid)
{
    FakeDisks disks;
    QTemporaryDir temporary;
    // The disk path is brought to 240 characters. "/Records/Local Records" adds 22, which makes
    // 262 and no longer fits into 256, though the disk path alone would.
    const QString disk = temporary.path() + "/" + QString(240 - temporary.path().size() - 1, 'd');
    ASSERT_TRUE(QDir().mkpath(disk));
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    // Has to exist before the recording is set up in order to catch the line about the refusal.
    Warnings warnings;
    UseDisk(disk, 1, false);
    Schedule(true);
    // data of 0 marks the recording as not running; the device is matched here and the window
    // checked separately below.
    const auto refused = WaitEvent(
        [this](const ClientEvent &e) { return e.category == 3 && e.code == 3 && e.p1 == m_device && e.data == 0; },
        8000);
    ASSERT_TRUE(refused) << "the recording-state event";
    EXPECT_EQ(refused->p3, kWindow);
    EXPECT_EQ(Halvo_Client_isRecording(kWindow), 0);
    EXPECT_TRUE(filesUnder(disk, "*.avi").isEmpty());
    // The two filters apply one after the other, so a single line has to hold both the reason and
    // the folder.
    EXPECT_TRUE(waitFor(
        [&] { return warnings.Lines().filter("could not be indexed").filter("/Records/Local Records/").size() > 0; },
        3000))
        << warnings.Lines().join('\n').toStdString();
    Schedule(false);
}

// Switches to the schedule program's client type, which takes its disk and times from the user's
// settings and week plan. An alarm records only inside a period of its own kind and runs on for
// the delay after it ends; the recording clock is moved to get past both limits without waiting.
TEST_F(LocalRecording, ScheduleProgramsMotionAndAlarmRecordingsFollowTheirPeriods)
{
    FakeDisks disks;
    QTemporaryDir disk;
    auto window = MakeWindow();
    LogIn();
    Show(*window);
    {
        // The block matters: QSettings writes its values to the file at the latest when it is
        // destroyed, and they have to be there before the client type changes.
        QSettings user(CDataCenter::Instance()->UserFolder() + "/config.ini", QSettings::IniFormat);
        user.setValue("Selvane/DiskNo", disk.path());
        user.setValue("Selvane/DiskReserveSpace", 1);
        user.setValue("Selvane/AlarmRecordDelayTime", 5);
        user.setValue("Selvane/FilePacketTime", 60);
    }
    // Motion periods around now, no alarm-input period.
    const QDateTime now = QDateTime::currentDateTime();
    // Periods are given in seconds of the day, so the present time is converted to the same unit.
    const int second = now.time().hour() * 3600 + now.time().minute() * 60 + now.time().second();
    Halvo_SelvaneTimeInfo week{};
    week.DeviceID = m_device;
    week.Channel = 0;
    // Qt numbers Monday 1 to Sunday 7, and the remainder by 7 puts Sunday at 0 as the week table
    // wants it. The limits are kept inside the day: at 00:00:30 the period runs from 0 to 90.
    week.Days[now.date().dayOfWeek() % 7].Periods[0] = {2, qMax(0, second - 60), qMin(86400, second + 60)};
    ASSERT_EQ(Halvo_Client_AddSelvaneTime(&week), 1);
    // The times just stored are read again so that the check works with the new period.
    ASSERT_TRUE(CSelvaneManager::Instance()->readAllTimes());
    CDataCenter::Instance()->SetClientType(HalvoClientType_Selvane);
    ASSERT_TRUE(waitFor(
        [] {
            QMutexLocker lock(&CRecordSettingManager::Instance()->mutex());
            return !CRecordSettingManager::Instance()->recordFolder().isEmpty();
        },
        5000))
        << "the watcher publishes the schedule program's folder";

    const struct
    {
        const char *name;
        int kind;
        bool starts;
    } cases[] = {{"alarm input outside its periods", 1, false}, {"motion inside its period", 2, true}};
    // The file counts add up over the cases. The refused alarm comes first, so the one file seen
    // after the second case can only be the motion recording.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Halvo_Client_StartAlarmRecord(m_device, 0, c.kind, 0, 0), 1);
        QThread::msleep(1000);
        EXPECT_EQ(filesUnder(disk.path(), "*.avi").size(), c.starts ? 1 : 0);
    }
    const QStringList files = filesUnder(disk.path() + "/Records/Record Plan/Motion", "*.avi");
    ASSERT_EQ(files.size(), 1);
    // Waits for real content before the alarm is ended, so that there is a recording worth
    // indexing.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(files[0]).size() > 100000; }, 8000));
    // The alarm ends; the recording ends once it has run the delay.
    ASSERT_EQ(Halvo_Client_StopAlarmRecord(m_device, 0, 2, 0, 0), 1);
    // One second more than the configured delay of 5, so the check finds the delay over at once.
    const qint64 offset = 6;
    RecordClock::set([offset] { return QDateTime::currentDateTime().addSecs(offset); });
    ASSERT_TRUE(waitFor([&] { return sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord") == "1"; }, 8000));
    EXPECT_EQ(sqlite(IndexDb(), "SELECT Type,FilePath FROM ManualRecord"), "2|" + files[0]);
    // Gives the check time to open another file by mistake before the count is taken.
    QThread::msleep(1500);
    EXPECT_EQ(filesUnder(disk.path(), "*.avi").size(), 1) << "no new file after the delay";

    // Past the end of the period the check closes a running file and opens none.
    RecordClock::set(nullptr);
    ASSERT_EQ(Halvo_Client_StartAlarmRecord(m_device, 0, 2, 0, 0), 1);
    // The new file's name sorts behind the first one, so last() is the file now being written.
    ASSERT_TRUE(waitFor(
        [&] {
            const QStringList now = filesUnder(disk.path(), "*.avi");
            return now.size() == 2 && QFileInfo(now.last()).size() > 100000;
        },
        8000));
    // The period ends at most 60 seconds after the time read at the start of the test; 120 seconds
    // ahead is past it.
    RecordClock::set([] { return QDateTime::currentDateTime().addSecs(120); });
    ASSERT_TRUE(waitFor([&] { return sqlite(IndexDb(), "SELECT COUNT(*) FROM ManualRecord") == "2"; }, 8000));
    // Long enough for more than one further cut if the check closed and reopened a file each
    // second.
    QThread::msleep(2500);
    EXPECT_EQ(filesUnder(disk.path(), "*.avi").size(), 2) << "outside its period it stops rather than cut every second";
    // The data center is shared by the tests of this program, so the client type is put back for
    // those that follow.
    CDataCenter::Instance()->SetClientType(HalvoClientType_Torvin);
}
