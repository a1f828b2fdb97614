// Device control and configuration by type through the exports against the
// simulated fleet: reboot, time sync, talk, volume, the live view's motion
// area and the manual alarm output, and how failures come back.
#include "DevCtrlTestSupport.h"

#include "FixedText.h"
#include "Pardix.h"
#include "Tressa.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

using namespace devctrltest;
using logintest::SimDevice;

namespace {

// The "unknown device" cases rely on no added device ever getting this id.
constexpr int kUnknownDevice = 9999;

// One block is 640 bytes: 320 samples of 16 bits, a sine of amplitude 6000 that moves 0.1 radian
// per sample. The seed shifts the phase by whole samples, so ToneBlock(0) followed by
// ToneBlock(320) is one unbroken tone.
QByteArray ToneBlock(int seed)
{
    // The bytes may start uninitialized because the loop below writes all 320 samples.
    QByteArray block(640, Qt::Uninitialized);
    auto *s = reinterpret_cast<int16_t *>(block.data());
    for (int i = 0; i < 320; ++i)
        s[i] = int16_t(6000 * std::sin(0.1 * (i + seed)));
    return block;
}

// Builds the JSON text that the simulated device stores: an object whose one key holds an array
// with a single entry. The test takes the written volume apart in the same shape.
QByteArray VolumeJson(const char *mode, int left, int right)
{
    const QJsonArray list{QJsonObject{{"AudioMode", mode}, {"LeftVolume", left}, {"RightVolume", right}}};
    return QJsonDocument(QJsonObject{{"fVideo.Volume", list}}).toJson(QJsonDocument::Compact);
}

// Each test sends a request through an export, waits for the client event that answers it, and
// then looks at the simulated device itself. The return value of an export and the event's values
// are checked separately, since a request that was accepted can still fail later.
class DevControlEndToEnd : public logintest::LibraryFixture
{
protected:
    void SetUp() override
    {
        // This device has one analog channel, which the volume tests depend on (the failure table
        // sets 2 to make the read fail), and two alarm outputs, of which the toggle test uses
        // number 1.
        devsim::Device a = SimDevice("127.0.6.41");
        a.analog = 1;
        a.alarmOut = 2;
        devsim::Device b = SimDevice("127.0.6.42");
        b.analog = 1;
        devsim::Device off = SimDevice("127.0.6.43");
        off.faults.online = false;
        devsim::Device dahua = SimDevice("127.0.6.44");
        dahua.vendor = HalvoVendor_Dahua;
        dahua.port = 37777;
        // The factory captures this fixture, and each capture it makes shares the one mic state.
        // That is how a test can speak into a capture object it never sees. TearDown has to take
        // the factory away again.
        torvin::player::setCaptureFactory([this] { return std::make_unique<FedCapture>(mic); });
        StartLibrary({a, b, off, dahua});
        // Registered before any device is added, so the log also holds the events of adding and
        // logging in. Next passes over them, as it matches category, code and device.
        CMessageCenter::Instance()->SetClientCallback(&EventLog::Callback, &events);
        deviceA = AddLoggedIn("127.0.6.41");
        deviceB = AddLoggedIn("127.0.6.42");
    }
    void TearDown() override
    {
        // The base class goes first, while the factory, the mic and the event log still exist for
        // whatever is running. Only then is the factory dropped, so that no pointer to this
        // fixture outlives it.
        logintest::LibraryFixture::TearDown();
        torvin::player::setCaptureFactory(nullptr);
    }
    // Devices of earlier tests may still be stored: every test adds its own
    // under a name of its own.
    static int Add(const char *address)
    {
        static int serial = 0;
        const QByteArray name = QByteArray(address) + " #" + QByteArray::number(++serial);
        return Halvo_Client_AddDeviceByIP(address, 34567, "admin", "pw", HalvoVendor_Korvel, name.constData(), 0, 0,
                                          HalvoDevice_IPC, 0);
    }
    // Uses EXPECT because a function with a return value cannot use ASSERT. A failed add or login
    // is recorded and the test carries on with the id it got.
    int AddLoggedIn(const char *address)
    {
        const int id = Add(address);
        EXPECT_GT(id, 0) << address;
        EXPECT_TRUE(WaitStatus(id, CLoginDeviceMdl::StatusLoggedIn)) << address;
        return id;
    }
    // The lookup uses port 34567, so it is meant for the devices that Add stores and not for the
    // one on port 37777.
    static int Sim(const char *address) { return devsim::Fleet::instance().findByAddress(address, 34567); }
    // Returns a copy of the device as it is now. Later changes do not show in it, so take a new
    // one after each request.
    static devsim::Device SimState(const char *address)
    {
        devsim::Device d;
        devsim::Fleet::instance().device(Sim(address), &d);
        return d;
    }
    // The operation named by op keeps answering with this code until forcedErrors is cleared, as
    // the failure table does before each case.
    static void Fault(const char *address, const char *op, int code)
    {
        devsim::Fleet::instance().update(Sim(address), [&](devsim::Device &d) { d.faults.forcedErrors[op] = code; });
    }
    // Takes the next matching event and with it gives up every earlier one still unread, so call
    // it in the order in which the events arrive. On a timeout it records a failure and returns an
    // event of zeros.
    EventLog::Event Expect(int category, int code, int device)
    {
        EventLog::Event e{};
        EXPECT_TRUE(events.Next(category, code, device, e))
            << "no event (" << category << "," << code << ") for device " << device;
        return e;
    }

