/*
 * Drives the tour and view stores through CDataCenter and then reads their SQLite files with
 * runSqlite3, so that memory and tables are checked apart from each other. The usual path is
 * append or create, change or remove, then compare return values, row counts and whole records.
 * Some tests alter the tables from outside, and Restart() then makes the store read them again.
 * The last test sets the library up by hand, because it needs the state before a user has logged
 * in.
 */
#include "StoresTestSupport.h"

#include "FixedText.h"
#include "store/CDeviceInfoManager.h"
#include "store/CTourInfoManager.h"
#include "store/CViewProjectInfoManager.h"

namespace {

// The record is zeroed as a whole because later checks compare records with memcmp, where stray
// bytes would count as a difference. Index stays 0 and is filled in by the append.
Halvo_ProjectInfo tourNamed(const char *name)
{
    Halvo_ProjectInfo t;
    std::memset(&t, 0, sizeof t);
    FixedText::write(t.Name, name);
    t.StayTime = 10;
    t.WindowMode = 4;
    return t;
}

QString count(const QString &db, const char *sql)
{
    return runSqlite3(db, {sql});
}

} // namespace

// The next index follows from the largest one still stored, not from a counter or the first gap.
// After 1, 2, 3, removing 3 leaves 2 as the largest and gives 3 again; removing 2 leaves 3 as the
// largest and gives 4, so the gap stays.
TEST(TourStore, IndexesAreTheLargestPlusOne)
{
    struct Case
    {
        const char *name;
        int removed;
        int expectedNext;
    };
    const Case cases[] = {{"remove the last", 3, 3}, {"remove one in the middle", 2, 4}};
    for (const Case &c : cases) {
        // Character 7 of the case name is 't' in "remove the last" and 'o' in "remove one in the
        // middle". Each case thus gets a session name of its own and starts counting at 1.
        LibrarySession session(c.name[7] == 't' ? "t1" : "t2");
        CDataCenter *dc = session.Center();
        for (int expected = 1; expected <= 3; ++expected) {
            Halvo_ProjectInfo t = tourNamed("same name"); // two tours may share a name
            ASSERT_TRUE(dc->AppendTourProject(&t)) << c.name;
            EXPECT_EQ(t.Index, expected) << c.name;
        }
        EXPECT_TRUE(dc->RemoveTourProject(c.removed)) << c.name;
        Halvo_ProjectInfo next = tourNamed("next");
        ASSERT_TRUE(dc->AppendTourProject(&next)) << c.name;
        EXPECT_EQ(next.Index, c.expectedNext) << c.name;
        EXPECT_EQ(dc->GetTourProjectsCount(), 3) << c.name;
        // A tour has a row for each of its 64 windows, used or not, so the three tours left give 3
        // * 64 = 192. A removal that forgot the window rows would show 256.
        EXPECT_EQ(count(session.Db("tour.db"), "SELECT count(*) FROM ProjectVideo"), "192") << c.name;
        EXPECT_EQ(integrityOf(session.Db("tour.db")), "ok") << c.name;
    }
}

