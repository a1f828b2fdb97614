/*
 * Exercises the schedule store, its 36 device slots and weekly times, through the exported
 * functions and CSelvaneManager, and checks the result in selvane.db with sqlite3. Writes go to
 * the table and to memory, and several tests tell the two apart by changing one behind the other's
 * back. The main program and the schedule program share a flag in the settings file: the run loop
 * sets it after writing queued records, and the watcher moves it on once they are taken up. That
 * order decides when the next queued records may be written.
 */
#include "StoresTestSupport.h"

#include "ClientSettingsKeys.h"
#include "FixedText.h"
#include "store/CSelvaneManager.h"
#include "store/CStorageManager.h"

#include <QElapsedTimer>
#include <QSettings>

#include <functional>

namespace {

// An id of 0 stands for no existing row, so such a record is appended. Names are built from the
// numbers, for instance "cam 7" and "ch 0", so a value read back shows which slot it came from.
Halvo_SelvaneDeviceInfo slot(int id, int deviceId, int channel, int streamType = 0, const char *password = "pw")
{
    Halvo_SelvaneDeviceInfo d;
    std::memset(&d, 0, sizeof d);
    d.ID = id;
    d.DeviceID = deviceId;
    d.RecordChannel = channel;
    d.StreamType = streamType;
    d.Port = 34567;
    d.RecordLen = 11;
    d.AlarmRecordLen = 22;
    FixedText::write(d.Name, QStringLiteral("cam %1").arg(deviceId));
    FixedText::write(d.Address, "127.0.0.5");
    FixedText::write(d.UserName, "admin");
    FixedText::write(d.Password, password);
    FixedText::write(d.ChannelName, QStringLiteral("ch %1").arg(channel));
    return d;
}

// The start is shifted by the day number, so days stored in the wrong order show up: with 3600,
// day 2 starts at 3602. Period 5 is filled as well, to cover the last group of columns in the
// table.
Halvo_SelvaneTimeInfo weekOf(int deviceId, int channel, int startSecond)
{
    Halvo_SelvaneTimeInfo t;
    std::memset(&t, 0, sizeof t);
    t.DeviceID = deviceId;
    t.Channel = channel;
    for (int d = 0; d < 7; ++d) {
        t.Days[d].PeriodNum = 1;
        t.Days[d].Periods[0] = {HALVO_SELVANE_SCHEDULE_BIT, startSecond + d, 86399};
        t.Days[d].Periods[5] = {1, 10, 20};
    }
    return t;
}

QString sql(const QString &db, const char *statement)
{
    return runSqlite3(db, {QString::fromLatin1(statement)});
}

// The statements as sqlite3 prints them, one per table.
QStringList schemaOf(const QString &db)
{
    QStringList out;
    for (const QString &line : runSqlite3(db, {QStringLiteral(".schema")}).split('\n', Qt::SkipEmptyParts)) {
        // SQLite adds the table sqlite_sequence by itself when a table uses AUTOINCREMENT. It is
        // not among the store's own statements and would spoil the comparison.
        if (!line.contains(QLatin1String("sqlite_sequence")))
            out << line.trimmed();
    }
    return out;
}

// The condition is tested before the clock, so one that already holds succeeds at once, whatever
// the timeout. The caller gets false on a timeout and has to assert on it.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

TEST(RecordStores, SchemasAreTheStatements)
{
    LibrarySession session("schema");
    CSelvaneManager::Instance();
    CStorageManager::Instance();
    const struct
    {
        const char *file;
        QStringList statements;
    } cases[] = {{"selvane.db", CSelvaneManager::createStatements()},
                 {"storage.db", CStorageManager::createStatements()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QStringList expected;
        // The shell ends each printed statement with a semicolon, which createStatements() leaves
        // out. Otherwise the text must agree exactly, and each statement must be on one line
        // because schemaOf splits at line breaks.
        for (const QString &s : c.statements)
            expected << s + QLatin1Char(';');
        EXPECT_EQ(schemaOf(session.Db(c.file)), expected);
    }
    EXPECT_TRUE(CSelvaneManager::createStatements().join(' ').contains("RecordType_5 INTEGER NOT NULL"));
}

TEST(ScheduleStore, SlotsRoundTripThroughTheExportsAndARestart)
{
    LibrarySession session("slots");
    // The ID 5 has no row yet, so the record is appended and gets the row's own ID, 1.
    Halvo_SelvaneDeviceInfo first = slot(5, 7, 0, 1, "secret");
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(first), 1);
    Halvo_SelvaneDeviceInfo got[HALVO_SELVANE_SLOTS];
    ASSERT_EQ(Halvo_Client_GetAllSelvaneDevices(got, HALVO_SELVANE_SLOTS), 1);
    EXPECT_EQ(got[0].ID, 1) << "the row's ID, whatever the record carried";
    EXPECT_STREQ(got[0].Password, "secret") << "added and not reloaded: what the caller passed";
    EXPECT_EQ(sql(session.Db("selvane.db"), "SELECT ID,DeviceID,RecordChannel,StreamType FROM Devices"), "1|7|0|1");
    // The table holds the password in encrypted form while memory still has the caller's text.
    // After the restart below, memory is filled from the table and holds the encrypted form too.
    EXPECT_NE(sql(session.Db("selvane.db"), "SELECT Password FROM Devices"), "secret");

    // The same device channel again: a new row, the higher ID back to the caller.
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 7, 0, 0)), 1);
    // With two slots for channel 0 of device 7, the entry lookup returns the lower ID, 1, while
    // the stream type comes from slot 2, which has 0. The two lookups search in opposite
    // directions.
    EXPECT_EQ(CSelvaneManager::Instance()->getPlanEntryID(7, 0, 1), 1);
    EXPECT_FALSE(CSelvaneManager::Instance()->isStreamTypeSet(7, 0)) << "the highest slot of the channel counts";
    // A slot whose ID has a row is overwritten, DeviceID and RecordChannel included.
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(2, 9, 3, 1)), 1);
    EXPECT_EQ(sql(session.Db("selvane.db"), "SELECT ID,DeviceID,RecordChannel FROM Devices ORDER BY ID"),
              "1|7|0\n2|9|3");

    session.Restart();
    ASSERT_EQ(Halvo_Client_GetAllSelvaneDevices(got, HALVO_SELVANE_SLOTS), 2);
    EXPECT_EQ(got[0].DeviceID, 7);
    EXPECT_EQ(got[0].RecordLen, 11);
    EXPECT_EQ(got[0].AlarmRecordLen, 22);
    EXPECT_STREQ(got[0].Name, "cam 7");
    EXPECT_STREQ(got[0].ChannelName, "ch 0");
    EXPECT_EQ(FixedText::read(got[0].Password),
              sql(session.Db("selvane.db"), "SELECT Password FROM Devices WHERE ID=1"))
        << "a reloaded slot carries the stored cipher text";
    EXPECT_EQ(got[1].DeviceID, 9);
    EXPECT_TRUE(CSelvaneManager::Instance()->isStreamTypeSet(9, 3));
    EXPECT_TRUE(CSelvaneManager::Instance()->isDeviceInPlan(9, 0));
    EXPECT_TRUE(CSelvaneManager::Instance()->isDeviceInPlan(9, 1));
    // The device is in the plan, yet the last argument 2 finds nothing; it selects where to look,
    // and 1 means memory.
    EXPECT_FALSE(CSelvaneManager::Instance()->isDeviceInPlan(9, 2));
}

