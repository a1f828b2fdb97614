/*
 * Drives the device centre's rules through a LibrarySession that each test opens for itself, then
 * checks return codes, the records in memory and, in several tests, the rows in the SQLite files.
 * Most tests run a table of cases in order against one session, so a case sees what the cases
 * before it stored. Removing a logged-in device is the longest path: RemoveDevice calls the
 * installed closer, waits on the centre's semaphore and takes the stored result as its answer.
 * Tests that install a closer take it out again before they end, because it refers to their local
 * variables.
 */
#include "StoresTestSupport.h"

#include "FixedText.h"
#include "api/CMessageCenter.h"
#include "api/PlayWindow.h"
#include "store/CDeviceInfoManager.h"

#include <QSemaphore>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// The zero fill leaves Type at 0, so the later check that an edited user still has type 1 can tell
// a kept type from one copied out of this record.
Halvo_UserInfo userRecord(const char *name, const char *password, int right)
{
    Halvo_UserInfo u;
    std::memset(&u, 0, sizeof u);
    FixedText::write(u.Name, name);
    FixedText::write(u.Password, password);
    u.Right = right;
    return u;
}

} // namespace

// Existing state: devices "cam-a" at 127.0.0.2:34567 and "cam-b" at
// 127.0.0.3:34567, group "yard", users "bob" and "carol".
TEST(DataCenterRules, DuplicateAndExistenceRulesGiveTheirCodes)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceGroupInfo yard{0, "yard"};
    // The ID is kept because the case with the other port files its device in this group; the
    // refused case names group 77 instead.
    const int yardId = dc->AddGroup(&yard);
    ASSERT_GT(yardId, 0);
    Halvo_DeviceInfo a = makeDevice("cam-a", "127.0.0.2");
    Halvo_DeviceInfo b = makeDevice("cam-b", "127.0.0.3");
    const int idA = dc->AddDevice(&a, 1);
    const int idB = dc->AddDevice(&b, 1);
    ASSERT_GT(idA, 0);
    ASSERT_GT(idB, idA);
    ASSERT_EQ(dc->AddUser("bob", "pw", 3), 2) << "the superuser has ID 1";
    ASSERT_GT(dc->AddUser("carol", "pw", 3), 2);

    // The cases share one store and must run in the order given, since devicesAfter is a running
    // count: 2 at the start, 4 after the two accepted adds, 3 after the removal of idB. The codes
    // belong to the call, not to the reason: a repeated name gives -12 from AddDevice, -1 from
    // AddGroup and 0 from AddUser.
    struct Case
    {
        const char *name;
        std::function<int()> run;
        int expected;
        int devicesAfter; // -1: not checked
    };
    const Case cases[] = {
        {"same name, check set",
         [&] {
             // The address is new, so the name alone must cause the refusal.
             Halvo_DeviceInfo d = makeDevice("cam-a", "127.0.0.9");
             const int r = dc->AddDevice(&d, 1);
             EXPECT_EQ(d.ID, -1) << "the record's ID marks the refusal";
             return r;
         },
         -12, 2},
        {"same address and port, check set",
         [&] {
             // The name is new and the port is the default 34567, so only the pair of address and
             // port can clash. The same address with port 8000 is accepted further down.
             Halvo_DeviceInfo d = makeDevice("cam-new", "127.0.0.2");
             return dc->AddDevice(&d, 1);
         },
         -13, 2},
        {"group that does not exist",
         [&] {
             // Name and address are both free here, which leaves group 77 as the one reason to
             // refuse.
             Halvo_DeviceInfo d = makeDevice("cam-new", "127.0.0.9", 34567, 77);
             return dc->AddDevice(&d, 1);
         },
         -6, 2},
        {"same address, other port: accepted",
         [&] {
             Halvo_DeviceInfo d = makeDevice("cam-port", "127.0.0.2", 8000, yardId);
             // The rule does not fix the new ID, so any positive result is folded to 1 for the
             // comparison.
             return dc->AddDevice(&d, 1) > 0 ? 1 : 0;
         },
         1, 3},
        {"same name and address without check: accepted",
         [&] {
             // This repeats both the name and the address of the first device, and passes only
             // because the second argument of AddDevice is 0. From here on two records are called
             // "cam-a".
             Halvo_DeviceInfo d = makeDevice("cam-a", "127.0.0.2");
             return dc->AddDevice(&d, 0) > 0 ? 1 : 0;
         },
         1, 4},
        {"edit onto another device's name", [&] { return dc->EditDevice(idA, &b); }, -1, 4},
        {"edit a device that does not exist",
         [&] {
             Halvo_DeviceInfo d = makeDevice("nobody", "127.0.0.9");
             return dc->EditDevice(9999, &d);
         },
         -2, 4},
        {"remove a device that does not exist", [&] { return dc->RemoveDevice(9999); }, -2, 4},
        {"remove a device that is not logged in", [&] { return dc->RemoveDevice(idB); }, 0, 3},
        {"group name that exists",
         [&] {
             Halvo_DeviceGroupInfo g{0, "yard"};
             return dc->AddGroup(&g);
         },
         -1, -1},
        {"user name that exists", [&] { return dc->AddUser("bob", "x", 1); }, 0, -1},
        {"edit a user that does not exist",
         [&] {
             const Halvo_UserInfo u = userRecord("zed", "x", 1);
             return dc->EditUser("zed", &u);
         },
         -8, -1},
        {"rename a user to another user's name",
         [&] {
             // The first argument of EditUser picks the user to change and the record carries the
             // new name, so this asks for "bob" to become "carol".
             const Halvo_UserInfo u = userRecord("carol", "x", 1);
             return dc->EditUser("bob", &u);
         },
         -38, -1},
        {"rename a user to its own name",
         [&] {
             // A user's own name must not count as taken, or no password could be changed without
             // also renaming the user. The values written here are read back after the loop.
             const Halvo_UserInfo u = userRecord("bob", "new", 7);
             return dc->EditUser("bob", &u);
         },
         1, -1},
        {"edit without a record", [&] { return dc->EditUser("bob", nullptr); }, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.run(), c.expected) << c.name;
        if (c.devicesAfter >= 0) {
            EXPECT_EQ(dc->GetDeviceCount(), c.devicesAfter) << c.name;
        }
    }
    // The password comes from the rename to its own name; the edit without a record that ran after
    // it must have left it alone.
    EXPECT_STREQ(dc->GetUserByName("bob")->Password, "new");
    EXPECT_EQ(dc->GetUserByName("bob")->Type, 1) << "an edit keeps the type";
    EXPECT_STREQ(dc->GetDeviceInfo(idA)->Name, "cam-a") << "a refused edit changes nothing";
    EXPECT_EQ(integrityOf(session.Db("devices.db")), "ok");
    EXPECT_EQ(integrityOf(CStoreDatabase::usersFolder() + "/users.db"), "ok");
}

