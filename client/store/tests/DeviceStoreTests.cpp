/*
 * Checks that the stores' records in memory and the rows in their SQLite files agree across
 * restarts, changes of user, backups, failed writes and writes from other threads. Changes go in
 * through CDataCenter or straight into CDeviceInfoManager; the result is then read from memory,
 * from the database files with the sqlite3 tool, or from both. Some tests write to a file past the
 * library, and memory does not follow such a change until the store reads the table again. A
 * restart is the strictest check, because what is there afterwards can only have come from disk.
 */
#include "StoresTestSupport.h"

#include "FixedText.h"
#include "api/CMessageCenter.h"
#include "api/TaskRecord.h"
#include "store/CDeviceInfoManager.h"
#include "store/CTourInfoManager.h"
#include "store/CUserInfoManager.h"
#include "store/CViewProjectInfoManager.h"

#include <QFile>

#include <atomic>
#include <thread>

namespace {

// If this text were pasted into a statement unquoted, its apostrophe would end the literal and the
// rest would run as SQL.
const char kQuoted[] = "O'Brien's \"yard\"; DROP TABLE Devices; --";
// The characters take one, two, three and four bytes in UTF-8, so a conversion that handles only
// some of these lengths changes the text.
const char kNonAscii[] = "Überwachung Küche 北门 😀";

// The fixed order by ID lets two databases be compared as plain text. SELECT * includes the
// Password column in its stored form.
QString devicesDump(const QString &db)
{
    return runSqlite3(db, {"-separator", "|", "SELECT * FROM Devices ORDER BY ID"});
}

// Three devices whose texts need quoting or are not ASCII; two of them with
// passwords.
void addSampleDevices(CDataCenter *dc, int groupId)
{
    Halvo_DeviceInfo quoted = makeDevice(kQuoted, "127.0.0.2", 34567, groupId);
    std::strcpy(quoted.Password, "pa'ss\"word");
    std::strcpy(quoted.CloudID, "SN'001");
    std::strcpy(quoted.MAC, "00:11:22:33:44:55");
    quoted.Vendor = HalvoVendor_Dahua;
    // The four counts differ from each other, so two columns swapped on writing or reading show up
    // in a comparison.
    quoted.AnalogChan = 4;
    quoted.DigitalChan = 8;
    quoted.AlarmInputChan = 2;
    quoted.AlarmChan = 1;
    quoted.LoginType = HalvoLogin_CloudSerial;
    // An ASSERT leaves only this helper, which therefore has to return void; the calling test
    // carries on after such a failure.
    ASSERT_GT(dc->AddDevice(&quoted, 1), 0);
    Halvo_DeviceInfo other = makeDevice(kNonAscii, "::1", 8000);
    std::strcpy(other.UserName, "Ólafur");
    // Eight characters make 24 bytes in UTF-8, so the stored form has to be based on bytes, not on
    // characters.
    std::strcpy(other.Password, "日本語パスワード");
    other.LoginType = HalvoLogin_IPv6;
    ASSERT_GT(dc->AddDevice(&other, 1), 0);
    // Name and address are both empty and the check is off, which stores the plainest record the
    // table accepts.
    Halvo_DeviceInfo empty = makeDevice("", "");
    ASSERT_GT(dc->AddDevice(&empty, 0), 0) << "an empty name is stored";
}

} // namespace