    EventLog events;
    // Shared with the captures so that the handler and the count of starts can still be read after
    // a capture object is gone.
    std::shared_ptr<FedCapture::Shared> mic = std::make_shared<FedCapture::Shared>();
    // The offline id stays 0 until the failure test adds that device; SetUp logs in only the first
    // two.
    int deviceA = 0, deviceB = 0, offline = 0;
};

TEST_F(DevControlEndToEnd, RebootReachesTheDeviceAndIsReported)
{
    // The 1 returned here only says that the request was taken. The outcome comes with the event,
    // where a3 is 1 for success and 0 for failure.
    ASSERT_EQ(Halvo_Client_RebootDevice(deviceA), 1);
    const EventLog::Event e = Expect(1, 7, deviceA);
    EXPECT_EQ(e.a3, 1);
    const devsim::Device d = SimState("127.0.6.41");
    EXPECT_TRUE(d.rebooting);
    ASSERT_FALSE(d.log.isEmpty());
    EXPECT_EQ(d.log.last().type, QStringLiteral("Reboot"));
}

TEST_F(DevControlEndToEnd, TimeSyncSetsTheDeviceClock)
{
    // Starts the clock two hours off, so the check below cannot pass unless the sync really
    // changed it.
    devsim::Fleet::instance().update(Sim("127.0.6.41"), [](devsim::Device &d) { d.clockOffset = 7200; });
    ASSERT_EQ(Halvo_Client_SycDeviceTime(deviceA), 1);
    EXPECT_EQ(Expect(1, 9, deviceA).a3, 1);
    EXPECT_LE(std::llabs(SimState("127.0.6.41").clockOffset), 2) << "the device clock follows the PC's";
}

TEST_F(DevControlEndToEnd, LogClearingByNameEmptiesTheDeviceLog)
{
    // Puts an entry of its own in the log, so that an empty log afterwards proves the clearing.
    devsim::Fleet::instance().update(Sim("127.0.6.42"), [](devsim::Device &d) {
        d.log.append({QDateTime::currentSecsSinceEpoch(), QStringLiteral("LogIn"), QStringLiteral("admin"), {}});
    });
    // Clearing goes by device name, and Add makes that name up with a serial number, so it is
    // fetched by id first.
    Halvo_DeviceInfo info;
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(deviceB, &info), 1);
    ASSERT_EQ(Halvo_Client_ClearDevLog(info.Name), 1);
    EXPECT_EQ(Expect(1, 17, deviceB).a3, 1);
    EXPECT_TRUE(SimState("127.0.6.42").log.isEmpty());
}