// One accepted add has two effects beyond the stored row: the address is pinged once with a limit
// of 100 ms, and the first window without a device is set up for preview. With windows 0 to 3
// taken, that has to be window 4.
TEST(DataCenterRules, AddDevicePingsLogsInAndOpensTheFirstFreeWindow)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    CMessageCenter *center = CMessageCenter::Instance();
    // No stored device has the IDs 100 to 103; a device ID set on a window is enough for it to
    // count as taken.
    for (int i = 0; i < 4; ++i)
        center->GetPlayWindow(i)->SetDeviceId(100 + i); // windows 0 to 3 in use
    Halvo_DeviceInfo d = makeDevice("door", "127.0.0.5");
    const int id = dc->AddDevice(&d, 1);
    ASSERT_GT(id, 0);
    {
        // The list of asked addresses is read under the pinger's own mutex, and the block gives
        // the lock back before the windows are looked at.
        std::lock_guard<std::mutex> lock(session.pinger->mutex);
        ASSERT_EQ(session.pinger->asked.size(), 1u);
        EXPECT_EQ(session.pinger->asked[0].host, "127.0.0.5");
        EXPECT_EQ(session.pinger->asked[0].timeoutMs, 100);
    }
    PlayWindow *w = center->GetPlayWindow(4);
    EXPECT_EQ(w->GetDeviceId(), id);
    EXPECT_EQ(w->GetPreviewRequested(), 1);
    EXPECT_EQ(w->GetAutoOpen(), 1);
    // The call names neither a channel nor a stream, so channel 0 and stream type 1 are what the
    // add chooses by itself.
    EXPECT_EQ(w->GetChannel(), 0);
    EXPECT_EQ(w->GetStreamType(), 1);
    // The next free window stays empty: a new device takes one window, not every free one.
    EXPECT_EQ(center->GetPlayWindow(5)->GetDeviceId(), 0);

    // An edit tells the client (1, 1) with the device ID.
    Halvo_DeviceInfo renamed = *dc->GetDeviceInfo(id);
    // The new name goes into a copy, so the stored record can get it only through EditDevice.
    std::strcpy(renamed.Name, "front door");
    EXPECT_EQ(dc->EditDevice(id, &renamed), 0);
    // The event is waited for, since it need not have reached the sink when EditDevice returns.
    ASSERT_TRUE(session.sink->WaitFor(1, 1, 1));
    // Taking the last (1, 1) event keeps any earlier ones from deciding the result.
    const auto events = session.sink->Of(1, 1);
    EXPECT_EQ(events.back().p1, id);
    EXPECT_EQ(events.back().p3, 1);
}

