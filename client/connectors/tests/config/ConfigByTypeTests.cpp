// Configuration by type through the exports against the simulated maker's
// devices: every type that carries one record both ways comes back byte for
// byte, the composite types assemble their parts, unserved types and
// directions leave buffers alone, and no read or write passes the caller's
// buffer.
#include "ConfigTestSupport.h"

#include "connectors/CConfigureMdl.h"

#include <mutex>

using namespace configtest;

namespace {

constexpr int kChannel = 1;

class ConfigByType : public ConfigFixture
{
protected:
    void SetUp() override
    {
        devsim::Device camera = logintest::SimDevice(QStringLiteral("127.0.7.11"));
        camera.analog = 4;
        Start({camera});
        device = AddLoggedIn(QStringLiteral("127.0.7.11"));
        sim = Sim(QStringLiteral("127.0.7.11"));
    }
    // The record a write of that type leaves on the device.
    QByteArray Stored(int command, int channel) const { return SimRecord(sim).configs.value({command, channel}); }

    int device = 0;
    int sim = 0;
};

struct RoundTrip
{
    int type;
    int size;
    int channel;
    int extra;
};

// Types whose read and write carry the same single record.
const RoundTrip kRoundTrips[] = {
    {2, 3024, -1, 0},
    {3, 264, -1, 0},
    {4, 84, -1, 0},
    {5, 716, -1, 0},
    {7, 472, -1, 0},
    {11, 212, -1, 0},
    {13, 516, -1, 0},
    {16, 216, -1, 0},
    {17, 1720, -1, 0},
    {18, 464, -1, 0},
    {19, 208, -1, 0},
    {20, 16, -1, 0},
    {21, 452, -1, 0},
    {23, 1380, -1, 0},
    {24, 232, -1, 0},
    {26, 56, -1, 0},
    {27, 140, -1, 0},
    {28, 228, -1, 0},
    {29, 140, -1, 0},
    {30, 2104, -1, 0},
    {31, 144, -1, 0},
    {32, 9064, -1, 0},
    {33, 212, -1, 0},
    {34, 168, -1, 0},
    {35, 392, -1, 0},
    {36, 5224, -1, 0},
    {37, 1372, kChannel, 0},
    {38, 1356, kChannel, 0},
    {39, 8812, -1, 0},
    {41, 3917152, kChannel, 0},
    {43, 3917152, kChannel, 0},
    {44, 17172, -1, 0},
    {45, 90872, kChannel, 0},
    {46, 12848, -1, 0},
    {47, 88220, kChannel, 0},
    {48, 2584, kChannel, 0},
    {49, 2580, kChannel, 0},
    {50, 166692, kChannel, 0},
    {51, 528, -1, 0},
    {63, 1239336, -1, 0},
    {67, 3308, -1, 0},
    {69, 65604, -1, 0},
    {71, 4696, -1, 0},
    {72, 2736, kChannel, 0},
    {73, 2588, kChannel, 0},
    {74, 2596, kChannel, 0},
    {75, 4016, -1, 0},
    {76, 14176, kChannel, 0},
    {188, 84, -1, 0},
    {252, 591112, kChannel, 0},
    {340, 2, -1, 0},
    {344, 2596, kChannel, 0},
    {345, 9216, -1, 0},
};

} // namespace