// A talk whose device is removed while it runs still ends its capture.
TEST_F(DevControlEndToEnd, TalkOfARemovedDeviceStopsItsCapture)
{
    ASSERT_EQ(Halvo_Client_StartTalk(deviceA), 1);
    ASSERT_EQ(Expect(1, 5, deviceA).a2, 0);
    ASSERT_TRUE(FedCapture::Speak(*mic, ToneBlock(1)));
    // The device is forgotten while its capture is still running. The lookup that follows proves
    // the record is gone before the talk is stopped by the same id.
    CDataCenter::Instance()->ForgetDevice(deviceA);
    Halvo_DeviceInfo gone;
    ASSERT_EQ(Halvo_Client_GetDeviceInfo(deviceA, &gone), HALVO_CLIENT_ERROR_DEVICE_NOTEXIST);
    ASSERT_EQ(Halvo_Client_StopTalk(deviceA), 1);
    EXPECT_EQ(Expect(1, 6, deviceA).a2, 1);
    EXPECT_FALSE(FedCapture::Speak(*mic, ToneBlock(2))) << "the capture stopped with the talk";
}

TEST_F(DevControlEndToEnd, TalkSendsCapturedAudioToOneDeviceAtATime)
{
    struct Step
    {
        int device;
        const char *address;
        int blocks;
    };
    // The block counts differ so that frames sent to the wrong device would show up in the totals.
    const Step steps[] = {{deviceA, "127.0.6.41", 3}, {deviceB, "127.0.6.42", 5}};
    for (const Step &s : steps) {
        ASSERT_EQ(Halvo_Client_StartTalk(s.device), 1);
        ASSERT_EQ(Expect(1, 5, s.device).a2, 0) << s.address;
        for (int i = 0; i < s.blocks; ++i)
            ASSERT_TRUE(FedCapture::Speak(*mic, ToneBlock(i))) << s.address;
        // Speak runs the capture's handler on this thread and the counts are read with no wait, so
        // each block must have reached the device by the time Speak returns. Three blocks give 3 *
        // 320 = 960 bytes, five give 1600.
        const devsim::Device d = SimState(s.address);
        EXPECT_EQ(d.talkFramesReceived, s.blocks) << s.address;
        EXPECT_EQ(d.talkBytesReceived, 320 * s.blocks) << s.address << ": one A-law byte per sample";
        ASSERT_EQ(Halvo_Client_StopTalk(s.device), 1);
        EXPECT_EQ(Expect(1, 6, s.device).a2, 1) << s.address;
        EXPECT_FALSE(FedCapture::Speak(*mic, ToneBlock(0))) << s.address << ": the capture stopped";
    }
    EXPECT_EQ(SimState("127.0.6.41").talkFramesReceived, 3) << "the second talk sent nothing to the first device";
    EXPECT_EQ(mic->starts, 2);
}

