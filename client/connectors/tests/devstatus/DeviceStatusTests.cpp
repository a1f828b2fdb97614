// The device status block through the exports against the simulated fleet:
// the query, its event, the copy of the block, and the devices that give
// none; and the block table's copies under concurrent rewrites.
#include "../logins/LoginTestSupport.h"

#include "FixedText.h"
#include "Pardix.h"
#include "store/DeviceRecord.h"

#include <atomic>
#include <thread>

using logintest::SimDevice;

namespace {

using namespace std::chrono_literals;

// Layout of the block as these tests read it: a connection count at 0, 8 disk entries of 12 bytes
// from 8, one recording byte for each of 64 channels from 104 (8 + 8 * 12), and the version text
// from 168 (104 + 64). Resizing one part moves those behind it.
constexpr int kBlock = HALVO_DEVICE_STATUS_BLOCK_SIZE;
constexpr size_t kDisks = 8;
constexpr size_t kDiskEntry = 12;
constexpr size_t kRecordStates = 104;
constexpr size_t kVersion = 168;

// Every event (4,7) with its integers, from any thread.
class StatusEvents
{
public:
    struct Event
    {
        int device, channel, result;
        intptr_t data;
    };
    // Static because the client takes a plain function; user carries the object back. It can run
    // on a thread other than the test's, so it adds under the lock and then wakes WaitFor.
    static void Callback(int category, int code, int a1, int a2, int a3, intptr_t data, intptr_t, intptr_t, void *user)
    {
        if (category != 4 || code != 7)
            return;
        auto *self = static_cast<StatusEvents *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_events.push_back({a1, a2, a3, data});
        self->m_changed.notify_all();
    }
    // The events of the device once at least count of them came.
    std::vector<Event> WaitFor(int device, size_t count, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // On timeout the events that came so far are returned, possibly fewer than count, so
        // callers check the size.
        m_changed.wait_for(lock, timeout, [&] { return OfLocked(device).size() >= count; });
        return OfLocked(device);
    }
    std::vector<Event> Of(int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return OfLocked(device);
    }

private:
    // The caller must hold m_mutex. The mutex is not recursive, so WaitFor and Of share this
    // helper instead of calling one another.
    std::vector<Event> OfLocked(int device) const
    {
        std::vector<Event> out;
        for (const Event &e : m_events)
            if (e.device == device)
                out.push_back(e);
        return out;
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// The buffer starts as 0x5a so that a byte the export leaves alone does not pass for a zero of the
// block.
QByteArray Block(int device, int *result = nullptr)
{
    QByteArray b(kBlock, '\x5a');
    const int r = Halvo_Client_GetDeviceStatusBlock(device, b.data(), b.size());
    if (result)
        *result = r;
    return b;
}

const uint8_t *Bytes(const QByteArray &b)
{
    return reinterpret_cast<const uint8_t *>(b.constData());
}

class DeviceStatus : public logintest::LibraryFixture
{
protected:
    // One simulated device for each outcome: a recorder with three channels and two disks, a
    // device whose ability answer is all zero, one without disks, and one of another vendor. The
    // callback is set after StartLibrary and takes the place of the fixture's recorder, so tests
    // here wait through events.
    void SetUp() override
    {
        devsim::Device recorder = SimDevice("127.0.6.61");
        recorder.kind = devsim::KindNvr;
        recorder.analog = 3;
        recorder.firmware = QStringLiteral("V5.00.R02.0000\xc3\xa9");
        recorder.disks = {{2000, 500, 0}, {1000, 100, 1}};
        devsim::Device noAbility = SimDevice("127.0.6.62");
        QByteArray ability(204, '\0');
        noAbility.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, -1}, ability);
        devsim::Device diskless = SimDevice("127.0.6.63");
        devsim::Device dahua = SimDevice("127.0.6.64");
        dahua.vendor = HalvoVendor_Dahua;
        dahua.port = 37777;
        StartLibrary({recorder, noAbility, diskless, dahua});
        CMessageCenter::Instance()->SetClientCallback(&StatusEvents::Callback, &events);
    }
    int AddLoggedIn(const char *address, int vendor = HalvoVendor_Korvel, int port = 34567)
    {
        // The running number keeps device names distinct when the same address is added again by a
        // later test of the program.
        static int serial = 0;
        const QByteArray name = QByteArray(address) + " #" + QByteArray::number(++serial);
        const int id = Halvo_Client_AddDeviceByIP(address, port, "admin", "pw", vendor, name.constData(), 0, 0,
                                                  HalvoDevice_IPC, 0);
        EXPECT_GT(id, 0) << address;
        // The login is awaited by its status, since the client callback now feeds StatusEvents,
        // which drops login events.
        EXPECT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn)) << address;
        return id;
    }
    // Index of the device in the simulated fleet, which is separate from the id the client gives
    // it.
    static int Sim(const char *address, int port = 34567)
    {
        return devsim::Fleet::instance().findByAddress(address, port);
    }

    StatusEvents events;
};

} // namespace

