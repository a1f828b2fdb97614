/*
 * Exercises the recording index, the recycling of recordings, the window schedules and the
 * exported record settings against real files and a real SQLite database. Each test opens a
 * LibrarySession under its own name, works through CStorageManager or the Halvo_Client exports,
 * and then checks the outcome by another way in: SQL on the database file, QFile::exists on the
 * recordings, or QSettings on the user's file. Recycling takes its disks from
 * CRecordSettingManager, so the tests fill that in before they call RemoveFile.
 */
#include "StoresTestSupport.h"

#include "CRecordSettingManager.h"
#include "ClientSettingsKeys.h"
#include "FixedText.h"
#include "store/CStorageManager.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// ISO text without an offset is read as local time, so the tests name wall-clock moments and the
// day expected in the Date column does not shift with the machine's time zone.
int64_t at(const char *localTime)
{
    return QDateTime::fromString(QString::fromLatin1(localTime), Qt::ISODate).toSecsSinceEpoch();
}

// Device, window, size and provider are plain filler; the tests vary the span, path and type.
// Channel and type are narrowed to one byte, so arguments must stay within 0 to 255.
LocalRecordEntry entry(int deviceId, int channel, int64_t start, int64_t end, const QString &path, int type = 4)
{
    LocalRecordEntry e;
    e.DevID = deviceId;
    e.Channel = uint8_t(channel);
    e.Wnd = 2;
    e.StartTime = start;
    e.EndTime = end;
    e.Type = uint8_t(type);
    e.FileSize = 12;
    e.Provider = 3;
    e.FilePath = path.toLocal8Bit();
    return e;
}

// Creates the parent folders first, because QFile::open does not, and returns true only when the
// one byte was accepted.
bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// Asks the database file directly instead of the store, so a check does not depend on the code
// under test. The answer is text, with the columns of a row joined by '|'.
QString sql(const QString &db, const char *statement)
{
    return runSqlite3(db, {QString::fromLatin1(statement)});
}

} // namespace