// Fills all the stores, restarts the library and compares what comes back. Devices are compared
// field by field, because some of their fields describe the running session, while the tour and
// the view are compared byte for byte.
TEST(DeviceStore, EverythingSurvivesARestartOfTheLibrary)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceGroupInfo group{0, "Hof 'Nord' Ü"};
    const int groupId = dc->AddGroup(&group);
    ASSERT_GT(groupId, 0);
    addSampleDevices(dc, groupId);
    ASSERT_GT(dc->AddUser(kNonAscii, "pässwörd'", HalvoRight_Monitor | HalvoRight_Record), 0);

    Halvo_ProjectInfo tour;
    // The record is later compared with memcmp, so the bytes after the name and the windows not
    // used must have a known value too.
    std::memset(&tour, 0, sizeof tour);
    FixedText::write(tour.Name, kQuoted);
    tour.StayTime = 15;
    tour.WindowMode = 4;
    // Windows 0 and 5 are filled with a gap between them, so a window's number has to be stored
    // and not just the order of the windows.
    tour.Windows[0] = {1, {}, 1, 0, 1};
    tour.Windows[5] = {1, {}, 2, 3, 0};
    ASSERT_TRUE(dc->AppendTourProject(&tour));
    Halvo_ViewProjectInfo view;
    std::memset(&view, 0, sizeof view);
    FixedText::write(view.Name, kNonAscii);
    view.WindowMode = 9;
    // Only window 63 is filled, which again comes back in its place only if its number was stored.
    view.Windows[63] = {1, {}, 2, 1, 1};
    ASSERT_EQ(dc->CreateViewProject(&view), 1);

    // The records are copied by value, since pointers into the store cannot be relied on after the
    // restart.
    std::vector<Halvo_DeviceInfo> before;
    // GetNextDevice takes no argument, so the position of the walk is kept behind the call.
    // Starting another walk inside this loop would move it.
    for (Halvo_DeviceInfo *d = dc->GetFirstDevice(); d; d = dc->GetNextDevice())
        before.push_back(*d);
    ASSERT_EQ(before.size(), 3u);

    session.Restart();
    // The centre is fetched again because the one from before the restart may be gone.
    dc = session.Center();

    std::vector<Halvo_DeviceInfo> after;
    for (Halvo_DeviceInfo *d = dc->GetFirstDevice(); d; d = dc->GetNextDevice())
        after.push_back(*d);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const Halvo_DeviceInfo &b = before[i], &a = after[i];
        const std::string name = b.Name;
        EXPECT_EQ(a.ID, b.ID) << name;
        EXPECT_EQ(a.GroupID, b.GroupID) << name;
        EXPECT_STREQ(a.Name, b.Name) << name;
        EXPECT_STREQ(a.Address, b.Address) << name;
        EXPECT_STREQ(a.UserName, b.UserName) << name;
        EXPECT_STREQ(a.Password, b.Password) << name;
        EXPECT_STREQ(a.MAC, b.MAC) << name;
        EXPECT_STREQ(a.CloudID, b.CloudID) << name;
        EXPECT_EQ(a.Port, b.Port) << name;
        EXPECT_EQ(a.AnalogChan, b.AnalogChan) << name;
        EXPECT_EQ(a.DigitalChan, b.DigitalChan) << name;
        EXPECT_EQ(a.AlarmInputChan, b.AlarmInputChan) << name;
        EXPECT_EQ(a.AlarmChan, b.AlarmChan) << name;
        EXPECT_EQ(a.LoginType, b.LoginType) << name;
        EXPECT_EQ(a.DeviceType, b.DeviceType) << name;
        EXPECT_EQ(a.Vendor, b.Vendor) << name;
        // RefCount is run-time state: the login module may already hold the
        // reloaded record here, so it is not compared.
        EXPECT_NE(a.StatusInfo, 0) << name << ": a loaded record gets a status block";
    }
    ASSERT_NE(dc->GetGroupInfo(groupId), nullptr);
    EXPECT_STREQ(dc->GetGroupInfo(groupId)->Name, "Hof 'Nord' Ü");
    // Group 0 is there without having been added. It is not a row of the Groups table, which the
    // import test finds empty.
    EXPECT_STREQ(dc->GetGroupInfo(0)->Name, "Default Group");
    const Halvo_UserInfo *user = dc->GetUserByName(kNonAscii);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->Password, "pässwörd'");
    EXPECT_EQ(user->Right, HalvoRight_Monitor | HalvoRight_Record);
    EXPECT_EQ(user->Type, 1);

    // The record is not cleared, so the memcmp below passes only if GetTourProject fills it
    // completely, unused windows included.
    Halvo_ProjectInfo tourBack;
    ASSERT_TRUE(dc->GetTourProject(1, &tourBack));
    EXPECT_EQ(std::memcmp(&tourBack, &tour, sizeof tour), 0) << "the whole tour record comes back";
    Halvo_ViewProjectInfo viewBack;
    ASSERT_TRUE(dc->GetViewProject(1, &viewBack));
    EXPECT_EQ(std::memcmp(&viewBack, &view, sizeof view), 0) << "the whole view record comes back";

    for (const char *db : {"devices.db", "tour.db", "view.db"})
        EXPECT_EQ(integrityOf(session.Db(db)), "ok") << db;
    EXPECT_EQ(integrityOf(CStoreDatabase::usersFolder() + "/users.db"), "ok");
    // No password in clear on disk.
    QFile file(session.Db("devices.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The search runs over the raw bytes of the file, so it would also find the password outside
    // the Password column, for example in a page SQLite no longer uses.
    EXPECT_FALSE(file.readAll().contains("pa'ss\"word"));
}

// The schema is compared as exact text, so a changed column, type or order of columns fails here
// and has to be weighed against databases that already exist. SQLite adds sqlite_sequence itself
// with the first AUTOINCREMENT table, which is why it follows that table in each list.
TEST(DeviceStore, SchemaIsTheStoresStatements)
{
    LibrarySession session;
    const struct
    {
        QString db;
        QString schema;
    } cases[] = {
        {session.Db("devices.db"),
         "CREATE TABLE Devices (ID INTEGER PRIMARY KEY AUTOINCREMENT,GroupID INTEGER NOT NULL,Name VARCHAR(64) NOT "
         "NULL,Address VARCHAR(32),Port INTEGER NOT NULL,CloudID VARCHAR(64),MAC VARCHAR(32),UserName VARCHAR(64) NOT "
         "NULL,Password VARCHAR(64),AnalogChan INTEGER,DigitalChan INTEGER,AlarmChan INTEGER,DeviceType "
         "INTEGER,LoginType INTEGER NOT NULL,Vendor INTEGER,AlarmInputChan INTEGER);\n"
         "CREATE TABLE sqlite_sequence(name,seq);\n"
         "CREATE TABLE Groups (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL);"},
        {CStoreDatabase::usersFolder() + "/users.db",
         "CREATE TABLE Users (ID INTEGER PRIMARY KEY AUTOINCREMENT,Name VARCHAR(64) NOT NULL UNIQUE,Password "
         "VARCHAR(64),Type INTEGER NOT NULL,Right INTEGER NOT NULL);\n"
         "CREATE TABLE sqlite_sequence(name,seq);"},
        {session.Db("tour.db"),
         "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,TourIndex INTEGER NOT NULL,Name VARCHAR(64) NOT "
         "NULL,StayTime INTEGER NOT NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL);\n"
         "CREATE TABLE sqlite_sequence(name,seq);\n"
         "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectIndex INTEGER NOT NULL,WndNo INTEGER "
         "NOT NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER);"},
        {session.Db("view.db"),
         "CREATE TABLE Projects (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER,Name VARCHAR(64) NOT "
         "NULL,WindowMode INTEGER NOT NULL,isValid INTEGER NOT NULL);\n"
         "CREATE TABLE sqlite_sequence(name,seq);\n"
         "CREATE TABLE ProjectVideo (ID INTEGER PRIMARY KEY AUTOINCREMENT,ProjectID INTEGER NOT NULL,WndNo INTEGER NOT "
         "NULL,DeviceID INTEGER NOT NULL,Channel INTEGER NOT NULL,Stream INTEGER NOT NULL,isValid INTEGER);"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(runSqlite3(c.db, {".schema"}), c.schema) << c.db.toStdString();
}

// The backup is a text file of insert statements. It is tried with the sqlite3 tool, with an
// import into a table that still has the rows, and with an import into an emptied one.
TEST(DeviceStore, BackupLoadsIntoAnEmptyDatabaseWithTheSqliteTool)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    addSampleDevices(dc, 0);
    const QString folder = AppPaths::inDataRoot("backup");
    QDir().mkpath(folder);
    ASSERT_EQ(dc->ExportDevicesDB(folder), 0);
    QFile backup(folder + "/devices.backup");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray text = backup.readAll();
    // Each device gives one line, so line breaks count the three sample devices. The import reads
    // the file by lines as well.
    EXPECT_EQ(text.count('\n'), 3);
    EXPECT_TRUE(text.startsWith("insert into Devices(ID,GroupID,Name,Address,Port,CloudID,MAC,UserName,Password,"
                                "AnalogChan,DigitalChan,AlarmChan,DeviceType,LoginType,Vendor,AlarmInputChan) "
                                "values(1,0,'O''Brien''s \"yard\"; DROP TABLE Devices; --','127.0.0.2',34567,"))
        << text.left(300).toStdString();

    // SQLite itself reads the file into a fresh database with the same rows.
    const QString fresh = AppPaths::inDataRoot("fresh.db");
    const QString create = runSqlite3(session.Db("devices.db"), {".schema Devices"});
    // The fresh database gets only the Devices table, created from the schema text of the real
    // one. The backup holds rows but no CREATE statement.
    ASSERT_EQ(runSqlite3(fresh, {}, create.toUtf8()), "");
    ASSERT_EQ(runSqlite3(fresh, {}, text), "");
    // The dumps include the stored passwords, so the backup must carry them over without
    // encrypting them a second time.
    EXPECT_EQ(devicesDump(fresh), devicesDump(session.Db("devices.db")));
    EXPECT_EQ(integrityOf(fresh), "ok");

    // The same file imported into the same table adds nothing; into an
    // emptied table it brings every row back with its ID and cipher text.
    const QString dump = devicesDump(session.Db("devices.db"));
    // The rows are already there under their IDs, and that still counts as success.
    ASSERT_EQ(dc->ImportDevicesDB(folder), 0);
    EXPECT_EQ(devicesDump(session.Db("devices.db")).toStdString(), dump.toStdString());
    // The rows are deleted past the library, so the import has to go by what the table holds and
    // not by the records still in memory.
    ASSERT_EQ(runSqlite3(session.Db("devices.db"), {"DELETE FROM Devices"}), "");
    ASSERT_EQ(dc->ImportDevicesDB(folder), 0);
    EXPECT_EQ(devicesDump(session.Db("devices.db")).toStdString(), dump.toStdString());
    EXPECT_EQ(dc->ImportDevicesDB(AppPaths::inDataRoot("nowhere")), -1);
    EXPECT_EQ(integrityOf(session.Db("devices.db")), "ok");
}

// The import reads each line itself and does not hand it to SQLite as it stands. A refused line is
// skipped: the lines around it still count and the import returns 0.
TEST(DeviceStore, ImportTakesOnlyTheStoresTableAndColumnsWithBoundValues)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    const QString folder = AppPaths::inDataRoot("hostile");
    QDir().mkpath(folder);
    // The two good lines come first on purpose of the check: had the later DELETE or DROP TABLE
    // been run, rows 7 and 8 would be missing at the end. Row 16 leaves out columns that the table
    // declares NOT NULL.
    const char *lines[] = {
        // accepted: known table and columns; the text stays text
        "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType) values(7,0,'x''); DROP TABLE Groups; "
        "--',1,'u',0);",
        "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType) values(8,-2,'Zoë',2,'u',0);",
        // refused: another table, a table that only begins with Devices, an
        // unknown or repeated column, a second statement, a bad literal
        "insert into Groups(ID,Name) values(5,'planted');",
        "insert into DevicesX(ID,Name) values(9,'x');",
        "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType,Evil) values(10,0,'a',1,'u',0,1);",
        "insert into Devices(ID,ID,GroupID,Name,Port,UserName,LoginType) values(11,12,0,'a',1,'u',0);",
        "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType) values(13,0,'a',1,'u',0); DELETE FROM Devices;",
        "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType) values(14,0,'a,1,'u',0);",
        "insert into Devices(ID,GroupID,Name,Port,UserName,LoginType) values(15,0,'a',1+1,'u',0);",
        "insert into Devices(ID,GroupID) values(16);",
        "DROP TABLE Devices;",
    };
    QFile file(folder + "/devices.backup");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const char *line : lines) {
        file.write(line);
        file.write("\n");
    }
    // Closing writes out what the file object still buffers; the import opens the file by itself
    // and needs the whole text.
    file.close();
    ASSERT_EQ(dc->ImportDevicesDB(folder), 0);
    EXPECT_EQ(runSqlite3(session.Db("devices.db"), {"-separator", "|", "SELECT ID,GroupID,Name,Port FROM Devices"}),
              "7|0|x'); DROP TABLE Groups; --|1\n8|-2|Zoë|2");
    // A count of 0 shows two things: the "planted" group was not inserted, and the table still
    // exists, as a dropped one would give an error message.
    EXPECT_EQ(runSqlite3(session.Db("devices.db"), {"SELECT count(*) FROM Groups"}), "0");
    EXPECT_EQ(integrityOf(session.Db("devices.db")), "ok");
}