TEST(TourStore, WindowsNamesAndWalking)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_ProjectInfo out;
    EXPECT_FALSE(dc->GetFirstTourProject(&out)) << "empty store";

    Halvo_ProjectInfo t = tourNamed("");
    std::memset(t.Name, 'n', sizeof t.Name); // 64 bytes, no terminator
    t.Windows[0] = {1, {}, 3, 1, 0};
    t.Windows[5] = {1, {}, 4, 2, 1};
    ASSERT_TRUE(dc->AppendTourProject(&t));
    EXPECT_EQ(count(session.Db("tour.db"), "SELECT count(*) FROM ProjectVideo WHERE ProjectIndex=1"), "64");
    // A window row written by another program with isValid 5.
    runSqlite3(session.Db("tour.db"), {"UPDATE ProjectVideo SET isValid=5,DeviceID=8 WHERE WndNo=7"});
    // A row outside the record's windows is left alone on loading.
    runSqlite3(session.Db("tour.db"),
               {"INSERT INTO ProjectVideo (ProjectIndex,WndNo,DeviceID,Channel,Stream,isValid) VALUES (1,64,1,1,1,1)"});

    // The rows were changed by sqlite3, not through the store, so the changes become visible only
    // when the tables are loaded again.
    session.Restart();
    dc = session.Center();
    ASSERT_TRUE(dc->GetFirstTourProject(&out));
    EXPECT_EQ(FixedText::bytes(out.Name), QByteArray(63, 'n')) << "read back as its first 63 bytes";
    // Slot 7 shows that a stored isValid of 5 is read back as 1, with the DeviceID 8 set from
    // outside. The comparison covers the bytes of the whole window, so the parts without a value
    // must be zero too.
    for (int slot = 0; slot < HALVO_PROJECT_WINDOWS; ++slot) {
        const ProjectWindow &w = out.Windows[slot];
        const ProjectWindow expected = slot == 0   ? ProjectWindow{1, {}, 3, 1, 0}
                                       : slot == 5 ? ProjectWindow{1, {}, 4, 2, 1}
                                       : slot == 7 ? ProjectWindow{1, {}, 8, 0, 0}
                                                   : ProjectWindow{0, {}, 0, 0, 0};
        EXPECT_EQ(std::memcmp(&w, &expected, sizeof w), 0) << "slot " << slot;
    }
    EXPECT_FALSE(dc->GetNextTourProject(&out)) << "after the last";
    EXPECT_FALSE(dc->EditTourProject(7, &t)) << "an index not in memory";
    EXPECT_TRUE(dc->RemoveTourProject(7)) << "removing one is fine";
    EXPECT_FALSE(dc->GetTourProject(7, &out));
}

// Tests that an append or edit is all or nothing. The triggers refuse one window only, well into
// the record, so that a write without a transaction could leave the rows before it behind.
TEST(TourStore, FailedWritesRollBackWithoutOrphans)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    const QString db = session.Db("tour.db");
    Halvo_ProjectInfo good = tourNamed("good");
    good.Windows[1] = {1, {}, 1, 1, 1};
    ASSERT_TRUE(dc->AppendTourProject(&good));
    // The table refuses device 666 in window 40, for new rows and changes.
    ASSERT_EQ(runSqlite3(db, {"CREATE TRIGGER refuseInsert BEFORE INSERT ON ProjectVideo WHEN NEW.DeviceID=666 BEGIN "
                              "SELECT RAISE(ABORT,'refused'); END; CREATE TRIGGER refuseUpdate BEFORE UPDATE ON "
                              "ProjectVideo WHEN NEW.DeviceID=666 BEGIN SELECT RAISE(ABORT,'refused'); END"}),
              "");
    const QString rowsBefore = runSqlite3(db, {"SELECT * FROM ProjectVideo ORDER BY ID"});

    Halvo_ProjectInfo bad = tourNamed("bad");
    bad.Windows[40] = {1, {}, 666, 0, 0};
    EXPECT_FALSE(dc->AppendTourProject(&bad));
    EXPECT_EQ(bad.Index, 2) << "the caller sees the chosen index also on failure";
    EXPECT_EQ(count(db, "SELECT count(*) FROM ProjectVideo WHERE ProjectIndex=2"), "0") << "no orphan rows";
    EXPECT_EQ(dc->GetTourProjectsCount(), 1);

    // Window 1 is a change the table accepts and window 40 one it refuses. Both must be undone
    // together with the name, in the table and in memory.
    Halvo_ProjectInfo change = good;
    std::strcpy(change.Name, "changed");
    change.Windows[1] = {1, {}, 2, 2, 2};
    change.Windows[40] = {1, {}, 666, 0, 0};
    EXPECT_FALSE(dc->EditTourProject(1, &change));
    EXPECT_EQ(runSqlite3(db, {"SELECT * FROM ProjectVideo ORDER BY ID"}), rowsBefore) << "no window changed";
    EXPECT_EQ(runSqlite3(db, {"SELECT Name FROM Projects"}), "good");
    Halvo_ProjectInfo stored;
    ASSERT_TRUE(dc->GetTourProject(1, &stored));
    EXPECT_EQ(std::memcmp(&stored, &good, sizeof good), 0) << "memory as the table has it";

    Halvo_ProjectInfo next = tourNamed("next");
    ASSERT_TRUE(dc->AppendTourProject(&next));
    EXPECT_EQ(next.Index, 2) << "the failed index is chosen again";
    EXPECT_EQ(integrityOf(db), "ok");
}

