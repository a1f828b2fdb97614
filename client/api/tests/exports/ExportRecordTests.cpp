// What the exports take from a caller and keep: users, their folders and
// rights, device records and tours, as a client program sees them through the
// exported C interface and across a restart of the library.
#include "DefaultUser.h"
#include "HalvoClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Counts the end-of-load events (3,21) of the data center.
struct Loads
{
    // Guards the count, which the library's callback raises while the test thread reads it.
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    static void Callback(int category, int code, int, int, int, intptr_t, intptr_t, intptr_t, void *user)
    {
        if (category != 3 || code != 21)
            return;
        auto *self = static_cast<Loads *>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        ++self->count;
        self->changed.notify_all();
    }
    // Taken as a mark before a login and handed to WaitBeyond afterwards.
    int Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
    // Compares with an earlier count instead of resetting it. With a mark of 2, a load that ends
    // before the wait begins makes the count 3, and the wait returns at once. False means that no
    // further load ended within 15 seconds.
    bool WaitBeyond(int seen)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(15), [&] { return count > seen; });
    }
};

class ExportRecords : public ::testing::Test
{
protected:
    // A failed ASSERT in Start leaves only Start, but googletest then skips the test body and
    // still runs TearDown.
    void SetUp() override { Start(); }
    void TearDown() override { Halvo_Client_UnInit(); }

    void Start() { ASSERT_EQ(Halvo_Client_Init(0, &Loads::Callback, &m_loads, HalvoClientType_Torvin), 0); }
    // Logs in and waits until that user's data is loaded.
    void LogIn(const char *name, const char *password)
    {
        // The mark must be read before the login. Read afterwards, it could already include this
        // load, and the wait would run into its timeout.
        const int seen = m_loads.Count();
        ASSERT_EQ(Halvo_Client_UserLogin(name, password, HALVO_USER_ACCOUNT_LOCAL, nullptr), 1) << name;
        ASSERT_TRUE(m_loads.WaitBeyond(seen)) << name << ": no end of load";
    }
    // Stops and starts the library: what comes back was read from the stores.
    void Restart(const char *name, const char *password)
    {
        // The count in m_loads runs on across the restart, which is why LogIn takes a new mark
        // each time.
        ASSERT_EQ(Halvo_Client_UnInit(), 0);
        Start();
        LogIn(name, password);
    }
    // Gives the new device's number, greater than 0, which the tests use to read and edit the
    // record, or an error code.
    static int AddCamera(const char *address, const char *password)
    {
        return Halvo_Client_AddDeviceByIP(address, HALVO_DEVICE_DEFAULT_PORT, "admin", password, HalvoVendor_Korvel,
                                          address, 0, 0, HalvoDevice_IPC, 0);
    }

    // Its address is the user pointer of every Init here. As a fixture member it outlives
    // TearDown, where the library is stopped.
    Loads m_loads;
};

std::string Field(const char *field, size_t size)
{
    // Reads at most size bytes, so a field without a terminator gives a string as long as the
    // field instead of a read past its end.
    return std::string(field, strnlen(field, size));
}

} // namespace