// The table has to accept an update before memory takes it over. A trigger makes one update fail,
// so the two can be compared after the failure.
TEST(DeviceStore, FailedUpdateLeavesMemoryAsTheTableHasIt)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo d = makeDevice("gate", "127.0.0.2");
    const int id = dc->AddDevice(&d, 1);
    ASSERT_GT(id, 0);
    // The table refuses one name.
    ASSERT_EQ(runSqlite3(session.Db("devices.db"),
                         {"CREATE TRIGGER refuse BEFORE UPDATE ON Devices WHEN NEW.Name='boom' BEGIN SELECT "
                          "RAISE(ABORT,'refused'); END"}),
              "");
    Halvo_DeviceInfo change = *dc->GetDeviceInfo(id);
    std::strcpy(change.Name, "boom");
    // A second field changes along with the refused name, to show that no part of the failed edit
    // reached memory.
    change.Port = 1;
    EXPECT_EQ(dc->EditDevice(id, &change), -3);
    EXPECT_STREQ(dc->GetDeviceInfo(id)->Name, "gate");
    EXPECT_EQ(dc->GetDeviceInfo(id)->Port, 34567);

    // A good update from another thread (the login module writes from its
    // own) reaches the table and memory alike.
    std::strcpy(change.Name, "gate 2");
    bool ok = false;
    // The thread is joined at once, so the calls do not overlap and ok can be read without a lock.
    // What is tested is that the update works from a thread other than the one that opened the
    // session.
    std::thread([&] { ok = CDeviceInfoManager::Instance()->updateDevice(&change); }).join();
    EXPECT_TRUE(ok);
    EXPECT_STREQ(dc->GetDeviceInfo(id)->Name, "gate 2");
    // The name and port 1, which the copy still had from the refused edit, must now come from the
    // table.
    session.Restart();
    EXPECT_STREQ(session.Center()->GetDeviceInfo(id)->Name, "gate 2");
    EXPECT_EQ(session.Center()->GetDeviceInfo(id)->Port, 1);
    EXPECT_EQ(integrityOf(session.Db("devices.db")), "ok");
}

