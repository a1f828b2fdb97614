/*
 * Runs the SDK's public calls against a simulated fleet of one device on a loopback address. The
 * fixture sets up the device and logs in before each test, and cleans the SDK up afterwards. The
 * tests build raw records with RecordField and check return codes, the values read back and the
 * bytes beyond a buffer's stated room.
 */
#include "DevSimFleet.h"
#include "FixedText.h"
#include "Pardix.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QThread>
#include <QTime>

#include <vector>

namespace {

// Each test gets a newly set device, so changes such as a new address or new ballast settings do
// not carry over into the next one.
class PardixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        devsim::Device d;
        d.name = "cam";
        d.address = "127.0.0.70";
        d.analog = 1;
        d.mac = "00:11:22:33:44:70";
        d.users = {{"admin", "pw", false, 0}};
        // The lighting controller test needs this; the other tests do not use it.
        d.ballast = true;
        d.log.clear();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The 200 entries lie one second apart, from 1000 to 801 seconds ago. That puts them
        // inside the hour the log test asks for and makes them more than the 128 it expects at
        // most.
        for (int i = 0; i < 200; ++i)
            d.log.append({now - 1000 + i, "LogIn", "admin", QString("admin,entry %1").arg(i)});
        devsim::Fleet::instance().setDevices({d});
        ASSERT_EQ(Pardix_Init(nullptr, nullptr), 1);
        uint8_t info[PARDIX_DEVICE_INFO_SIZE];
        int err = 0;
        // The login must match the address and the user set above; the tests use the handle it
        // returns.
        login = Pardix_Login("127.0.0.70", 34567, "admin", "pw", info, &err, 0);
        ASSERT_GT(login, 0) << err;
    }
    void TearDown() override { Pardix_Cleanup(); }
    int login = 0;
};

// Writes the channel at 0, the start at 8 and the end at 32, each time as six int32 values from
// year to second. w holds both times in a row, so the end begins at w[6].
void timeBlock(uint8_t *b, int channel, const QDateTime &from, const QDateTime &to)
{
    std::memset(b, 0, PARDIX_TIME_BLOCK_SIZE);
    RecordField::setInt32(b, PARDIX_TIME_BLOCK_SIZE, 0, channel);
    const int32_t w[12] = {from.date().year(),   from.date().month(),  from.date().day(),  from.time().hour(),
                           from.time().minute(), from.time().second(), to.date().year(),   to.date().month(),
                           to.date().day(),      to.time().hour(),     to.time().minute(), to.time().second()};
    for (int i = 0; i < 6; ++i) {
        RecordField::setInt32(b, PARDIX_TIME_BLOCK_SIZE, 8 + 4 * size_t(i), w[i]);
        RecordField::setInt32(b, PARDIX_TIME_BLOCK_SIZE, 32 + 4 * size_t(i), w[6 + i]);
    }
}

} // namespace