TEST(ScheduleStore, AllDevicesCopiesAtMost36AndNoMoreThanTheCount)
{
    LibrarySession session("many");
    for (int i = 1; i <= 40; ++i)
        ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 100 + i, 0)), 1);
    // All 40 rows are in the table, and the restart makes the store load them afresh, which is
    // where the limit of 36 applies.
    session.Restart();
    const struct
    {
        int count;
        int expected;
    } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {36, 36}, {50, 36}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        // The buffer has room for 60 records, more than the largest count asked for, so a copy
        // that went too far would still land inside it. It would overwrite the 0x5A bytes and be
        // noticed by the check behind the last expected record.
        std::vector<Halvo_SelvaneDeviceInfo> buffer(60);
        std::memset(buffer.data(), 0x5A, buffer.size() * sizeof buffer[0]);
        EXPECT_EQ(Halvo_Client_GetAllSelvaneDevices(buffer.data(), c.count), c.expected);
        for (int i = 0; i < c.expected; ++i)
            EXPECT_EQ(buffer[size_t(i)].ID, i + 1);
        EXPECT_EQ(buffer[size_t(c.expected)].ID, 0x5A5A5A5A) << "nothing written past the copied records";
    }
    // Device 137 is 100 + 37 and so sits in row 37. Asked with 1, the lookup searches memory and
    // finds nothing; asked with 0, it searches the table and returns 37.
    EXPECT_EQ(CSelvaneManager::Instance()->getPlanEntryID(137, 0, 1), 0) << "rows after the 36th are not loaded";
    EXPECT_EQ(CSelvaneManager::Instance()->getPlanEntryID(137, 0, 0), 37);
}