// What the device received decodes with ffmpeg's A-law decoder to the
// spoken tone, within A-law's quantisation.
TEST_F(DevControlEndToEnd, TalkPayloadAtTheDeviceDecodesWithFfmpeg)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty());
    ASSERT_EQ(Halvo_Client_StartTalk(deviceA), 1);
    ASSERT_EQ(Expect(1, 5, deviceA).a2, 0);
    QByteArray spoken;
    for (int i = 0; i < 10; ++i) {
        // The seed advances by one block's 320 samples, so the ten blocks join into one continuous
        // tone.
        const QByteArray block = ToneBlock(320 * i);
        spoken += block;
        ASSERT_TRUE(FedCapture::Speak(*mic, block));
    }
    ASSERT_EQ(Halvo_Client_StopTalk(deviceA), 1);
    const QByteArray payload = SimState("127.0.6.41").talkPayload;
    // Ten blocks of 320 samples at one byte each.
    ASSERT_EQ(payload.size(), 3200);
    QProcess p;
    // Raw A-law carries no header, so format, rate and channel count must be given. The output is
    // bare 16-bit little-endian samples that compare directly with the spoken ones.
    p.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("alaw"),
                     QStringLiteral("-ar"), QStringLiteral("8000"), QStringLiteral("-ac"), QStringLiteral("1"),
                     QStringLiteral("-i"), QStringLiteral("pipe:0"), QStringLiteral("-f"), QStringLiteral("s16le"),
                     QStringLiteral("pipe:1")});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write(payload);
    // Ends ffmpeg's input; without it the program would go on waiting for more data and never
    // finish.
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray decoded = p.readAllStandardOutput();
    // Fatal on a mismatch, because the loop below indexes both arrays by the length of the spoken
    // one.
    ASSERT_EQ(decoded.size(), spoken.size());
    const auto *a = reinterpret_cast<const int16_t *>(spoken.constData());
    const auto *b = reinterpret_cast<const int16_t *>(decoded.constData());
    int worst = 0;
    for (int i = 0; i < spoken.size() / 2; ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    // A-law steps are 256 wide at the tone's peaks (4096 to 8191).
    EXPECT_LE(worst, 128);
}

TEST_F(DevControlEndToEnd, VolumeIsReadFromAndWrittenToTheDevice)
{
    devsim::Fleet::instance().update(Sim("127.0.6.41"), [](devsim::Device &d) {
        d.json.insert(QStringLiteral("fVideo.Volume@-1"), VolumeJson("Stereo", 35, 60));
    });
    std::vector<char> buffer(HALVO_VOLUME_BUFFER_SIZE, 0);
    ASSERT_EQ(Halvo_Client_GetDeviceConfig(deviceA, 0, 505, buffer.data(), int(buffer.size()), -1), 1);
    EventLog::Event e = Expect(4, 0, deviceA);
    EXPECT_EQ(e.a2, 0);
    EXPECT_EQ(e.a3, 505);
    EXPECT_EQ(e.data, reinterpret_cast<intptr_t>(buffer.data())) << "the caller's own buffer comes back";
    EXPECT_EQ(e.a4, HALVO_VOLUME_BUFFER_SIZE);
    EXPECT_EQ(e.a5, 135) << "LeftVolume + 100";
    Halvo_VolumeConfig v;
    // Copied out instead of cast, since a char buffer promises neither the alignment nor the type
    // of the record.
    std::memcpy(&v, buffer.data(), sizeof v);
    EXPECT_EQ(v.Valid, 1);
    EXPECT_STREQ(v.AudioMode, "Stereo");
    EXPECT_EQ(v.LeftVolume, 35);
    EXPECT_EQ(v.RightVolume, 60);

    // All three values change, so a write that left out any of them would show in the stored JSON.
    v.LeftVolume = 70;
    v.RightVolume = 20;
    FixedText::write(v.AudioMode, "Single");
    std::vector<char> record(HALVO_VOLUME_BUFFER_SIZE, 0);
    std::memcpy(record.data(), &v, sizeof v);
    ASSERT_EQ(Halvo_Client_SetDeviceConfig(deviceA, 0, 505, record.data(), int(record.size())), 1);
    record.assign(record.size(), 0); // the library wrote its own copy
    e = Expect(4, 1, deviceA);
    EXPECT_EQ(e.a3, 505);
    EXPECT_EQ(e.data, 1);
    const QJsonObject stored =
        QJsonDocument::fromJson(SimState("127.0.6.41").json.value(QStringLiteral("fVideo.Volume@-1"))).object();
    const QJsonObject entry = stored.value("fVideo.Volume").toArray().at(0).toObject();
    EXPECT_EQ(entry.value("AudioMode").toString(), QStringLiteral("Single"));
    EXPECT_EQ(entry.value("LeftVolume").toInt(), 70);
    EXPECT_EQ(entry.value("RightVolume").toInt(), 20);

    // Reads through type 504 what was written through 505: both serve the same volume, and 70 +
    // 100 gives 170.
    ASSERT_EQ(Halvo_Client_GetDeviceConfig(deviceA, 0, 504, buffer.data(), int(buffer.size()), -1), 1);
    EXPECT_EQ(Expect(4, 0, deviceA).a5, 170) << "the written volume reads back";
}