// Counts the SDK hands back never exceed the room of the caller's buffer.
TEST_F(PardixTest, AnswersFitTheCallersBuffer)
{
    const QDate day = QDate::currentDate().addDays(-1);
    uint8_t block[PARDIX_TIME_BLOCK_SIZE];
    timeBlock(block, 0, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59, 59)));
    // Room for 512 entries still yields 64, so the first case shows the limit of one answer, while
    // the other two show the limit of the buffer.
    struct FileCase
    {
        int entries;
        int expected;
    } files[] = {{512, 64}, {10, 10}, {1, 1}};
    for (const auto &c : files) {
        // The 7 extra bytes belong to the size passed in but hold no whole entry, so they must
        // keep their 0xEE fill.
        std::vector<uint8_t> buf(size_t(c.entries) * PARDIX_FILE_ENTRY_SIZE + 7, 0xEE);
        int count = -1;
        ASSERT_EQ(Pardix_FindFile(login, block, buf.data(), int(buf.size()), &count, 5000), 1);
        EXPECT_EQ(count, c.expected) << c.entries << " entries of room";
        for (size_t i = size_t(c.entries) * PARDIX_FILE_ENTRY_SIZE; i < buf.size(); ++i)
            ASSERT_EQ(buf[i], 0xEE) << "wrote past the room of " << c.entries;
    }

    uint8_t query[PARDIX_LOG_QUERY_SIZE] = {};
    const QDateTime from = QDateTime::currentDateTime().addSecs(-3600), to = QDateTime::currentDateTime();
    // Each time takes eight int32 values, with a zero after the day and another after the second.
    const int32_t span[16] = {from.date().year(), from.date().month(),  from.date().day(),    0,
                              from.time().hour(), from.time().minute(), from.time().second(), 0,
                              to.date().year(),   to.date().month(),    to.date().day(),      0,
                              to.time().hour(),   to.time().minute(),   to.time().second(),   0};
    std::memcpy(query + 8, span, sizeof span);
    struct LogCase
    {
        int size;
        int expected;
    } logs[] = {{PARDIX_LOG_ANSWER_SIZE, 128}, {4 + 3 * PARDIX_LOG_ITEM_SIZE + 100, 3}};
    for (const auto &c : logs) {
        // The 16 guard bytes lie beyond the size passed in; the first of them is checked below.
        std::vector<uint8_t> buf(size_t(c.size) + 16, 0xEE);
        ASSERT_EQ(Pardix_FindDeviceLog(login, query, buf.data(), c.size, 4000), 1);
        EXPECT_EQ(RecordField::getInt32(buf.data(), buf.size(), 0), c.expected) << c.size;
        EXPECT_EQ(buf[size_t(c.size)], 0xEE) << "wrote past " << c.size;
    }

    char json[8];
    int got = 0;
    EXPECT_EQ(Pardix_GetDevConfig_JsonV2(login, "fVideo.Volume", 1042, -1, json, sizeof json, &got, 8000), 0)
        << "a JSON text larger than the reply buffer is refused, not cut";
    char big[1024];
    ASSERT_EQ(Pardix_GetDevConfig_JsonV2(login, "fVideo.Volume", 1042, -1, big, sizeof big, &got, 8000), 1);
    // The reported length leaves out the terminating zero.
    EXPECT_EQ(int(std::strlen(big)), got);

    uint8_t small[4];
    EXPECT_EQ(Pardix_GetDevConfig(login, PARDIX_CMD_STATUS, -1, small, sizeof small, &got, 3000),
              PARDIX_E_ILLEGAL_PARAM);
}

TEST_F(PardixTest, AddressChangeStaysOnLoopback)
{
    struct Case
    {
        const char *name;
        uint8_t ip[4];
        const char *password;
        // Each refused case has just one thing wrong: the first a bad password with a loopback
        // address, the second an outside address with the right password. The accepted case comes
        // last because it moves the device.
        int expected;
    } cases[] = {
        {"wrong password", {127, 0, 0, 71}, "bad", PARDIX_E_NOLOGIN_PASSWORD},
        {"outside loopback", {192, 168, 1, 10}, "pw", PARDIX_E_ILLEGAL_PARAM},
        {"loopback", {127, 0, 0, 71}, "pw", 1},
    };
    for (const auto &c : cases) {
        uint8_t block[PARDIX_NET_BLOCK_SIZE] = {};
        // The block carries the new address at 64, the port at 80, the MAC at 109, the user at 141
        // and the password at 205. No login handle is passed, and the MAC is the one given to the
        // device in SetUp.
        std::memcpy(block + 64, c.ip, 4);
        RecordField::setInt32(block, sizeof block, 80, 34567);
        RecordField::setText(block, sizeof block, 109, 32, "00:11:22:33:44:70");
        RecordField::setText(block, sizeof block, 141, 64, "admin");
        RecordField::setText(block, sizeof block, 205, 64, c.password);
        EXPECT_EQ(Pardix_SetConfigWithoutLogin(PARDIX_CMD_NETWORK, -1, block, sizeof block, 7000), c.expected)
            << c.name;
    }
    // Beyond the return code, the device must be found under its new address.
    EXPECT_GT(devsim::Fleet::instance().findByAddress("127.0.0.71", 34567), 0);
}