// A removed device has its slots blanked rather than deleted, because the row ID is the slot
// number and the later slots must not move. Device 4 takes slots 1 and 3 around device 5, so both
// sides of a remaining slot are covered.
TEST(ScheduleStore, RemovingADeviceEmptiesItsSlotsAndTimes)
{
    LibrarySession session("remove");
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 4, 0)), 1);
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 5, 0)), 1);
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 4, 1)), 1);
    const Halvo_SelvaneTimeInfo times[] = {weekOf(4, 0, 100), weekOf(4, 1, 200), weekOf(5, 0, 300)};
    for (const auto &t : times)
        ASSERT_EQ(Halvo_Client_AddSelvaneTime(&t), 1);

    ASSERT_TRUE(CSelvaneManager::Instance()->removeDevice(4));
    Halvo_SelvaneDeviceInfo got[HALVO_SELVANE_SLOTS];
    // The result is packed: device 5 is at index 0 although its slot is 2. Callers have to go by
    // ID, not by position.
    ASSERT_EQ(Halvo_Client_GetAllSelvaneDevices(got, HALVO_SELVANE_SLOTS), 1) << "emptied slots are skipped";
    EXPECT_EQ(got[0].DeviceID, 5);
    const QString db = session.Db("selvane.db");
    EXPECT_EQ(sql(db, "SELECT ID,DeviceID,RecordChannel,Port,Name FROM Devices ORDER BY ID"),
              "1|-1|-1|0|\n2|5|0|34567|cam 5\n3|-1|-1|0|")
        << "rows keep their slot numbers";
    EXPECT_EQ(sql(db, "SELECT DISTINCT DeviceID FROM Time"), "5");
}