TEST(StorageStore, RecordQueriesFindOverlappingExistingFiles)
{
    LibrarySession session("records");
    QTemporaryDir disk;
    const QStringList disks{disk.path()};
    const QString file = disk.filePath("Records/Local Records/a.avi");
    const QString gone = disk.filePath("Records/Local Records/gone.avi");
    // Only this path gets a file. The other is indexed without one, so the queries below have a
    // row they must pass over.
    ASSERT_TRUE(touch(file));
    CStorageManager *store = CStorageManager::Instance();
    ASSERT_TRUE(
        store->insertManualRecord(entry(1, 0, at("2026-03-02T10:00:00"), at("2026-03-02T10:30:00"), file), disks));
    ASSERT_TRUE(
        store->insertManualRecord(entry(1, 0, at("2026-03-02T10:00:00"), at("2026-03-02T10:30:00"), gone), disks));
    // Reuses the first file's path with another span and type, so a path may occur in several
    // rows. Three rows exist now, of which two name a file that is there.
    ASSERT_TRUE(
        store->insertManualRecord(entry(1, 0, at("2026-03-02T12:00:00"), at("2026-03-02T12:10:00"), file, 3), disks));

    // Both ends of a span count as overlap: the first recording runs 10:00:00 to 10:30:00, so a
    // search from 10:30:00 finds it and one from 10:30:01 does not. Type 0 stands for no filter,
    // which gives 2, while 4 and 3 give one each.
    const struct
    {
        const char *name;
        const char *begin, *end;
        int type;
        int found;
    } cases[] = {
        {"span starting at the file's end", "2026-03-02T10:30:00", "2026-03-02T11:00:00", 0, 1},
        {"span ending at the file's start", "2026-03-02T09:00:00", "2026-03-02T10:00:00", 0, 1},
        {"span one second after the end", "2026-03-02T10:30:01", "2026-03-02T11:00:00", 0, 0},
        {"every type", "2026-03-02T00:00:00", "2026-03-02T23:59:59", 0, 2},
        {"type 4 only", "2026-03-02T00:00:00", "2026-03-02T23:59:59", 4, 1},
        {"type 3 only", "2026-03-02T00:00:00", "2026-03-02T23:59:59", 3, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with an unrelated entry, so the size check fails if the query appends to
        // the caller's list instead of replacing its content.
        QList<LocalRecordEntry> list{entry(9, 9, 0, 0, "stale")};
        EXPECT_EQ(store->queryManualRecords(1, 0, at(c.begin), at(c.end), list, c.type), c.found);
        EXPECT_EQ(list.size(), c.found);
    }
    EXPECT_EQ(sql(session.Db("storage.db"), "SELECT COUNT(*) FROM ManualRecord WHERE FilePath LIKE '%gone.avi'"), "1")
        << "a missing file is skipped but keeps its row";
    EXPECT_EQ(sql(session.Db("storage.db"), "SELECT DISTINCT Date FROM ManualRecord"), "20260302");
    EXPECT_EQ(sql(session.Db("storage.db"), "SELECT DISTINCT FileDriver FROM ManualRecord"), disk.path())
        << "the configured disk that holds the file";

    int64_t start = 0, end = 0;
    // The start time acts as a key here, not as a moment to be covered: 12:00:01 lies inside the
    // recording and still finds nothing.
    EXPECT_TRUE(store->queryManualRecordSpans(1, 0, at("2026-03-02T12:00:00"), &start, &end));
    EXPECT_EQ(end, at("2026-03-02T12:10:00"));
    EXPECT_FALSE(store->queryManualRecordSpans(1, 0, at("2026-03-02T12:00:01"), &start, &end)) << "exact start only";
}

// A file inside the record folders whose whole path is exactly that many
// bytes long (folders of at most 200 bytes, as a file system takes them).
QString pathOfLength(const QString &disk, int bytes)
{
    QString path = disk + "/Records/Local Records";
    // Adds folders of 201 characters, slash included, while a name and ".avi" still fit behind
    // them. With a 40-character start and 600 bytes wanted, the length goes 40, 241, 442 and
    // stops, since 442 + 205 is not below 600.
    while (path.size() + 1 + 200 + 4 < bytes)
        path += "/" + QString(200, 'f');
    // The name takes up the rest: 600 - 442 - 1 - 4 gives 153 letters. The loop leaves between 0
    // and 200 for it, provided the disk path itself is short enough for the smallest length asked
    // for.
    return path + "/" + QString(bytes - path.size() - 1 - 4, 'n') + ".avi";
}

// The index keeps and hands out a path whole however long it is: the search
// lists it, the row resolves to it, and recycling deletes it.
TEST(StorageStore, LongPathsAreHandedOutWholeAndRecycled)
{
    LibrarySession session("longpath");
    QTemporaryDir disk;
    CStorageManager *store = CStorageManager::Instance();
    QStringList paths;
    for (const int bytes : {107, 108, 111, 112, 260, 600}) {
        const QString path = pathOfLength(disk.path(), bytes);
        // pathOfLength counts QChars, which equal bytes only for plain ASCII. This stops the test
        // if the temporary folder's name breaks that or is too long.
        ASSERT_EQ(path.toUtf8().size(), bytes);
        ASSERT_TRUE(touch(path)) << bytes;
        ASSERT_TRUE(store->insertManualRecord(entry(1, 0, 100, 200, path), {disk.path()}));
        paths << path;
    }
    QList<LocalRecordEntry> list;
    // All six rows have the same span, so comparing list[i] with paths[i] below relies on the
    // query returning them in insertion order.
    ASSERT_EQ(store->queryManualRecords(1, 0, 0, 1000, list, 0), paths.size());
    QSet<int64_t> ids;
    for (int i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(paths[i].size());
        EXPECT_EQ(QString::fromLocal8Bit(list[i].FilePath), paths[i]);
        EXPECT_EQ(QString::fromLocal8Bit(store->queryManualRecordPath(list[i].ID)), paths[i]);
        ids << list[i].ID;
    }
    EXPECT_EQ(ids.size(), paths.size()) << "one row each";
    // One past the highest ID has no row, and the answer must be an empty path.
    EXPECT_TRUE(store->queryManualRecordPath(*std::max_element(ids.begin(), ids.end()) + 1).isEmpty());

    {
        // The settings are shared, so they are changed under their mutex. The block ends before
        // RemoveFile, which is therefore not called with the lock held.
        QMutexLocker lock(&CRecordSettingManager::Instance()->mutex());
        CRecordSettingManager::Instance()->recordSettings().disks = {disk.path()};
    }
    store->RemoveFile();
    for (const QString &p : paths)
        EXPECT_FALSE(QFile::exists(p)) << p.size();
    EXPECT_EQ(sql(session.Db("storage.db"), "SELECT COUNT(*) FROM ManualRecord"), "0");
}

// Runs RemoveFile through five cases that build on each other, each starting from the files the
// previous one left. In paths, 0 to 11 alternate between D and E, 12 is the type 3 recording, and
// 13 and 14 lie on disks that are not configured for recycling.
TEST(StorageStore, RecyclingDeletesTheCallingProgramsOldestFilesOnItsDisks)
{
    LibrarySession session("recycle");
    QTemporaryDir root;
    const QString d = root.filePath("D"), e = root.filePath("E"), f = root.filePath("F");
    // D2 shares D's name as a prefix and is not configured.
    const QString d2 = root.filePath("D2");
    const QStringList disks{d, e};
    CStorageManager *store = CStorageManager::Instance();
    QStringList paths;
    // Every row gets the span 100 to 200, so which files count as oldest rests on insertion order.
    // The insert is given all four disks, F and D2 included, so those rows exist although
    // recycling must not act on them.
    auto add = [&](const QString &disk, const char *name, int type) {
        const QString path = disk + "/Records/Local Records/" + name;
        touch(path);
        paths << path;
        ASSERT_TRUE(store->insertManualRecord(entry(1, 0, 100, 200, path, type), {d, e, f, d2}));
    };
    for (int i = 0; i < 6; ++i) {
        add(d, qPrintable(QString("d%1.avi").arg(i)), 4);
        add(e, qPrintable(QString("e%1.avi").arg(i)), 4);
    }
    add(d, "plan.avi", 3);
    add(f, "f.avi", 4);
    add(d2, "d2.avi", 4);
    // A row naming a file outside the record folders (written by someone else).
    const QString outside = d + "/keep.txt";
    touch(outside);
    // The row names D as its disk, has type 4 and has zero times, which puts it before the other
    // rows by age. Only its path, outside Records, sets it apart from a file due for recycling.
    sql(session.Db("storage.db"), qPrintable(QString("INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,"
                                                     "EndTime,Type,FileSize,FileDriver,FilePath,Provider) VALUES "
                                                     "(0,1,0,0,0,0,4,0,'%1','%2',0)")
                                                 .arg(d, outside)));

    // One pass removes at most ten files: d0, e0 up to d4, e4 go first, then d5 and e5. The type 3
    // file survives both main program passes and goes only under the other client type.
    const struct
    {
        const char *name;
        int clientType;
        QStringList disks;
        QStringList gone;
    } cases[] = {
        {"no disks", HalvoClientType_Torvin, {}, {}},
        {"an empty disk text", HalvoClientType_Torvin, {""}, {}},
        {"main program, D and E: ten oldest", HalvoClientType_Torvin, disks, paths.mid(0, 10)},
        {"main program again", HalvoClientType_Torvin, disks, paths.mid(10, 2)},
        {"schedule program", HalvoClientType_Selvane, disks, {paths[12]}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.Center()->SetClientType(c.clientType);
        {
            // Both settings get the same disks, so a difference between the cases comes from the
            // client type and not from which list is read.
            QMutexLocker lock(&CRecordSettingManager::Instance()->mutex());
            CRecordSettingManager::Instance()->recordSettings().disks = c.disks;
            CRecordSettingManager::Instance()->selvaneSettings().diskNo = c.disks;
        }
        // Notes what exists before the pass, so removed holds this pass's deletions alone. Both
        // lists follow the order of paths, whatever order the files were deleted in.
        QStringList before;
        for (const QString &p : paths) {
            if (QFile::exists(p))
                before << p;
        }
        store->RemoveFile();
        QStringList removed;
        for (const QString &p : before) {
            if (!QFile::exists(p))
                removed << p;
        }
        EXPECT_EQ(removed, c.gone);
        for (const QString &p : removed) {
            EXPECT_EQ(sql(session.Db("storage.db"),
                          qPrintable(QString("SELECT COUNT(*) FROM ManualRecord WHERE FilePath='%1'").arg(p))),
                      "0");
        }
    }
    session.Center()->SetClientType(HalvoClientType_Torvin);
    EXPECT_TRUE(QFile::exists(outside)) << "nothing outside the record folders is touched";
    EXPECT_TRUE(QFile::exists(f + "/Records/Local Records/f.avi"));
    // D2's path begins with the text of D's path, so matching disks by bare prefix would delete
    // this file.
    EXPECT_TRUE(QFile::exists(d2 + "/Records/Local Records/d2.avi"));
}

TEST(StorageStore, WindowPlansRoundTripThroughTheExportsAndARestart)
{
    LibrarySession session("plans");
    Halvo_SelvaneInfo plan = SelvaneInfoHolder::defaults(3);
    // The return code tells the cases apart: 1 for success, -1 when the window has no stored plan,
    // -2 for a null pointer.
    EXPECT_EQ(Halvo_Client_GetSelvane(3, &plan), -1);
    EXPECT_EQ(Halvo_Client_GetSelvane(3, nullptr), -2);
    plan.Enable = 1;
    plan.Begin = 3600;
    plan.End = 7200;
    plan.DaysOfWeek = 5;
    plan.bDaysWeek = 0;
    plan.bTue = 0;
    ASSERT_EQ(Halvo_Client_SetSelvane(&plan), 1);
    const QString db = session.Db("storage.db");
    // After 7200 come the day flags; the two zeros are bDaysWeek and bTue, as set above.
    EXPECT_EQ(sql(db, "SELECT * FROM Plan"), "3|1|5|3600|7200|0|1|0|1|1|1|1|1");
    plan.bSun = 0; // a change of the day flags alone is saved
    // Window 3 already has a row, so this save must change it. A second row would make the query
    // below return two lines.
    ASSERT_EQ(Halvo_Client_SetSelvane(&plan), 1);
    EXPECT_EQ(sql(db, "SELECT bSun FROM Plan WHERE Wnd=3"), "0");
    EXPECT_FALSE(CStorageManager::Instance()->insertPlan(plan)) << "the window has a row";

    session.Restart();
    Halvo_SelvaneInfo read;
    // Filled with a pattern so that a field the call leaves unwritten shows up. DaysOfWeek thus
    // comes back as a written 1, although 5 was stored.
    std::memset(&read, 0x77, sizeof read);
    ASSERT_EQ(Halvo_Client_GetSelvane(3, &read), 1);
    EXPECT_EQ(read.Wnd, 3);
    EXPECT_EQ(read.Enable, 1);
    EXPECT_EQ(read.DaysOfWeek, 1) << "the stored value is not read";
    EXPECT_EQ(read.Begin, 3600);
    EXPECT_EQ(read.End, 7200);
    EXPECT_EQ(read.bDaysWeek, 0);
    EXPECT_EQ(read.bTue, 0);
    EXPECT_EQ(read.bSun, 0);
    EXPECT_EQ(read.bMon, 1);

    session.Login("someone else");
    EXPECT_EQ(Halvo_Client_GetSelvane(3, &read), -1) << "the schedules are the logged-in user's";
}

TEST(RecordSettingsExports, RoundTripBoundedAndWrittenToTheUsersFile)
{
    LibrarySession session("settings");
    Halvo_RecordSettings in;
    std::memset(&in, 0, sizeof in);
    in.LeaveSpace = 2048;
    in.PackageTime = 15;
    in.IsCover = 1;
    // The count is cut to the array's size rather than refused: the call still returns 1, and both
    // the read-back and the file hold HALVO_RECORD_DISKS_MAX disks.
    in.DiskCount = 99; // more than the record holds
    for (int i = 0; i < HALVO_RECORD_DISKS_MAX; ++i)
        FixedText::write(in.Disks[i], HALVO_RECORD_DISK_TEXT, QStringLiteral("/media/disk%1").arg(i));
    ASSERT_EQ(Halvo_Client_SetRecordSettings(&in), 1);
    // A null pointer gives 0 and must leave the settings just stored as they were, which the read
    // below confirms.
    EXPECT_EQ(Halvo_Client_SetRecordSettings(nullptr), 0);
    Halvo_RecordSettings out;
    std::memset(&out, 0x33, sizeof out);
    ASSERT_EQ(Halvo_Client_GetRecordSettings(&out), 1);
    EXPECT_EQ(out.LeaveSpace, 2048);
    EXPECT_EQ(out.PackageTime, 15);
    EXPECT_EQ(out.IsCover, 1);
    ASSERT_EQ(out.DiskCount, HALVO_RECORD_DISKS_MAX);
    EXPECT_STREQ(out.Disks[15], "/media/disk15");

    const QSettings file(ClientSettings::configFile(session.Center()->UserFolder()), QSettings::IniFormat);
    EXPECT_EQ(file.value("Record/LeaveSpace").toInt(), 2048);
    EXPECT_EQ(file.value("Record/PackageTime").toInt(), 15);
    EXPECT_TRUE(file.value("Record/IsCover").toBool());
    EXPECT_EQ(file.value("Record/Disks").toStringList().size(), HALVO_RECORD_DISKS_MAX);

    session.Restart();
    // Cleared so that values from the earlier read cannot satisfy the checks after the restart.
    std::memset(&out, 0, sizeof out);
    ASSERT_EQ(Halvo_Client_GetRecordSettings(&out), 1);
    EXPECT_EQ(out.LeaveSpace, 2048);
    EXPECT_STREQ(out.Disks[3], "/media/disk3") << "the load reads them back";
}