// The lighting controller keeps what a write names, refuses channels beyond
// its four and reports sensor values that move with the clock.
TEST_F(PardixTest, BallastControllerKeepsItsChannelsAndMovesItsSensors)
{
    constexpr int Channels = PARDIX_CMD_MODULE_FIRST + 308, Sensors = PARDIX_CMD_MODULE_FIRST + 309;
    // Four channel blocks of 96 bytes from 104 end at 488, within the 516 bytes of the record.
    constexpr size_t Size = 516, At = 104, Stride = 96;
    auto read = [&] {
        std::vector<uint8_t> r(Size, 0);
        int got = 0;
        EXPECT_EQ(Pardix_GetDevConfig(login, Channels, -1, r.data(), int(Size), &got, 3000), 1);
        return r;
    };
    auto get = [](const std::vector<uint8_t> &r, size_t offset) {
        return RecordField::getInt32(r.data(), r.size(), offset);
    };
    std::vector<uint8_t> r = read();
    EXPECT_EQ(get(r, At + 44), 1); // channel 1 remote control
    EXPECT_EQ(get(r, At + 72), 10000);
    EXPECT_EQ(get(r, At + 3 * Stride + 44), 0); // no ballast on the fourth line

    // The index counts from 0, so 1 is channel 2 and 3 is the last valid one. A powerCmd of 1 asks
    // for the output to be set, 0 for the parameters.
    struct Write
    {
        const char *name;
        int index;
        int powerCmd;
        int expected;
    } writes[] = {{"beyond the four", 4, 1, PARDIX_E_ILLEGAL_PARAM},
                  {"below all", -2, 1, PARDIX_E_ILLEGAL_PARAM},
                  {"power of channel 2", 1, 1, 1},
                  {"parameters of channel 3", 2, 0, 1}};
    for (const Write &w : writes) {
        // Starting from a fresh read keeps the other fields as the controller holds them. All four
        // blocks get the new values, so a write that reaches more than the named channel shows up
        // below.
        std::vector<uint8_t> out = read();
        RecordField::setInt32(out.data(), Size, 96, w.index);
        out[100] = uint8_t(w.powerCmd);
        for (int k = 0; k < 4; ++k) {
            RecordField::setInt32(out.data(), Size, At + Stride * size_t(k) + 72, 3300); // output
            RecordField::setInt32(out.data(), Size, At + Stride * size_t(k) + 52, 4321); // illumination set point
        }
        EXPECT_EQ(Pardix_SetDevConfig(login, Channels, -1, out.data(), int(Size), 3000), w.expected) << w.name;
    }
    r = read();
    EXPECT_EQ(get(r, At + 72), 10000);         // untouched
    EXPECT_EQ(get(r, At + Stride + 72), 3300); // power command: the output only
    EXPECT_NE(get(r, At + Stride + 52), 4321);
    EXPECT_EQ(get(r, At + 2 * Stride + 52), 4321); // parameter write: the settings only
    // Channel 3 keeps its earlier output although the record sent carried 3300 for it.
    EXPECT_EQ(get(r, At + 2 * Stride + 72), 8000);

    std::vector<uint8_t> s1(168, 0), s2(168, 0);
    int got = 0;
    ASSERT_EQ(Pardix_GetDevConfig(login, Sensors, -1, s1.data(), 168, &got, 3000), 1);
    // Offset 40 + 4 is the second output, the one the power command set to 3300.
    EXPECT_EQ(get(s1, 40 + 4), 3300); // the channels' outputs as the controller holds them
    EXPECT_NE(s1[20], 0);             // the bus answers
    // A little over a second, so that a clock counting whole seconds has moved on by the second
    // read.
    QThread::msleep(1100);
    ASSERT_EQ(Pardix_GetDevConfig(login, Sensors, -1, s2.data(), 168, &got, 3000), 1);
    EXPECT_NE(get(s1, 0), get(s2, 0)) << "illumination moves with the clock";
    // The sensor record can be read but not written, even when the bytes sent are the ones just
    // read.
    EXPECT_EQ(Pardix_SetDevConfig(login, Sensors, -1, s2.data(), 168, 3000), PARDIX_E_SDK_NOTSUPPORT);
}