TEST(ScheduleStore, WeeklyTimesSaveUpdateDeleteAndRead)
{
    LibrarySession session("times");
    const QString db = session.Db("selvane.db");
    Halvo_SelvaneTimeInfo week = weekOf(3, 1, 3600);
    ASSERT_EQ(Halvo_Client_AddSelvaneTime(&week), 1);
    // One row is kept per weekday, so a week is always seven rows and a later save finds them
    // again by device, channel and day.
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM Time"), "7");
    week.Days[2].Periods[0].EndTime = 7200;
    week.Days[2].PeriodNum = 3;
    ASSERT_EQ(Halvo_Client_AddSelvaneTime(&week), 1);
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM Time"), "7") << "a second save updates the same rows";
    // Day 2 shows all the parts at once: the changed count 3, stored as passed, the schedule type
    // 4, the start 3600 + 2 = 3602, the new end 7200 and the untouched type 1 of period 5.
    EXPECT_EQ(sql(db, "SELECT PeriodNum,RecordType_0,StartTime_0,EndTime_0,RecordType_5 FROM Time WHERE WeekDay=2"),
              "3|4|3602|7200|1");

    Halvo_SelvaneTimeInfo read;
    std::memset(&read, 0, sizeof read);
    ASSERT_EQ(Halvo_Client_GetSelvaneTimeByIDandChannel(&read, 3, 1), 1);
    EXPECT_EQ(std::memcmp(&read, &week, sizeof read), 0);

    // A row of weekday 7 is neither loaded nor found.
    sql(db, "INSERT INTO Time (DeviceID,Channel,WeekDay,PeriodNum,RecordType_0,StartTime_0,EndTime_0,RecordType_1,"
            "StartTime_1,EndTime_1,RecordType_2,StartTime_2,EndTime_2,RecordType_3,StartTime_3,EndTime_3,RecordType_4,"
            "StartTime_4,EndTime_4,RecordType_5,StartTime_5,EndTime_5) VALUES (8,0,7,1,4,0,100,0,0,0,0,0,0,0,0,0,0,0,"
            "0,0,0,0)");
    // The restart makes the store read the table with the extra row in it. Weekdays run from 0 to
    // 6, so device 8 must be missing from memory and from the table lookup alike.
    session.Restart();
    Halvo_SelvaneTimeInfo memory;
    ASSERT_TRUE(CSelvaneManager::Instance()->getTimes(&memory, 3, 1, 1));
    EXPECT_EQ(std::memcmp(&memory, &week, sizeof memory), 0);
    EXPECT_FALSE(CSelvaneManager::Instance()->getTimes(&memory, 8, 0, 1));
    EXPECT_EQ(Halvo_Client_GetSelvaneTimeByIDandChannel(&memory, 8, 0), 0);
    EXPECT_FALSE(CSelvaneManager::Instance()->updateTimes(week, 7));

    ASSERT_EQ(Halvo_Client_RemoveSelvaneTime(3, 1), 1);
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM Time WHERE DeviceID=3"), "0");
    EXPECT_EQ(Halvo_Client_GetSelvaneTimeByIDandChannel(&read, 3, 1), 0);
    EXPECT_TRUE(CSelvaneManager::Instance()->getTimes(&memory, 3, 1, 1)) << "memory keeps the times until a restart";
}