TEST_F(DevControlEndToEnd, LiveMotionAreaComesAsTheMotionRecord)
{
    uint8_t block[TRESSA_MOTION_BLOCK_SIZE] = {};
    // These fill the first 28 bytes and the rest stays zero. The checks below find 3 as the rows,
    // 4 as the columns and the last three as one mask per row, for example 0x6 for the two middle
    // columns.
    const int32_t values[] = {1, 0, 3, 4, 0x1, 0x6, 0xF};
    std::memcpy(block, values, sizeof values);
    devsim::Fleet::instance().update(Sim("127.0.6.41"), [&](devsim::Device &d) {
        d.configs.insert({PARDIX_CMD_MOTION, 0}, QByteArray(reinterpret_cast<const char *>(block), sizeof block));
    });
    // Filled with 0xEE so that any byte the library leaves untouched can be told from a zero it
    // wrote.
    std::vector<uint8_t> buffer(HALVO_MOTION_CONFIG_SIZE, 0xEE);
    ASSERT_EQ(Halvo_Client_GetDeviceConfig(deviceA, 0, 502, buffer.data(), int(buffer.size()), -1), 1);
    const EventLog::Event e = Expect(4, 0, deviceA);
    EXPECT_EQ(e.a3, 502);
    EXPECT_EQ(e.a5, 1);
    const size_t n = buffer.size();
    EXPECT_EQ(RecordField::getUInt8(buffer.data(), n, HALVO_MOTION_RULE_OFFSET), 0);
    EXPECT_EQ(RecordField::getInt32(buffer.data(), n, HALVO_MOTION_ROWS_OFFSET), 3);
    EXPECT_EQ(RecordField::getInt32(buffer.data(), n, HALVO_MOTION_COLS_OFFSET), 4);
    // The fourth mask lies past the three rows in use and must come back as 0, not as the old
    // fill.
    const int32_t masks[] = {0x1, 0x6, 0xF, 0};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(RecordField::getInt32(buffer.data(), n, HALVO_MOTION_MASKS_OFFSET + 4 * size_t(row)), masks[row])
            << "row " << row;
    EXPECT_EQ(RecordField::getUInt8(buffer.data(), n, HALVO_MOTION_ENABLE_OFFSET), 1);
    EXPECT_EQ(buffer[100], 0) << "the whole record replaces the buffer";
}

TEST_F(DevControlEndToEnd, ManualAlarmOutputTogglesTheDeviceOutput)
{
    const int32_t output = 1;
    // Each output has a pair of 32-bit values after the first 16 bytes, so output 1 starts at 16 +
    // 8 = 24.
    const size_t pair = 16 + 8 * size_t(output);
    // The same request is sent three times with only the output number in it, at byte 12. The
    // alternating mode therefore has to come from the library, not from the caller.
    const int expectedModes[] = {1, 2, 1};
    for (const int expected : expectedModes) {
        std::vector<char> request(HALVO_ALARM_OUT_CONFIG_SIZE, 0);
        std::memcpy(request.data() + 12, &output, sizeof output);
        ASSERT_EQ(Halvo_Client_SetDeviceConfig(deviceA, -1, 343, request.data(), int(request.size())), 1);
        const EventLog::Event e = Expect(4, 1, deviceA);
        EXPECT_EQ(e.a3, 343);
        EXPECT_EQ(e.data, 1);
        const QByteArray stored = SimState("127.0.6.41").configs.value({PARDIX_CMD_ALARM_OUT, -1});
        ASSERT_EQ(stored.size(), HALVO_ALARM_OUT_CONFIG_SIZE);
        EXPECT_EQ(RecordField::getInt32(stored.constData(), size_t(stored.size()), pair), expected);
        EXPECT_EQ(RecordField::getInt32(stored.constData(), size_t(stored.size()), pair + 4), 0);
    }
}