TEST(DeviceStore, LookupsByKeyHandleAndName)
{
    LibrarySession session;
    CDeviceInfoManager *store = CDeviceInfoManager::Instance();
    Halvo_DeviceInfo a = makeDevice("a", "127.0.0.2");
    std::strcpy(a.CloudID, "SN1");
    std::strcpy(a.MAC, "AA:BB");
    a.Vendor = HalvoVendor_KorvelVariant10;
    // insertDevice writes the new ID into the record passed in, and the lines below use it. The
    // store keeps a record of its own, so the login handle is set through getDeviceByID and not on
    // this variable.
    ASSERT_TRUE(store->insertDevice(&a, true));
    store->getDeviceByID(a.ID)->LoginHandle = 42;

    // Serial and MAC must both be there, both match and be joined by an underscore. A key that is
    // too long or null is a plain miss.
    const struct
    {
        const char *key;
        bool found;
    } keys[] = {{"SN1_AA:BB", true}, {"SN1_AA:BC", false},
                {"SN1AA:BB", false}, {"_AA:BB", false},
                {"SN1_", false},     {"SN1_AA:BB_____________________________", false}, // 36 characters or more
                {nullptr, false}};
    for (const auto &k : keys)
        EXPECT_EQ(store->getDeviceByIDString(k.key) != nullptr, k.found) << (k.key ? k.key : "null");
    EXPECT_NE(store->getDeviceByLoginHandle(42), nullptr);
    EXPECT_EQ(store->getKorvelDeviceByLoginHandle(42), nullptr) << "vendor 10 is not the maker's own family";

    // Two devices of one name: the second insert gets the higher ID, the
    // first keeps its record.
    Halvo_DeviceInfo twin = makeDevice("a", "127.0.0.3");
    // The store accepts a repeated name; the refusal with -12 comes from the check that AddDevice
    // makes.
    ASSERT_TRUE(store->insertDevice(&twin, true));
    EXPECT_GT(twin.ID, a.ID);
    EXPECT_STREQ(store->getDeviceByID(a.ID)->Address, "127.0.0.2");
    EXPECT_EQ(store->getDeviceByName("a")->ID, a.ID) << "the first of a name";
    // Groups of one name: the last one.
    Halvo_DeviceGroupInfo g1{0, "g"}, g2{0, "g"};
    ASSERT_TRUE(store->insertGroup(&g1));
    ASSERT_TRUE(store->insertGroup(&g2));
    EXPECT_EQ(store->getGroupByName("g")->ID, g2.ID);
    // Indexes start at 0, so the two devices have 0 and 1, and 2 is already past the end.
    EXPECT_EQ(store->getDeviceIndex(twin.ID), 1);
    EXPECT_EQ(store->getDeviceByIndex(2), nullptr);

    // A removed record stays readable for those who hold its address.
    Halvo_DeviceInfo *held = store->getDeviceByID(a.ID);
    EXPECT_TRUE(store->deleteDevice(a.ID));
    // The flag is how a holder of the old address can tell that the record is no longer in the
    // store.
    EXPECT_EQ(held->Released, 1);
    EXPECT_EQ(store->getDeviceByID(a.ID), nullptr);
    // The walk goes on past a removed device.
    ASSERT_NE(store->getFirstDevice(), nullptr);
    // The device removed here is the one the walk has just returned, so the next step must not
    // depend on that entry still being there.
    EXPECT_TRUE(store->deleteDevice(twin.ID));
    EXPECT_EQ(store->getNextDevice(), nullptr);
}