// Checks both sides of the limit: CheckDeviceLimit still gives 0 with 999 devices and gives -100
// as soon as there are 1000.
TEST(DataCenterRules, DeviceLimitAtOneThousandDevices)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    // 999 rows in one statement, then the load, then the last one through
    // the rules.
    ASSERT_EQ(
        runSqlite3(session.Db("devices.db"),
                   {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<999) INSERT INTO "
                    "Devices (GroupID,Name,Address,Port,UserName,LoginType) SELECT 0,'cam-'||i,'',34567,'admin',0 "
                    "FROM n"}),
        "");
    // The rows were written past the library, so its records in memory do not include them until
    // the table is read again.
    ASSERT_TRUE(CDeviceInfoManager::Instance()->readAllDevices());
    EXPECT_EQ(dc->CheckDeviceLimit(), 0) << "999 devices";
    // This name and address are not among the loaded rows, so the duplicate rules cannot refuse
    // the thousandth device.
    Halvo_DeviceInfo last = makeDevice("cam-last", "127.0.0.7");
    ASSERT_GT(dc->AddDevice(&last, 1), 0);
    EXPECT_EQ(dc->GetDeviceCount(), 1000);
    EXPECT_EQ(dc->CheckDeviceLimit(), -100) << "1000 devices";
    // After a restart the count can come only from the table, which shows that the last add was
    // stored as well.
    session.Restart();
    EXPECT_EQ(session.Center()->CheckDeviceLimit(), -100) << "after a restart";
}

// A device with a login handle is closed before it is deleted: RemoveDevice calls the closer,
// waits for a permit on RemoveSemaphore and then goes by the last remove result. The record goes
// only when that result is 0; on a timeout or a failed logout it stays and the code is returned.
TEST(DataCenterRules, RemovalWaitsForItsOwnLogoutOnly)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo d = makeDevice("nvr", "127.0.0.6");
    const int id = dc->AddDevice(&d, 1);
    ASSERT_GT(id, 0);
    dc->GetDeviceInfo(id)->LoginHandle = 5; // logged in

    struct Case
    {
        const char *name;
        bool logout; // the login module answers the close
        int result;  // the result it stores
        int expected;
        bool stays;
    };
    // The successful logout must come last, because it deletes the device that the two cases
    // before it need.
    const Case cases[] = {
        {"no logout comes: a permit left from before must not end the wait", false, 0, HALVO_CLIENT_ERROR_TIMEOUT,
         true},
        {"the logout fails", true, -3, -3, true},
        {"the logout succeeds", true, 0, 0, false},
    };
    std::thread answer;
    for (const Case &c : cases) {
        dc->RemoveSemaphore().release(); // left over from an earlier removal
        // Together with the old permit this looks like a finished, successful logout. If
        // RemoveDevice accepted that permit, the first case would return 0 and delete the device
        // instead of timing out.
        dc->SetLastRemoveResult(0);
        // The closer plays the login module: it only starts the logout and returns, and the answer
        // comes later from another thread.
        CDataCenter::SetDeviceCloser([&, c](int closing) {
            EXPECT_EQ(closing, id) << c.name;
            if (!c.logout)
                return;
            answer = std::thread([dc, c] {
                // The pause gives RemoveDevice time to reach its wait, so the permit arrives while
                // it is waiting.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // The result has to be stored before the permit is released, since the waiting
                // thread may read it the moment it wakes.
                dc->SetLastRemoveResult(c.result);
                dc->RemoveSemaphore().release();
            });
        });
        EXPECT_EQ(dc->RemoveDevice(id), c.expected) << c.name;
        // The first case starts no thread, and joining a thread that is not joinable throws. The
        // join also has to happen before the next case, because assigning to a std::thread that is
        // still joinable ends the program.
        if (answer.joinable())
            answer.join();
        EXPECT_EQ(dc->GetDeviceInfo(id) != nullptr, c.stays) << c.name;
    }
    // The closer holds references to locals of this test, so it must not stay installed once they
    // are gone.
    CDataCenter::SetDeviceCloser(nullptr);
}