// Every request for a device that cannot do it comes back as a failure,
// with the event the request's caller waits for.
TEST_F(DevControlEndToEnd, FailuresAreReportedAsFailures)
{
    // Only added, with no wait for a login, since this device never comes online.
    offline = Add("127.0.6.43");
    ASSERT_GT(offline, 0);
    const int dahuaId = Halvo_Client_AddDeviceByIP("127.0.6.44", 37777, "admin", "pw", HalvoVendor_Dahua, "dahua", 0, 0,
                                                   HalvoDevice_DVR, 0);
    ASSERT_TRUE(WaitStatus(dahuaId, CLoginDeviceMdl::StatusLoggedIn));
    std::vector<char> buffer(HALVO_MOTION_CONFIG_SIZE, 0);
    std::vector<char> request(HALVO_ALARM_OUT_CONFIG_SIZE, 0);
    // One row of the table: fault prepares the failure, device gives the id, call sends the
    // request, and failed judges the event that answers it. The return value of the export is
    // ignored; what counts is that the event arrives.
    struct Case
    {
        const char *name;
        std::function<int()> device;
        std::function<void()> fault;
        std::function<void(int)> call;
        int category, code;
        std::function<bool(const EventLog::Event &)> failed;
    };
    // The inner lambda takes type by value because it outlives this call; the buffers are taken by
    // reference and live as long as the test.
    auto read = [&](int type) {
        return [&, type](int id) { Halvo_Client_GetDeviceConfig(id, 0, type, buffer.data(), int(buffer.size()), -1); };
    };
    auto write343 = [&](int id) { Halvo_Client_SetDeviceConfig(id, -1, 343, request.data(), int(request.size())); };
    // The result sits in a different field for each kind of request: a5 for reads, data for
    // writes, a3 for reboot and time sync, a2 for talk.
    auto readFailed = [](const EventLog::Event &e) { return e.a5 <= 0; };
    auto writeFailed = [](const EventLog::Event &e) { return e.data <= 0; };
    auto thirdZero = [](const EventLog::Event &e) { return e.a3 == 0; };
    auto talkFailed = [](const EventLog::Event &e) { return e.a2 < 0; };
    auto none = [] {};
    const int *a = &deviceA, *off = &offline;
    auto idA = [a] { return *a; };
    auto idOff = [off] { return *off; };
    auto unknown = [] { return kUnknownDevice; };
    const Case cases[] = {
        {"volume of an unknown device", unknown, none, read(504), 4, 0, readFailed},
        {"volume of an offline device", idOff, none, read(504), 4, 0, readFailed},
        {"volume of a two-channel device", idA, [a] { CDataCenter::Instance()->GetDeviceInfo(*a)->AnalogChan = 2; },
         read(504), 4, 0, readFailed},
        {"motion refused by the device", idA, [] { Fault("127.0.6.41", "getconfig", PARDIX_E_NOPOWER); }, read(500), 4,
         0, readFailed},
        {"motion without the ability", idA,
         [] {
             // An all-zero ability block under index 0 takes the motion ability away. The alarm
             // output case does the same under index -1, so the reset has to remove both.
             devsim::Fleet::instance().update(Sim("127.0.6.41"), [](devsim::Device &d) {
                 d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, 0}, QByteArray(204, '\0'));
             });
         },
         read(501), 4, 0, readFailed},
        {"alarm output of an unknown device", unknown, none, write343, 4, 1, writeFailed},
        {"alarm output number beyond the record", idA,
         [&] {
             // The pair of output 64 would begin at byte 16 + 8 * 64 = 528.
             const int32_t output = 64;
             std::memcpy(request.data() + 12, &output, sizeof output);
         },
         write343, 4, 1, writeFailed},
        {"alarm output of a device without outputs", idA,
         [] {
             devsim::Fleet::instance().update(Sim("127.0.6.41"), [](devsim::Device &d) {
                 d.configs.insert({PARDIX_CMD_SYSTEM_FUNCTION, -1}, QByteArray(204, '\0'));
             });
         },
         write343, 4, 1, [](const EventLog::Event &e) { return e.data == HALVO_CLIENT_ERROR_NOT_SUPPORTED; }},
        {"alarm output refused by the device", idA, [] { Fault("127.0.6.41", "setconfig", PARDIX_E_NOPOWER); },
         write343, 4, 1, writeFailed},
        {"reboot of an unknown device", unknown, none, [](int id) { Halvo_Client_RebootDevice(id); }, 1, 7, thirdZero},
        {"reboot of an offline device", idOff, none, [](int id) { Halvo_Client_RebootDevice(id); }, 1, 7, thirdZero},
        {"reboot refused by the device", idA, [] { Fault("127.0.6.41", "control", PARDIX_E_NOPOWER); },
         [](int id) { Halvo_Client_RebootDevice(id); }, 1, 7, thirdZero},
        {"time sync of an offline device", idOff, none, [](int id) { Halvo_Client_SycDeviceTime(id); }, 1, 9,
         thirdZero},
        {"time sync refused by the device", idA, [] { Fault("127.0.6.41", "setconfig", PARDIX_E_NOPOWER); },
         [](int id) { Halvo_Client_SycDeviceTime(id); }, 1, 9, thirdZero},
        {"talk with an unknown device", unknown, none, [](int id) { Halvo_Client_StartTalk(id); }, 1, 5, talkFailed},
        {"talk with an offline device", idOff, none, [](int id) { Halvo_Client_StartTalk(id); }, 1, 5, talkFailed},
        {"talk with a device of another maker", [dahuaId] { return dahuaId; }, none,
         [](int id) { Halvo_Client_StartTalk(id); }, 1, 5, [](const EventLog::Event &e) { return e.a2 == -3; }},
        {"talk refused by the device", idA, [] { Fault("127.0.6.41", "talk", PARDIX_E_NOPOWER); },
         [](int id) { Halvo_Client_StartTalk(id); }, 1, 5, talkFailed},
    };
    for (const Case &c : cases) {
        // Undoes what earlier rows changed: forced errors, ability blocks, the channel count and
        // the output number in the request. Without this a row could fail for the reason of the
        // row before it. The reset must come before fault.
        devsim::Fleet::instance().update(Sim("127.0.6.41"), [](devsim::Device &d) {
            d.faults.forcedErrors.clear();
            d.configs.remove({PARDIX_CMD_SYSTEM_FUNCTION, 0});
            d.configs.remove({PARDIX_CMD_SYSTEM_FUNCTION, -1});
        });
        CDataCenter::Instance()->GetDeviceInfo(deviceA)->AnalogChan = 1;
        request.assign(request.size(), 0);
        c.fault();
        const int id = c.device();
        c.call(id);
        EventLog::Event e{};
        // The event must carry the very id that was asked for, even one that no device has. A
        // missing answer ends the test at once.
        ASSERT_TRUE(events.Next(c.category, c.code, id, e)) << c.name << ": no answer";
        EXPECT_TRUE(c.failed(e)) << c.name << ": answered " << e.a2 << " " << e.a3 << " " << e.data << " " << e.a5;
    }
    // Unknown, offline and other-maker devices are turned away before a capture starts. The
    // refused talk does start one, so the handler must be empty again by now.
    EXPECT_FALSE(FedCapture::Speak(*mic, ToneBlock(0))) << "no failed talk left a capture running";
    EXPECT_EQ(mic->starts, 1) << "only the talk the device refused got as far as the capture";
}

} // namespace