TEST_F(ExportRecords, APasswordTheStoreCannotKeepWholeIsRefused)
{
    LogIn(DefaultUser::kName, "admin");
    // 31 characters is the longest password taken and 32 the shortest refused, so the pair pins
    // the limit from both sides.
    const std::string kept(31, 'k'), cut(32, 'c'), longer(63, 'l');
    struct Case
    {
        const char *name;
        std::function<int()> call;
    } refused[] = {
        {"add user", [&] { return Halvo_Client_AddUser("bob", cut.c_str(), HalvoRight_Monitor); }},
        {"add user, field-long", [&] { return Halvo_Client_AddUser("bob", longer.c_str(), HalvoRight_Monitor); }},
        {"edit user",
         [&] { return Halvo_Client_EditUser(DefaultUser::kName, DefaultUser::kName, cut.c_str(), 0xFFFF); }},
        {"add device", [&] { return AddCamera("127.0.9.2", cut.c_str()); }},
        {"add device by key",
         [&] { return Halvo_Client_AddDeviceByID("SN1_00:11:22:33:44:55", "admin", cut.c_str(), 0, "by key", 0); }},
        {"add device by UUID",
         [&] { return Halvo_Client_AddDeviceByUUID("uuid-1", "admin", cut.c_str(), 0, "by uuid", 0); }},
    };
    for (const Case &c : refused)
        EXPECT_EQ(c.call(), HALVO_CLIENT_ERROR_PASSWORD) << c.name;
    // Both attempts to add this user were refused, and neither may leave a record behind.
    EXPECT_EQ(Halvo_Client_CheckUserExist("bob"), 0);

    ASSERT_GT(Halvo_Client_AddUser("carol", kept.c_str(), HalvoRight_Monitor), 0);
    const int camera = AddCamera("127.0.9.1", kept.c_str());
    ASSERT_GT(camera, 0);
    Halvo_DeviceInfo edited{};
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(camera, &edited), 1);
    // Cleared first because the copy below brings its 32 characters without a terminator.
    std::memset(edited.Password, 0, sizeof edited.Password);
    std::memcpy(edited.Password, cut.data(), cut.size());
    EXPECT_EQ(Halvo_Client_EditDevice(camera, &edited), HALVO_CLIENT_ERROR_PASSWORD) << "edit device";
    // The add with this key was refused above, yet the answer expected here is still the one for
    // the password.
    EXPECT_EQ(Halvo_Client_EditDeviceByID("SN1_00:11:22:33:44:55", "admin", cut.c_str(), "x", 0),
              HALVO_CLIENT_ERROR_PASSWORD)
        << "edit device by key";

    // The longest password that is taken comes back whole from the stores.
    Restart("carol", kept.c_str());
    // The camera was added under the first-run user, so that user has to be logged in again before
    // its record can be read. The refused edit must not have touched the stored password either.
    Restart(DefaultUser::kName, "admin");
    Halvo_DeviceInfo back{};
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(camera, &back), 1);
    EXPECT_EQ(Field(back.Password, sizeof back.Password), kept);
}

TEST_F(ExportRecords, FixedTextFieldsOfACallersRecordAreCutAndTerminated)
{
    LogIn(DefaultUser::kName, "admin");
    const int camera = AddCamera("127.0.9.3", "pw");
    ASSERT_GT(camera, 0);
    Halvo_DeviceInfo device{};
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(camera, &device), 1);
    // Every byte of the fields used, none of them a terminator.
    std::memset(device.Name, 'N', sizeof device.Name);
    std::memset(device.UserName, 'U', sizeof device.UserName);
    std::memset(device.CloudID, 'C', sizeof device.CloudID);
    // Success is 0 here, while the tour calls below answer 1.
    ASSERT_EQ(Halvo_Client_EditDevice(camera, &device), 0);

    Halvo_ProjectInfo tour{};
    std::memset(tour.Name, 'T', sizeof tour.Name);
    tour.StayTime = 10;
    tour.WindowMode = 4;
    ASSERT_EQ(Halvo_Client_AppendTourProject(&tour), 1);
    // The call writes the new tour's number into the record. It has to be copied now, since the
    // same record is used for the next append.
    const int appended = tour.Index;
    ASSERT_EQ(Halvo_Client_AppendTourProject(&tour), 1);
    const int edited = tour.Index;
    // Only the second tour is edited. The first keeps its T's, so the append and the edit are each
    // checked on a record of their own.
    std::memset(tour.Name, 'E', sizeof tour.Name);
    ASSERT_EQ(Halvo_Client_EditTourProject(edited, &tour), 1);

    const std::string names[] = {std::string(63, 'N'), std::string(63, 'U'), std::string(63, 'C'), std::string(63, 'T'),
                                 std::string(63, 'E')};
    // The first pass reads what the running library holds and then restarts it; the second reads
    // the same records as they came back from the stores.
    for (const char *when : {"in memory", "after a restart"}) {
        Halvo_DeviceInfo back{};
        ASSERT_EQ(Halvo_Client_GetDeviceInfo(camera, &back), 1) << when;
        Halvo_ProjectInfo first{}, second{};
        ASSERT_EQ(Halvo_Client_GetTourProject(appended, &first), 1) << when;
        ASSERT_EQ(Halvo_Client_GetTourProject(edited, &second), 1) << when;
        EXPECT_EQ(Field(back.Name, sizeof back.Name), names[0]) << when;
        EXPECT_EQ(Field(back.UserName, sizeof back.UserName), names[1]) << when;
        EXPECT_EQ(Field(back.CloudID, sizeof back.CloudID), names[2]) << when;
        EXPECT_EQ(Field(first.Name, sizeof first.Name), names[3]) << when;
        EXPECT_EQ(Field(second.Name, sizeof second.Name), names[4]) << when;
        if (std::string(when) == "in memory")
            Restart(DefaultUser::kName, "admin");
    }
}