// A refused write must be reported to the caller and must not reach memory. The failures are
// brought about in the tables themselves, one path after the other: times first, then updating a
// slot, then inserting one.
TEST(ScheduleStore, FailedWritesAreReported)
{
    LibrarySession session("failing");
    const QString db = session.Db("selvane.db");
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 1, 0)), 1);
    Halvo_SelvaneTimeInfo week = weekOf(1, 0, 0);
    ASSERT_EQ(Halvo_Client_AddSelvaneTime(&week), 1);
    // Another program breaks the tables under the store.
    sql(db, "DROP TABLE Time");
    // The new table has the right name but lacks the weekday and period columns, so the statements
    // that name them fail.
    sql(db, "CREATE TABLE Time (ID INTEGER PRIMARY KEY, DeviceID INTEGER)");
    sql(db, "CREATE TRIGGER NoChange BEFORE UPDATE ON Devices BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(Halvo_Client_AddSelvaneTime(&week), 0);
    EXPECT_FALSE(CSelvaneManager::Instance()->updateTimes(week, -1));
    // ID 1 has a row, so this takes the update path, the only one refused on Devices so far. The
    // insert path is refused by the second trigger below and reached with ID 0.
    Halvo_SelvaneDeviceInfo changed = slot(1, 1, 2);
    EXPECT_EQ(Halvo_Client_AddSelvaneDevice(changed), 0) << "the update of slot 1 failed";
    EXPECT_FALSE(CSelvaneManager::Instance()->updateDevice(changed));
    EXPECT_EQ(CSelvaneManager::Instance()->getPlanEntryID(1, 2, 1), 0) << "memory follows only written rows";
    sql(db, "CREATE TRIGGER NoInsert BEFORE INSERT ON Devices BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 2, 0)), 0);
}

namespace {
// One starting value of the flag for one kind of program. reloadsSlots tells whether the watcher
// must also have read the device slots again.
struct FlagCase
{
    const char *name;
    int clientType;
    int before; // -1000: key missing
    int after;
    bool reloadsSlots;
};
} // namespace

TEST(ScheduleStore, WatcherMovesTheChangeFlag)
{
    LibrarySession session("watcher");
    // The main program clears a missing or negative flag and the answer 4, and leaves 1 and 3 for
    // the other side. The schedule program answers 1 and 3 with 4 and clears a 4 on its next pass.
    // Of these only 1 makes it read the slots again, and values without a meaning here stay as
    // they are.
    const FlagCase cases[] = {
        {"main program, missing", HalvoClientType_Torvin, -1000, 0, false},
        {"main program, slots changed", HalvoClientType_Torvin, 1, 1, false},
        {"main program, times changed", HalvoClientType_Torvin, 3, 3, false},
        {"main program, reloaded", HalvoClientType_Torvin, 4, 0, false},
        {"main program, negative", HalvoClientType_Torvin, -2, 0, false},
        {"schedule program, slots changed", HalvoClientType_Selvane, 1, 4, true},
        {"schedule program, times changed", HalvoClientType_Selvane, 3, 4, false},
        {"schedule program, reloaded", HalvoClientType_Selvane, 4, 0, false},
        {"schedule program, 2", HalvoClientType_Selvane, 2, 2, false},
        {"schedule program, other", HalvoClientType_Selvane, 9, 9, false},
    };
    CSelvaneManager *store = CSelvaneManager::Instance();
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.name);
        session.Center()->SetClientType(c.clientType);
        {
            // The flag is kept in the file under the data root, not in the user's folder. The
            // block makes QSettings write it out before the watcher reads it.
            QSettings file(ClientSettings::configFile(AppPaths::dataRoot()), QSettings::IniFormat);
            if (c.before == -1000)
                file.remove("Selvane/SelvaneType");
            else
                file.setValue("Selvane/SelvaneType", c.before);
        }
        // A slot written behind the store's back (as the other program would).
        sql(session.Db("selvane.db"), "DELETE FROM Devices");
        sql(session.Db("selvane.db"),
            "INSERT INTO Devices (DeviceID,Name,Port,UserName,RecordChannel,LoginType) VALUES "
            "(77,'x',1,'u',0,0)");
        // Memory takes in device 77, and the table alone is then changed to 78. Finding 78 in
        // memory afterwards can only come from a reload by the watcher.
        store->readAllDevices();
        sql(session.Db("selvane.db"), "UPDATE Devices SET DeviceID=78");
        // There is no wait between the two calls, so the test relies on the watcher having made
        // one pass by the time stopWatcher() returns.
        store->startWatcher();
        store->stopWatcher();
        EXPECT_EQ(CSelvaneManager::readSelvaneType(), c.after);
        EXPECT_EQ(store->isDeviceInPlan(78, 1), c.reloadsSlots);
    }
    session.Center()->SetClientType(HalvoClientType_Torvin);
}