TEST(DataCenterRules, RemovalDropsOnlyThatDevicesState)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    Halvo_DeviceInfo one = makeDevice("one", "127.0.0.2");
    const int id = dc->AddDevice(&one, 1);
    // The keys and calls below are written with device ID 1, so the test makes no sense with
    // another ID.
    ASSERT_EQ(id, 1);
    dc->SetChannelOpenState(CDataCenter::ChannelStreamKey(1, 0, 0), 1, 1);
    // Device 12 starts with the same digit as device 1. A removal that compared only the start of
    // a key, without its separator, would drop this state too.
    dc->SetChannelOpenState(CDataCenter::ChannelStreamKey(12, 0, 0), 1, 1);
    dc->SetDeviceLoginStatus(1, 2);
    EXPECT_EQ(dc->RemoveDevice(1), 0);
    CDataCenter::ChannelOpenState state;
    EXPECT_FALSE(dc->GetChannelOpenState(CDataCenter::ChannelStreamKey(1, 0, 0), state));
    EXPECT_TRUE(dc->GetChannelOpenState(CDataCenter::ChannelStreamKey(12, 0, 0), state));
    // With the device's state dropped, its login status reads 0 again instead of the 2 set above.
    EXPECT_EQ(dc->GetDeviceLoginStatus(1), 0);
    EXPECT_EQ(runSqlite3(session.Db("devices.db"), {"SELECT count(*) FROM Devices"}), "0");
}

TEST(DataCenterRules, UserPowerFollowsTheLoggedInRights)
{
    LibrarySession session;
    // The last rows of each kind test the range of the bit number. Where the processor masks shift
    // counts to five bits, 35 would act like 3, and 32 and -32 like 0, and those bits are set in
    // the rights given. A bit outside 0 to 31 must therefore be answered with 0 before any shift.
    // Bit 31 is valid and makes the right negative as an int.
    const struct
    {
        int right, bit, expected;
    } cases[] = {{0xFFFF, 9, 1}, {0, 9, 0},  {1 << 3, 3, 1}, {1 << 3, 35, 0}, {1 << 3, 4, 0}, {int(0x80000000u), 31, 1},
                 {1, 32, 0},     {1, -32, 0}};
    for (const auto &c : cases) {
        Halvo_UserInfo login;
        // The current login is read first and only Right is replaced, so the other fields of the
        // logged-in user stay as they were.
        session.Center()->getLoginInfo(&login);
        login.Right = c.right;
        session.Center()->SetLoginUser(login);
        EXPECT_EQ(session.Center()->GetUserPower(c.bit), c.expected) << "right " << c.right << " bit " << c.bit;
    }
}

namespace {

// Fields not given are zero, including the vendor unless a caller passes one; the move test relies
// on that to match devices of vendor 0.
Halvo_LanDeviceInfo lanEntry(const char *ip, const char *serial, const char *mac, int port, int vendor = 0)
{
    Halvo_LanDeviceInfo e;
    std::memset(&e, 0, sizeof e);
    FixedText::write(e.IP, ip);
    FixedText::write(e.SerialNo, serial);
    FixedText::write(e.MAC, mac);
    e.TcpPort = port;
    e.Vendor = vendor;
    return e;
}

} // namespace