TEST_F(DeviceStatus, QueryFillsTheBlockBehindTheRecord)
{
    const int device = AddLoggedIn("127.0.6.61");
    int result = 0;
    EXPECT_EQ(Block(device, &result), QByteArray(kBlock, '\0')) << "all zero until the device answered";
    EXPECT_EQ(result, 1);

    // 1 says that the query was taken. Its outcome comes later as the event, which carries no
    // block (data is 0), so the block is fetched by a call of its own.
    ASSERT_EQ(Halvo_Client_GetOemDeviceStatusInfo(device), 1);
    const auto answered = events.WaitFor(device, 1);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].channel, -1);
    EXPECT_EQ(answered[0].result, 1);
    EXPECT_EQ(answered[0].data, 0);

    const QByteArray block = Block(device, &result);
    ASSERT_EQ(result, 1);
    const uint8_t *b = Bytes(block);
    EXPECT_EQ(RecordField::getInt32(b, kBlock, 0), devsim::Fleet::instance().sessions(Sim("127.0.6.61")));
    EXPECT_GE(RecordField::getInt32(b, kBlock, 0), 1) << "the client's own connection counts";
    struct Disk
    {
        uint8_t present;
        int total, free;
    };
    // The six entries left out are zero: slots without a disk must read as absent, with zero
    // sizes.
    const Disk disks[kDisks] = {{1, 2000, 500}, {1, 1000, 100}};
    for (size_t i = 0; i < kDisks; ++i) {
        // Disk 1 starts at 8 + 12 = 20: its present byte is at 20, its total at 24 and its free
        // space at 28.
        const size_t e = 8 + i * kDiskEntry;
        EXPECT_EQ(RecordField::getUInt8(b, kBlock, e), disks[i].present) << "disk " << i;
        EXPECT_EQ(RecordField::getInt32(b, kBlock, e + 4), disks[i].total) << "disk " << i;
        EXPECT_EQ(RecordField::getInt32(b, kBlock, e + 8), disks[i].free) << "disk " << i;
    }
    // The recorder has three analog channels and disks to record on, so bytes 0 to 2 are 1 and the
    // other 61 are 0.
    for (size_t c = 0; c < 64; ++c)
        EXPECT_EQ(RecordField::getUInt8(b, kBlock, kRecordStates + c), c < 3 ? 1 : 0) << "channel " << c;
    EXPECT_EQ(RecordField::getText(b, kBlock, kVersion, 64), QStringLiteral("V5.00.R02.0000\xc3\xa9"));

    // The record crossing the interface carries only the token at 420.
    Halvo_DeviceInfo copy;
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(device, &copy), 1);
    int32_t token = 0;
    std::memcpy(&token, reinterpret_cast<const char *>(&copy) + 420, sizeof token);
    EXPECT_NE(token, 0);
    EXPECT_EQ(token, copy.StatusInfo);
}

// Devices that give no block: the query is posted all the same; only the
// maker's logged-in devices answer, and a device without the status ability
// answers 0 with its block left zero.
TEST_F(DeviceStatus, DevicesWithoutABlock)
{
    const int noAbility = AddLoggedIn("127.0.6.62");
    const int dahua = AddLoggedIn("127.0.6.64", HalvoVendor_Dahua, 37777);
    const int witness = AddLoggedIn("127.0.6.63");
    struct Case
    {
        const char *name;
        int device;
        size_t events;
        int result;
    };
    const Case cases[] = {
        {"no status ability", noAbility, 1, 0},
        {"another maker's device", dahua, 0, 0},
        {"unknown device", 9999, 0, 0},
    };
    for (const Case &c : cases)
        ASSERT_EQ(Halvo_Client_GetOemDeviceStatusInfo(c.device), 1) << c.name;
    // The module works in order: once the last query is answered, the
    // earlier ones have been handled.
    ASSERT_EQ(Halvo_Client_GetOemDeviceStatusInfo(witness), 1);
    ASSERT_EQ(events.WaitFor(witness, 1).size(), 1u);
    for (const Case &c : cases) {
        const auto got = events.Of(c.device);
        // The count is asserted first because got[0] does not exist for the two devices that send
        // no event.
        ASSERT_EQ(got.size(), c.events) << c.name;
        if (c.events) {
            EXPECT_EQ(got[0].result, c.result) << c.name;
        }
    }
    EXPECT_EQ(Block(noAbility), QByteArray(kBlock, '\0'));
    int result = 0;
    const QByteArray witnessBlock = Block(witness, &result);
    EXPECT_EQ(RecordField::getText(Bytes(witnessBlock), kBlock, kVersion, 64), QStringLiteral("V4.03.R11.00000001"));
    EXPECT_EQ(RecordField::getUInt8(Bytes(witnessBlock), kBlock, kRecordStates), 0)
        << "without a disk no channel records";
}