TEST_F(ExportRecords, UsersWhoseNamesOnceSharedAFolderSeeOnlyTheirOwnDevices)
{
    LogIn(DefaultUser::kName, "admin");
    // The names of a pair become equal once a character is replaced by an underscore: "../x" turns
    // into ".._x", "a/b" into "a_b" and "." into "_".
    const char *pairs[][2] = {{".._x", "../x"}, {"a/b", "a_b"}, {".", "_"}};
    int address = 10;
    for (const auto &pair : pairs) {
        // True from the second pair on, when the previous round has left one of its own users
        // logged in.
        if (address > 10)
            LogIn(DefaultUser::kName, "admin"); // only the first-run user adds users
        ASSERT_GT(Halvo_Client_AddUser(pair[0], "pw", 0xFFFF), 0) << pair[0];
        ASSERT_GT(Halvo_Client_AddUser(pair[1], "pw", 0xFFFF), 0) << pair[1];
        LogIn(pair[0], "pw");
        const std::string camera = "127.0.9." + std::to_string(address++);
        ASSERT_GT(AddCamera(camera.c_str(), "pw"), 0) << pair[0];
        LogIn(pair[1], "pw");
        Halvo_DeviceInfo device{};
        // An answer of 0 means that the user has no device at all, so even one record of the other
        // user shows up here.
        EXPECT_EQ(Halvo_Client_GetFirstDevice(&device, 0), 0)
            << pair[1] << " sees " << Field(device.Name, sizeof device.Name) << " of " << pair[0];
        // Going back to the first user shows that the camera is still there and was not lost when
        // the second user logged in.
        LogIn(pair[0], "pw");
        ASSERT_EQ(Halvo_Client_GetFirstDevice(&device, 0), 1) << pair[0];
        EXPECT_EQ(Field(device.Address, sizeof device.Address), camera) << pair[0];
    }
}

TEST_F(ExportRecords, RightNumbersOutsideTheRightsFieldHoldNoRight)
{
    LogIn(DefaultUser::kName, "admin"); // the superuser: rights 0xFFFF
    struct Case
    {
        // The superuser holds all of the rights 0 to 15, so only the range of the number decides.
        // Shifting a 32-bit value by 32 or more, or by a negative number, is undefined; processors
        // that use just the low five bits would turn 32 and -32 into 0 and 47 into 15, and report
        // a right that is held.
        int bit, expected;
    } cases[] = {{0, 1},  {9, 1},  {15, 1}, {16, 0},  {31, 0},      {32, 0},
                 {40, 0}, {47, 0}, {-1, 0}, {-32, 0}, {INT_MIN, 0}, {INT_MAX, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(Halvo_Client_GetUserPower(c.bit), c.expected) << "right number " << c.bit;
}