// With a cloud account the device list has no database behind it: IDs are given out in memory, a
// load from the table fails, and no file is created.
TEST(DeviceStore, CloudAccountKeepsDevicesInMemoryOnly)
{
    LibrarySession session("cloudy", HALVO_USER_ACCOUNT_CLOUD);
    CDeviceInfoManager *store = CDeviceInfoManager::Instance();
    int ids[3];
    for (int &id : ids) {
        Halvo_DeviceInfo d = makeDevice("c", "");
        ASSERT_TRUE(store->insertDevice(&d, true));
        id = d.ID;
    }
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(ids[2], 3);
    // Two devices are left, with IDs 2 and 3. Counting the devices and adding one would give 3
    // again, so the next insert has to move on to 4.
    store->deleteDevice(1);
    Halvo_DeviceInfo d = makeDevice("d", "");
    ASSERT_TRUE(store->insertDevice(&d, true));
    EXPECT_EQ(d.ID, 4) << "3 is taken";
    Halvo_DeviceGroupInfo g{0, "cloud group"};
    ASSERT_TRUE(store->insertGroup(&g));
    EXPECT_EQ(g.ID, 2) << "the default group fills the map";
    EXPECT_FALSE(store->readAllDevices());
    // The devices 2, 3 and 4 must still be there; a load that emptied the map before it failed
    // would leave none.
    EXPECT_EQ(store->getDeviceCount(), 3) << "a failed load leaves the devices of the cloud login";
    EXPECT_FALSE(QFile::exists(session.Db("devices.db")));
}