TEST(ViewStore, IdsNamesAndTheRemovalEvent)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_ViewProjectInfo v;
    std::memset(&v, 0, sizeof v);
    FixedText::write(v.Name, "Lobby");
    v.WindowMode = 16;
    for (int i = 0; i < 4; ++i)
        v.Windows[i] = {1, {}, 1, 16 + i, 1};
    EXPECT_EQ(dc->CreateViewProject(&v), 1);
    EXPECT_EQ(v.Index, 1);

    // Names match exactly: case and a trailing space count, and an empty or null name is simply
    // not found.
    const struct
    {
        const char *name;
        bool found;
    } names[] = {{"Lobby", true}, {"lobby", false}, {"Lobby ", false}, {"", false}, {nullptr, false}};
    for (const auto &n : names)
        EXPECT_EQ(dc->FindViewProjectByName(n.name), n.found) << (n.name ? n.name : "null");

    // Removing an unknown id counts as success but raises no event, so a listener hears only of
    // real removals. The removal of id 1 raises exactly one.
    EXPECT_TRUE(dc->RemoveViewProject(5)) << "an id that is not there";
    EXPECT_TRUE(session.sink->Of(3, 22).empty()) << "no event for it";
    EXPECT_TRUE(dc->RemoveViewProject(1));
    const auto events = session.sink->Of(3, 22);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].p1, -1);
    EXPECT_EQ(events[0].p2, -1);
    EXPECT_EQ(events[0].p3, -1);
    EXPECT_NE(events[0].data, 0);
    EXPECT_EQ(dc->GetViewProjectsCount(), 0);
    EXPECT_EQ(count(session.Db("view.db"), "SELECT count(*) FROM ProjectVideo"), "0");
    EXPECT_EQ(integrityOf(session.Db("view.db")), "ok");
}

TEST(ProjectStores, NothingIsWrittenBeforeALogin)
{
    TextEventSink sink;
    ASSERT_EQ(Halvo_Client_Init(0, &TextEventSink::Callback, &sink, HalvoClientType_Torvin), 0);
    CDataCenter *dc = CDataCenter::Instance();
    ASSERT_TRUE(dc->UserFolder().isEmpty());
    // The count is taken before StartLoad() because the load finishes on its own time; the loop
    // waits for the count to move, for at most 500 * 10 ms = 5 s.
    const int loads = dc->CompletedLoads();
    dc->StartLoad(); // a load with no user folder yet
    for (int i = 0; i < 500 && dc->CompletedLoads() == loads; ++i)
        QThread::msleep(10);
    EXPECT_EQ(CTourInfoManager::Instance()->database(), nullptr);
    EXPECT_EQ(CViewProjectInfoManager::Instance()->database(), nullptr);
    EXPECT_EQ(CDeviceInfoManager::Instance()->database(), nullptr);
    Halvo_ProjectInfo tour{};
    EXPECT_FALSE(dc->AppendTourProject(&tour));
    Halvo_ViewProjectInfo view{};
    EXPECT_EQ(dc->CreateViewProject(&view), -1);
    Halvo_DeviceInfo device = makeDevice("early", "127.0.0.2");
    EXPECT_LE(dc->AddDevice(&device, 1), 0);
    EXPECT_EQ(dc->GetDeviceCount(), 0);
    EXPECT_TRUE(sink.Of(7, 0).empty()) << "no database was tried";
    // The sink's address was handed to Halvo_Client_Init, so the library is shut down here, while
    // the sink still exists.
    Halvo_Client_UnInit();
}