// Follows the whole exchange between the programs. Device slots go first and are announced with 1,
// weekly times follow and are announced with 3, and nothing is written until the flag is back at
// 0.
TEST(ScheduleStore, RunLoopAppliesQueuedRecordsOnlyWhileNothingIsUnread)
{
    LibrarySession session("runloop");
    CSelvaneManager *store = CSelvaneManager::Instance();
    const QString db = session.Db("selvane.db");
    // 4 means the last change was taken up but the flag not yet cleared, so the loop must hold the
    // queued records back.
    CSelvaneManager::writeSelvaneType(4);
    for (int i = 1; i <= HALVO_SELVANE_SLOTS; ++i)
        store->queueDevice(slot(0, 200 + i, 0));
    store->queueTime(weekOf(201, 0, 0));
    store->queueTime(weekOf(202, 0, 0));
    store->start();
    // That nothing happens can't be waited for, so the loop gets a fixed half second in which it
    // could have written.
    QThread::msleep(500);
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM Devices"), "0") << "held while the other side has not read";

    CSelvaneManager::writeSelvaneType(0);
    // The flag must turn to 1 only after all 36 slots are in the table, or the schedule program
    // could read half a plan. Times stay queued until that change has been read.
    ASSERT_TRUE(waitUntil([&] { return CSelvaneManager::readSelvaneType() == 1; }, 10000));
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM Devices"), "36") << "1 is written after the record of slot 36";
    EXPECT_EQ(sql(db, "SELECT COUNT(*) FROM Time"), "0");

    // The schedule program takes the slots up, then a watcher resets the flag.
    session.Center()->SetClientType(HalvoClientType_Selvane);
    store->startWatcher();
    store->stopWatcher();
    EXPECT_EQ(CSelvaneManager::readSelvaneType(), 4);
    // The first pass turned 1 into 4 and this one turns 4 into 0. The run loop may write the first
    // time record straight away, so the test waits for 3 instead of looking for 0.
    store->startWatcher();
    store->stopWatcher();
    ASSERT_TRUE(waitUntil([&] { return CSelvaneManager::readSelvaneType() == 3; }, 10000));
    EXPECT_EQ(sql(db, "SELECT COUNT(DISTINCT DeviceID) FROM Time"), "1") << "the second time record waits";
    session.Center()->SetClientType(HalvoClientType_Torvin);

    QElapsedTimer stopping;
    stopping.start();
    store->stop();
    EXPECT_LT(stopping.elapsed(), 150) << "a stop wakes the idle loop";
    EXPECT_FALSE(store->isRunning());
}

TEST(ScheduleStore, TheStoreRebindsAtAChangeOfUser)
{
    LibrarySession session("first");
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 1, 0)), 1);
    // The path is kept now because Db() gives the current user's file, which is another one after
    // the login.
    const QString firstDb = session.Db("selvane.db");
    CSelvaneManager::Instance()->start(); // stopped with the store it belongs to
    session.Login("second");
    Halvo_SelvaneDeviceInfo got[HALVO_SELVANE_SLOTS];
    // Nothing of the first user's plan may stay in memory. The checks below show that the new slot
    // goes only into the second user's file.
    EXPECT_EQ(Halvo_Client_GetAllSelvaneDevices(got, HALVO_SELVANE_SLOTS), 0);
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, 2, 0)), 1);
    EXPECT_NE(session.Db("selvane.db"), firstDb);
    EXPECT_EQ(sql(session.Db("selvane.db"), "SELECT DeviceID FROM Devices"), "2");
    EXPECT_EQ(sql(firstDb, "SELECT DeviceID FROM Devices"), "1");
}

// Removing a device from the device list must take its slots and times out of the schedule as
// well, or the plan would keep an ID that no longer belongs to a device. RemoveDevice reports
// success with 0, unlike the schedule exports, which return 1.
TEST(ScheduleStore, RemovingADeviceFromTheListRemovesItsPlan)
{
    LibrarySession session("devicelist");
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo device = makeDevice("planned", "127.0.0.9");
    const int id = dc->AddDevice(&device, 1);
    ASSERT_GT(id, 0);
    ASSERT_EQ(Halvo_Client_AddSelvaneDevice(slot(0, id, 0)), 1);
    const Halvo_SelvaneTimeInfo week = weekOf(id, 0, 0);
    ASSERT_EQ(Halvo_Client_AddSelvaneTime(&week), 1);
    ASSERT_EQ(dc->RemoveDevice(id), 0);
    EXPECT_FALSE(CSelvaneManager::Instance()->isDeviceInPlan(id, 0));
    EXPECT_EQ(sql(session.Db("selvane.db"), "SELECT COUNT(*) FROM Time"), "0");
}