// A login as another user switches the stores to that user's folder within the same library
// session, so the centre's pointer stays in use throughout.
TEST(DeviceStore, StoresReopenForEachUser)
{
    LibrarySession session("alice");
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo d = makeDevice("alice's cam", "127.0.0.2");
    ASSERT_GT(dc->AddDevice(&d, 1), 0);
    Halvo_ProjectInfo tour{};
    ASSERT_TRUE(dc->AppendTourProject(&tour));
    session.Login("bob");
    // Both counts must be 0 for the new user. A store that kept its old database open would still
    // show the data of "alice".
    EXPECT_EQ(dc->GetDeviceCount(), 0);
    EXPECT_EQ(dc->GetTourProjectsCount(), 0);
    EXPECT_TRUE(dc->UserFolder().endsWith("/data/users/bob"));
    // Coming back shows that the switch only closed the first user's data and did not delete it.
    session.Login("alice");
    ASSERT_EQ(dc->GetDeviceCount(), 1);
    EXPECT_STREQ(dc->GetFirstDevice()->Name, "alice's cam");
    EXPECT_EQ(dc->GetTourProjectsCount(), 1);
}

TEST(DeviceStore, RecordChangedDuringLoginIsStoredAgain)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo d = makeDevice("dvr", "127.0.0.2");
    const int id = dc->AddDevice(&d, 1);
    ASSERT_GT(id, 0);
    // The login module learnt the channel counts and changed the stored
    // record in place; its notification asks the dispatch thread to save it.
    dc->GetDeviceInfo(id)->DigitalChan = 16;
    TaskRecord notification{};
    notification.Code = TaskCode::DeviceRecordChanged;
    notification.Kind = TaskKind_Notify;
    notification.DeviceId = id;
    // The call only queues the notification. The save happens on the dispatch thread, so the row
    // may still be the old one right after this line.
    CMessageCenter::Instance()->PushResult(notification);
    const QString sql = QString("SELECT DigitalChan FROM Devices WHERE ID=%1").arg(id);
    QString stored;
    // The row is polled up to 200 times with 10 ms between reads, about two seconds plus the time
    // of the queries. The last value read is the one checked after the loop.
    for (int i = 0; i < 200 && (stored = runSqlite3(session.Db("devices.db"), {sql})) != "16"; ++i)
        QThread::msleep(10);
    EXPECT_EQ(stored, "16");
}