TEST_F(ConfigByType, EveryRecordComesBackByteForByte)
{
    for (const RoundTrip &c : kRoundTrips) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const QByteArray record = RandomBytes(size_t(c.size), uint32_t(c.type) * 7919u);
        EventLog::Event saved{};
        ASSERT_TRUE(Write(device, c.channel, c.type, record.constData(), c.size, saved));
        EXPECT_EQ(saved.data, 1) << "the write's result in the data position";
        EXPECT_EQ(saved.a4, 0);
        EXPECT_EQ(saved.a5, 0);

        GuardedBuffer buffer(size_t(c.size));
        EventLog::Event read{};
        ASSERT_TRUE(Read(device, c.channel, c.type, buffer.data(), c.size, c.extra, read));
        EXPECT_EQ(read.data, reinterpret_cast<intptr_t>(buffer.data()));
        EXPECT_EQ(read.a4, c.size);
        EXPECT_EQ(read.a5, 1);
        EXPECT_TRUE(buffer.bytes() == record) << "the read differs from what was written";
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// A session survives the device's relogin: the configuration module reaches
// the device through the new login.
TEST_F(ConfigByType, ReadsAndWritesAfterARelogin)
{
    const QByteArray first = RandomBytes(1372, 1);
    EventLog::Event e{};
    ASSERT_TRUE(Write(device, kChannel, 37, first.constData(), first.size(), e));
    ASSERT_EQ(Halvo_Client_DeviceLoginOrLogout(device, 0), 1);
    // The logout also closes the device's windows, whose answer logs it out
    // once more (the state may pass from logged out to none): the new login
    // comes once the device holds no connection of the client.
    for (int i = 0; i < 500 && devsim::Fleet::instance().sessions(sim) != 0; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(devsim::Fleet::instance().sessions(sim), 0);
    ASSERT_NE(Status(device), CLoginDeviceMdl::StatusLoggedIn);
    ASSERT_EQ(Halvo_Client_DeviceLoginOrLogout(device, 1), 1);
    ASSERT_TRUE(WaitStatus(device, CLoginDeviceMdl::StatusLoggedIn));

    GuardedBuffer buffer(1372);
    ASSERT_TRUE(Read(device, kChannel, 37, buffer.data(), 1372, 0, e));
    EXPECT_EQ(e.a5, 1);
    EXPECT_TRUE(buffer.bytes() == first);
    const QByteArray second = RandomBytes(1372, 2);
    ASSERT_TRUE(Write(device, kChannel, 37, second.constData(), second.size(), e));
    EXPECT_EQ(e.data, 1);
    EXPECT_TRUE(Stored(TRESSA_CMD_RECORD_BASE + 37, kChannel) == second);
}

// Types built from two device records, and the reads whose record is the
// device's answer alone.
TEST_F(ConfigByType, CompositeReadsAssembleTheirParts)
{
    EventLog::Event e{};
    // DDNS: service 1001's part, then service 2's from byte 324; a write
    // sends service 2 only.
    const QByteArray ddns = RandomBytes(2048, 8);
    ASSERT_TRUE(Write(device, -1, 8, ddns.constData(), ddns.size(), e));
    EXPECT_TRUE(Stored(TRESSA_CMD_SERVICE_BASE + 2, -1) == ddns.mid(324, 1680));
    const QByteArray first = RandomBytes(324, 9);
    ASSERT_TRUE(devsim::Fleet::instance().update(sim, [&](devsim::Device &d) {
        d.configs.insert({TRESSA_CMD_SERVICE_BASE + 1001, -1}, first);
    }));
    GuardedBuffer buffer(2048);
    ASSERT_TRUE(Read(device, -1, 8, buffer.data(), 2048, 0, e));
    EXPECT_EQ(e.a5, 1);
    EXPECT_TRUE(buffer.bytes().left(324) == first);
    EXPECT_TRUE(buffer.bytes().mid(324, 1680) == ddns.mid(324, 1680));
    EXPECT_TRUE(buffer.bytes().mid(2004) == QByteArray(44, '\x3c')) << "past the two records, the caller's bytes";

    // RTSP: the whole network record is read; a write sends its RTSP block
    // (412 bytes at 2608) as service 19.
    const QByteArray rtsp = RandomBytes(3024, 12);
    ASSERT_TRUE(Write(device, -1, 12, rtsp.constData(), rtsp.size(), e));
    EXPECT_TRUE(Stored(TRESSA_CMD_SERVICE_BASE + 19, -1) == rtsp.mid(2608, 412));
    const QByteArray net = RandomBytes(3024, 13);
    ASSERT_TRUE(Write(device, -1, 2, net.constData(), net.size(), e));
    GuardedBuffer rtspRead(3024);
    ASSERT_TRUE(Read(device, -1, 12, rtspRead.data(), 3024, 0, e));
    EXPECT_TRUE(rtspRead.bytes() == net);

    // Display: the general record lands at byte 1367824.
    const QByteArray general = RandomBytes(8812, 39);
    ASSERT_TRUE(Write(device, -1, 39, general.constData(), general.size(), e));
    const QByteArray display = RandomBytes(1376640, 42);
    ASSERT_TRUE(Write(device, -1, 42, display.constData(), display.size(), e));
    GuardedBuffer displayRead(1376640);
    ASSERT_TRUE(Read(device, -1, 42, displayRead.data(), 1376640, 0, e));
    EXPECT_TRUE(displayRead.bytes().left(1367824) == display.left(1367824));
    EXPECT_TRUE(displayRead.bytes().mid(1367824, 8812) == general);

    // Maintenance: its own 96 bytes, then the upgrade information.
    const QByteArray maintain = RandomBytes(3084, 68);
    ASSERT_TRUE(Write(device, -1, 68, maintain.constData(), maintain.size(), e));
    EXPECT_TRUE(Stored(TRESSA_CMD_RECORD_BASE + 68, -1) == maintain.left(96));
    const QByteArray upgrade = RandomBytes(2988, 168);
    ASSERT_TRUE(devsim::Fleet::instance().update(sim, [&](devsim::Device &d) {
        d.configs.insert({TRESSA_CMD_RECORD_BASE + 168, -1}, upgrade);
    }));
    GuardedBuffer maintainRead(3084);
    ASSERT_TRUE(Read(device, -1, 68, maintainRead.data(), 3084, 0, e));
    EXPECT_TRUE(maintainRead.bytes().left(96) == maintain.left(96));
    EXPECT_TRUE(maintainRead.bytes().mid(96) == upgrade);
}

// Reads of records the device answers only: a first read gives the device's
// record, a second the same bytes; the search reports its protocol.
TEST_F(ConfigByType, ReadOnlyTypes)
{
    struct Case
    {
        int type, size, channel, extra, reportedLength;
    };
    const Case cases[] = {
        {0, 204, kChannel, 0, 204},       {1, 1076, -1, 0, 1076},      {22, 4484, -1, 0, 4484},
        {54, 721972, -1, 0, 721972},      {62, 721972, -1, 0, 721972}, {64, 216, -1, 0, 216},
        {65, 143364, -1, 2, 2},           {65, 72000, -1, -1, -1},     {70, 13696, -1, 0, 13696},
        {500, 88220, kChannel, 0, 88220}, {9, 64, -1, 0, 64},          {309, 168, -1, 0, 168},
        {308, 516, -1, 0, 516},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " extra " << c.extra);
        GuardedBuffer a(size_t(c.size)), b(size_t(c.size));
        EventLog::Event e{};
        ASSERT_TRUE(Read(device, c.channel, c.type, a.data(), c.size, c.extra, e));
        EXPECT_EQ(e.a4, c.reportedLength);
        EXPECT_EQ(e.a5, 1);
        ASSERT_TRUE(Read(device, c.channel, c.type, b.data(), c.size, c.extra, e));
        EXPECT_TRUE(a.bytes() == b.bytes()) << "the device answers the same record twice";
        EXPECT_TRUE(a.GuardsIntact() && b.GuardsIntact());
    }
    // The version record is 1076 bytes: the hardware block and the UUID after
    // byte 640 are the device's too.
    GuardedBuffer version(1076);
    EventLog::Event e{};
    ASSERT_TRUE(Read(device, -1, 1, version.data(), 1076, 0, e));
    EXPECT_FALSE(version.bytes().mid(640).contains(QByteArray(16, '\x3c')));
    EXPECT_TRUE(version.GuardsIntact());
    // The search with a protocol answers the device's list of that protocol.
    const QByteArray list = RandomBytes(143364, 65);
    ASSERT_TRUE(devsim::Fleet::instance().update(sim, [&](devsim::Device &d) {
        d.configs.insert({TRESSA_CMD_RECORD_BASE + 165 + 0x10000 * 2, -1}, list);
    }));
    GuardedBuffer search(143364);
    ASSERT_TRUE(Read(device, -1, 65, search.data(), 143364, 2, e));
    EXPECT_TRUE(search.bytes() == list);
}

// The actions the device only notes: user and group changes, restoring the
// defaults, the mail test, service 1005 and a searched device's address. A
// user or group change of random bytes names no account the device has, and
// its refusal comes back translated.
TEST_F(ConfigByType, WriteOnlyActionsReachTheDevice)
{
    struct Case
    {
        int type, size, command, result;
    };
    const Case cases[] = {
        {55, 6536, 2955, -1010}, {56, 6468, 2956, 1},     {57, 6568, 2957, -1008}, {58, 6500, 2958, -1010},
        {59, 96, 2959, -1008},   {60, 6536, 2960, -1008}, {61, 6468, 2961, -1010}, {40, 14, 2940, 1},
        {6, 716, 2906, 1},       {25, 4, 2905, 1},        {66, 220, 2966, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const QByteArray record = RandomBytes(size_t(c.size), uint32_t(c.type));
        EventLog::Event e{};
        ASSERT_TRUE(Write(device, -1, c.type, record.constData(), c.size, e));
        EXPECT_EQ(e.data, c.result);
        const auto noted = SimRecord(sim).noted;
        ASSERT_FALSE(noted.isEmpty());
        EXPECT_EQ(noted.last().command, c.command);
        EXPECT_TRUE(noted.last().bytes == record);
    }
}

// Types and directions this library does not serve: a read answers 0 and
// leaves the buffer, a write answers -25.
TEST_F(ConfigByType, UnservedTypesAndDirections)
{
    const int reads[] = {55, 66, 6, 25, 343, 10, 93, 77};
    for (int type : reads) {
        GuardedBuffer buffer(256);
        EventLog::Event e{};
        ASSERT_TRUE(Read(device, -1, type, buffer.data(), 256, 0, e)) << type;
        EXPECT_EQ(e.a5, 0) << type;
        EXPECT_TRUE(buffer.bytes() == QByteArray(256, '\x3c')) << type;
    }
    const int writes[] = {309, 0, 1, 22, 54, 62, 64, 65, 70, 9, 500, 77};
    for (int type : writes) {
        const QByteArray record(256, '\x01');
        EventLog::Event e{};
        ASSERT_TRUE(Write(device, -1, type, record.constData(), record.size(), e)) << type;
        EXPECT_EQ(e.data, -25) << type;
    }
    // The lighting controller's record is the device's own: a device
    // without a controller refuses the write.
    const QByteArray ballast(516, '\x01');
    EventLog::Event e{};
    ASSERT_TRUE(Write(device, -1, 308, ballast.constData(), ballast.size(), e));
    EXPECT_LT(e.data, 0);
    EXPECT_NE(e.data, -25);
    // Alarm inputs without a group read nothing.
    GuardedBuffer alarmIn(1024);
    ASSERT_TRUE(Read(device, kChannel, 50, alarmIn.data(), 1024, -1, e));
    EXPECT_EQ(e.a5, 0);
    EXPECT_TRUE(alarmIn.bytes() == QByteArray(1024, '\x3c'));
}

// Short and long buffers: a read copies at most the caller's length and
// the record's size; a write takes at most the caller's length and sends
// the record's size.
TEST_F(ConfigByType, ShortAndLongBuffersStayInBounds)
{
    struct Case
    {
        int type, size, channel;
    };
    const Case cases[] = {{24, 232, -1},           {30, 2104, -1},    {35, 392, -1},          {39, 8812, -1},
                          {41, 3917152, kChannel}, {63, 1239336, -1}, {65, 143364, -1},       {188, 84, -1},
                          {345, 9216, -1},         {64, 216, -1},     {500, 88220, kChannel}, {504, 2564, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        const QByteArray record = RandomBytes(size_t(c.size), uint32_t(c.type) + 100);
        EventLog::Event e{};
        if (c.type != 500 && c.type != 504 && c.type != 64 && c.type != 65) {
            ASSERT_TRUE(Write(device, c.channel, c.type, record.constData(), c.size, e));
        }
        GuardedBuffer full(size_t(c.size));
        ASSERT_TRUE(Read(device, c.channel, c.type, full.data(), c.size, 2, e));
        for (int length : {1, 7, c.size / 2, c.size + 300}) {
            GuardedBuffer buffer{size_t(length)};
            ASSERT_TRUE(Read(device, c.channel, c.type, buffer.data(), length, 2, e)) << length;
            EXPECT_TRUE(buffer.GuardsIntact()) << length;
            const int copied = std::min(length, c.size);
            EXPECT_TRUE(buffer.bytes().left(copied) == full.bytes().left(copied)) << length;
            EXPECT_TRUE(buffer.bytes().mid(copied) == QByteArray(length - copied, '\x3c')) << length;
        }
    }
    // A short write is padded with zeros to the record's size.
    const QByteArray head = RandomBytes(100, 5);
    EventLog::Event e{};
    ASSERT_TRUE(Write(device, -1, 39, head.constData(), head.size(), e));
    EXPECT_TRUE(Stored(TRESSA_CMD_RECORD_BASE + 39, -1) == head + QByteArray(8812 - 100, '\0'));
}

// Applying DDNS settings: the device's own answer, after the pause the
// device needs (3000 ms for its quick answers, 8000 ms otherwise).
TEST_F(ConfigByType, DdnsApplyWaitsForTheDevice)
{
    ASSERT_TRUE(devsim::Fleet::instance().update(
        sim, [](devsim::Device &d) { d.faults.forcedErrors.insert(QStringLiteral("setconfig"), 601); }));
    const QByteArray record = RandomBytes(2048, 10);
    const auto start = std::chrono::steady_clock::now();
    EventLog::Event e{};
    ASSERT_TRUE(Write(device, -1, 10, record.constData(), record.size(), e));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.data, 601) << "the device's result as it gave it";
    EXPECT_GE(waited, 3000ms);
    EXPECT_LT(waited, 8000ms);
}

// Which answers of the device take the short pause: the pause's length is
// taken from the module instead of slept, so the long one costs no 8 s.
TEST_F(ConfigByType, DdnsApplyPauseFollowsTheDevicesAnswer)
{
    std::mutex mutex;
    std::vector<int> pauses;
    CConfigureMdl::SetPause([&](int ms) {
        std::lock_guard<std::mutex> lock(mutex);
        pauses.push_back(ms);
    });
    const std::shared_ptr<void> restore(nullptr, [](void *) { CConfigureMdl::SetPause({}); });
    struct Case
    {
        int forced; // 0: the device takes the write
        int pause;
    };
    const Case cases[] = {{601, 3000}, {908, 3000}, {909, 3000}, {910, 3000}, {600, 8000},
                          {602, 8000}, {907, 8000}, {911, 8000}, {0, 8000}};
    const QByteArray record = RandomBytes(2048, 11);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "device answer " << c.forced);
        ASSERT_TRUE(devsim::Fleet::instance().update(sim, [&](devsim::Device &d) {
            d.faults.forcedErrors.remove(QStringLiteral("setconfig"));
            if (c.forced)
                d.faults.forcedErrors.insert(QStringLiteral("setconfig"), c.forced);
        }));
        {
            std::lock_guard<std::mutex> lock(mutex);
            pauses.clear();
        }
        EventLog::Event e{};
        ASSERT_TRUE(Write(device, -1, 10, record.constData(), record.size(), e));
        if (c.forced)
            EXPECT_EQ(e.data, c.forced) << "the device's result as it gave it";
        else
            EXPECT_GT(e.data, 0);
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(pauses, std::vector<int>{c.pause});
    }
}