// A search result finds the stored device by serial and MAC and gives it the new address and port,
// in memory and in the table. The name follows only if it was the old address, a logged-in device
// is not pinged, and a device of another vendor is left alone.
TEST(DataCenterRules, SearchResultMovesTheDeviceOfItsKey)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    struct Case
    {
        const char *name;
        const char *deviceName;
        int deviceVendor;
        int loginStatus;
        const char *expectedName;
        const char *expectedAddress;
        int expectedPort;
        bool pinged;
    };
    const Case cases[] = {
        {"named after its address: renamed too", "127.0.0.2", 0, 0, "127.0.0.20", "127.0.0.20", 9000, true},
        {"own name kept", "porch", 0, 0, "porch", "127.0.0.20", 9000, true},
        {"logged in: moved, no ping", "porch", 0, 2, "porch", "127.0.0.20", 9000, false},
        {"another vendor: untouched", "porch", 3, 0, "porch", "127.0.0.2", 34567, false},
    };
    for (const Case &c : cases) {
        Halvo_DeviceInfo d = makeDevice(c.deviceName, "127.0.0.2");
        // Serial and MAC, joined by an underscore, give the key "SN9_00:11:22:33:44:55" that
        // UpdateLanDevice is called with below.
        std::strcpy(d.CloudID, "SN9");
        std::strcpy(d.MAC, "00:11:22:33:44:55");
        d.Vendor = c.deviceVendor;
        const int id = dc->AddDevice(&d, 1);
        ASSERT_GT(id, 0) << c.name;
        dc->SetDeviceLoginStatus(id, c.loginStatus);
        {
            std::lock_guard<std::mutex> lock(session.pinger->mutex);
            // Adding the device has already caused a ping, so the list is emptied to count only
            // what the search result sets off.
            session.pinger->asked.clear();
        }
        const Halvo_LanDeviceInfo entry = lanEntry("127.0.0.20", "SN9", "00:11:22:33:44:55", 9000);
        dc->UpdateLanDevice("SN9_00:11:22:33:44:55", &entry);
        const Halvo_DeviceInfo *stored = dc->GetDeviceInfo(id);
        EXPECT_STREQ(stored->Name, c.expectedName) << c.name;
        EXPECT_STREQ(stored->Address, c.expectedAddress) << c.name;
        EXPECT_EQ(stored->Port, c.expectedPort) << c.name;
        {
            std::lock_guard<std::mutex> lock(session.pinger->mutex);
            EXPECT_EQ(session.pinger->asked.size(), c.pinged ? 1u : 0u) << c.name;
            if (c.pinged && !session.pinger->asked.empty()) {
                EXPECT_EQ(session.pinger->asked[0].host, "127.0.0.20") << c.name;
                EXPECT_EQ(session.pinger->asked[0].timeoutMs, 100) << c.name;
            }
        }
        EXPECT_EQ(runSqlite3(session.Db("devices.db"), {QString("SELECT Address FROM Devices WHERE ID=%1").arg(id)}),
                  c.expectedAddress)
            << c.name << ": the table follows";
        // The next case stores the same address, serial and MAC again, so this device has to go
        // first. Its login handle was never set, so no closer is needed, even in the case with
        // login status 2.
        EXPECT_EQ(dc->RemoveDevice(id), 0) << c.name;
    }
}