// The handles of a login are not columns of the Devices table, so a reload cannot get them from
// there. The store has to carry them over from the old records to the new ones.
TEST(DeviceStore, AReloadKeepsTheConnectionsOfLoggedInDevices)
{
    LibrarySession session;
    CDeviceInfoManager *store = CDeviceInfoManager::Instance();
    Halvo_DeviceInfo connected = makeDevice("connected", "127.0.0.2");
    ASSERT_TRUE(store->insertDevice(&connected, true));
    Halvo_DeviceInfo idle = makeDevice("idle", "127.0.0.3");
    ASSERT_TRUE(store->insertDevice(&idle, true));
    Halvo_DeviceInfo *live = store->getDeviceByID(connected.ID);
    live->LoginHandle = 42;
    live->AuxLoginHandle = 43;
    live->AlarmLoginHandle = 44;

    ASSERT_TRUE(store->readAllDevices());
    // The record is looked up again, because the pointer from before the reload may belong to a
    // record that has been replaced.
    const Halvo_DeviceInfo *reread = store->getDeviceByID(connected.ID);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->LoginHandle, 42);
    EXPECT_EQ(reread->AuxLoginHandle, 43);
    EXPECT_EQ(reread->AlarmLoginHandle, 44);
    // The lookup by handle has to lead to the same record as the lookup by ID, not to one from
    // before the reload.
    EXPECT_EQ(store->getDeviceByLoginHandle(42), reread);
    const Halvo_DeviceInfo *other = store->getDeviceByID(idle.ID);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->LoginHandle, 0) << "a device that was not logged in has no connection";
}