TEST_F(DeviceStatus, FailedReadKeepsTheLastBlock)
{
    const int device = AddLoggedIn("127.0.6.61");
    ASSERT_EQ(Halvo_Client_GetOemDeviceStatusInfo(device), 1);
    ASSERT_EQ(events.WaitFor(device, 1).size(), 1u);
    const QByteArray before = Block(device);

    // New firmware comes together with a forced read error: if the failed query stored the new
    // text or cleared the block, the comparison with before would show it.
    devsim::Fleet::instance().update(Sim("127.0.6.61"), [](devsim::Device &d) {
        d.firmware = QStringLiteral("V9");
        d.faults.forcedErrors[QStringLiteral("getconfig")] = PARDIX_E_ILLEGAL_PARAM;
    });
    ASSERT_EQ(Halvo_Client_GetOemDeviceStatusInfo(device), 1);
    // WaitFor counts from the start of the test, so the answer to the second query is awaited with
    // 2.
    const auto got = events.WaitFor(device, 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_LE(got[1].result, 0) << "a failed read is no success";
    EXPECT_EQ(Block(device), before);
}

TEST_F(DeviceStatus, BlockCopyArguments)
{
    const int device = AddLoggedIn("127.0.6.63");
    QByteArray room(kBlock + 8, '\x5a');
    struct Case
    {
        const char *name;
        int device;
        void *block;
        int size;
        int expected;
    };
    // Room that is one byte short is refused, not filled in part, while larger room is accepted.
    // The accepted call stands last and the device was never queried, so room must then hold a
    // zero block followed by untouched 0x5a bytes.
    const Case cases[] = {
        {"null block", device, nullptr, kBlock, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"short room", device, room.data(), kBlock - 1, HALVO_CLIENT_ERROR_INVALID_PARAM},
        {"unknown device", 9999, room.data(), kBlock, HALVO_CLIENT_ERROR_DEVICE_NOTEXIST},
        {"larger room", device, room.data(), kBlock + 8, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Halvo_Client_GetDeviceStatusBlock(c.device, c.block, c.size), c.expected) << c.name;
    EXPECT_EQ(room.left(kBlock), QByteArray(kBlock, '\0'));
    EXPECT_EQ(room.mid(kBlock), QByteArray(8, '\x5a')) << "only the block's own bytes are written";
}

// No fixture starts the library here: arguments that would pass the size check still give the
// invalid parameter code.
TEST(DeviceStatusExports, LibraryNotStarted)
{
    char block[kBlock];
    EXPECT_EQ(Halvo_Client_GetOemDeviceStatusInfo(1), HALVO_CLIENT_ERROR_INVALID_PARAM);
    EXPECT_EQ(Halvo_Client_GetDeviceStatusBlock(1, block, kBlock), HALVO_CLIENT_ERROR_INVALID_PARAM);
}

// A copy taken while the block is rewritten is always one whole block.
TEST(DeviceStatusBlocks, CopiesAreNeverTorn)
{
    Halvo_DeviceInfo device{};
    ASSERT_NE(DeviceRecord::ensureStatusBlock(&device), nullptr);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        uint8_t fill[kBlock];
        for (int i = 0; !stop.load(); ++i) {
            // A rewrite repeats one byte value over the whole block, so a copy that mixes two
            // successive rewrites has bytes that differ from its first.
            std::memset(fill, i & 0xff, sizeof fill);
            DeviceRecord::storeStatusBlock(&device, fill);
        }
    });
    const int32_t token = device.StatusInfo;
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        uint8_t out[kBlock];
        ASSERT_TRUE(DeviceRecord::copyStatusBlock(token, out));
        for (int k = 1; k < kBlock; ++k)
            if (out[k] != out[0]) {
                ++torn;
                break;
            }
    }
    // The writer keeps storing into the device's block, so it must be joined before the block is
    // freed.
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
    DeviceRecord::freeStatusBlock(device);
    uint8_t out[kBlock] = {7};
    EXPECT_FALSE(DeviceRecord::copyStatusBlock(token, out)) << "a freed token copies nothing";
    EXPECT_EQ(out[0], 7);
}