TEST(DataCenterRules, SearchResultsByKeyAndAddress)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    // The ports 1, 2 and 3 serve as marks that tell which entry a lookup returned.
    const Halvo_LanDeviceInfo a = lanEntry("127.0.0.30", "SNA", "AA:AA", 1);
    const Halvo_LanDeviceInfo b = lanEntry("127.0.0.31", "SNB", "BB:BB", 2);
    // This entry shares its address with the first but has its own serial and MAC, so a lookup by
    // address has two candidates.
    const Halvo_LanDeviceInfo twin = lanEntry("127.0.0.30", "SNC", "CC:CC", 3);
    dc->UpdateLanDevice("SNA_AA:AA", &a);
    dc->UpdateLanDevice("SNB_BB:BB", &b);
    dc->UpdateLanDevice("SNC_CC:CC", &twin);

    Halvo_LanDeviceInfo out;
    const struct
    {
        const char *key;
        int result;
        int port;
    } keys[] = {{"SNB_BB:BB", 1, 2},
                {"000000000000_BB:BB", 1, 2}, // any serial with that MAC
                {"SNX_BB:BB", 0, 0},
                {"000000000000_DD:DD", 0, 0}};
    for (const auto &k : keys) {
        // Without this, a miss would still show the port that the lookup before it left in the
        // record.
        std::memset(&out, 0, sizeof out);
        EXPECT_EQ(dc->GetLanDeviceInfo(k.key, &out), k.result) << k.key;
        EXPECT_EQ(out.TcpPort, k.port) << k.key;
    }
    EXPECT_EQ(dc->GetLanDeviceInfo("SNA_AA:AA", nullptr), -1);
    EXPECT_EQ(dc->CountLanDevicesWithIP(&a), 2);
    EXPECT_EQ(dc->CountLanDevicesWithSerial("SNB"), 1);

    // Finding leaves the entry; taking consumes it from the pending ones
    // only, in key order.
    EXPECT_EQ(dc->FindLanDeviceByIP("127.0.0.30", &out), 1);
    EXPECT_EQ(out.TcpPort, 1);
    // "SNA" sorts before "SNC", so the first take gives port 1, the second port 3, and the third
    // finds nothing pending. The find after that still succeeds, as the results themselves were
    // not touched.
    EXPECT_EQ(dc->TakeLanDeviceByIP("127.0.0.30", &out), 1);
    EXPECT_EQ(out.TcpPort, 1);
    EXPECT_EQ(dc->TakeLanDeviceByIP("127.0.0.30", &out), 1);
    EXPECT_EQ(out.TcpPort, 3);
    EXPECT_EQ(dc->TakeLanDeviceByIP("127.0.0.30", &out), 0);
    EXPECT_EQ(dc->FindLanDeviceByIP("127.0.0.30", &out), 1);
    EXPECT_EQ(dc->TakeLanDeviceByIP("127.0.0.30", nullptr), -1);
    EXPECT_EQ(dc->FindLanDeviceByIP("127.0.0.99", &out), 0);
}

// The three devices share one MAC, so the serial in the key decides which of them is removed.
TEST(DataCenterRules, RemovalByKeyAndRemovalOfAll)
{
    LibrarySession session;
    CDataCenter *dc = session.Center();
    int ids[3];
    for (int i = 0; i < 3; ++i) {
        // The check is on and the devices share an empty address and one port, yet each add is
        // accepted: an empty address is not treated as a duplicate.
        Halvo_DeviceInfo d = makeDevice(QByteArray("dev" + QByteArray::number(i)).constData(), "");
        std::snprintf(d.CloudID, sizeof d.CloudID, "SN%d", i);
        std::strcpy(d.MAC, "AA:BB");
        ids[i] = dc->AddDevice(&d, 1);
        ASSERT_GT(ids[i], 0);
    }
    dc->GetDeviceInfo(ids[1])->LoginHandle = 3;
    int closed = 0;
    // The permit is released before RemoveDevice starts to wait. It therefore has to discard old
    // permits before it calls the closer; doing so afterwards would throw this one away and end in
    // a timeout.
    CDataCenter::SetDeviceCloser([&](int) {
        ++closed;
        dc->RemoveSemaphore().release(); // the logout finished at once
    });
    // An unknown serial and a key without the underscore both miss. The two keys that match cover
    // a device without a login and the one with a handle.
    const struct
    {
        const char *key;
        bool removed;
    } keys[] = {{"SN9_AA:BB", false}, {"SN0AA:BB", false}, {"SN0_AA:BB", true}, {"SN1_AA:BB", true}};
    for (const auto &k : keys)
        EXPECT_EQ(dc->RemoveDeviceByID(k.key), k.removed) << k.key;
    EXPECT_EQ(closed, 1) << "only the logged-in device is closed first";
    EXPECT_EQ(dc->GetDeviceCount(), 1);
    Halvo_DeviceInfo more = makeDevice("more", "");
    ASSERT_GT(dc->AddDevice(&more, 1), 0);
    // Two devices are left at this point, the third of the loop and "more", so this removes more
    // than a single record.
    EXPECT_TRUE(dc->RemoveAllDevice());
    EXPECT_EQ(dc->GetDeviceCount(), 0);
    EXPECT_EQ(runSqlite3(session.Db("devices.db"), {"SELECT count(*) FROM Devices"}), "0");
    CDataCenter::SetDeviceCloser(nullptr);
}