// The copy is older than the login, so its handles are still those of a device without one.
// EditDevice has to take the address from the copy but keep the handles of the stored record, or
// the connections would be lost.
TEST(DeviceStore, ACopyWrittenBackKeepsTheConnectionsALoginMadeMeanwhile)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo d = makeDevice("cam", "127.0.0.2");
    const int id = dc->AddDevice(&d, 1);
    ASSERT_GT(id, 0);
    // An address change copies the record, then a login ends and writes its
    // connections, then the change writes its copy back.
    Halvo_DeviceInfo copy;
    ASSERT_TRUE(dc->CopyDeviceInfo(id, &copy));
    std::strcpy(copy.Address, "127.0.0.9");
    ASSERT_TRUE(dc->ChangeDeviceInfo(id, [](Halvo_DeviceInfo &r) {
        r.LoginHandle = 42;
        r.AuxLoginHandle = 43;
        r.AlarmLoginHandle = 44;
        r.UpgradeHandle = 45;
    }));
    // Success alone proves little here; the checks that follow look at both halves of the merge,
    // the new address and the four kept handles.
    EXPECT_EQ(dc->EditDevice(id, &copy), 0);
    const Halvo_DeviceInfo *stored = dc->GetDeviceInfo(id);
    ASSERT_TRUE(stored);
    EXPECT_STREQ(stored->Address, "127.0.0.9");
    EXPECT_EQ(stored->LoginHandle, 42);
    EXPECT_EQ(stored->AuxLoginHandle, 43);
    EXPECT_EQ(stored->AlarmLoginHandle, 44);
    EXPECT_EQ(stored->UpgradeHandle, 45);
    const QString sql = QString("SELECT Address FROM Devices WHERE ID=%1").arg(id);
    EXPECT_EQ(runSqlite3(session.Db("devices.db"), {sql}), "127.0.0.9");
}

// A login saves the device while the GUI thread moves it (name, address and
// port together, under the store's lock): every row written is one whole
// state of the record, never part of one and part of the next.
TEST(DeviceStore, SavingWhileAnotherThreadMovesTheDeviceWritesWholeStates)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    CDeviceInfoManager *store = CDeviceInfoManager::Instance();
    auto moveTo = [](Halvo_DeviceInfo &r, int k) {
        const QByteArray n = QByteArray::number(k);
        FixedText::write(r.Name, "n" + n);
        FixedText::write(r.Address, "127.0.0." + n);
        r.Port = 1000 + k;
    };
    Halvo_DeviceInfo device = makeDevice("", "");
    // The device gets state 1 before it is inserted, so even a save that comes before the first
    // move writes a row that fits the pattern.
    moveTo(device, 1);
    ASSERT_TRUE(store->insertDevice(&device, true));

    std::atomic<bool> stop{false};
    std::thread mover([&] {
        // k runs from 1 to 250 and starts over, since 250 % 250 + 1 is 1. That keeps the last part
        // of the address within a valid byte.
        for (int k = 1; !stop.load(); k = k % 250 + 1)
            dc->ChangeDeviceInfo(device.ID, [&](Halvo_DeviceInfo &r) { moveTo(r, k); });
    });
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(dc->SaveDevice(device.ID));
        Halvo_DeviceInfo row{};
        // The row is read back from the table into a separate record, as the one in memory may
        // have moved on several times since the save.
        ASSERT_EQ(store->reloadDevice(device.ID, &row), 1);
        // The number is taken from the name without its leading "n", and address and port are
        // measured against it. Which state was saved does not matter, only that the three agree.
        const QByteArray k = FixedText::bytes(row.Name).mid(1);
        if (FixedText::bytes(row.Address) != "127.0.0." + k || row.Port != 1000 + k.toInt())
            ++torn;
    }
    // The thread uses local variables of this test by reference, so it has to be stopped and
    // joined before they go out of scope.
    stop = true;
    mover.join();
    EXPECT_EQ(torn, 0) << "rows mixing two states of the record";
}
